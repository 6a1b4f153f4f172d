/*
 * Stores, loads, copies and queries C_Font objects built from bytes in memory. A typical test
 * assembles a stored font with FontBytes or ByteWriter, passes it to LoadFromBytes and then
 * compares three linked structures: the glyph list, the page list and the code index. The index
 * holds one 32-bit entry per character code, giving the glyph's list position plus one, with zero
 * for no glyph, and FindGlyph resolves codes through it. Some tests also compare MemoryStats.total
 * around a load, which requires the font to be freed before the second reading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Stream.h"
#include "render/RenderTestSupport.h"
#include "text/TextTestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A page as fonts hold them: an 8-bit alpha image in channel 2.
Bytes PageBytes(int width = 4, int height = 2)
{
    // Width and height must both be at least 2, because the one opaque pixel sits at (1, 1).
    C_Surface page;
    C_Image* alpha = NewImage(width, height, PixelFormats::Grey8);
    SetPixel(*alpha, 1, 1, 0xFF);
    page.SetChannelImage(alpha, ChannelIds::Alpha);
    return SavedBytes(page);
}

// One glyph of code 65 forces an index reaching from code 0 to 65, so the gaps below it and the
// first code past it can both be checked.
TEST(FontTest, AGlyphIsIndexedByItsCodeAtItsPositionPlusOne)
{
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Tiny", {65})));
    EXPECT_STREQ(font.name, "Tiny");
    ASSERT_NE(font.codeIndex, nullptr);
    // Each entry takes 4 bytes and the last one starts at 4 * 65 = 260, so 66 entries end at byte
    // 264.
    EXPECT_EQ(font.codeIndex->length, 4u * 65 + 4);
    EXPECT_EQ(font.codeIndex->capacity, 4u * 65 + 4);
    // The entries below 65 were created only as a by-product of growth. They must read as zero, or
    // a lookup would take leftover memory for a glyph position.
    for (std::uint32_t code = 0; code <= 65; ++code)
        EXPECT_EQ(IndexEntryOf(font, code), code == 65 ? 1u : 0u) << code;
    // Entry 1 means list position 0. Code 64 fails on its zero entry, while code 66 would start at
    // byte 264, the very end of the index.
    EXPECT_EQ(font.FindGlyph(65), font.glyphs->At(0));
    EXPECT_EQ(font.FindGlyph(64), nullptr);
    EXPECT_EQ(font.FindGlyph(66), nullptr);
    EXPECT_EQ(font.pages, nullptr);
}

// Both glyphs stay in the list, but they share one index entry: the first writes 1 and the second
// overwrites it with 2, so lookup returns position 1.
TEST(FontTest, ALaterGlyphOfTheSameCodeReplacesTheEarlierInTheIndex)
{
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Twice", {32, 32})));
    EXPECT_EQ(GlyphCount(font), 2u);
    EXPECT_EQ(IndexEntryOf(font, 32), 2u);
    EXPECT_EQ(font.FindGlyph(32), font.glyphs->At(1));
}

TEST(FontTest, IndexGrowsByWhatEachCodeNeedsAndKeepsItsEntries)
{
    // Code 0 needs 4 bytes, code 1 needs 8 (grows to 4 + 8), code 3 needs
    // 16 (grows to 12 + 16), code 2 fits.
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Grow", {0, 1, 3, 2})));
    EXPECT_EQ(font.codeIndex->capacity, 28u);
    // Code 2 was indexed last, giving 4 * 2 + 4 = 12, although the entry of code 3 occupies bytes
    // 12 to 15. Length therefore says nothing about the highest code stored.
    EXPECT_EQ(font.codeIndex->length, 12u); // follows the last glyph indexed
    // Ordered by code, not by load order: code 3 was the third glyph and code 2 the fourth, hence
    // 4 before 3.
    const std::uint32_t entries[] = {1, 2, 4, 3};
    for (std::uint32_t code = 0; code < 4; ++code)
        EXPECT_EQ(IndexEntryOf(font, code), entries[code]) << code;
    // 28 bytes make seven entries. Codes 4 to 6 are spare room from the last growth and must be
    // zero as well.
    for (std::uint32_t code = 4; code < 7; ++code)
        EXPECT_EQ(IndexEntryOf(font, code), 0u);
    EXPECT_EQ(font.FindGlyph(3), font.glyphs->At(2));
}

TEST(FontTest, LookupIsBoundedByTheIndexCapacityNotItsLength)
{
    // 90 then 65: the length shrinks to cover 65, the entry of 90 lies
    // between length and capacity and still counts.
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Falling", {90, 65})));
    // Capacity stays at 364 bytes from code 90 while length drops to 264, so entry 90, at bytes
    // 360 to 363, is reachable only if lookup checks capacity.
    EXPECT_EQ(font.codeIndex->length, 4u * 65 + 4);
    EXPECT_EQ(font.codeIndex->capacity, 4u * 90 + 4);
    EXPECT_EQ(font.FindGlyph(90), font.glyphs->At(0));
    EXPECT_EQ(font.FindGlyph(65), font.glyphs->At(1));
    EXPECT_EQ(font.FindGlyph(91), nullptr); // first entry beyond the capacity
    EXPECT_EQ(font.FindGlyph(200), nullptr);
    EXPECT_EQ(font.FindGlyph(255), nullptr);

    // An entry naming no glyph of the list finds nothing.
    std::uint32_t stale = 7;
    // Entry 66 covers bytes 264 to 267, past the length but inside the capacity of 364, so the
    // write is in bounds. A value of 7 would mean position 6 in a list of two glyphs.
    std::memcpy(font.codeIndex->buffer + 4 * 66, &stale, sizeof stale);
    EXPECT_EQ(font.FindGlyph(66), nullptr);
}

// Zero counts create no list objects at all, so every accessor has to cope with null containers.
TEST(FontTest, NoGlyphsAndNoPagesLeaveEveryContainerNone)
{
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Empty", {})));
    EXPECT_STREQ(font.name, "Empty");
    EXPECT_EQ(font.glyphs, nullptr);
    EXPECT_EQ(font.codeIndex, nullptr);
    EXPECT_EQ(font.pages, nullptr);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(font.FindGlyph(std::uint8_t(code)), nullptr);
    // Bind answers whether a page list exists, so it is false here, whereas Prepare succeeds with
    // nothing to do.
    EXPECT_FALSE(font.Bind(nullptr));
    EXPECT_TRUE(font.Prepare());
    EXPECT_EQ(font.PageAt(0), nullptr);
}

TEST(FontTest, SavesNameVersionGlyphsAndPagesByteForByte)
{
    // The codes are stored in descending order, so a save that sorted the glyphs would not
    // reproduce the bytes.
    Bytes stored = FontBytes("Tiny", {66, 65}, {PageBytes()});
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, stored));
    ASSERT_NE(font.pages, nullptr);
    ASSERT_EQ(font.pages->count, 1u);
    EXPECT_NE(font.PageAt(0)->FindImage(ChannelIds::Alpha), nullptr);
    EXPECT_EQ(SavedBytes(font), stored);

    // A font without a name writes the empty text, and without containers
    // two zero counts.
    C_Font bare;
    ByteWriter expected;
    // An empty text is a count of 1 followed by its zero terminator, not a count of 0.
    expected.Put<std::uint16_t>(ClassIds::Font).Put<std::uint32_t>(1).Put<std::uint8_t>(0);
    expected.Put(TextVersion).Put<std::uint32_t>(0).Put<std::uint32_t>(0);
    EXPECT_EQ(SavedBytes(bare), expected.bytes);
}

TEST(FontTest, OtherVersionStopsAfterTheNameAndWrongIdsFail)
{
    C_Font font;
    // This first load fills the glyph list and the index, so the next load has something to
    // discard.
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Old", {65})));
    ByteWriter other;
    other.Put<std::uint16_t>(ClassIds::Font).Text("Old").Put<std::uint16_t>(99);
    // In a known version these four bytes would be the glyph count. Here they must not be
    // interpreted, which the null glyph list below shows.
    other.Put<std::uint32_t>(1);
    EXPECT_TRUE(LoadFromBytes(font, other.bytes)); // the old glyphs go (the sanitizer checks)
    EXPECT_STREQ(font.name, "Old");
    EXPECT_EQ(font.glyphs, nullptr);
    EXPECT_EQ(font.codeIndex, nullptr);

    ByteWriter wrong;
    wrong.Put<std::uint16_t>(ClassIds::Surface).Text("Old");
    // The error state is reset first, so the Failed code checked below can only come from this
    // load.
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(font, wrong.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_STREQ(font.name, "Old");
}

TEST(FontTest, AVariantNamesAPageOnlyByAPositionInThePageList)
{
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Paged", {65}, {PageBytes(), PageBytes(2, 2)})));
    EXPECT_EQ(font.PageAt(0), font.pages->At(0));
    EXPECT_EQ(font.PageAt(1), font.pages->At(1));
    // With two pages, 2 is the first position past the end. The negative values check that a
    // signed position is rejected before it is used as an index.
    for (std::int32_t position : {-1, 2, 99, INT32_MIN})
        EXPECT_EQ(font.PageAt(position), nullptr) << position;
    C_BitmapGlyph* variant = font.FindGlyph(65)->VariantAt(0);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(font.PageAt(variant->page), font.pages->At(0));
}

// The prepare hook is a plain function without a context argument, so it reports through these
// globals. A test must clear what it compares before calling Prepare.
int prepared = 0;
std::vector<C_Surface*> preparedPages;
bool RecordPrepare(C_Surface* page, std::uint32_t selector)
{
    // Each call is recorded and then answered with false, which lets the test show that Prepare
    // still returns true when its hooks fail.
    ++prepared;
    preparedPages.push_back(page);
    EXPECT_EQ(selector, AllChannels);
    return false;
}

TEST(FontTest, BindReachesEveryPageAndPrepareRunsTheirHooksInOrder)
{
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Bound", {65}, {PageBytes(), PageBytes()})));
    ResourceBinding binding;
    binding.prepare = RecordPrepare;
    // The address serves only as a recognisable value, to show that Bind passes the pointer on to
    // the pages.
    binding.spareHookA = &binding;
    EXPECT_TRUE(font.Bind(&binding));
    EXPECT_EQ(font.PageAt(1)->prepareHook, RecordPrepare);
    EXPECT_EQ(font.PageAt(1)->spareHookA, &binding);

    // A page without a prepare hook is passed over; failing hooks do not
    // fail the font.
    font.PageAt(0)->prepareHook = nullptr;
    prepared = 0;
    preparedPages.clear();
    EXPECT_TRUE(font.Prepare());
    EXPECT_EQ(prepared, 1);
    // Page 0 lost its hook, so only page 1 may appear: a missing hook skips that page without
    // ending the walk.
    EXPECT_EQ(preparedPages, std::vector<C_Surface*>{font.PageAt(1)});

    font.PageAt(0)->prepareHook = RecordPrepare;
    // Only the page list is cleared, since the next check compares the order of pages and not the
    // running count.
    preparedPages.clear();
    EXPECT_TRUE(font.Prepare());
    EXPECT_EQ(preparedPages, (std::vector<C_Surface*>{font.PageAt(0), font.PageAt(1)}));

    // Binding with no record keeps the font's answer (the page list exists).
    EXPECT_TRUE(font.Bind(nullptr));
    // A null binding leaves the hooks already on the pages in place; it does not clear them.
    EXPECT_EQ(font.PageAt(0)->prepareHook, RecordPrepare);
}

// The codes 90 and 65 are chosen in falling order, so that the index's length ends below its
// highest used entry.
TEST(FontTest, CloneCopiesGlyphsPagesAndTheWholeIndexButNotTheName)
{
    C_Font font;
    ASSERT_TRUE(LoadFromBytes(font, FontBytes("Source", {90, 65}, {PageBytes()})));
    // The caller owns what Clone returns, and the unique_ptr releases it even if an assertion ends
    // the test early.
    std::unique_ptr<C_Object> clone(font.Clone());
    auto* copy = dynamic_cast<C_Font*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, nullptr);
    EXPECT_NE(copy->glyphs, font.glyphs);
    EXPECT_NE(copy->PageAt(0), font.PageAt(0));
    EXPECT_EQ(copy->PageAt(0)->width, 0); // an alpha page has no colour size
    ASSERT_NE(copy->PageAt(0)->FindImage(ChannelIds::Alpha), nullptr);
    EXPECT_NE(copy->PageAt(0)->FindImage(ChannelIds::Alpha),
              font.PageAt(0)->FindImage(ChannelIds::Alpha));
    // Every code finds the copy's glyph at the source's position: also 90,
    // whose entry lies above the index's length.
    for (int code = 0; code < 256; ++code) {
        C_Glyph* original = font.FindGlyph(std::uint8_t(code));
        C_Glyph* copied = copy->FindGlyph(std::uint8_t(code));
        // Compares presence first, so a code missing from only one of the fonts stops the test
        // before the copied glyph is read.
        ASSERT_EQ(original == nullptr, copied == nullptr) << code;
        if (copied != nullptr) {
            EXPECT_NE(copied, original);
            EXPECT_EQ(copied->code, code);
        }
    }
    // Length is copied as it stands, 264 bytes, yet entry 90 starts at byte 360. Copying only up
    // to the length would lose that glyph in the clone.
    EXPECT_EQ(copy->codeIndex->length, font.codeIndex->length);

    // Copying over a filled font replaces its containers (the sanitizer
    // build sees a leak otherwise) and keeps its name.
    C_Font target;
    ASSERT_TRUE(LoadFromBytes(target, FontBytes("Target", {1, 2}, {PageBytes()})));
    C_Font empty;
    // An empty source must clear the target's containers, not leave the old ones standing.
    empty.CopyTo(&target);
    EXPECT_STREQ(target.name, "Target");
    EXPECT_EQ(target.glyphs, nullptr);
    EXPECT_EQ(target.pages, nullptr);
    EXPECT_EQ(target.codeIndex, nullptr);
    // A null target has to be tolerated. The cast gives the null pointer the C_Font type.
    font.CopyTo(static_cast<C_Font*>(nullptr));
}

TEST(FontTest, GlyphsWithCodesNoTextByteHoldsStayListedButUnindexed)
{
    // Negative codes, 256 and up, and the codes whose index size would
    // overflow 32 bits: listed, never indexed, no index growth.
    C_Font font;
    // The size 4 * code + 4 wraps in 32 bits: 0x3FFFFFFF gives 0 and 0x40000000 gives 4, both of
    // which would seem to fit a small index. Code 66 comes last to show that indexing still works
    // after the rejected ones.
    ASSERT_TRUE(LoadFromBytes(
        font, FontBytes("Odd", {-1, 256, 0x3FFFFFFF, 0x40000000, INT32_MAX, INT32_MIN, 66})));
    EXPECT_EQ(GlyphCount(font), 7u);
    ASSERT_NE(font.codeIndex, nullptr);
    EXPECT_EQ(font.codeIndex->capacity, 4u * 66 + 4);
    // Position counts the unindexed glyphs too: 66 is the seventh glyph, so its entry is 7.
    EXPECT_EQ(IndexEntryOf(font, 66), 7u);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(font.FindGlyph(std::uint8_t(code)), code == 66 ? font.glyphs->At(6) : nullptr);

    C_Font only;
    ASSERT_TRUE(LoadFromBytes(only, FontBytes("Large", {0x7FFFFFF0})));
    EXPECT_EQ(GlyphCount(only), 1u);
    // The index object exists once a glyph has been listed, but holds no bytes, unlike the null
    // index of a font without glyphs.
    EXPECT_EQ(only.codeIndex->capacity, 0u);
    // 0xF0 is the low byte of 0x7FFFFFF0, so a code cut down to eight bits would wrongly be found
    // here.
    EXPECT_EQ(only.FindGlyph(0xF0), nullptr);
}

// The stored count is not trusted: it is checked against the bytes left, and the last counted byte
// becomes the terminator whatever it held.
TEST(FontTest, NameIsAlwaysATerminatedTextBoundedByTheStream)
{
    struct Case {
        const char* what;
        Bytes count; // the name's count and bytes; 13 more bytes follow
        bool loads;
        const char* name; // none: no name
    };
    // Writes the count independently of the characters, so that the two can disagree.
    auto Name = [](std::uint32_t count, std::initializer_list<std::uint8_t> chars) {
        ByteWriter bytes;
        bytes.Put(count);
        bytes.bytes.insert(bytes.bytes.end(), chars);
        return bytes.bytes;
    };
    const Case cases[] = {
        {"count 0", Name(0, {}), true, ""},
        {"last byte not zero", Name(3, {'a', 'b', 'c'}), true, "ab"},
        {"terminated", Name(3, {'a', 'b', 0}), true, "ab"},
        {"count beyond the stream", Name(0xFFFFFFF0u, {'a'}), false, nullptr},
        {"count one beyond the stream", Name(14, {'a', 'b', 0}), false, nullptr},
    };
    for (const Case& c : cases) {
        ByteWriter bytes;
        bytes.Put<std::uint16_t>(ClassIds::Font);
        Append(bytes.bytes, c.count);
        // For the count of 14, the three name bytes plus these ten, a two-byte version and two
        // four-byte counts, leave 13 to read, one too few.
        bytes.Put(TextVersion).Put<std::uint32_t>(0).Put<std::uint32_t>(0);
        C_Font font;
        EXPECT_EQ(LoadFromBytes(font, bytes.bytes), c.loads) << c.what;
        // A refused count must leave the name null, while a count of 0 gives an empty text.
        if (c.name == nullptr) {
            EXPECT_EQ(font.name, nullptr) << c.what;
        } else {
            ASSERT_NE(font.name, nullptr) << c.what;
            EXPECT_STREQ(font.name, c.name) << c.what;
        }
    }
}

TEST(FontTest, HugeCountsInASmallFileFailWithoutAllocating)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    ByteWriter glyphs;
    // Only the four bytes of the page count follow the glyph count, far too few for the glyphs it
    // promises.
    glyphs.Put<std::uint16_t>(ClassIds::Font).Text("G").Put(TextVersion);
    glyphs.Put<std::uint32_t>(0xFFFFFFFFu).Put<std::uint32_t>(0);
    ByteWriter pages;
    pages.Put<std::uint16_t>(ClassIds::Font).Text("P").Put(TextVersion);
    // The glyph count is zero so that loading reaches the page count, which is followed by nothing
    // but one class id.
    pages.Put<std::uint32_t>(0)
        .Put<std::uint32_t>(0x7FFFFFF0u)
        .Put<std::uint16_t>(ClassIds::Surface);
    // One glyph whose variant count is huge: the glyph fails, the font goes on.
    ByteWriter variants;
    variants.Put<std::uint16_t>(ClassIds::Font).Text("V").Put(TextVersion).Put<std::uint32_t>(1);
    variants.Put<std::uint16_t>(ClassIds::Glyph).Put(TextVersion).Put<std::uint32_t>(0xFFFFFFFFu);
    const Case cases[] = {
        {"glyph count 2^32 - 1", glyphs.bytes},
        {"page count 2^31 - 16", pages.bytes},
        {"variant count 2^32 - 1", variants.bytes},
    };
    for (const Case& c : cases) {
        // Taken before the font is constructed, so whatever the failed load leaves allocated shows
        // up in the comparison below.
        std::uint32_t before = MemoryStats.total;
        C_Font font;
        SetError(0, 0, 0);
        EXPECT_FALSE(LoadFromBytes(font, c.bytes)) << c.what;
        EXPECT_EQ(ErrorState.code, ErrorCodes::Failed) << c.what;
        EXPECT_EQ(font.pages, nullptr) << c.what;
        // Allows for the variant case, where the one glyph that failed may still be in the list.
        EXPECT_LE(GlyphCount(font), 1u) << c.what;
        // The destructor runs only at the end of the iteration, so the memory must be released by
        // hand before the totals are compared. Init follows Free before the font is used or
        // destroyed again.
        font.Free();
        font.Init();
        EXPECT_EQ(MemoryStats.total, before) << c.what;
    }
}

TEST(FontTest, EveryTruncationLoadsOrFailsCleanly)
{
    Bytes whole = FontBytes("Cut", {65, 66}, {PageBytes()});
    // Confirms that the uncut bytes load. It is filled before the total is sampled, so its memory
    // belongs to the baseline.
    C_Font reference;
    ASSERT_TRUE(LoadFromBytes(reference, whole));
    std::uint32_t before = MemoryStats.total;
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // Each prefix gets a vector of exactly its own size, so a read past the cut leaves the
        // vector's contents instead of reaching the rest of the font.
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        C_Font font;
        // The result is ignored because either outcome is allowed; what counts is the state the
        // font is left in.
        LoadFromBytes(font, cut);
        // Whatever was read is consistent: lookups land in the glyph list,
        // and the clone and the save go through.
        for (int code = 0; code < 256; ++code) {
            C_Glyph* glyph = font.FindGlyph(std::uint8_t(code));
            if (glyph != nullptr) {
                EXPECT_EQ(glyph->code, code) << size;
            }
        }
        delete font.Clone();
        // The bytes are dropped: saving a partly loaded font only has to complete.
        SavedBytes(font);
        font.Free();
        font.Init();
        EXPECT_EQ(MemoryStats.total, before) << size;
    }
}

TEST(FontTest, LoadsFromAFontCollectionAndIsFoundByName)
{
    Bytes first = FontBytes("First", {48});
    Bytes second = FontBytes("Second", {49}, {PageBytes()});
    ByteWriter pak;
    // A stored collection is its class id, an object count and then the objects back to back, each
    // beginning with its own class id.
    pak.Put<std::uint16_t>(ClassIds::Collection).Put<std::uint32_t>(2);
    Append(pak.bytes, first);
    Append(pak.bytes, second);

    std::string path = ::testing::TempDir() + "velmora_fonts_test.pak";
    // Binary mode matters, since text mode on Windows would expand every 0x0A byte and shift the
    // data.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(pak.bytes.data(), 1, pak.bytes.size(), file);
    std::fclose(file);

    C_Collection fonts;
    ASSERT_TRUE(LoadObjectFromFile(&fonts, path.c_str()));
    std::remove(path.c_str());
    ASSERT_EQ(fonts.count, 2u);
    EXPECT_EQ(fonts.IndexOfName("Second"), 1);
    auto* font = dynamic_cast<C_Font*>(fonts.At(1));
    ASSERT_NE(font, nullptr);
    // The character '1' is code 49, the one glyph of the second font.
    EXPECT_NE(font->FindGlyph('1'), nullptr);
    EXPECT_NE(font->PageAt(0), nullptr);
    // Destroys the fonts through the collection, so the font pointer above must not be used after
    // this.
    fonts.DestroyAll();
}

// Creating an object by id and asking it for its id must give the same number, or a saved object
// would be reloaded as another class.
TEST(FontTest, RegistryCreatesEveryTextClassUnderItsOwnId)
{
    for (unsigned id :
         {ClassIds::FontType, ClassIds::BitmapGlyph, ClassIds::Glyph, ClassIds::Font}) {
        std::unique_ptr<C_Object> object(CreateObject(id));
        ASSERT_NE(object, nullptr) << "id " << id;
        EXPECT_EQ(object->GetClassId(), id);
    }
    std::unique_ptr<C_Object> font(CreateObject(ClassIds::Font));
    EXPECT_NE(dynamic_cast<C_Font*>(font.get()), nullptr);
    EXPECT_EQ(static_cast<C_Font*>(font.get())->glyphs, nullptr);
}

} // namespace
