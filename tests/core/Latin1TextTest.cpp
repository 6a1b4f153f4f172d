#include <gtest/gtest.h>

#include <string>

#include "core/Latin1Text.h"

namespace {

struct Utf8Case {
    const char* utf8;
    const char* latin1;
    std::size_t replaced;
};

// Every broken piece is one "?", and the byte after it starts afresh.
const Utf8Case Utf8Cases[] = {
    {"", "", 0},
    {"plain ASCII ~", "plain ASCII ~", 0},
    {"caf\xC3\xA9 \xC3\xA4\xC3\xB1\xC3\x9F", "caf\xE9 \xE4\xF1\xDF", 0}, // café äñß
    {"\xC2\xA0\xC3\xBF", "\xA0\xFF", 0}, // the first and last Latin-1 letters past ASCII
    {"5 \xE2\x82\xAC", "5 ?", 1}, // the euro sign is not Latin-1
    {"\xF0\x9F\x98\x80!", "?!", 1}, // nor is a character past U+FFFF
    {"\x80x", "?x", 1}, // a stray continuation byte
    {"a\xC3", "a?", 1}, // cut off at the end
    {"\xC3x", "?x", 1}, // cut off by a character
    {"\xC0\x80", "??", 2}, // an overlong NUL: no character starts with C0
    {"\xE0\x80\x80", "???", 3}, // overlong three-byte form
    {"\xED\xA0\x80", "???", 3}, // a surrogate
    {"\xF4\x90\x80\x80", "????", 4}, // past U+10FFFF
    {"\xF5\xFF", "??", 2}, // bytes no character uses
    {"\xE2\x82z", "?z", 1}, // a three-byte form cut after two bytes
};

} // namespace

TEST(Latin1Text, Utf8BecomesLatin1WithBrokenPiecesCounted)
{
    for (const Utf8Case& c : Utf8Cases) {
        std::size_t replaced = 99;
        EXPECT_EQ(Latin1FromUtf8(c.utf8, &replaced), c.latin1) << c.utf8;
        EXPECT_EQ(replaced, c.replaced) << c.utf8;
    }
    EXPECT_EQ(Latin1FromUtf8("\xE2\x82\xAC"), "?"); // the count is optional
}

TEST(Latin1Text, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::string utf8 = Utf8FromLatin1(all);
    EXPECT_EQ(utf8.size(), 128u + 2u * 128u);
    std::size_t replaced = 99;
    EXPECT_EQ(Latin1FromUtf8(utf8, &replaced), all);
    EXPECT_EQ(replaced, 0u);
    EXPECT_EQ(Utf8FromLatin1("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}

TEST(Latin1Text, ReadingOneCharacterLeavesTheRest)
{
    std::string_view text = "\xE2\x82\xAC\xC3";
    char32_t code = 0;
    ASSERT_TRUE(ReadUtf8Character(text, code));
    EXPECT_EQ(code, U'\u20AC');
    EXPECT_EQ(text, "\xC3");
    code = 7;
    EXPECT_FALSE(ReadUtf8Character(text, code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(text.empty());
}
