/*
 * Moves one offset through borrowed bytes: Have checks each advance against the bytes left and
 * sends a refusal through Fail, so offset_ never passes the end.
 */
#include "tools/inspect/PayloadReader.h"

#include <bit>
#include <utility>

static_assert(std::endian::native == std::endian::little,
              "object streams are raw little-endian memory images");

PayloadReader::PayloadReader(std::span<const std::uint8_t> bytes)
    : bytes_(bytes)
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
    // Copied rather than cast, since the offset may be odd and unsuited to a uint16_t.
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

std::string PayloadReader::DescribeShortData() const
{
    std::size_t left = BytesLeft();
    if (left == 0)
        return "end of data";
    return "only " + std::to_string(left) + (left == 1 ? " byte" : " bytes");
}

bool PayloadReader::Have(std::size_t count, std::string_view what)
{
    // Comparing with the bytes left avoids offset_ + count, which a huge count could wrap. With 10
    // bytes and offset 8, a count of 4 fails as "only 2 bytes".
    if (count <= BytesLeft())
        return true;
    return Fail(offset_, std::string(what), DescribeShortData());
}
