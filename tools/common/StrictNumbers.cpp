/*
 * Parses command-line numbers strictly on top of std::from_chars. The whole-number parsers funnel
 * into ParseInBase, which checks the text's end and the range before it stores anything; passes
 * and pass counts add their own limits. Seconds take a separate floating-point path with the same
 * checks. The range texts are built from the same constants as the checks, so messages follow a
 * changed limit.
 */
#include "tools/common/StrictNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

constexpr int Decimal = 10;
constexpr int Hexadecimal = 16;

// The whole text as a number of the base: from_chars takes no spaces and
// no '+', and `end` shows whether anything follows the digits.
bool ParseInBase(std::string_view text, int base, std::int64_t lowest, std::int64_t highest,
                 std::int64_t& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    std::int64_t parsed = 0;
    auto [end, error] = std::from_chars(first, last, parsed, base);
    // "12a" stops at the 'a', so `end` differs from `last`; a number too large for 64 bits shows
    // in `error`.
    if (text.empty() || error != std::errc() || end != last || parsed < lowest || parsed > highest)
        return false;
    value = parsed;
    return true;
}

} // namespace

bool ParseWholeNumber(std::string_view text, std::int64_t lowest, std::int64_t highest,
                      std::int64_t& value)
{
    return ParseInBase(text, Decimal, lowest, highest, value);
}

bool ParseCodeNumber(std::string_view text, std::int64_t lowest, std::int64_t highest,
                     std::int64_t& value)
{
    // A bare "0x" is too short for this branch and fails as decimal at the 'x', which also keeps
    // front() below off an empty view. "0x1F" gives 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // from_chars would take a '-' after the prefix; a code has none.
        std::string_view digits = text.substr(2);
        return digits.front() != '-' && ParseInBase(digits, Hexadecimal, lowest, highest, value);
    }
    return ParseInBase(text, Decimal, lowest, highest, value);
}

bool ParsePass(std::string_view text, int& pass)
{
    std::int64_t value = 0;
    if (!ParseWholeNumber(text, 0, PassLimit - 1, value))
        return false;
    // The cast cannot lose anything, since the range check has already kept the value below
    // PassLimit.
    pass = int(value);
    return true;
}

bool ParsePassCount(std::string_view text, int& count)
{
    std::int64_t value = 0;
    if (!ParseWholeNumber(text, 1, PassLimit, value))
        return false;
    count = int(value);
    return true;
}

bool ParseSeconds(std::string_view text, double& seconds)
{
    const char* last = text.data() + text.size();
    double parsed = 0;
    auto [end, error] = std::from_chars(text.data(), last, parsed);
    // from_chars reads "nan" and "inf" as numbers; they are refused here.
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(parsed) ||
        parsed < 0 || parsed > LargestSeconds)
        return false;
    seconds = parsed == 0 ? 0 : parsed; // no -0
    return true;
}

std::string PassRangeText() { return "a whole number from 0 to " + std::to_string(PassLimit - 1); }

std::string PassCountRangeText() { return "a whole number from 1 to " + std::to_string(PassLimit); }

std::string SecondsRangeText()
{
    return "a number of seconds from 0 to " + std::to_string(std::int64_t(LargestSeconds));
}
