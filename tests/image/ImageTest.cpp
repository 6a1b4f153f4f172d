#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Stream.h"
#include "image/ConvertImage.h"
#include "image/Image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Offsets of the payload fields after the class id.
constexpr std::size_t PixelBytesAt = 4, WidthAt = 8, HeightAt = 12, PitchAt = 16, BppAt = 20,
                      FormatAt = 24, PaletteBytesAt = 28, HeaderEnd = 32;

// Returns what was written even when the save fails, so a caller can check how far it got. The
// bytes are copied out before the stream is released, because the vector has to outlive it.
Bytes SaveToBytes(C_Image& image, bool expectSaved = true)
{
    C_Stream* stream = CreateMemoryWriter();
    EXPECT_EQ(image.Save(stream, 0), expectSaved);
    Bytes bytes(stream->data, stream->data + stream->written);
    ReleaseStream(stream);
    return bytes;
}

// The stream is released whether or not the load succeeded, and the image stays with the caller
// for inspection.
bool LoadFromBytes(C_Image& image, const Bytes& bytes)
{
    C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    const bool loaded = image.Load(stream, 0);
    ReleaseStream(stream);
    return loaded;
}

// Overwrites four bytes in the machine's byte order. The vector is not grown, so at + 4 must lie
// within it.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Neighbouring bytes differ by 7 and the pattern repeats after 256 bytes, so rows moved by a
// smaller distance do not compare equal. Padding is filled too, since the loop covers pixelBytes.
void FillPattern(C_Image& image)
{
    for (std::uint32_t i = 0; i < image.pixelBytes; ++i)
        image.pixels[i] = std::uint8_t(i * 7 + 3);
}

// Leaves bottomUp out on purpose of its callers: it is a separate flag, which the test of a new
// image checks by itself.
void ExpectEmpty(const C_Image& image)
{
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.pitch, 0);
    EXPECT_EQ(image.pixelBytes, 0u);
    EXPECT_EQ(image.paletteBytes, 0u);
    EXPECT_EQ(image.format, PixelFormats::None);
    EXPECT_EQ(image.paletteFormat, PixelFormats::None);
    EXPECT_EQ(image.borrowed, 0);
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the test body runs. TearDown compares after the body has ended and its
        // local images are destroyed, so a test has to delete by hand just what it holds through
        // raw pointers or collections.
        memoryBefore = MemoryStats.total;
        // Cleared so that an error left by an earlier test cannot satisfy a check in this one.
        ErrorState = {};
    }
    // Every test releases what it allocated.
    void TearDown() override { EXPECT_EQ(MemoryStats.total, memoryBefore); }

    std::uint32_t memoryBefore = 0;
};

TEST_F(ImageTest, NewImageIsEmpty)
{
    C_Image image;
    ExpectEmpty(image);
    EXPECT_EQ(image.GetClassId(), ClassIds::Image);
    EXPECT_EQ(image.bottomUp, 0);
}

TEST_F(ImageTest, CreateGivesUnpaddedRows)
{
    // Rows are rounded up to whole bytes and no further: three 1-bit pixels take 1 byte, five
    // 4-bit pixels take 20 bits and so 3 bytes, and seven 3-byte pixels take 21 bytes, not 24. A
    // width of 0 is accepted and gives no bytes.
    struct Case {
        int width, height;
        PixelFormat format;
        std::int32_t pitch;
        std::uint32_t bytes;
    } cases[] = {
        {512, 512, 7, 1024, 524288},
        {512, 512, 23, 2048, 1048576},
        {3, 2, 5, 1, 2},
        {5, 1, 3, 3, 3},
        {7, 2, 21, 21, 42},
        {3, 3, 22, 18, 54},
        {2, 2, 43, 32, 64},
        {0, 9, 24, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        C_Image image;
        ASSERT_TRUE(CreateImage(&image, c.width, c.height, c.format, PixelFormats::None));
        EXPECT_EQ(image.pitch, c.pitch);
        EXPECT_EQ(image.rowBytes, std::uint32_t(c.pitch));
        EXPECT_EQ(image.pixelBytes, c.bytes);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.bitsPerPixel, PixelFormatTable[c.format - 1].bitsPerPixel);
        // The total grows by exactly the pixel bytes: the image object itself is not counted, and
        // neither is any rounding.
        EXPECT_EQ(MemoryStats.total, memoryBefore + c.bytes);
        EXPECT_EQ(image.palette, nullptr);
    }
}

TEST_F(ImageTest, RecreateKeepsBufferOfEqualSizeOnly)
{
    C_Image image;
    image.bottomUp = 1;
    ASSERT_TRUE(CreateImage(&image, 512, 512, 7, PixelFormats::None));
    // The pattern marks the buffer, so the check of byte 1000 below shows that a re-create of
    // equal size keeps the contents as well as the address.
    FillPattern(image);
    std::uint8_t* first = image.pixels;
    // 256 x 512 in a 32-bit format is the same 524,288 bytes.
    ASSERT_TRUE(CreateImage(&image, 256, 512, 24, PixelFormats::None));
    EXPECT_EQ(image.pixels, first);
    EXPECT_EQ(image.pixels[1000], std::uint8_t(1000 * 7 + 3));
    EXPECT_EQ(image.pitch, 1024);
    EXPECT_EQ(image.bottomUp, 1);
    // 100 x 100 x 4 = 40000 bytes differ from the old size, so the buffer is replaced. The total
    // shows that the old one is no longer counted.
    ASSERT_TRUE(CreateImage(&image, 100, 100, 24, PixelFormats::None));
    EXPECT_EQ(image.pixelBytes, 40000u);
    EXPECT_EQ(MemoryStats.total, memoryBefore + 40000);
    EXPECT_EQ(image.bottomUp, 1);
}

// The peak counts a re-created buffer as if the old one went first: the
// peak of re-creating a 512 x 512 map from 8 to 16 bits is the 16-bit map
// alone, and growing or shrinking a frame never counts both frames.
TEST_F(ImageTest, RecreatingCountsTheOldBufferAsReleasedFirst)
{
    struct Case {
        int width, height;
        PixelFormat format, palette;
        int width2, height2;
        PixelFormat format2, palette2;
        std::uint32_t peak;
    } cases[] = {
        {512, 512, 6, PixelFormats::None, 512, 512, 7, PixelFormats::None, 524288},
        {800, 600, 24, PixelFormats::None, 1024, 768, 24, PixelFormats::None, 3145728},
        {800, 600, 24, PixelFormats::None, 640, 480, 24, PixelFormats::None, 1920000},
        {16, 16, 4, PixelFormats::Argb8888, 16, 16, 4, PixelFormats::Rgb888, 256 + 1024},
        {16, 16, 4, PixelFormats::Rgb888, 16, 16, 4, PixelFormats::Argb8888, 256 + 1024},
    };
    const std::uint32_t peakBefore = MemoryStats.peak;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width2);
        C_Image image;
        ASSERT_TRUE(CreateImage(&image, c.width, c.height, c.format, c.palette));
        MemoryStats.peak = MemoryStats.total;
        ASSERT_TRUE(CreateImage(&image, c.width2, c.height2, c.format2, c.palette2));
        EXPECT_EQ(MemoryStats.peak - memoryBefore, c.peak);
    }
    MemoryStats.peak = std::max(peakBefore, MemoryStats.peak.load());
}

TEST_F(ImageTest, CreatePaletteIs256EntriesAndReused)
{
    C_Image image;
    ASSERT_TRUE(CreateImage(&image, 4, 4, PixelFormats::Index8, PixelFormats::Argb8888));
    ASSERT_NE(image.palette, nullptr);
    EXPECT_EQ(image.paletteBytes, 1024u);
    EXPECT_EQ(image.paletteFormat, PixelFormats::Argb8888);
    EXPECT_EQ(image.paletteEntryBits, 32u);
    image.palette[5] = 42;
    std::uint8_t* palette = image.palette;
    // The new palette format needs the same 1024 bytes, so the buffer and its contents stay,
    // although the image grows from 16 to 64 pixels.
    ASSERT_TRUE(CreateImage(&image, 8, 8, PixelFormats::Index8, 39));
    EXPECT_EQ(image.palette, palette);
    EXPECT_EQ(image.palette[5], 42);
    // 256 entries of three bytes are 768, a different size, so the palette is replaced. The total
    // counts the 64 pixel bytes and the new palette.
    ASSERT_TRUE(CreateImage(&image, 8, 8, PixelFormats::Index8, PixelFormats::Rgb888));
    EXPECT_EQ(image.paletteBytes, 768u);
    EXPECT_EQ(MemoryStats.total, memoryBefore + 64 + 768);
    // Asking for no palette releases the one the image had; it is not kept for later.
    ASSERT_TRUE(CreateImage(&image, 8, 8, PixelFormats::Index8, PixelFormats::None));
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.paletteBytes, 0u);
    EXPECT_EQ(MemoryStats.total, memoryBefore + 64);
}

TEST_F(ImageTest, CreateFailures)
{
    C_Image image;
    ASSERT_TRUE(CreateImage(&image, 10, 10, 24, PixelFormats::None));
    std::uint8_t* pixels = image.pixels;
    const std::uint32_t memory = MemoryStats.total;
    // The width limit in numbers: 262144 is 2^18, and 2^18 x 256 x 32 is exactly 2^31, which is
    // refused, while 262143 stays 8192 below it and is accepted at the end of the test. For 65535
    // x 65535 the pitch is 262140, and that times the height is far above 2^32.
    struct Case {
        int width, height;
        PixelFormat format, palette;
    } cases[] = {
        {4, 4, 0, PixelFormats::None}, // 15: unrecognised format
        {4, 4, 48, PixelFormats::None}, // 15
        {4, 4, 4, 99}, // 16: unrecognised palette format
        {1 << 24, 1, 24, PixelFormats::None}, // width x 256 x 32 passes 2^31
        {262144, 1, 24, PixelFormats::None}, // just at the limit
        {65535, 65535, 24, PixelFormats::None}, // pitch x height passes 32 bits
        {-1, 4, 24, PixelFormats::None}, // negative sizes
        {4, -1, 24, PixelFormats::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ErrorState = {};
        EXPECT_FALSE(CreateImage(&image, c.width, c.height, c.format, c.palette));
        EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
        // A refused create must be decided before anything is released: the old buffer, its size
        // and the memory total are the same as before the call.
        EXPECT_EQ(image.pixels, pixels);
        EXPECT_EQ(image.width, 10);
        EXPECT_EQ(image.format, 24);
        EXPECT_EQ(MemoryStats.total, memory);
    }
    EXPECT_TRUE(CreateImage(&image, 262143, 1, 24, PixelFormats::None));
    EXPECT_EQ(image.pixelBytes, 262143u * 4);
}

TEST_F(ImageTest, WrapBorrowsMemory)
{
    std::uint8_t memory[64] = {};
    C_Image image;
    // Gives the image a pixel buffer and a palette of its own first, so that the wrap has
    // something to release.
    ASSERT_TRUE(CreateImage(&image, 4, 4, 24, PixelFormats::Argb8888));
    // Three 3-byte pixels use 9 bytes of each 16-byte row. rowBytes is therefore 9, while
    // pixelBytes is pitch x height = 64.
    ASSERT_TRUE(WrapImageMemory(&image, 3, 16, 4, 21, PixelFormats::None, memory));
    EXPECT_EQ(MemoryStats.total, memoryBefore); // own buffers released, borrowed not counted
    EXPECT_EQ(image.pixels, memory);
    EXPECT_EQ(image.borrowed, 1);
    EXPECT_EQ(image.pitch, 16);
    EXPECT_EQ(image.rowBytes, 9u);
    EXPECT_EQ(image.pixelBytes, 64u);
    EXPECT_EQ(image.bitsPerPixel, 24u);
    EXPECT_EQ(image.palette, nullptr);

    // A borrowed image cannot be re-created; ErrorState is left alone.
    ErrorState = {};
    EXPECT_FALSE(CreateImage(&image, 2, 2, 24, PixelFormats::None));
    EXPECT_EQ(ErrorState.code, 0);
    EXPECT_EQ(image.pixels, memory);
    EXPECT_EQ(image.width, 3);

    // Unlike a create, a new wrap is allowed on an image that already borrows memory.
    ASSERT_TRUE(WrapImageMemory(&image, 4, 16, 4, 24, PixelFormats::Index8, memory));
    EXPECT_EQ(image.paletteFormat, PixelFormats::Index8);
    EXPECT_EQ(image.paletteEntryBits, 8u);

    // Four refusals: an unknown format, a null buffer, palette format 0, and a pitch of 2^20 times
    // 2^13 rows, which is 2^33 and does not fit 32 bits.
    EXPECT_FALSE(WrapImageMemory(&image, 4, 16, 4, 48, PixelFormats::None, memory));
    EXPECT_FALSE(WrapImageMemory(&image, 4, 16, 4, 24, PixelFormats::None, nullptr));
    EXPECT_FALSE(WrapImageMemory(&image, 4, 16, 4, 24, 0, memory));
    EXPECT_FALSE(WrapImageMemory(&image, 4, 1 << 20, 1 << 13, 24, PixelFormats::None, memory));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(image.pixels, memory); // failures change nothing
    EXPECT_EQ(image.width, 4);
}

TEST_F(ImageTest, CopyToAndCloneDuplicateBuffers)
{
    C_Image source;
    ASSERT_TRUE(CreateImage(&source, 5, 3, PixelFormats::Index8, PixelFormats::Argb8888));
    FillPattern(source);
    source.palette[10] = 99;
    // Set on the source alone, so the checks below can tell that neither CopyTo nor Clone carries
    // the flag over.
    source.bottomUp = 1;

    C_Image copy;
    copy.bottomUp = 0;
    ASSERT_TRUE(CreateImage(&copy, 50, 50, 24, PixelFormats::None)); // released by the copy
    ASSERT_TRUE(source.CopyTo(&copy));
    EXPECT_NE(copy.pixels, source.pixels);
    EXPECT_NE(copy.palette, source.palette);
    EXPECT_EQ(std::memcmp(copy.pixels, source.pixels, 15), 0);
    EXPECT_EQ(copy.palette[10], 99);
    EXPECT_EQ(copy.width, 5);
    EXPECT_EQ(copy.height, 3);
    EXPECT_EQ(copy.pitch, 5);
    EXPECT_EQ(copy.rowBytes, 5u);
    EXPECT_EQ(copy.pixelBytes, 15u);
    EXPECT_EQ(copy.format, PixelFormats::Index8);
    EXPECT_EQ(copy.paletteBytes, 1024u);
    EXPECT_EQ(copy.paletteFormat, PixelFormats::Argb8888);
    EXPECT_EQ(copy.paletteEntryBits, 32u);
    EXPECT_EQ(copy.bottomUp, 0); // the destination's flag stays
    // Two images of 15 pixel bytes and 1024 palette bytes. The 10000 bytes that copy held before
    // are gone from the total.
    EXPECT_EQ(MemoryStats.total, memoryBefore + 2 * (15 + 1024));

    C_Object* clone = source.Clone();
    auto* image = dynamic_cast<C_Image*>(clone);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::memcmp(image->pixels, source.pixels, 15), 0);
    // The clone shows the flag of a new image, not the 1 of its source.
    EXPECT_EQ(image->bottomUp, 0);
    // The caller owns the clone; the total at the end of the test counts on its being gone.
    delete clone;

    // A borrowed source gives an owned copy.
    std::uint8_t memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    C_Image wrapped;
    ASSERT_TRUE(WrapImageMemory(&wrapped, 2, 4, 2, 7, PixelFormats::None, memory));
    C_Image owned;
    ASSERT_TRUE(wrapped.CopyTo(&owned));
    EXPECT_EQ(owned.borrowed, 0);
    EXPECT_NE(owned.pixels, memory);
    EXPECT_EQ(owned.pixels[7], 8);
    // The added 8 are the owned copy's 4 x 2 bytes; the wrapped image adds nothing because its
    // memory is borrowed.
    EXPECT_EQ(MemoryStats.total, memoryBefore + 2 * (15 + 1024) + 8);
}

TEST_F(ImageTest, RegisteredUnderItsClassId)
{
    // The registry makes the object from the id alone and hands over ownership, hence the delete
    // below.
    C_Object* object = CreateObject(ClassIds::Image);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassId(), ClassIds::Image);
    EXPECT_NE(dynamic_cast<C_Image*>(object), nullptr);
    delete object;
}

// Formats whose rows are not part of the payload.
bool HasNoRowData(PixelFormat format)
{
    // These ids decide the expected payload size in the round trip: a save of such a format ends
    // after the header.
    for (PixelFormat id : {1, 5, 22, 25, 26, 37, 40, 41})
        if (id == format)
            return true;
    return false;
}

TEST_F(ImageTest, SaveLoadRoundTripOfEveryFormat)
{
    for (const PixelFormatInfo& info : PixelFormatTable) {
        SCOPED_TRACE(info.format);
        C_Image image;
        // A width of 5 makes the formats below one byte per pixel end inside a byte, so the
        // rounding of their rows is covered too.
        ASSERT_TRUE(CreateImage(&image, 5, 3, info.format, PixelFormats::None));
        FillPattern(image);
        Bytes bytes = SaveToBytes(image);
        const std::size_t rows = HasNoRowData(info.format) ? 0 : image.pixelBytes;
        ASSERT_EQ(bytes.size(), HeaderEnd + rows);
        std::uint16_t version = 0;
        // The version is a 16-bit number at byte 2, between the class id and the first payload
        // field.
        std::memcpy(&version, bytes.data() + 2, 2);
        EXPECT_EQ(version, 100);

        C_Image loaded;
        ASSERT_TRUE(LoadFromBytes(loaded, bytes));
        EXPECT_EQ(loaded.width, 5);
        EXPECT_EQ(loaded.height, 3);
        EXPECT_EQ(loaded.pitch, image.pitch);
        EXPECT_EQ(loaded.rowBytes, image.rowBytes);
        EXPECT_EQ(loaded.pixelBytes, image.pixelBytes);
        EXPECT_EQ(loaded.bitsPerPixel, image.bitsPerPixel);
        EXPECT_EQ(loaded.format, info.format);
        EXPECT_EQ(loaded.palette, nullptr);
        // The buffer is allocated even for a format whose rows are not stored, at the size the
        // header gives. Its contents are compared below only when there were rows to load.
        ASSERT_NE(loaded.pixels, nullptr);
        if (rows != 0) {
            EXPECT_EQ(std::memcmp(loaded.pixels, image.pixels, image.pixelBytes), 0);
        }
    }
}

TEST_F(ImageTest, SaveLoadKeepsPaletteAndPaddedPitch)
{
    // A padded pitch: rows are stored without the padding and placed back
    // at row x pitch.
    std::uint8_t memory[3 * 16];
    for (int i = 0; i < 48; ++i)
        memory[i] = std::uint8_t(i);
    C_Image wrapped;
    ASSERT_TRUE(WrapImageMemory(&wrapped, 3, 16, 3, 21, PixelFormats::None, memory));
    Bytes bytes = SaveToBytes(wrapped);
    // Three rows of 9 bytes are stored, 27 in all, and not the 48 of the buffer.
    ASSERT_EQ(bytes.size(), HeaderEnd + 27);
    C_Image loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(loaded.pitch, 16);
    // The pitch of 16 is kept through the stream, so the loaded buffer is 48 bytes again and now
    // belongs to the image.
    EXPECT_EQ(loaded.pixelBytes, 48u);
    EXPECT_EQ(loaded.borrowed, 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(loaded.pixels + row * 16, memory + row * 16, 9), 0) << row;

    C_Image indexed;
    ASSERT_TRUE(CreateImage(&indexed, 2, 2, PixelFormats::Index8, PixelFormats::Rgb888));
    FillPattern(indexed);
    for (std::uint32_t i = 0; i < indexed.paletteBytes; ++i)
        indexed.palette[i] = std::uint8_t(255 - i);
    bytes = SaveToBytes(indexed);
    // A palette adds 8 bytes of fields ahead of its 768 bytes; then follow the 4 indices. Without
    // a palette those 8 bytes are absent.
    ASSERT_EQ(bytes.size(), HeaderEnd + 8 + 768 + 4);
    ASSERT_TRUE(LoadFromBytes(loaded, bytes)); // over an image that had pixels
    EXPECT_EQ(loaded.paletteBytes, 768u);
    EXPECT_EQ(loaded.paletteFormat, PixelFormats::Rgb888);
    EXPECT_EQ(loaded.paletteEntryBits, 24u);
    EXPECT_EQ(std::memcmp(loaded.palette, indexed.palette, 768), 0);
    EXPECT_EQ(std::memcmp(loaded.pixels, indexed.pixels, 4), 0);
}

TEST_F(ImageTest, SaveOfUnknownFormatStopsAfterVersion)
{
    C_Image image;
    // Set directly, because CreateImage would refuse this format.
    image.format = 99;
    ErrorState = {};
    Bytes bytes = SaveToBytes(image, false);
    // Just the class id and the version are out when the format is found to be unknown.
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);

    // An empty image saves a header that loads back as empty.
    C_Image empty;
    bytes = SaveToBytes(empty);
    EXPECT_EQ(bytes.size(), HeaderEnd);
    C_Image loaded;
    EXPECT_TRUE(LoadFromBytes(loaded, bytes));
    ExpectEmpty(loaded);
}

TEST_F(ImageTest, OtherVersionLoadsEmpty)
{
    C_Image image;
    ASSERT_TRUE(CreateImage(&image, 2, 2, 24, PixelFormats::None));
    Bytes bytes = SaveToBytes(image);
    // Changes the low byte of the version from 100 to 101.
    bytes[2] = 101;
    C_Image loaded;
    // Gives the target pixels first, so the check for an empty image shows that the load dropped
    // them. An unfamiliar version counts as success with nothing in it.
    ASSERT_TRUE(CreateImage(&loaded, 3, 3, 6, PixelFormats::None));
    EXPECT_TRUE(LoadFromBytes(loaded, bytes));
    ExpectEmpty(loaded);

    // The version is still 101, which alone gave true above, so the failure comes from the class
    // id.
    bytes[0] = 9; // not the image class id
    ErrorState = {};
    EXPECT_FALSE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
}

// Images the framework makes beyond 4096 x 4096 or 64 MiB save and load
// back whole: loads are bounded by the bytes in the stream.
TEST_F(ImageTest, LargeImagesLoadBackWhole)
{
    // 4100 x 4100 is 16810000 pixels against 4096 x 4096 = 16777216, and 2049 x 2048 x 16 is
    // 67141632 bytes against 64 MiB = 67108864. Each case passes one of the two sizes.
    struct Case {
        int width, height;
        PixelFormat format;
    } cases[] = {{4100, 4100, 6}, {2049, 2048, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        C_Image image;
        ASSERT_TRUE(CreateImage(&image, c.width, c.height, c.format, PixelFormats::None));
        FillPattern(image);
        const Bytes bytes = SaveToBytes(image);
        // The rows are stored whole, so the stream really holds the bytes that its header
        // promises.
        ASSERT_EQ(bytes.size(), HeaderEnd + image.pixelBytes);
        C_Image loaded;
        ASSERT_TRUE(LoadFromBytes(loaded, bytes));
        EXPECT_EQ(loaded.width, c.width);
        EXPECT_EQ(loaded.height, c.height);
        ASSERT_EQ(loaded.pixelBytes, image.pixelBytes);
        EXPECT_EQ(std::memcmp(loaded.pixels, image.pixels, image.pixelBytes), 0);
    }
}

// One pixel count bounds every image: what can be created up to it can be
// saved, loaded and converted, and one pixel more is refused by all three.
// Single-bit images keep no rows in the stream, so the count is what
// bounds them and the 32-fold growth of converting them.
TEST_F(ImageTest, OnePixelLimitForCreatingLoadingAndConverting)
{
    constexpr int Width = 8192;
    // The height follows from the limit, so the test moves with the constant. The equality with
    // MaxImagePixels below needs the limit to be a multiple of the width.
    constexpr int Height = int(MaxImagePixels / Width);
    constexpr std::uint32_t Pitch = Width / 8;
    C_Image bits;
    ASSERT_TRUE(CreateImage(&bits, Width, Height, 5, PixelFormats::None));
    Bytes bytes = SaveToBytes(bits);
    // The save is just a header although the image has a buffer, so the length of the stream
    // cannot limit this load.
    ASSERT_EQ(bytes.size(), HeaderEnd);
    C_Image loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(loaded.pixelBytes, Pitch * Height);
    C_Image grey;
    ASSERT_TRUE(ConvertToNewImage(PixelFormats::Grey8, &grey, &loaded));
    EXPECT_EQ(grey.pixelBytes, MaxImagePixels);
    EXPECT_EQ(grey.pixels[MaxImagePixels - 1], 0); // single bits are not read

    C_Image over;
    ErrorState = {};
    EXPECT_FALSE(CreateImage(&over, Width, Height + 1, 5, PixelFormats::None));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(over.pixels, nullptr);

    // Height and buffer size are raised together, so the sizes still agree with each other and the
    // pixel count is what the load has to refuse.
    PutU32(bytes, HeightAt, Height + 1);
    PutU32(bytes, PixelBytesAt, Pitch * (Height + 1));
    ErrorState = {};
    EXPECT_FALSE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    ExpectEmpty(loaded);

    // Wrapping is not held to the pixel limit, which makes it the way to get an image of one row
    // too many and present it to the conversion.
    std::vector<std::uint8_t> memory(std::size_t(Pitch) * (Height + 1));
    C_Image wrapped;
    ASSERT_TRUE(
        WrapImageMemory(&wrapped, Width, Pitch, Height + 1, 5, PixelFormats::None, memory.data()));
    ErrorState = {};
    EXPECT_FALSE(ConvertToNewImage(PixelFormats::Grey8, &grey, &wrapped));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
}

// Image headers promise buffers without the bytes to fill them: a buffer
// larger than its rows, and formats whose rows are not stored. Twenty such
// headers, 646 bytes, would allocate 1.25 GiB; the load budget of the file
// stops the load well before that (and the collection lets go of what it
// made), while an image the framework saved in a format without row data
// (8 MiB behind a header) loads as it always has.
TEST_F(ImageTest, HeadersWithoutBytesBehindThemStayWithinTheLoadBudget)
{
    constexpr std::uint32_t Promised = 64u << 20;
    Bytes file = {0x16, 0, 20, 0, 0, 0};
    for (int i = 0; i < 20; ++i) {
        C_Image image;
        const bool rowless = i % 2 == 0;
        ASSERT_TRUE(CreateImage(&image, rowless ? 8 : 1, 1, rowless ? 25 : 43, PixelFormats::None));
        Bytes bytes = SaveToBytes(image);
        bytes.resize(HeaderEnd);
        PutU32(bytes, PixelBytesAt, Promised);
        if (rowless) { // 8192 x 1024 pixels of 8 bytes, none of them stored
            PutU32(bytes, WidthAt, 8192);
            PutU32(bytes, HeightAt, 1024);
            PutU32(bytes, PitchAt, 8192 * 8);
        } else { // no rows at all, and the buffer all the same
            PutU32(bytes, WidthAt, 0);
            PutU32(bytes, PitchAt, 0);
        }
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    MemoryStats.peak = MemoryStats.total;
    C_Collection loaded;
    {
        C_Stream* stream = CreateMemoryReader(file.data(), std::uint32_t(file.size()));
        EXPECT_FALSE(loaded.Load(stream, 0));
        EXPECT_TRUE(LoadBudgetSpent(stream));
        ReleaseStream(stream);
    }
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_LE(MemoryStats.peak - memoryBefore, LoadBudgetFor(file.size()));
    EXPECT_GT(MemoryStats.peak - memoryBefore, Promised); // the first fitted, and went again
    EXPECT_EQ(loaded.count, 0u);
    EXPECT_EQ(MemoryStats.total, memoryBefore);

    C_Image saved;
    ASSERT_TRUE(CreateImage(&saved, 1024, 1024, 25, PixelFormats::None));
    C_Image reloaded;
    ASSERT_TRUE(LoadFromBytes(reloaded, SaveToBytes(saved)));
    EXPECT_EQ(reloaded.pixelBytes, 8u << 20);
    EXPECT_NE(reloaded.pixels, nullptr);
}

// The bytes of a buffer that the file did not store come out of the file's
// budget again for every copy, so that copies cannot multiply them: the
// gallery's 33 buttons cloned from one template holding such an image
// would otherwise hold 33 times its buffer. A file of two images without
// stored rows, 60 MiB and 2 MiB behind 70 bytes, leaves about 2 MiB of its
// budget to copies: one copy of the small image fits, the next fails as out
// of memory and is left without pixels, and a copy given up makes room
// again, for copies of copies too. The copies that fit are whole.
TEST_F(ImageTest, CopiesOfBuffersTheFileDidNotStoreDrawOnItsBudget)
{
    const auto rowless = [](std::uint32_t width, std::uint32_t height) {
        C_Image image;
        EXPECT_TRUE(CreateImage(&image, 1, 1, 22, PixelFormats::None));
        Bytes bytes = SaveToBytes(image);
        PutU32(bytes, PixelBytesAt, width * height * 6);
        PutU32(bytes, WidthAt, width);
        PutU32(bytes, HeightAt, height);
        PutU32(bytes, PitchAt, width * 6);
        return bytes;
    };
    const Bytes large = rowless(4096, 2560), small = rowless(512, 682);
    Bytes file = {0x16, 0, 2, 0, 0, 0};
    file.insert(file.end(), large.begin(), large.end());
    file.insert(file.end(), small.begin(), small.end());
    MemoryStats.peak = MemoryStats.total;
    C_Collection loaded;
    {
        C_Stream* stream = CreateMemoryReader(file.data(), std::uint32_t(file.size()));
        ASSERT_TRUE(loaded.Load(stream, 0));
        ReleaseStream(stream);
    }
    auto& image = *static_cast<C_Image*>(loaded.At(1));
    ASSERT_NE(image.pixels, nullptr);
    const std::uint32_t heldByLoad = MemoryStats.total;

    std::unique_ptr<C_Object> first(image.Clone());
    auto& copy = static_cast<C_Image&>(*first);
    EXPECT_EQ(SaveToBytes(copy), SaveToBytes(image));
    EXPECT_EQ(copy.pixelBytes, image.pixelBytes);
    ErrorState = {};
    std::unique_ptr<C_Object> second(image.Clone());
    EXPECT_EQ(ErrorState.code, ErrorCodes::OutOfMemory);
    ExpectEmpty(static_cast<C_Image&>(*second));
    std::unique_ptr<C_Object> ofCopy(copy.Clone()); // the same budget
    ExpectEmpty(static_cast<C_Image&>(*ofCopy));
    EXPECT_LE(MemoryStats.peak - memoryBefore, LoadBudgetFor(file.size()));

    first.reset(); // gives its bytes back
    C_Image over;
    ASSERT_TRUE(image.CopyTo(&over));
    EXPECT_EQ(over.pixelBytes, image.pixelBytes);
    // A copy made the program's own by CreateImage (its buffer kept) no
    // longer holds the file's bytes: another copy fits beside it.
    ASSERT_TRUE(CreateImage(&over, 512, 682, 22, PixelFormats::None));
    std::unique_ptr<C_Object> third(image.Clone());
    EXPECT_EQ(static_cast<C_Image&>(*third).pixelBytes, image.pixelBytes);
    std::unique_ptr<C_Object> fromOwn(over.Clone()); // the program's: no budget
    EXPECT_EQ(static_cast<C_Image&>(*fromOwn).pixelBytes, over.pixelBytes);
    EXPECT_LE(MemoryStats.total - heldByLoad, 3 * image.pixelBytes);
    second.reset();
    ofCopy.reset();
    third.reset();
    fromOwn.reset();
    over.Free();
    over.Init();
    loaded.DestroyAll();
}

// Payloads whose sizes do not hold together, and truncated ones: the load
// fails and leaves an empty image, without reading or allocating beyond
// what the sizes of the stream allow.
TEST_F(ImageTest, BadPayloadsFailCleanly)
{
    C_Image image;
    ASSERT_TRUE(CreateImage(&image, 4, 3, 24, PixelFormats::None)); // pitch 16, 48 bytes
    FillPattern(image);
    const Bytes good = SaveToBytes(image);
    C_Image paletted;
    ASSERT_TRUE(CreateImage(&paletted, 4, 3, PixelFormats::Index8, PixelFormats::Rgb888));
    FillPattern(paletted);
    const Bytes goodPalette = SaveToBytes(paletted);
    C_Image wide;
    ASSERT_TRUE(CreateImage(&wide, 4, 3, 22, PixelFormats::None));
    const Bytes goodWide = SaveToBytes(wide);
    C_Image bits;
    ASSERT_TRUE(CreateImage(&bits, 16, 2, 5, PixelFormats::None)); // pitch 2
    const Bytes goodBits = SaveToBytes(bits);

    // Some values are chosen to look valid after wrapping at 32 bits: width 0x40000001 x 4 wraps
    // to 4, one pixel, and height 0x10000001 x 16 wraps to 16, one row. Others miss by one: pitch
    // 17 x 3 rows is 51 of 48 bytes, and a palette of 768 + 13 is one more than the 780 bytes left
    // after the palette fields.
    struct Case {
        const char* what;
        const Bytes* base;
        // An offset of 0 means no patch; that works because the class id at offset 0 is not a
        // field these cases change.
        std::size_t at;
        std::uint32_t value;
        std::size_t keep; // bytes kept of the payload; 0 keeps all
        // The second patch keeps a case to one contradiction: height 4 needs 64 buffer bytes, so
        // pixelBytes is raised as well and just the missing row data remains.
        std::size_t at2 = 0;
        std::uint32_t value2 = 0;
    } cases[] = {
        {"pixelBytes below pitch x height", &good, PixelBytesAt, 47, 0},
        {"pitch below the row", &good, PitchAt, 15, 0},
        {"pitch past the buffer", &good, PitchAt, 17, 0},
        {"width overflowing the row size", &good, WidthAt, 0x40000001u, 0},
        {"negative width", &good, WidthAt, 0xFFFFFFFFu, 0},
        {"height overflowing the buffer", &good, HeightAt, 0x10000001u, 0},
        {"more rows than the stream holds", &good, HeightAt, 4, 0, PixelBytesAt, 64},
        {"bits per pixel not the format's", &good, BppAt, 8, 0},
        {"unknown format", &good, FormatAt, 48, 0},
        {"huge buffer", &good, PixelBytesAt, 0xFFFFFFF0u, 0},
        {"truncated rows", &good, 0, 0, HeaderEnd + 40},
        {"truncated header", &good, 0, 0, 20},
        {"palette larger than the data", &goodPalette, PaletteBytesAt, 0x7FFFFFFF, 0},
        {"palette past the end", &goodPalette, PaletteBytesAt, 768 + 13, 0},
        {"truncated palette", &goodPalette, 0, 0, HeaderEnd + 8 + 100},
        {"huge buffer without row data", &goodWide, PixelBytesAt, 0xF0000000u, 0},
        {"huge rows without row data", &goodWide, HeightAt, 0x7FFFFFFF, 0},
        {"buffer past the pixel limit", &goodWide, PixelBytesAt, MaxImagePixels * 6 + 1, 0},
        {"many pixels without row data", &goodBits, HeightAt, 8388609, 0, PixelBytesAt, 16777218},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that patches do not carry over.
        Bytes bytes = *c.base;
        if (c.at != 0)
            PutU32(bytes, c.at, c.value);
        if (c.at2 != 0)
            PutU32(bytes, c.at2, c.value2);
        if (c.keep != 0)
            bytes.resize(c.keep);
        C_Image loaded;
        // The target starts with pixels, so the final check shows that a failed load clears the
        // image instead of keeping what it had.
        ASSERT_TRUE(CreateImage(&loaded, 2, 2, 6, PixelFormats::None));
        ErrorState = {};
        EXPECT_FALSE(LoadFromBytes(loaded, bytes));
        EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
        ExpectEmpty(loaded);
    }

    // A negative palette count means no palette (and no palette fields).
    Bytes bytes = good;
    // As a signed number this is the lowest 32-bit value. The rows then follow the header
    // directly, which is why the unpatched rest of the payload still loads.
    PutU32(bytes, PaletteBytesAt, 0x80000000u);
    C_Image loaded;
    EXPECT_TRUE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(loaded.palette, nullptr);
    EXPECT_EQ(loaded.paletteFormat, PixelFormats::None);
}

} // namespace
