// PayloadReader: reads an object stream held in memory for the inspector.
// It knows the offset of every read and refuses any read past the end, so
// every count taken from the file is bounded by the bytes left before it is
// used. The first refusal is kept as the stream's malformation (where, what
// was expected there, what was found); it ends the inspection. The reader
// borrows the bytes; one thread uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

struct Malformation {
    std::size_t offset = 0;
    std::string expected;
    std::string found;
};

class PayloadReader {
public:
    explicit PayloadReader(std::span<const std::uint8_t> bytes);

    std::size_t Offset() const { return offset_; }
    std::size_t BytesLeft() const { return bytes_.size() - offset_; }

    // One raw little-endian value. When fewer bytes are left, nothing is
    // read and the malformation names the value (`what`, say "u32 code").
    template <typename T> bool Read(T& value, std::string_view what)
    {
        if (!Have(sizeof(T), what))
            return false;
        std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
        offset_ += sizeof(T);
        return true;
    }

    // The next `count` bytes, which stay in the reader's buffer.
    bool ReadSpan(std::size_t count, std::span<const std::uint8_t>& span, std::string_view what);

    // Bytes already read, for showing them again (a run of skipped bytes).
    std::span<const std::uint8_t> ReadBytesAt(std::size_t offset, std::size_t count) const
    {
        return bytes_.subspan(offset, count);
    }

    // The class id at the position, which is left where it was; false, and
    // no malformation, when fewer than two bytes are left.
    bool PeekClassId(std::uint16_t& id) const;

    // Records the malformation (only the first one counts) and returns false,
    // so that a decoder can give up in one expression.
    bool Fail(std::size_t offset, std::string expected, std::string found);
    bool Failed() const { return failed_; }
    const Malformation& Failure() const { return failure_; }

    // What a short read finds: "end of data" or "only 3 bytes".
    std::string DescribeShortData() const;

private:
    bool Have(std::size_t count, std::string_view what);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    bool failed_ = false;
    Malformation failure_;
};
