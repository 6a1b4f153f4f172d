/*
 * Loads a file into memory, decodes the one object in it and turns the outcome into an exit code.
 * InspectFile deals with the file system and passes the bytes to InspectBytes, which joins a
 * PayloadReader and a TreePrinter through an ObjectDecoder. The reader keeps the failure, so the
 * tree is printed first and the error line is made from the reader afterwards.
 */
#include "tools/inspect/Inspector.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/inspect/ObjectDecoder.h"
#include "tools/inspect/PayloadReader.h"
#include "tools/inspect/TreePrinter.h"

namespace {

// Offsets of the object stream are 32-bit.
constexpr std::uint64_t LargestFileBytes = UINT32_MAX;
constexpr std::size_t ReadChunkBytes = 1 << 16;

// Bytes after the object: a payload that stopped at its version leaves the
// rest of itself unread, and the note says where.
void RefuseTrailingBytes(PayloadReader& reader, const ObjectDecoder& decoder)
{
    std::string found = std::to_string(reader.BytesLeft()) + " more bytes";
    // Holds the latest stop only. An earlier object that also stopped at its version is not named.
    const VersionStop& stop = decoder.LastVersionStop();
    if (stop.happened)
        found += " (the " + std::string(stop.className) + " @" + std::to_string(stop.objectOffset) +
            " stopped at its version " + std::to_string(stop.version) + ")";
    reader.Fail(reader.Offset(), "the end of the file after the object", found);
}

enum class FileRead { Read, Unreadable, TooLarge };

// Appends the file to `bytes` in chunks. A short chunk means either the end or an error, and
// ferror tells them apart; a file of exactly 131072 bytes therefore takes a third read that
// returns 0.
FileRead ReadWholeFile(std::FILE* file, std::vector<std::uint8_t>& bytes)
{
    std::uint8_t chunk[ReadChunkBytes];
    for (;;) {
        std::size_t read = std::fread(chunk, 1, sizeof chunk, file);
        // Tested before the chunk is appended, so `bytes` never grows past the limit.
        if (bytes.size() + read > LargestFileBytes)
            return FileRead::TooLarge;
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (read < sizeof chunk)
            return std::ferror(file) ? FileRead::Unreadable : FileRead::Read;
    }
}

} // namespace

int InspectBytes(std::span<const std::uint8_t> bytes, TreePrinter& printer)
{
    PayloadReader reader(bytes);
    ObjectDecoder decoder(reader, printer);
    // Leftover bytes are judged only after a successful decode. After a failure there are
    // naturally bytes left, and the first failure is the one to report.
    if (decoder.DecodeRegistered(0, "") && reader.BytesLeft() != 0)
        RefuseTrailingBytes(reader, decoder);
    // A failure inside a one-line object leaves its line open; it has to end before the error line
    // starts.
    printer.CloseLine();
    // The reader decides the result, not the return value of the decoder, so a decoder that gives
    // up must have recorded its failure there.
    if (!reader.Failed())
        return InspectExit::Success;
    const Malformation& failure = reader.Failure();
    printer.Line(0,
                 "error at offset " + std::to_string(failure.offset) + ": expected " +
                     failure.expected + ", found " + failure.found);
    return InspectExit::Malformed;
}

int InspectFile(const char* path, std::FILE* out, std::FILE* errors)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(errors, "velmora_inspect: cannot open %s: %s\n", path, std::strerror(errno));
        return InspectExit::Usage;
    }
    std::vector<std::uint8_t> bytes;
    FileRead read = ReadWholeFile(file, bytes);
    // Saved before fclose, which may change errno.
    const int readError = errno;
    std::fclose(file);
    if (read == FileRead::Unreadable) {
        std::fprintf(errors, "velmora_inspect: cannot read %s: %s\n", path,
                     std::strerror(readError));
        return InspectExit::Usage;
    }
    if (read == FileRead::TooLarge) {
        std::fprintf(errors, "velmora_inspect: %s is larger than an object stream can be (4 GiB)\n",
                     path);
        return InspectExit::Usage;
    }
    TreePrinter printer(out);
    return InspectBytes(bytes, printer);
}
