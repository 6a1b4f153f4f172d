// Conversion between UTF-8, the text of the world around the framework
// (command lines, the clipboard, source files, keyboard input), and
// Latin-1, the single-byte text its strings hold: byte n is the character
// U+00n. Plain functions on byte strings; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads one character off the front of non-empty UTF-8 text into `code`
// and drops its bytes. False when the front is not a character: a stray
// continuation byte, a byte no character starts with, an overlong or
// truncated sequence, a surrogate or a code above U+10FFFF; then the bytes
// of that broken piece (at least one) are dropped and `code` is left alone.
bool ReadUtf8Character(std::string_view& utf8, char32_t& code);

// The Latin-1 text of UTF-8 text. Every character above U+00FF and every
// broken piece (see ReadUtf8Character) becomes one "?"; `replaced`, when
// given, receives how many did, so that the caller can say so.
std::string Latin1FromUtf8(std::string_view utf8, std::size_t* replaced = nullptr);

// The UTF-8 text of Latin-1 text: bytes below 0x80 stay as they are, every
// other byte takes two.
std::string Utf8FromLatin1(std::string_view latin1);
