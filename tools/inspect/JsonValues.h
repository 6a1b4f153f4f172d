// JsonValues: how the text form of object files writes the values that JSON
// has no type for, and reads them back exactly. Floats are numbers whose
// text reads back as the same bits (non-finite ones are strings: "inf",
// "-inf", "nan", or "nan:0x7fc00001" for a NaN with other bits); bytes are
// hexadecimal strings, two lower-case digits a byte; texts are strings of
// their bytes, each byte the character of that code (Latin-1), written as
// UTF-8. Also the check of how deeply a JSON text nests, made before the
// text is parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// The number, or the string for a float that is not finite.
Json FloatToJson(float value);
// The float a value of FloatToJson stands for; none for another value
// (not a number or one of the strings, or a number beyond the floats).
std::optional<float> FloatFromJson(const Json& value);

std::string BytesToHex(std::span<const std::uint8_t> bytes);
// None unless the text is an even number of hexadecimal digits.
std::optional<std::vector<std::uint8_t>> BytesFromHex(std::string_view hex);

// Each byte as the character of its code, in UTF-8.
std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes);
// The bytes of a UTF-8 text all of whose characters are below 256; none
// for malformed UTF-8 or a character past U+00FF.
std::optional<std::vector<std::uint8_t>> Utf8ToLatin1(std::string_view text);

// The deepest nesting of arrays and objects in a JSON text, counting only
// brackets outside strings; at `limit` + 1 it stops and gives the offset
// where the limit was passed in `where`.
std::size_t JsonNesting(std::string_view text, std::size_t limit, std::size_t& where);

// "line 3, column 14" of a byte offset in a text.
std::string LineAndColumn(std::string_view text, std::size_t offset);
