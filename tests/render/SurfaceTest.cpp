#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Stream.h"
#include "render/GraphicApi.h"
#include "render/RenderTestSupport.h"
#include "support/StreamBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives 0 both for a surface with no channel list and for one with an empty list. Tests that must
// tell the two apart look at `channels` itself.
std::uint32_t ChannelCount(const C_Surface& surface)
{
    return surface.channels != nullptr ? surface.channels->count : 0;
}

TEST(SurfaceTest, RegistryCreatesSurfaces)
{
    std::unique_ptr<C_Object> object(CreateObject(ClassIds::Surface));
    ASSERT_NE(dynamic_cast<C_Surface*>(object.get()), nullptr);
    EXPECT_EQ(object->GetClassId(), ClassIds::Surface);
    // A channel record has no class id of its own and reports the general object id.
    C_Channel channel;
    EXPECT_EQ(channel.GetClassId(), ClassIds::Object);
}

TEST(SurfaceTest, FilingUnderAnIdReplacesTheChannelAndTracksTheColourSize)
{
    C_Surface surface;
    surface.SetChannelImage(NewImage(4, 3), 1);
    // The raw pointer is kept for comparing only; the surface owns the image once it is filed.
    C_Image* second = NewImage(7, 5);
    EXPECT_TRUE(surface.SetChannelImage(second, 1));
    EXPECT_EQ(ChannelCount(surface), 1u);
    EXPECT_EQ(surface.FindImage(1), second);
    EXPECT_EQ(surface.width, 7);
    EXPECT_EQ(surface.height, 5);

    // The alpha image is deliberately of another size: 2 x 2 must leave the surface at the colour
    // image's 7 x 5.
    C_Image* alpha = NewImage(2, 2, PixelFormats::Grey8);
    surface.SetChannelImage(alpha, 2);
    EXPECT_EQ(surface.width, 7);
    EXPECT_EQ(surface.height, 5);
    EXPECT_EQ(surface.FindImage(2), alpha);
    EXPECT_EQ(surface.FindChannel(2)->id, 2u);
    EXPECT_EQ(surface.FindImage(9), nullptr);
    // The replaced channel kept its place: colour first, alpha second.
    EXPECT_EQ(static_cast<C_Channel*>(surface.channels->At(0))->image, second);

    // Filing the same image again keeps it alive (the sanitizer build checks).
    surface.SetChannelImage(second, 1);
    EXPECT_EQ(surface.FindImage(1)->width, 7);

    // A surface that was never given an image must answer lookups with null.
    C_Surface empty;
    EXPECT_EQ(empty.FindImage(1), nullptr);
    EXPECT_EQ(empty.FindChannel(1), nullptr);
}

// The one-walk lookup finds what FindChannel finds for ids 1 and 2 in
// every arrangement: none, one of them, both in either order, channels of
// other ids and empty entries between, and a second channel of an id
// (only the first counts).
TEST(SurfaceTest, FindColourAndAlphaAgreesWithFindChannel)
{
    // Each inner list is one arrangement in list order, and 0 stands for a null entry. In {3, 2,
    // 0, 1} the walk must pass the foreign id and the null entry and still find alpha at index 1
    // and colour at index 3.
    const std::vector<std::vector<std::uint32_t>> layouts = {
        {}, {1}, {2}, {1, 2}, {2, 1}, {3, 2, 0, 1}, {2, 2, 1, 1}, {1, 3, 1, 2, 2},
    };
    for (const auto& ids : layouts) {
        SCOPED_TRACE(testing::Message() << ids.size() << " channels");
        C_Surface surface;
        surface.channels = new C_Collection();
        for (std::uint32_t id : ids)
            surface.channels->Insert(surface.channels->count,
                                     id == 0 ? nullptr : new C_Channel(nullptr, id, 1));
        // Both results start as a pointer that is neither null nor a channel, so a lookup that
        // leaves one unwritten when the id is absent fails the comparison with FindChannel.
        C_Channel* colour = reinterpret_cast<C_Channel*>(1);
        C_Channel* alpha = reinterpret_cast<C_Channel*>(1);
        surface.FindColourAndAlpha(&colour, &alpha);
        EXPECT_EQ(colour, surface.FindChannel(ChannelIds::Colour));
        EXPECT_EQ(alpha, surface.FindChannel(ChannelIds::Alpha));
    }
    // No channel list at all, unlike the first layout, which has a list without entries.
    C_Surface bare;
    C_Channel* colour = nullptr;
    C_Channel* alpha = nullptr;
    bare.FindColourAndAlpha(&colour, &alpha);
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(alpha, nullptr);
}

TEST(SurfaceTest, OwnershipOfChannelImages)
{
    // Over an application image: the surface never deletes it.
    C_Image* application = NewImage(8, 8);
    {
        // Constructing over an image files it under id 1 and marks the surface as holding external
        // images, which later SetChannelImage calls then follow.
        C_Surface over(application);
        EXPECT_EQ(over.FindImage(1), application);
        EXPECT_EQ(over.width, 8);
        EXPECT_EQ(over.externalImages, 1);
        over.SetChannelImage(NewImage(8, 8, PixelFormats::Grey8), 2); // external as well
        // The surface will not delete this image either, so the test must, and it does so while
        // the surface can still be asked for the pointer.
        delete over.FindImage(2);
    }
    EXPECT_EQ(application->width, 8); // still alive (the sanitizer build checks)
    delete application;

    // A null image still selects the constructor that makes a channel list, here an empty one.
    C_Surface none(nullptr);
    ASSERT_NE(none.channels, nullptr);
    EXPECT_EQ(none.channels->count, 0u);

    // An empty surface owns what it is given.
    const std::uint32_t before = MemoryStats.total;
    {
        C_Surface owner;
        owner.SetChannelImage(NewImage(16, 16), 1);
        const std::uint32_t one = MemoryStats.total;
        // The pixels alone take 16 * 16 * 4 = 1024 bytes. The bound is a minimum because the other
        // allocations of the image and its channel may be counted too.
        EXPECT_GE(one, before + 16 * 16 * 4);
        owner.SetChannelImage(NewImage(16, 16), 1); // the first is deleted here
        // Old and new image are of equal size, so the total can only match if the replaced one was
        // freed.
        EXPECT_EQ(MemoryStats.total, one);
    }
    EXPECT_EQ(MemoryStats.total, before);
}

TEST(SurfaceTest, SavesWithoutChannelsAsTwelveBytes)
{
    C_Surface surface;
    surface.wordA = 0x11223344;
    surface.wordB = 0x55667788;
    // Little-endian: class id 15, version 100, the end marker 0x80 with no list before it, a zero
    // byte, then wordA and wordB. The twelve bytes of the test's name are those after the two-byte
    // class id.
    const Bytes expected = {0x0F, 0x00, 0x64, 0x00, 0x80, 0x00, 0x44,
                            0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
    EXPECT_EQ(SavedBytes(surface), expected);

    // An empty list is saved differently from a missing one: 0x7F opens it at offset 4 and 0x80
    // closes it at once.
    C_Surface emptyList(nullptr);
    const Bytes list = SavedBytes(emptyList);
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(list[4], 0x7F);
    EXPECT_EQ(list[5], 0x80);
}

TEST(SurfaceTest, RoundTripsChannelsColourAndWords)
{
    C_Surface source;
    C_Image* colourImage = NewImage(3, 2);
    // (2, 1) is the last pixel of the 3 x 2 image, so a short read or a wrong pitch would lose it.
    SetPixel(*colourImage, 2, 1, 0xFF123456);
    source.SetChannelImage(colourImage, 1);
    source.SetChannelImage(NewImage(3, 2, PixelFormats::Grey8), 2);
    source.colour = new C_Color(1.0f, 0.0f, 1.0f, 1.0f);
    source.wordA = 7;
    source.wordB = 9;
    source.SetName("ignored"); // a surface's payload has no name

    C_Surface loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, SavedBytes(source)));
    EXPECT_EQ(ChannelCount(loaded), 2u);
    ASSERT_NE(loaded.FindImage(1), nullptr);
    EXPECT_EQ(PixelAt(*loaded.FindImage(1), 2, 1), 0xFF123456u);
    EXPECT_EQ(loaded.FindImage(2)->format, PixelFormats::Grey8);
    EXPECT_EQ(loaded.FindChannel(1)->external, 0); // loaded surfaces own their images
    EXPECT_EQ(loaded.width, 3);
    EXPECT_EQ(loaded.height, 2);
    ASSERT_NE(loaded.colour, nullptr);
    EXPECT_EQ(loaded.colour->blue, 1.0f);
    EXPECT_EQ(loaded.wordA, 7u);
    EXPECT_EQ(loaded.wordB, 9u);
}

TEST(SurfaceTest, LoadRejectsOtherClassesAndAcceptsUnknownVersionsAsEmpty)
{
    C_Surface surface;
    surface.SetChannelImage(NewImage(2, 2), 1);
    // The error record is global; it is cleared so that the -1 below can only come from this load.
    ErrorState = ErrorRecord{};
    // Class id 8 is not a surface's, so the load must fail before it touches the channel filed
    // above.
    EXPECT_FALSE(LoadFromBytes(surface, ByteWriter().Put<std::uint16_t>(8).bytes));
    EXPECT_EQ(ErrorState.code, -1);
    EXPECT_EQ(ChannelCount(surface), 1u); // left as it was

    // The right class with version 101 instead of 100. The load reports success but drops what the
    // surface held, so a true result alone does not mean that channels are present.
    const Bytes otherVersion = ByteWriter().Put<std::uint16_t>(15).Put<std::uint16_t>(101).bytes;
    EXPECT_TRUE(LoadFromBytes(surface, otherVersion));
    EXPECT_EQ(surface.channels, nullptr);
    EXPECT_EQ(surface.width, 0);
}

TEST(SurfaceTest, LoadSkipsUnknownMarkersInTheChannelList)
{
    C_Image image;
    CreateImage(&image, 1, 1, PixelFormats::Argb8888, PixelFormats::None);
    const Bytes imageBytes = SavedBytes(image);
    ByteWriter writer;
    // The stream has two bytes that are no known marker: 0x33 before the channel marker 0x81, and
    // 0x00 before the end marker 0x80. Each must be skipped as a single byte.
    writer.Put<std::uint16_t>(15).Put<std::uint16_t>(100).Put<std::uint8_t>(0x7F);
    writer.Put<std::uint8_t>(0x33).Put<std::uint8_t>(0x81).Put<std::uint32_t>(1);
    writer.bytes.insert(writer.bytes.end(), imageBytes.begin(), imageBytes.end());
    writer.Put<std::uint8_t>(0x00).Put<std::uint8_t>(0x80).Put<std::uint8_t>(0);
    writer.Put<std::uint32_t>(1).Put<std::uint32_t>(2);
    C_Surface surface;
    ASSERT_TRUE(LoadFromBytes(surface, writer.bytes));
    EXPECT_EQ(ChannelCount(surface), 1u);
    EXPECT_EQ(surface.width, 1);
    // wordB is the last value in the stream, so reading 2 shows that the skipped bytes did not
    // shift what follows.
    EXPECT_EQ(surface.wordB, 2u);
}

TEST(SurfaceTest, TruncatedPayloadsFailWithoutHarm)
{
    C_Surface source;
    source.SetChannelImage(NewImage(2, 2), 1);
    source.colour = new C_Color(0.5f, 0.5f, 0.5f, 1.0f);
    const Bytes whole = SavedBytes(source);
    // Cuts the payload at every length from 0 to one byte short. Each try uses a fresh surface,
    // which is also destroyed after its failed load, so a half-filled state has to be
    // destructible.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        C_Surface surface;
        EXPECT_FALSE(LoadFromBytes(surface, Bytes(whole.begin(), whole.begin() + n))) << n;
    }
    // The uncut bytes load, which shows that the failures above come from the cut alone.
    C_Surface surface;
    EXPECT_TRUE(LoadFromBytes(surface, whole));
}

// Written by CountPrepare and read by the test below, since a plain function pointer cannot carry
// state of its own.
int preparedCalls = 0;
std::uint32_t preparedSelector = 0;
bool CountPrepare(C_Surface*, std::uint32_t selector)
{
    ++preparedCalls;
    preparedSelector = selector;
    return true;
}

TEST(SurfaceTest, BindInstallsTheHooksAndPrepareCallsThem)
{
    C_Surface surface;
    // Without a hook Prepare has nothing to call and returns false; a null binding is refused and
    // leaves the hook unset.
    EXPECT_FALSE(surface.Prepare());
    EXPECT_FALSE(surface.Bind(nullptr));
    EXPECT_EQ(surface.prepareHook, nullptr);

    ResourceBinding binding;
    binding.prepare = CountPrepare;
    binding.spareHookA = &binding;
    // The address only has to be recognisable. It is not a real C_GraphicApi, so it must not be
    // dereferenced.
    binding.owner = reinterpret_cast<C_GraphicApi*>(&binding);
    EXPECT_TRUE(surface.Bind(&binding));
    EXPECT_EQ(surface.spareHookA, &binding);
    EXPECT_EQ(surface.owner, binding.owner);
    preparedCalls = 0;
    EXPECT_TRUE(surface.Prepare());
    EXPECT_EQ(preparedCalls, 1);
    // Prepare without an argument asks for all channels.
    EXPECT_EQ(preparedSelector, AllChannels);
    // The made-up owner is removed before the surface is destroyed.
    surface.owner = nullptr;
}

TEST(SurfaceTest, CloneSharesNoChannelRecords)
{
    C_Image* application = NewImage(2, 2);
    C_Surface external(application);
    C_Surface owning;
    C_Image* owned = NewImage(3, 3);
    SetPixel(*owned, 1, 1, 0xABCDEF);
    owning.SetChannelImage(owned, 1);
    owning.wordA = 5;
    owning.colour = new C_Color();

    // Both clones get channel records of their own. The image behind them is shared when it is
    // external and copied when the surface owns it; otherwise two surfaces would delete the same
    // image.
    std::unique_ptr<C_Surface> externalCopy(static_cast<C_Surface*>(external.Clone()));
    std::unique_ptr<C_Surface> owningCopy(static_cast<C_Surface*>(owning.Clone()));
    EXPECT_NE(externalCopy->FindChannel(1), external.FindChannel(1));
    EXPECT_EQ(externalCopy->FindImage(1), application);
    EXPECT_EQ(externalCopy->externalImages, 1);

    C_Image* copied = owningCopy->FindImage(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, owned);
    EXPECT_EQ(PixelAt(*copied, 1, 1), 0xABCDEFu);
    EXPECT_EQ(owningCopy->width, 3);
    EXPECT_EQ(owningCopy->wordA, 5u);
    EXPECT_EQ(owningCopy->colour, nullptr); // the colour is not copied
    // The clone goes first, then the image. `external` still holds the pointer until the test
    // ends, and its destructor must leave the image alone.
    externalCopy.reset();
    delete application;
}

// A collection of surfaces, each with one channel whose image header
// promises a buffer of the given format and size with no bytes behind it.
Bytes SurfacesWithoutPixels(int count, std::uint32_t channel, PixelFormat format,
                            std::uint32_t width, std::uint32_t height)
{
    PixelFormatInfo info;
    GetPixelFormatInfo(format, &info);
    // The row size comes from the format's real bit depth, so the header is consistent and the
    // load cannot reject it for a wrong pitch. At 1 bit, 8192 pixels make 1024 bytes.
    const std::uint32_t pitch = std::uint32_t(RowBytesFor(width, info.bitsPerPixel));
    ByteWriter header;
    header.Put<std::uint16_t>(ClassIds::Image).Put<std::uint16_t>(100);
    header.Put<std::uint32_t>(pitch * height).Put<std::uint32_t>(width).Put(height);
    header.Put(pitch).Put(info.bitsPerPixel).Put<std::uint32_t>(format).Put<std::uint32_t>(0);
    ByteWriter file;
    file.Put<std::uint16_t>(ClassIds::Collection).Put<std::uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        file.Put<std::uint16_t>(ClassIds::Surface).Put<std::uint16_t>(100);
        file.Put<std::uint8_t>(0x7F).Put<std::uint8_t>(0x81).Put(channel);
        file.bytes.insert(file.bytes.end(), header.bytes.begin(), header.bytes.end());
        // The end marker follows the image header directly, where an image with pixels would have
        // its rows.
        file.Put<std::uint8_t>(0x80).Put<std::uint8_t>(0).Put<std::uint32_t>(0).Put<std::uint32_t>(
            0);
    }
    return file.bytes;
}

// Loads the file into the collection; true when the load ran out of budget.
bool LoadRunsOutOfBudget(C_Collection& loaded, const Bytes& file)
{
    C_Stream* stream = CreateMemoryReader(file.data(), std::uint32_t(file.size()));
    loaded.Load(stream, 0);
    // The budget belongs to the stream, so it is read before the stream is released. The result of
    // Load is not used: running out of budget is what the callers ask about.
    const bool spent = LoadBudgetSpent(stream);
    ReleaseStream(stream);
    return spent;
}

// Twelve surfaces of 64 MiB images without pixels, in 700 bytes: cloning
// them would copy 768 MiB. The load stops within its budget and lets go of
// what it made. One such surface loads; a clone of it would copy its
// 64 MiB again, which its file's budget no longer has: twelve clones leave
// their channels without pixels and hold nothing of it.
TEST(SurfaceTest, ClonesOfLoadedSurfacesStayWithinTheLoadBudget)
{
    const Bytes file = SurfacesWithoutPixels(12, 3, 25, 8192, 1024);
    const std::uint32_t before = MemoryStats.total;
    MemoryStats.peak = MemoryStats.total;
    C_Collection loaded;
    EXPECT_TRUE(LoadRunsOutOfBudget(loaded, file));
    EXPECT_LE(MemoryStats.peak - before, LoadBudgetFor(file.size()));
    EXPECT_EQ(loaded.count, 0u);
    EXPECT_EQ(MemoryStats.total, before);

    const Bytes one = SurfacesWithoutPixels(1, 3, 25, 8192, 1024);
    EXPECT_FALSE(LoadRunsOutOfBudget(loaded, one));
    ASSERT_NE(loaded.At(0), nullptr);
    const std::uint32_t afterLoad = MemoryStats.total;
    MemoryStats.peak = MemoryStats.total;
    C_Collection clones;
    for (int i = 0; i < 12; ++i)
        loaded.CopyTo(&clones);
    ASSERT_EQ(clones.count, 12u);
    EXPECT_EQ(static_cast<C_Surface*>(clones.At(0))->FindChannel(3)->image->pixels, nullptr);
    EXPECT_LE(MemoryStats.peak - afterLoad, LoadBudgetFor(one.size()) - (64u << 20));
    clones.DestroyAll();
    loaded.DestroyAll();
    EXPECT_EQ(MemoryStats.total, before);
}

// Surfaces of 1-bit 8192 x 1024 colour images, stored without rows: 1 MiB
// each, and 32 MiB each as the device copies that preparing them makes.
// The device copies are charged with the load, so twelve of them do not
// load (and nothing of them stays), while one does; preparing it, or a
// clone of it (whose image draws its 1 MiB from the file's budget), stays
// within the budget.
TEST(SurfaceTest, DeviceCopiesOfLoadedSurfacesStayWithinTheLoadBudget)
{
    C_GraphicApi api;
    std::unique_ptr<ResourceBinding> binding(api.CreateBinding());
    const std::uint32_t before = MemoryStats.total;
    {
        C_Collection loaded;
        EXPECT_TRUE(LoadRunsOutOfBudget(loaded, SurfacesWithoutPixels(12, 1, 5, 8192, 1024)));
        EXPECT_EQ(loaded.count, 0u);
        const Bytes file = SurfacesWithoutPixels(1, 1, 5, 8192, 1024);
        EXPECT_FALSE(LoadRunsOutOfBudget(loaded, file));
        ASSERT_NE(loaded.At(0), nullptr);
        C_Collection clones;
        loaded.CopyTo(&clones);
        for (C_Collection* surfaces : {&loaded, &clones}) {
            const std::uint32_t held = MemoryStats.total;
            MemoryStats.peak = MemoryStats.total;
            for (std::uint32_t i = 0; i < surfaces->count; ++i) {
                auto* surface = static_cast<C_Surface*>(surfaces->At(i));
                if (surface != nullptr && surface->Bind(binding.get())) {
                    EXPECT_TRUE(surface->Prepare());
                }
            }
            EXPECT_LE(MemoryStats.peak - held, LoadBudgetFor(file.size()));
        }
        EXPECT_NE(static_cast<C_Surface*>(loaded.At(0))->FindChannel(1)->deviceCopy, nullptr);
        EXPECT_NE(static_cast<C_Surface*>(clones.At(0))->FindChannel(1)->deviceCopy, nullptr);
        clones.DestroyAll();
        loaded.DestroyAll();
    }
    EXPECT_EQ(MemoryStats.total, before);
}

} // namespace
