/*
 * Checks reads of a memory image against the bytes left and turns what goes wrong into one pending
 * failure. A successful read moves offset_ past what it took. Short reads and an overspent budget
 * both report through Fail, which keeps the first failure until TakeFailure clears it.
 */
#include "tools/inspect/PayloadReader.h"

#include <bit>
#include <utility>

#include "core/Stream.h"

static_assert(std::endian::native == std::endian::little,
              "object streams are raw little-endian memory images");

PayloadReader::PayloadReader(std::span<const std::uint8_t> bytes)
    : bytes_(bytes)
    , budget_(LoadBudgetFor(bytes.size()))
{
}

bool PayloadReader::ReadSpan(std::size_t count, std::span<const std::uint8_t>& span,
                             std::string_view what)
{
    if (!Have(count, what))
        return false;
    span = bytes_.subspan(offset_, count);
    offset_ += count;
    return true;
}

bool PayloadReader::PeekClassId(std::uint16_t& id) const
{
    if (BytesLeft() < sizeof id)
        return false;
    // Copied with memcpy because the position may be odd, and so not aligned for a 16-bit load.
    std::memcpy(&id, bytes_.data() + offset_, sizeof id);
    return true;
}

bool PayloadReader::Fail(std::size_t offset, std::string expected, std::string found)
{
    if (!failed_) {
        failed_ = true;
        failure_ = {offset, std::move(expected), std::move(found)};
    }
    return false;
}

Malformation PayloadReader::TakeFailure()
{
    failed_ = false;
    return std::exchange(failure_, Malformation{});
}

bool PayloadReader::Charge(std::uint64_t bytes, std::string_view what)
{
    // charged_ never exceeds budget_, so this subtraction cannot wrap, as adding a huge `bytes` to
    // charged_ could. With a budget of 100 and 90 charged, 10 more fit and 11 do not.
    if (!budgetSpent_ && bytes <= budget_ - charged_) {
        charged_ += bytes;
        return true;
    }
    if (!budgetSpent_) {
        budgetSpent_ = true;
        Fail(offset_,
             "a load within its memory budget of " + std::to_string(budget_) + " bytes, " +
                 std::to_string(charged_) + " of them taken",
             std::to_string(bytes) + " bytes more for " + std::string(what));
    }
    return false;
}

std::string PayloadReader::DescribeShortData() const
{
    std::size_t left = BytesLeft();
    if (left == 0)
        return "end of data";
    return "only " + std::to_string(left) + (left == 1 ? " byte" : " bytes");
}

// The framework's memory reader moves the bytes it has, then reports the
// read short: the position ends up at the end of the data.
bool PayloadReader::Have(std::size_t count, std::string_view what)
{
    if (count <= BytesLeft())
        return true;
    Fail(offset_, std::string(what), DescribeShortData());
    // Moved only after Fail has been given the offset where the value began. From here on a read
    // of one byte or more fails too.
    offset_ = bytes_.size();
    return false;
}
