// PayloadReader: reads an object stream held in memory for the inspector,
// as the framework's memory reader delivers it: a read that finds fewer
// bytes than it asks for takes what is left and fails. It knows the offset
// of every read, so every count taken from the file is bounded by the bytes
// left before it is used, and it keeps the load budget of the stream as the
// framework charges it. A failure is kept as the failure of the load under
// way (where, what was expected there, what was found) until a loader that
// reads on past it takes it. The reader borrows the bytes; one thread uses it.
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
    bool AtEnd() const { return offset_ == bytes_.size(); }

    // One raw little-endian value. When fewer bytes are left, they are taken
    // and the failure names the value (`what`, say "u32 code").
    template <typename T> bool Read(T& value, std::string_view what)
    {
        if (!Have(sizeof(T), what))
            return false;
        std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
        offset_ += sizeof(T);
        return true;
    }

    // The next `count` bytes, which stay in the reader's buffer; short data
    // is taken and fails as with Read.
    bool ReadSpan(std::size_t count, std::span<const std::uint8_t>& span, std::string_view what);

    // Bytes already read, for showing them again (a run of skipped bytes).
    std::span<const std::uint8_t> ReadBytesAt(std::size_t offset, std::size_t count) const
    {
        return bytes_.subspan(offset, count);
    }

    // The class id at the position, which is left where it was; false, and
    // no failure, when fewer than two bytes are left.
    bool PeekClassId(std::uint16_t& id) const;

    // Records the failure of the load under way (only the first one until it
    // is taken) and returns false, so that a decoder can give up in one
    // expression.
    bool Fail(std::size_t offset, std::string expected, std::string found);
    bool Failed() const { return failed_; }
    const Malformation& Failure() const { return failure_; }
    // Clears the failure for a loader that reads on past it, and returns it.
    Malformation TakeFailure();

    // Charges the load budget for what a loader allocates by a size read
    // from the stream (`what` names it); false, with the failure recorded,
    // when it does not fit, and for every charge after that. No loader reads
    // on past a spent budget: the framework fails the whole load then.
    bool Charge(std::uint64_t bytes, std::string_view what);
    bool BudgetSpent() const { return budgetSpent_; }

    // What a short read finds: "end of data" or "only 3 bytes".
    std::string DescribeShortData() const;

private:
    bool Have(std::size_t count, std::string_view what);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    bool failed_ = false;
    Malformation failure_;
    std::uint64_t budget_ = 0;
    std::uint64_t charged_ = 0;
    bool budgetSpent_ = false;
};
