/*
 * Converts text between UTF-8 and Latin-1. Latin1FromUtf8 calls ReadUtf8Character until its view
 * is empty, and ends because each call drops at least one byte, even on broken input.
 * Utf8FromLatin1 encodes directly, as every byte is a character.
 */
#include "core/Latin1Text.h"

namespace {

constexpr unsigned char ContinuationLow = 0x80;
constexpr unsigned char ContinuationHigh = 0xBF;
constexpr char32_t LastLatin1 = 0xFF;
constexpr char Replacement = '?';

} // namespace

bool ReadUtf8Character(std::string_view& utf8, char32_t& code)
{
    // Without the cast, a signed char would make bytes from 0x80 up negative and break the range
    // tests.
    const auto byteAt = [&utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) {
        code = lead;
        utf8.remove_prefix(1);
        return true;
    }
    // The range of the first continuation byte is narrower after some lead
    // bytes: that is what rules out overlong forms, surrogates and codes
    // past U+10FFFF without decoding them first.
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char low = ContinuationLow, high = ContinuationHigh;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // After E0, a second byte below A0 would give a code under U+0800, which fits in two
        // bytes.
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        utf8.remove_prefix(1);
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The offending byte stays in the view, since it may start the next character: E2 82 41
        // gives one broken piece, then "A".
        if (i >= utf8.size() || byteAt(i) < low || byteAt(i) > high) {
            utf8.remove_prefix(i);
            return false;
        }
        value = value << 6 | (byteAt(i) & 0x3F);
        low = ContinuationLow;
        high = ContinuationHigh;
    }
    utf8.remove_prefix(length);
    code = value;
    return true;
}

std::string Latin1FromUtf8(std::string_view utf8, std::size_t* replaced)
{
    std::string latin1;
    // Enough for the whole result, as each pass takes at least one byte and appends exactly one.
    latin1.reserve(utf8.size());
    std::size_t count = 0;
    while (!utf8.empty()) {
        char32_t code = 0;
        if (ReadUtf8Character(utf8, code) && code <= LastLatin1) {
            latin1.push_back(static_cast<char>(code));
        } else {
            latin1.push_back(Replacement);
            ++count;
        }
    }
    if (replaced != nullptr)
        *replaced = count;
    return latin1;
}

std::string Utf8FromLatin1(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size() * 2);
    for (char character : latin1) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x80) {
            utf8.push_back(character);
        } else {
            // The top two bits go into the lead byte, the low six into the next: E9 becomes C3 A9.
            utf8.push_back(static_cast<char>(0xC0 | byte >> 6));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}
