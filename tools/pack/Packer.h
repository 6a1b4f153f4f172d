// Packer: makes the object file of a text form (JsonWriter) with the
// framework's own Save. The JSON is parsed (nesting bounded before it is
// parsed), its values are encoded by the class tables (JsonEncoder), which
// checks each of them, and the bytes must have the loaders' verdict and
// read back as the same document; then the class registry makes the object
// for the class id, its own Load reads the bytes, and its Save writes the
// file. Lists whose loader reverses them are handed to it reversed, so
// that the file lists them as the document does. Where saving rewrites what
// was read (dropped skipped bytes and unread tails, a version other than
// 100, which saves the object it stopped as whole), the note says where.
// One thread uses it at a time (the framework's loaders share the error
// record).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/inspect/JsonEncoder.h"

namespace PackExit {
inline constexpr int Success = 0;
inline constexpr int Usage = 1; // bad arguments, a file that cannot be read or written
inline constexpr int Refused = 2; // the JSON is not the text form of a loadable object
} // namespace PackExit

// Deepest nesting of arrays and objects a document may have; the deepest
// the text form writes is far below (a widget in a collection in a widget,
// 64 collections deep, is about 260).
inline constexpr std::size_t MaxJsonNesting = 512;

struct PackResult {
    int exit = PackExit::Refused;
    // The file Save wrote, when exit is Success.
    std::vector<std::uint8_t> bytes;
    // Why it was refused: "POINTER: expected ..., found ..." or a parse error.
    std::string problem;
    // What saving rewrote, or empty.
    std::string note;
};

// Packs the text of a JSON document; `pictures` reads the PNG files that
// image rows may name (none refuses them).
PackResult PackText(std::string_view text, const PictureReader& pictures = PictureReader());

// The first JSON pointer at which a given document and one read back
// differ, or none. Numbers agree when they are the same float (a float
// field given as 0.1 reads back as the float nearest to it); rows given as a
// picture agree with any rows.
std::optional<std::string> FirstDifference(const Json& given, const Json& read,
                                           const std::string& pointer = "");
