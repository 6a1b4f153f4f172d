/*
 * Converts floats, raw bytes and Latin-1 texts to forms JSON can hold and back, without losing a
 * bit. The functions come in pairs, and a change to what one writes needs the same change in what
 * its partner accepts. The reading side returns nullopt for input it cannot take and never a
 * partial result. Two scanners at the end work on raw JSON text: one measures nesting without
 * parsing, the other turns an offset into a line and column.
 */
#include "tools/inspect/JsonValues.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The one NaN pattern written as plain "nan". Both directions use it, so other patterns must carry
// their bits in the string.
constexpr std::uint32_t QuietNanBits = 0x7FC00000u;
constexpr char HexDigits[] = "0123456789abcdef";

// Takes both letter cases, though BytesToHex writes lower case; -1 marks a character that is no
// digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// The shortest decimal text of the float, read as a double, is the number
// written; JSON readers take it back as that double, and the double turns
// into the same float. Should a shortest text ever not (a double rounding),
// the float's exact value as a double is written instead.
Json FloatToJson(float value)
{
    if (std::isnan(value)) {
        // The bits are inspected because NaN compares unequal even to itself. The longer form is
        // 14 characters and a terminator, which fits the buffer.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        if (bits == QuietNanBits)
            return "nan";
        char text[20];
        std::snprintf(text, sizeof text, "nan:0x%08x", unsigned(bits));
        return text;
    }
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char digits[32];
    // to_chars writes no terminator, so result.ptr marks the end. For 0.1f the digits are "0.1",
    // and the JSON shows 0.1 instead of 0.10000000149011612.
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    double shortest = 0;
    std::from_chars(digits, result.ptr, shortest);
    // Compared as bits, so that -0.0 and 0.0 count as different.
    if (std::bit_cast<std::uint32_t>(float(shortest)) == std::bit_cast<std::uint32_t>(value))
        return shortest;
    return double(value);
}

std::optional<float> FloatFromJson(const Json& value)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        // Past the largest float (by more than rounding takes back) is no float.
        const float single = float(number);
        if (std::isinf(single))
            return std::nullopt;
        return single;
    }
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "inf")
        return std::numeric_limits<float>::infinity();
    if (text == "-inf")
        return -std::numeric_limits<float>::infinity();
    if (text == "nan")
        return std::bit_cast<float>(QuietNanBits);
    // Six characters of prefix and eight digits. The digits must be used up and must form a NaN:
    // "nan:0x3f800000" is refused, as those are the bits of 1.0.
    if (text.size() == 14 && text.compare(0, 6, "nan:0x") == 0) {
        std::uint32_t bits = 0;
        auto result = std::from_chars(text.data() + 6, text.data() + text.size(), bits, 16);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size() &&
            std::isnan(std::bit_cast<float>(bits)))
            return std::bit_cast<float>(bits);
    }
    return std::nullopt;
}

std::string BytesToHex(std::span<const std::uint8_t> bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        hex += HexDigits[byte >> 4];
        hex += HexDigits[byte & 15];
    }
    return hex;
}

// "7fA0" gives the bytes 127 and 160. An empty text gives an empty vector, which is not the same
// as nullopt.
std::optional<std::vector<std::uint8_t>> BytesFromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = std::uint8_t(high * 16 + low);
    }
    return bytes;
}

std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::uint8_t byte : bytes) {
        if (byte < 0x80) {
            text += char(byte);
        } else {
            // The top two bits go in the lead byte and the low six in the continuation: 0xE9
            // becomes C3 A9.
            text += char(0xC0 | (byte >> 6));
            text += char(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Utf8ToLatin1(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = std::uint8_t(text[i]);
        if (lead < 0x80) {
            bytes.push_back(lead);
            continue;
        }
        // Only the two-byte forms of U+0080 to U+00FF: C2 or C3, then one
        // continuation byte.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 == text.size())
            return std::nullopt;
        const auto next = std::uint8_t(text[i + 1]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // C3 A9 gives (3 << 6) | 0x29 = 0xE9. The extra step of `i` passes over the continuation
        // byte just used.
        bytes.push_back(std::uint8_t(((lead & 0x1F) << 6) | (next & 0x3F)));
        ++i;
    }
    return bytes;
}

// Works without recursion, so deep nesting costs no stack here. It does not check that brackets
// match. With a limit of 2, "[[[" returns 3 and sets `where` to 2; while the limit holds, `where`
// is left untouched.
std::size_t JsonNesting(std::string_view text, std::size_t limit, std::size_t& where)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, or an escaped quote would end the string
            // early and brackets in the text would be counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    where = i;
                    return deepest;
                }
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is ignored, as the unsigned depth would otherwise
            // wrap round.
            --depth;
        }
    }
    return deepest;
}

std::string LineAndColumn(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
