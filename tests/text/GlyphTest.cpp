/*
 * Checks how a C_Glyph loads, saves, copies and clones its code and its list of variants. A test
 * builds a payload with GlyphBytes or field by field with a ByteWriter, hands it to LoadFromBytes,
 * then compares the fields or the bytes from SavedBytes. The layout pinned here is class id (2
 * bytes), version (2), variant count (4), the variants, then the code (4). ErrorState is shared by
 * all loads, so tests that expect Failed reset it with SetError just before the load.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "core/Stream.h"
#include "text/TextTestSupport.h"

namespace {

// A null list gives an empty vector, the same as a list without entries. Each entry is
// dereferenced, so the list must hold no null variant.
std::vector<std::uint16_t> VariantSizes(const C_Glyph& glyph)
{
    std::vector<std::uint16_t> sizes;
    for (std::uint32_t i = 0; glyph.variants != nullptr && i < glyph.variants->count; ++i)
        sizes.push_back(glyph.VariantAt(i)->size);
    return sizes;
}

TEST(GlyphTest, VariantsLoadInReverseAndSaveInListOrder)
{
    // Stored A, B, C (sizes 1, 2, 3): loaded C, B, A and saved that way.
    C_Glyph glyph;
    ASSERT_TRUE(LoadFromBytes(glyph, GlyphBytes(65, {1, 2, 3})));
    EXPECT_EQ(glyph.code, 65);
    EXPECT_EQ(VariantSizes(glyph), (std::vector<std::uint16_t>{3, 2, 1}));
    EXPECT_EQ(SavedBytes(glyph), GlyphBytes(65, {3, 2, 1}));
    // Index 3 is one past the last of three variants: an index out of range gives null.
    EXPECT_EQ(glyph.VariantAt(3), nullptr);

    // A second round trip restores the stored order.
    C_Glyph again;
    ASSERT_TRUE(LoadFromBytes(again, SavedBytes(glyph)));
    EXPECT_EQ(VariantSizes(again), (std::vector<std::uint16_t>{1, 2, 3}));
}

TEST(GlyphTest, NoVariantsAndTheDefaultGlyph)
{
    C_Glyph glyph;
    EXPECT_EQ(glyph.code, -1);
    EXPECT_EQ(glyph.VariantAt(0), nullptr);
    ByteWriter expected;
    // A null list is saved as a count of zero, so the default glyph takes 12 bytes: id 2, version
    // 2, count 4, code 4.
    expected.Put<std::uint16_t>(ClassIds::Glyph).Put(TextVersion).Put<std::uint32_t>(0);
    expected.Put<std::int32_t>(-1);
    EXPECT_EQ(SavedBytes(glyph), expected.bytes);

    C_Glyph loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, GlyphBytes(48, {})));
    EXPECT_EQ(loaded.code, 48);
    // A stored count of zero leaves the list null, so users of a loaded glyph must test the
    // pointer before reading its count.
    EXPECT_EQ(loaded.variants, nullptr);
}

TEST(GlyphTest, LoadReleasesTheOldVariantsAndOtherVersionsLeaveItEmpty)
{
    C_Glyph glyph;
    ASSERT_TRUE(LoadFromBytes(glyph, GlyphBytes(65, {1, 2})));
    ByteWriter other;
    // Version 99 announces one variant but no bytes follow. The load still reports success, and
    // the glyph returns to its defaults instead of keeping the two variants from before.
    other.Put<std::uint16_t>(ClassIds::Glyph).Put<std::uint16_t>(99).Put<std::uint32_t>(1);
    EXPECT_TRUE(LoadFromBytes(glyph, other.bytes)); // the sanitizer build sees a leak
    EXPECT_EQ(glyph.code, -1);
    EXPECT_EQ(glyph.variants, nullptr);

    // A wrong id changes nothing.
    ASSERT_TRUE(LoadFromBytes(glyph, GlyphBytes(66, {7})));
    ByteWriter wrong;
    wrong.Put<std::uint16_t>(ClassIds::BitmapGlyph).Put(TextVersion);
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(glyph, wrong.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(glyph.code, 66);
    EXPECT_EQ(VariantSizes(glyph), (std::vector<std::uint16_t>{7}));
}

TEST(GlyphTest, AVariantOfAnotherClassKeepsItsDefaultsInItsPlace)
{
    // The second stored variant has a wrong id: it consumes its two bytes
    // and stays a default variant (page -1, which names no page).
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::Glyph).Put(TextVersion).Put<std::uint32_t>(2);
    std::unique_ptr<C_BitmapGlyph> first(NewVariant(5));
    Append(bytes.bytes, SavedBytes(*first));
    bytes.Put<std::uint16_t>(ClassIds::Font);
    // The code follows the two id bytes directly, so a load that consumed more or fewer of them
    // would not arrive at 70.
    bytes.Put<std::int32_t>(70);
    C_Glyph glyph;
    ASSERT_TRUE(LoadFromBytes(glyph, bytes.bytes));
    EXPECT_EQ(glyph.code, 70);
    ASSERT_EQ(glyph.variants->count, 2u);
    // Loading reverses the order, so the second stored variant, the default one, is at position 0.
    EXPECT_EQ(glyph.VariantAt(0)->page, -1);
    EXPECT_EQ(glyph.VariantAt(1)->size, 5);
}

TEST(GlyphTest, CountsBeyondTheStreamAndShortPayloadsFail)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    ByteWriter huge;
    // The four bytes of the code are all that follows this count, too few for even one whole
    // variant.
    huge.Put<std::uint16_t>(ClassIds::Glyph).Put(TextVersion).Put<std::uint32_t>(0xFFFFFFFFu);
    huge.Put<std::int32_t>(65);
    std::vector<std::uint8_t> noCode = GlyphBytes(65, {1});
    // Removes two of the four code bytes; the variant before them stays whole.
    noCode.resize(noCode.size() - 2);
    std::vector<std::uint8_t> noCount = GlyphBytes(65, {1});
    // Six bytes hold the id, the version and half of the count.
    noCount.resize(6);
    const Case cases[] = {
        {"a count of 2^32 - 1 with four bytes left", huge.bytes},
        {"code cut short", noCode},
        {"count cut short", noCount},
    };
    for (const Case& c : cases) {
        C_Glyph glyph;
        SetError(0, 0, 0);
        EXPECT_FALSE(LoadFromBytes(glyph, c.bytes)) << c.what;
        EXPECT_EQ(ErrorState.code, ErrorCodes::Failed) << c.what;
        EXPECT_EQ(glyph.code, -1) << c.what;
    }
}

TEST(GlyphTest, CopyAndCloneShareNoVariants)
{
    C_Glyph source;
    ASSERT_TRUE(LoadFromBytes(source, GlyphBytes(90, {1, 2})));
    std::unique_ptr<C_Object> clone(source.Clone());
    auto* copy = dynamic_cast<C_Glyph*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->code, 90);
    ASSERT_NE(copy->variants, nullptr);
    EXPECT_NE(copy->variants, source.variants);
    EXPECT_NE(copy->VariantAt(0), source.VariantAt(0));
    // Equal bytes also prove that copying keeps the list order (2, 1 here), whereas a load
    // reverses it.
    EXPECT_EQ(SavedBytes(*copy), SavedBytes(source));

    // Copying over a glyph with variants of its own releases them (the
    // sanitizer build sees a leak otherwise); no variants gives none.
    C_Glyph bare;
    bare.code = 3;
    bare.CopyTo(copy);
    EXPECT_EQ(copy->code, 3);
    EXPECT_EQ(copy->variants, nullptr);
    // A null target must be accepted and left alone.
    source.CopyTo(static_cast<C_Glyph*>(nullptr));

    std::unique_ptr<C_Object> created(CreateObject(ClassIds::Glyph));
    ASSERT_NE(dynamic_cast<C_Glyph*>(created.get()), nullptr);
    EXPECT_EQ(created->GetClassId(), ClassIds::Glyph);
}

} // namespace
