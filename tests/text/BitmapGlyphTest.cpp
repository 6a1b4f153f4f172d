/*
 * Pins down the saved form of C_BitmapGlyph by comparing real bytes with payloads built by hand.
 * ByteWriter composes a payload, SavedBytes gives what Save wrote, and LoadFromBytes feeds a
 * payload to Load, so each direction is checked against the same layout. That layout is class id,
 * version, size, variant, style and page, then eight 16-bit whole numbers for the rectangle,
 * advance and origin. Field order and widths therefore matter here: changing either breaks the
 * expected bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "text/TextTestSupport.h"

namespace {

// Four bytes that start each payload. Passing another version or writing a different class id by
// hand gives the payloads that Load must not read as a glyph.
ByteWriter BitmapGlyphHead(std::uint16_t version = TextVersion)
{
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::BitmapGlyph).Put(version);
    return bytes;
}

TEST(BitmapGlyphTest, DefaultsAndSavedFieldsAsWholeNumbers)
{
    C_BitmapGlyph glyph;
    EXPECT_EQ(glyph.page, -1);
    EXPECT_EQ(glyph.size, 0);

    glyph.size = 300;
    glyph.variant = 10;
    glyph.style = 5;
    glyph.page = 2;
    // The anchors set here and in the advance have no counterpart in the expected bytes, because
    // they are not saved.
    glyph.rect = C_Rect(3.7f, -1.2f, 10.9f, -2.5f, 0x44, 0x44, C_Vector2D(1, 1));
    glyph.advance = C_Vector2D(7.99f, 0.5f, 3);
    glyph.origin = C_Vector2D(-0.5f, 9, 0);
    ByteWriter expected = BitmapGlyphHead();
    expected.Put<std::uint16_t>(300).Put<std::uint8_t>(10).Put<std::uint8_t>(5).Put<std::int32_t>(
        2);
    // Fractions are cut toward zero, not rounded down: -1.2 gives -1, -2.5 gives -2 and -0.5 gives
    // 0.
    for (std::int16_t whole : {3, -1, 10, -2, 7, 0, 0, 9})
        expected.Put(whole);
    EXPECT_EQ(SavedBytes(glyph), expected.bytes);
}

TEST(BitmapGlyphTest, WholeNumbersAreTruncatedTo32BitsThenCutTo16)
{
    struct Case {
        float value;
        std::int16_t stored;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {3.7f, 3},
        {-3.7f, -3},
        {-0.9f, 0},
        {32767.0f, 32767},
        {32768.0f, -32768},
        {70000.0f, 4464}, // 0x11170: the low 16 bits
        {-70000.0f, -4464},
        {2147483520.0f, -128}, // the largest float below 2^31: 0x7FFFFF80
        {-2147483648.0f, 0},
        // No 32-bit integer: stored as 0 rather than converted undefined.
        {2147483648.0f, 0},
        {1e20f, 0},
        {infinity, 0},
        {-infinity, 0},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        C_BitmapGlyph glyph;
        glyph.rect.x1 = c.value;
        std::vector<std::uint8_t> bytes = SavedBytes(glyph);
        std::int16_t stored = 0;
        // Offset 12 is the left edge: 4 bytes of head, then 2 for size, 1 each for variant and
        // style, and 4 for page.
        std::memcpy(&stored, bytes.data() + 12, sizeof stored);
        EXPECT_EQ(stored, c.stored) << c.value;
    }
}

TEST(BitmapGlyphTest, LoadReadsWholeNumbersIntoFloats)
{
    ByteWriter bytes = BitmapGlyphHead();
    bytes.Put<std::uint16_t>(24).Put<std::uint8_t>(1).Put<std::uint8_t>(7).Put<std::int32_t>(-1);
    // Includes both ends of the 16-bit range, which a float holds exactly.
    for (std::int16_t whole : {-2, 3, -32768, 32767, 11, -4, 5, 6})
        bytes.Put(whole);
    C_BitmapGlyph glyph;
    ASSERT_TRUE(LoadFromBytes(glyph, bytes.bytes));
    EXPECT_EQ(glyph.size, 24);
    EXPECT_EQ(glyph.variant, 1);
    EXPECT_EQ(glyph.style, 7);
    EXPECT_EQ(glyph.page, -1);
    EXPECT_EQ(glyph.rect.x1, -2.0f);
    EXPECT_EQ(glyph.rect.y1, 3.0f);
    EXPECT_EQ(glyph.rect.x2, -32768.0f);
    EXPECT_EQ(glyph.rect.y2, 32767.0f);
    EXPECT_EQ(glyph.advance.x, 11.0f);
    EXPECT_EQ(glyph.advance.y, -4.0f);
    EXPECT_EQ(glyph.origin.x, 5.0f);
    EXPECT_EQ(glyph.origin.y, 6.0f);
    EXPECT_EQ(glyph.rect.anchor1, 0);
    EXPECT_EQ(glyph.advance.anchor, 0);
    // Saving what was loaded must give back the same payload.
    EXPECT_EQ(SavedBytes(glyph), bytes.bytes);
}

TEST(BitmapGlyphTest, OtherVersionAndShortPayloadsLeaveUnreadFields)
{
    std::unique_ptr<C_BitmapGlyph> kept(NewVariant(33));
    ByteWriter other = BitmapGlyphHead(99);
    // The size of 1 must be ignored: Load succeeds on version 99, yet the glyph keeps 33.
    other.Put<std::uint16_t>(1);
    EXPECT_TRUE(LoadFromBytes(*kept, other.bytes));
    EXPECT_EQ(kept->size, 33);
    EXPECT_EQ(kept->rect.x2, 4.0f);

    // Cut inside the rectangle: size to page and left are read, the rest stays.
    ByteWriter cut = BitmapGlyphHead();
    cut.Put<std::uint16_t>(8).Put<std::uint8_t>(2).Put<std::uint8_t>(6).Put<std::int32_t>(3);
    // The lone zero byte is half of the top edge, so reading stops there.
    cut.Put<std::int16_t>(-9).Put<std::uint8_t>(0);
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(*kept, cut.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(kept->size, 8);
    EXPECT_EQ(kept->page, 3);
    EXPECT_EQ(kept->rect.x1, -9.0f);
    EXPECT_EQ(kept->rect.y1, 0.0f);
    EXPECT_EQ(kept->rect.x2, 4.0f);

    ByteWriter wrong;
    wrong.Put<std::uint16_t>(ClassIds::Glyph).Put(TextVersion);
    // Resets the code left by the cut payload, so Failed below comes from this load.
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(*kept, wrong.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(kept->size, 8);
}

TEST(BitmapGlyphTest, CopyAndCloneCarryEveryField)
{
    std::unique_ptr<C_BitmapGlyph> source(NewVariant(18, 3));
    source->variant = 10;
    source->rect.anchor1 = 0x44;
    source->advance.y = 2;
    source->origin.x = -1;
    std::unique_ptr<C_Object> clone(source->Clone());
    auto* copy = dynamic_cast<C_BitmapGlyph*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SavedBytes(*copy), SavedBytes(*source));
    // Compared separately, since equal saved bytes say nothing about anchors.
    EXPECT_EQ(copy->rect.anchor1, 0x44);
    EXPECT_EQ(copy->origin.x, -1.0f);
    // Has no expectation of its own; it only has to return when given a null target.
    source->CopyTo(static_cast<C_BitmapGlyph*>(nullptr));

    std::unique_ptr<C_Object> created(CreateObject(ClassIds::BitmapGlyph));
    ASSERT_NE(dynamic_cast<C_BitmapGlyph*>(created.get()), nullptr);
    EXPECT_EQ(static_cast<C_BitmapGlyph*>(created.get())->page, -1);
}

} // namespace
