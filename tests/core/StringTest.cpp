/*
 * Checks C_String through its text and its separate length, which must stay in step after edits,
 * assignment, loading and copying. The stream tests compare or build raw bytes by hand: a 16-bit
 * 13, a 32-bit count, then the characters. A string without text is treated apart from one holding
 * an empty text, and the copy test depends on that difference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/ErrorState.h"
#include "core/String.h"
#include "support/StreamBytes.h"

TEST(String, ConstructedFromNumbers)
{
    EXPECT_STREQ(C_String(std::int32_t(-5)).c_str(), "-5");
    // Concat hands back a heap string that the caller must delete, hence the unique_ptr. The float
    // is written with six decimals, so the length is 5 + 9 = 14.
    std::unique_ptr<C_String> rate(C_String::Concat(C_String("Fps: "), C_String(60.0f)));
    EXPECT_STREQ(rate->c_str(), "Fps: 60.000000");
    EXPECT_EQ(rate->length, 14u);
}

TEST(String, InsertAndRemoveCharacters)
{
    C_String s("ab");
    s.InsertChar(0, 'x');
    EXPECT_STREQ(s.c_str(), "xab");
    C_String t("ab");
    // An index equal to the length is valid and appends.
    t.InsertChar(2, 'x');
    EXPECT_STREQ(t.c_str(), "abx");
    EXPECT_EQ(t.length, 3u);
    C_String u("abc");
    u.RemoveChar(1);
    EXPECT_STREQ(u.c_str(), "ac");
    EXPECT_EQ(u.length, 2u);
    u.RemoveChar(2); // past the end: nothing to remove
    EXPECT_STREQ(u.c_str(), "ac");
    C_String empty;
    empty.InsertChar(0, 'q');
    EXPECT_STREQ(empty.c_str(), "q");
}

TEST(String, AssignWithoutTextKeepsTheContent)
{
    C_String s("keep");
    s.Assign(nullptr);
    EXPECT_STREQ(s.c_str(), "keep");
    s.Assign("new");
    EXPECT_STREQ(s.c_str(), "new");
    EXPECT_EQ(s.length, 3u);
}

TEST(String, SavesCountedTextAndLoadsItBack)
{
    C_String abc("abc");
    // Low byte first; the count is 4 for three letters because it includes the terminating zero.
    std::vector<std::uint8_t> expected = {0x0D, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(SavedBytes(abc), expected);
    C_String loaded("old");
    ASSERT_TRUE(LoadFromBytes(loaded, expected));
    EXPECT_STREQ(loaded.c_str(), "abc");
    EXPECT_EQ(loaded.length, 3u);

    C_String none;
    // Without text, a lone terminator is still written, so the count is 1, not 0.
    std::vector<std::uint8_t> single = {0x0D, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(SavedBytes(none), single);
}

TEST(String, LoadTerminatesWhateverTheLastByteHolds)
{
    ByteWriter bytes;
    // The count of 3 includes the terminator's place, so 'z' is overwritten and two characters
    // remain.
    bytes.Put<std::uint16_t>(13).Put<std::uint32_t>(3).Put('x').Put('y').Put('z');
    C_String s;
    ASSERT_TRUE(LoadFromBytes(s, bytes.bytes));
    EXPECT_STREQ(s.c_str(), "xy");
    EXPECT_EQ(s.length, 2u);

    ByteWriter zero;
    zero.Put<std::uint16_t>(13).Put<std::uint32_t>(0);
    // s still holds "xy" here, so a zero count must clear it.
    ASSERT_TRUE(LoadFromBytes(s, zero.bytes));
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.length, 0u);
}

TEST(String, OversizedOrTruncatedTextFailsCleanly)
{
    ByteWriter huge;
    // The count promises 4294967295 bytes and one follows.
    huge.Put<std::uint16_t>(13).Put<std::uint32_t>(0xFFFFFFFF).Put('a');
    ByteWriter shortText;
    shortText.Put<std::uint16_t>(13).Put<std::uint32_t>(5).Put('a').Put('b');
    for (auto* bytes : {&huge.bytes, &shortText.bytes}) {
        C_String s("old");
        // Clears the global error state, so the -1 below must come from this load.
        SetError(0, 0, 0);
        EXPECT_FALSE(LoadFromBytes(s, *bytes));
        EXPECT_EQ(ErrorState.code, -1);
        EXPECT_EQ(s.length, 0u);
        EXPECT_STREQ(s.c_str(), "");
    }
}

TEST(String, CloneCopiesTheText)
{
    C_String s("abc");
    std::unique_ptr<C_Object> copy(s.Clone());
    // Asserted first, since the casts below are valid only for a C_String.
    ASSERT_EQ(copy->GetClassId(), ClassIds::String);
    EXPECT_STREQ(static_cast<C_String*>(copy.get())->c_str(), "abc");
    EXPECT_TRUE(static_cast<C_String*>(copy.get())->Equals("abc"));
    EXPECT_FALSE(static_cast<C_String*>(copy.get())->Equals("ABC"));
}

// Copying assigns the source's text, and a string without text has none
// to assign: the destination keeps what it held.
TEST(String, CopyToFromAStringWithoutTextKeepsTheDestination)
{
    C_String none;
    C_String destination("keep");
    none.CopyTo(&destination);
    EXPECT_STREQ(destination.c_str(), "keep");
    EXPECT_EQ(destination.length, 4u);

    C_String empty("");
    empty.CopyTo(&destination); // an empty text is still a text
    EXPECT_STREQ(destination.c_str(), "");
    EXPECT_NE(destination.text, nullptr);
    EXPECT_EQ(destination.length, 0u);
    none.CopyTo(static_cast<C_String*>(nullptr)); // ignored
}
