// Inspector: prints a file of the object stream format as an indented tree
// of its objects (class name and id, byte offset, every field and value),
// reading the stream itself as the framework's loaders read it, and with
// their verdict: where a loader reads on past a part that fails, or finds
// the data ended and leaves fields at their defaults, the tree says so and
// the file loads; where the load of the file's object fails, the tree ends
// with a line naming the offset and what was expected there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

class TreePrinter;

namespace InspectExit {
inline constexpr int Success = 0;
inline constexpr int Usage = 1; // bad arguments, or a file that cannot be read
inline constexpr int Malformed = 2; // the framework's load of the file fails
} // namespace InspectExit

// Prints the tree of the one object the bytes hold; Success when the
// framework's load of it succeeds (bytes after it are noted, and left
// unread as the loader leaves them), or Malformed after the error line.
// `bytesRead`, when given, receives where the load stopped: the bytes it
// read when it succeeded; `readWhole` whether it loaded without reading on
// past a part that failed or ended early.
int InspectBytes(std::span<const std::uint8_t> bytes, TreePrinter& printer,
                 std::size_t* bytesRead = nullptr, bool* readWhole = nullptr);

// Reads the whole of a regular file of at most 4 GiB; Usage, after saying
// why on `errors`, when it cannot.
int ReadObjectFile(const char* path, std::vector<std::uint8_t>& bytes, std::FILE* errors);

// Reads the file and prints its tree to `out`; a file that cannot be read
// is reported on `errors` with Usage.
int InspectFile(const char* path, std::FILE* out, std::FILE* errors);
