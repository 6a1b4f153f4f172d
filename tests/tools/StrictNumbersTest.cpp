// Whole-string, range-checked numbers: every parser takes exactly the
// texts that are all number and in range, and leaves its value alone
// otherwise; the boundaries of passes, pass counts and seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "tools/common/StrictNumbers.h"

namespace {

// Starting value that no row expects back, so a parser that writes zero or a clamped bound before
// it fails is caught.
constexpr std::int64_t Untouched = 777;

struct WholeCase {
    std::string_view text;
    bool code; // ParseCodeNumber rather than ParseWholeNumber
    std::int64_t lowest, highest;
    bool parses;
    // Compared only when parses is true; rejected rows carry 0 as a filler.
    std::int64_t value;
};

// Several rejected rows have a range wide enough for the number they resemble, so only the
// spelling can fail them: "1e1" would be 10 and "0x10" would be 16, both within 0 to 100, and
// "0x-1" would be -1, within -5 to 255.
constexpr WholeCase WholeCases[] = {
    {"0", false, 0, 10, true, 0},
    {"10", false, 0, 10, true, 10},
    {"007", false, 0, 10, true, 7},
    {"-5", false, -5, 5, true, -5},
    {"11", false, 0, 10, false, 0},
    {"-1", false, 0, 10, false, 0},
    {"", false, 0, 10, false, 0},
    {"-", false, -5, 5, false, 0},
    {" 5", false, 0, 10, false, 0},
    {"5 ", false, 0, 10, false, 0},
    {"+5", false, 0, 10, false, 0},
    {"5x", false, 0, 10, false, 0},
    {"1.0", false, 0, 10, false, 0},
    {"1e1", false, 0, 100, false, 0},
    {"0x10", false, 0, 100, false, 0}, // hexadecimal only as a code
    {"99999999999999999999", false, 0, INT64_MAX, false, 0}, // past 64 bits
    {"0x10", true, 0, 255, true, 16},
    {"0XfF", true, 0, 255, true, 255},
    {"0x100", true, 0, 255, false, 0},
    {"0x", true, 0, 255, false, 0},
    {"0x-1", true, -5, 255, false, 0},
    {"0x 1", true, 0, 255, false, 0},
    {"010", true, 0, 255, true, 10}, // decimal, not octal
    {"20", true, 0, 255, true, 20},
};

} // namespace

TEST(StrictNumbers, WholeNumbersAreAllDigitsAndInRange)
{
    for (const WholeCase& c : WholeCases) {
        std::int64_t value = Untouched;
        const bool parsed = c.code ? ParseCodeNumber(c.text, c.lowest, c.highest, value)
                                   : ParseWholeNumber(c.text, c.lowest, c.highest, value);
        EXPECT_EQ(parsed, c.parses) << "'" << c.text << "'";
        EXPECT_EQ(value, c.parses ? c.value : Untouched) << "'" << c.text << "'";
    }
}

TEST(StrictNumbers, PassesAndPassCountsStopAtThePassLimit)
{
    struct Case {
        std::string_view text;
        bool pass, count; // accepted as a pass, as a pass count
    };
    // The two ranges differ only at their ends: 0 is a pass but no count, 10000000 a count but no
    // pass. 4294967296 is 2^32, which cut to 32 bits would become 0 and be taken as a pass.
    const Case cases[] = {
        {"0", true, false},         {"1", true, true},
        {"9999999", true, true},    {"10000000", false, true},
        {"10000001", false, false}, {"4294967296", false, false}, // past 32 bits
        {"-1", false, false},       {"2.5", false, false},
        {"", false, false},
    };
    // Ties the literals in the rows and in the range texts below to the limit; changing it stops
    // the build until they are brought into line.
    static_assert(PassLimit == 10'000'000);
    for (const Case& c : cases) {
        // -7 lies outside both ranges, so it can't be mistaken for a parsed result.
        int pass = -7, count = -7;
        EXPECT_EQ(ParsePass(c.text, pass), c.pass) << c.text;
        EXPECT_EQ(ParsePassCount(c.text, count), c.count) << c.text;
        if (!c.pass) {
            EXPECT_EQ(pass, -7) << c.text;
        }
        if (!c.count) {
            EXPECT_EQ(count, -7) << c.text;
        }
    }
    EXPECT_EQ(PassRangeText(), "a whole number from 0 to 9999999");
    EXPECT_EQ(PassCountRangeText(), "a whole number from 1 to 10000000");
}

TEST(StrictNumbers, SecondsAreFiniteAndFromZeroToTheLargest)
{
    struct Case {
        std::string_view text;
        bool parses;
        double seconds;
    };
    // The accepted values are exact in binary, so they can be compared with plain equality.
    // "1e400" is too large for a double.
    const Case cases[] = {
        {"0", true, 0},         {"1.5", true, 1.5},   {".25", true, 0.25},     {"2e3", true, 2000},
        {"1000000", true, 1e6}, {"-0", true, 0},      {"1000000.5", false, 0}, {"1e9", false, 0},
        {"-1", false, 0},       {"-0.001", false, 0}, {"nan", false, 0},       {"NaN", false, 0},
        {"inf", false, 0},      {"-inf", false, 0},   {"infinity", false, 0},  {"1e400", false, 0},
        {"", false, 0},         {"1.5s", false, 0},   {" 1", false, 0},        {"+1", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        double seconds = -3;
        EXPECT_EQ(ParseSeconds(c.text, seconds), c.parses) << c.text;
        EXPECT_EQ(seconds, c.parses ? c.seconds : -3) << c.text;
        if (c.parses) {
            // Negative zero compares equal to 0, so the check above would let "-0" through with
            // its sign; only the sign bit tells them apart.
            EXPECT_FALSE(std::signbit(seconds)) << c.text;
        }
    }
}
