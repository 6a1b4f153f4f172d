/*
 * Checks how C_FontType and C_TextFormat are stored, two classes that write the same class id but
 * different payloads. Expected bytes are put together field by field with ByteWriter, compared
 * with SavedBytes and loaded back, so field order and width are both pinned down. Truncated
 * payloads, other versions and wrong ids then show which fields a load has already changed when it
 * stops. LoadConsuming is used where the number of bytes read matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "core/Stream.h"
#include "support/StreamBytes.h"
#include "text/FontType.h"
#include "text/TextFormat.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t Version = 100;

// Loads the bytes and gives back how many of them the load consumed.
std::uint32_t LoadConsuming(C_Object& object, const Bytes& bytes, bool* loaded)
{
    C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    *loaded = object.Load(stream, 0);
    // The position must be taken before the stream is released on the next line.
    std::uint32_t consumed = stream->position;
    ReleaseStream(stream);
    return consumed;
}

// Returns its input unchanged; the tests just store and compare its address as a recognisable
// hook.
GlyphPlacement MovePlacement(const GlyphPlacement& placement) { return placement; }

TEST(FontTypeTest, DefaultSavesItsFieldsAndTheFourByteVariantField)
{
    C_FontType type;
    EXPECT_STREQ(type.face.c_str(), "MS Sans Serif");
    ByteWriter expected;
    expected.Put<std::uint16_t>(ClassIds::FontType).Put(Version);
    // The face is a nested string object, so its own class id comes before the text.
    expected.Put<std::uint16_t>(ClassIds::String).Text("MS Sans Serif");
    expected.Put<std::uint32_t>(0); // variant, style1, style2 and a zero byte
    expected.Put(10.0f).Put<std::uint8_t>(0).Put<std::uint8_t>(0);
    EXPECT_EQ(SavedBytes(type), expected.bytes);

    // Starts with another face, size and variant and with both flags set, so each check below
    // proves that the load overwrote a value.
    C_FontType loaded("other", 3);
    loaded.style1 = loaded.style2 = 1;
    ASSERT_TRUE(LoadFromBytes(loaded, expected.bytes));
    EXPECT_STREQ(loaded.face.c_str(), "MS Sans Serif");
    EXPECT_EQ(loaded.size, 10.0f);
    EXPECT_EQ(loaded.variant, 0);
    EXPECT_EQ(loaded.style1, 0);
    EXPECT_EQ(loaded.style2, 0);
}

TEST(FontTypeTest, FaceAndSizeConstructorAsksForVariantTen)
{
    C_FontType type("Arial", 10);
    EXPECT_STREQ(type.face.c_str(), "Arial");
    EXPECT_EQ(type.size, 10.0f);
    // The variant does not come from the size, although both are 10 here: a later test passes size
    // 7 and still gets variant 10.
    EXPECT_EQ(type.variant, 10);
    EXPECT_EQ(type.StyleCode(), 4);
    type.style1 = 1;
    type.style2 = 1;
    // The writer repeats the style flags inside the variant field.
    ByteWriter expected;
    expected.Put<std::uint16_t>(ClassIds::FontType).Put(Version);
    expected.Put<std::uint16_t>(ClassIds::String).Text("Arial");
    // The four bytes are the variant, style1, style2 and a zero. The flags are then stored again
    // as single bytes after the size.
    expected.Put<std::uint8_t>(10).Put<std::uint8_t>(1).Put<std::uint8_t>(1).Put<std::uint8_t>(0);
    expected.Put(10.0f).Put<std::uint8_t>(1).Put<std::uint8_t>(1);
    EXPECT_EQ(SavedBytes(type), expected.bytes);
}

TEST(FontTypeTest, StyleCodeFollowsTheTwoFlags)
{
    struct Case {
        std::uint8_t style1, style2, code;
    };
    // With flags of 0 or 1 the code is 4 + style1 + 2 * style2, so both flags together give 4 + 1
    // + 2 = 7.
    for (Case c : {Case{0, 0, 4}, Case{1, 0, 5}, Case{0, 1, 6}, Case{1, 1, 7}}) {
        C_FontType type;
        type.style1 = c.style1;
        type.style2 = c.style2;
        EXPECT_EQ(type.StyleCode(), c.code) << int(c.style1) << int(c.style2);
    }
}

// Builds a payload up to the end of the face, leaving the caller to append the variant field, size
// and flags.
ByteWriter FontTypeHead()
{
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::FontType).Put(Version);
    bytes.Put<std::uint16_t>(ClassIds::String).Text("Face");
    return bytes;
}

TEST(FontTypeTest, VariantFieldGivesTheTagAndTheSingleBytesOverwriteTheFlags)
{
    ByteWriter bytes = FontTypeHead();
    // 0xAA and 0xBB differ from the single bytes 1 and 0 that follow, so the checks reveal which
    // of the two places the flags were taken from.
    bytes.Put<std::uint8_t>(7).Put<std::uint8_t>(0xAA).Put<std::uint8_t>(0xBB).Put<std::uint8_t>(
        0xCC);
    bytes.Put(12.5f).Put<std::uint8_t>(1).Put<std::uint8_t>(0);
    C_FontType type;
    ASSERT_TRUE(LoadFromBytes(type, bytes.bytes));
    EXPECT_EQ(type.variant, 7);
    EXPECT_EQ(type.size, 12.5f);
    EXPECT_EQ(type.style1, 1);
    EXPECT_EQ(type.style2, 0);

    // Cut after the size: the flags are those of the variant field, and
    // the short payload fails.
    bytes.bytes.resize(bytes.bytes.size() - 2);
    C_FontType cut;
    EXPECT_FALSE(LoadFromBytes(cut, bytes.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(cut.variant, 7);
    EXPECT_EQ(cut.size, 12.5f);
    // The flags keep the raw 0xAA and 0xBB: they are set from the variant field first and would
    // only be replaced by the two bytes now missing.
    EXPECT_EQ(cut.style1, 0xAA);
    EXPECT_EQ(cut.style2, 0xBB);
}

TEST(FontTypeTest, OtherVersionStopsAfterFourBytesAndWrongIdsFail)
{
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::FontType).Put<std::uint16_t>(99);
    bytes.Put<std::uint16_t>(ClassIds::String).Text("never read");
    C_FontType type("Kept", 7);
    bool loaded = false;
    // Two bytes of class id and two of version. The load counts as successful, but the face stays
    // unread in the stream, so a caller cannot expect to stand at the next object.
    EXPECT_EQ(LoadConsuming(type, bytes.bytes, &loaded), 4u);
    EXPECT_TRUE(loaded);
    EXPECT_STREQ(type.face.c_str(), "Kept");
    EXPECT_EQ(type.size, 7.0f);
    EXPECT_EQ(type.variant, 10);

    ByteWriter wrong;
    wrong.Put<std::uint16_t>(ClassIds::Glyph).Put(Version);
    SetError(0, 0, 0);
    // A wrong class id ends the load after its own two bytes, before the version is read.
    EXPECT_EQ(LoadConsuming(type, wrong.bytes, &loaded), 2u);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);

    // A face that is not a string object fails the font type.
    ByteWriter badFace;
    badFace.Put<std::uint16_t>(ClassIds::FontType).Put(Version).Put<std::uint16_t>(ClassIds::Array);
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(type, badFace.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    // The face comes before the size in the stream, so failing on it leaves the size of 7 from the
    // constructor.
    EXPECT_EQ(type.size, 7.0f);
}

// The registry gives the same values as the default constructor, including variant 0 instead of
// the 10 set by the face and size constructor.
TEST(FontTypeTest, RegistryCreatesADefaultFontTypeForIdTwo)
{
    std::unique_ptr<C_Object> object(CreateObject(ClassIds::FontType));
    auto* type = dynamic_cast<C_FontType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->face.c_str(), "MS Sans Serif");
    EXPECT_EQ(type->size, 10.0f);
    EXPECT_EQ(type->variant, 0);
}

// Every field set to a value of its own, so that the order shows.
C_TextFormat DistinctFormat()
{
    // The fractions are exact in binary floating point, so they can be compared for equality. The
    // ellipsis and right anchor also differ from their default of 1.
    C_TextFormat format;
    format.align = TextAlign::Justify;
    format.ellipsis = 0;
    format.auxByte = 9;
    format.lineOffset = 1.5f;
    format.left = 2.5f;
    format.leftAnchor = 2;
    format.right = -3.5f;
    format.rightAnchor = 0x11;
    format.auxEdge = 4.5f;
    format.auxEdgeAnchor = 3;
    format.auxFlag = 1;
    format.auxA = 5.5f;
    format.auxB = 6.5f;
    format.auxC = 7.5f;
    return format;
}

Bytes DistinctFormatBytes()
{
    // Must be kept in step with DistinctFormat, value by value. The result is 39 bytes: 4 of id
    // and version, then 35 of fields.
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::FontType).Put(Version);
    bytes.Put<std::uint8_t>(4).Put<std::uint8_t>(0).Put<std::uint8_t>(9).Put(1.5f);
    bytes.Put(2.5f).Put<std::uint8_t>(2).Put(-3.5f).Put<std::uint8_t>(0x11);
    bytes.Put(4.5f).Put<std::uint8_t>(3).Put<std::uint8_t>(1);
    bytes.Put(5.5f).Put(6.5f).Put(7.5f);
    return bytes.bytes;
}

TEST(TextFormatTest, DefaultsAndSavedFieldOrder)
{
    C_TextFormat defaults;
    EXPECT_EQ(defaults.align, TextAlign::SingleLine);
    EXPECT_EQ(defaults.ellipsis, 1);
    EXPECT_EQ(defaults.rightAnchor, 1);
    EXPECT_EQ(defaults.leftAnchor, 0);
    EXPECT_EQ(defaults.multiLine, 0);
    EXPECT_EQ(defaults.glyphHook, nullptr);

    C_TextFormat format = DistinctFormat();
    // The switches the owner sets are not written.
    format.multiLine = 1;
    format.password = 1;
    format.glyphHook = MovePlacement;
    // Setting the three switches must not change a single byte of the saved format.
    EXPECT_EQ(SavedBytes(format), DistinctFormatBytes());
}

TEST(TextFormatTest, LoadReadsTheStoredFieldsAndLeavesTheOwnersSwitches)
{
    // Apart from the three switches the format holds its defaults, so the stored values found
    // afterwards must come from the load.
    C_TextFormat format;
    format.multiLine = 1;
    format.password = 1;
    format.glyphHook = MovePlacement;
    ASSERT_TRUE(LoadFromBytes(format, DistinctFormatBytes()));
    EXPECT_EQ(SavedBytes(format), DistinctFormatBytes());
    EXPECT_EQ(format.align, TextAlign::Justify);
    EXPECT_EQ(format.right, -3.5f);
    EXPECT_EQ(format.auxC, 7.5f);
    EXPECT_EQ(format.multiLine, 1);
    EXPECT_EQ(format.password, 1);
    EXPECT_EQ(format.glyphHook, MovePlacement);

    // Cut inside the right limit: what was read stays, the rest is as before.
    Bytes cut = DistinctFormatBytes();
    // Adds up to 18 bytes: id, version, three single bytes, line offset, left limit and its
    // anchor, then two of the right limit's four bytes.
    cut.resize(2 + 2 + 3 + 4 + 4 + 1 + 2);
    C_TextFormat partial;
    EXPECT_FALSE(LoadFromBytes(partial, cut));
    EXPECT_EQ(partial.left, 2.5f);
    EXPECT_EQ(partial.leftAnchor, 2);
    // A half-read float is not stored, so the right limit keeps its default of 0 and the anchor
    // after it stays 1.
    EXPECT_EQ(partial.right, 0.0f);
    EXPECT_EQ(partial.rightAnchor, 1);
}

TEST(TextFormatTest, OtherVersionReadsFourBytesAndLeavesEveryField)
{
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::FontType).Put<std::uint16_t>(99);
    // Forty filler bytes exceed the 35 that the fields take, so a load that ignored the version
    // would succeed and change them instead of failing for lack of data.
    bytes.bytes.insert(bytes.bytes.end(), 40, 0x55);
    C_TextFormat format = DistinctFormat();
    bool loaded = false;
    EXPECT_EQ(LoadConsuming(format, bytes.bytes, &loaded), 4u);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SavedBytes(format), DistinctFormatBytes());
}

TEST(TextFormatTest, AcceptsTheFontTypeIdAndRefusesOthers)
{
    // A font type answers the same id: the format reads it as its own
    // payload, which is why owners read each only where they expect it.
    C_FontType type("A face name long enough to fill a format", 10);
    C_TextFormat format;
    // Succeeds because the 40-character face alone covers the 35 bytes a format reads after the
    // version. The values gained are meaningless, since the shared id cannot tell the two classes
    // apart.
    EXPECT_TRUE(LoadFromBytes(format, SavedBytes(type)));
    EXPECT_EQ(format.GetClassId(), ClassIds::FontType);

    ByteWriter other;
    other.Put<std::uint16_t>(ClassIds::Font).Put(Version);
    SetError(0, 0, 0);
    // Starts from distinct values, so the comparison at the end shows that a refused id changes
    // none of the stored fields.
    C_TextFormat kept = DistinctFormat();
    EXPECT_FALSE(LoadFromBytes(kept, other.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(SavedBytes(kept), DistinctFormatBytes());
}

} // namespace
