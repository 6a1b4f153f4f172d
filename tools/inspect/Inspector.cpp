#include "tools/inspect/Inspector.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/Stream.h"

#include "tools/inspect/ObjectDecoder.h"
#include "tools/inspect/PayloadReader.h"
#include "tools/inspect/TreePrinter.h"

namespace {

// Offsets of the object stream are 32-bit.
constexpr std::uint64_t LargestFileBytes = UINT32_MAX;
constexpr std::size_t ReadChunkBytes = 1 << 16;

// Bytes after the object are not read by its loader, which has loaded; a
// payload that stopped at its version leaves the rest of itself unread,
// and the note says where.
void ShowTrailingBytes(PayloadReader& reader, const ObjectDecoder& decoder, TreePrinter& printer)
{
    std::string note = std::to_string(reader.BytesLeft()) + " more bytes @" +
        std::to_string(reader.Offset()) + " after the object, which its loader leaves unread";
    const VersionStop& stop = decoder.LastVersionStop();
    if (stop.happened)
        note += " (the " + std::string(stop.className) + " @" + std::to_string(stop.objectOffset) +
            " stopped at its version " + std::to_string(stop.version) + ")";
    printer.Line(0, note);
}

enum class FileRead { Read, Unreadable, TooLarge, OutOfMemory };

// Reads the whole of a regular file, whose size is known before a byte is
// read: a file too large for an object stream is refused unread, and the
// buffer for the rest is taken at once. A file that grows while it is read
// is still refused past the limit.
FileRead ReadWholeFile(std::FILE* file, std::vector<std::uint8_t>& bytes)
{
    struct stat status { };
    if (fstat(fileno(file), &status) != 0)
        return FileRead::Unreadable;
    if (std::uint64_t(status.st_size) > LargestFileBytes)
        return FileRead::TooLarge;
    try {
        bytes.reserve(std::size_t(status.st_size));
        std::uint8_t chunk[ReadChunkBytes];
        for (;;) {
            std::size_t read = std::fread(chunk, 1, sizeof chunk, file);
            if (bytes.size() + read > LargestFileBytes)
                return FileRead::TooLarge;
            bytes.insert(bytes.end(), chunk, chunk + read);
            if (read < sizeof chunk)
                return std::ferror(file) ? FileRead::Unreadable : FileRead::Read;
        }
    } catch (const std::bad_alloc&) {
        return FileRead::OutOfMemory;
    }
}

} // namespace

int InspectBytes(std::span<const std::uint8_t> bytes, TreePrinter& printer, std::size_t* bytesRead,
                 bool* readWhole)
{
    PayloadReader reader(bytes);
    ObjectDecoder decoder(reader, printer);
    const bool loaded = decoder.DecodeRegistered(0, "");
    printer.CloseLine();
    if (bytesRead != nullptr)
        *bytesRead = reader.Offset();
    if (readWhole != nullptr)
        *readWhole = loaded && decoder.ReadOns() == 0;
    if (loaded) {
        if (reader.BytesLeft() != 0)
            ShowTrailingBytes(reader, decoder, printer);
        return InspectExit::Success;
    }
    const Malformation& failure = reader.Failure();
    printer.Line(0,
                 "error at offset " + std::to_string(failure.offset) + ": expected " +
                     failure.expected + ", found " + failure.found);
    return InspectExit::Malformed;
}

int ReadObjectFile(const char* path, std::vector<std::uint8_t>& bytes, std::FILE* errors)
{
    std::FILE* file = nullptr;
    const FileOpening opening = OpenFileForReading(path, &file);
    if (opening == FileOpening::NotRegular) {
        std::fprintf(errors, "velmora_inspect: cannot open %s: not a regular file\n", path);
        return InspectExit::Usage;
    }
    if (opening != FileOpening::Opened) {
        std::fprintf(errors, "velmora_inspect: cannot open %s: %s\n", path, std::strerror(errno));
        return InspectExit::Usage;
    }
    FileRead read = ReadWholeFile(file, bytes);
    const int readError = errno;
    std::fclose(file);
    switch (read) {
    case FileRead::Read: break;
    case FileRead::Unreadable:
        std::fprintf(errors, "velmora_inspect: cannot read %s: %s\n", path,
                     std::strerror(readError));
        return InspectExit::Usage;
    case FileRead::TooLarge:
        std::fprintf(errors, "velmora_inspect: %s is larger than an object stream can be (4 GiB)\n",
                     path);
        return InspectExit::Usage;
    case FileRead::OutOfMemory:
        std::fprintf(errors, "velmora_inspect: cannot read %s: not enough memory for it\n", path);
        return InspectExit::Usage;
    }
    return InspectExit::Success;
}

int InspectFile(const char* path, std::FILE* out, std::FILE* errors)
{
    std::vector<std::uint8_t> bytes;
    if (const int read = ReadObjectFile(path, bytes, errors); read != InspectExit::Success)
        return read;
    // The tree of a large file is built up in strings as it is printed.
    try {
        TreePrinter printer(out);
        return InspectBytes(bytes, printer);
    } catch (const std::bad_alloc&) {
        std::fflush(out);
        std::fprintf(errors, "velmora_inspect: not enough memory to print the tree of %s\n", path);
        return InspectExit::Usage;
    }
}
