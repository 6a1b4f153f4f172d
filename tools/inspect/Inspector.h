// Inspector: prints a file of the object stream format as an indented tree
// of its objects (class name and id, byte offset, every field and value),
// reading the stream itself as the framework's loaders read it. A
// malformed stream ends the tree with a line naming the offset and what was
// expected there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

class TreePrinter;

namespace InspectExit {
inline constexpr int Success = 0;
inline constexpr int Usage = 1; // bad arguments, or a file that cannot be read
inline constexpr int Malformed = 2;
} // namespace InspectExit

// Prints the tree of the one object the bytes hold; Success, or Malformed
// after the error line. Bytes after the object are a malformation too.
int InspectBytes(std::span<const std::uint8_t> bytes, TreePrinter& printer);

// Reads the file and prints its tree to `out`; a file that cannot be read
// is reported on `errors` with Usage.
int InspectFile(const char* path, std::FILE* out, std::FILE* errors);
