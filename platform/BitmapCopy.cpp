#include "platform/BitmapCopy.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// One channel of a pixel value: where it sits and how to widen it to 8 bits.
struct ChannelDecoder {
    std::uint32_t mask = 0;
    std::int32_t shift = 0;
    std::uint32_t maximum = 0;

    explicit ChannelDecoder(std::uint32_t channelMask)
        : mask(channelMask)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        maximum = mask >> shift;
    }

    std::uint32_t Decode(std::uint32_t pixel) const
    {
        if (maximum == 0)
            return 0;
        std::uint32_t value = (pixel & mask) >> shift;
        if (maximum >= 255) {
            int width = std::bit_width(maximum);
            return value >> (width - 8);
        }
        return (value * 255 + maximum / 2) / maximum;
    }
};

struct PixelLayout {
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

PixelLayout LayoutOf(const BitmapHeader& header)
{
    if (header.useMasks)
        return {header.redMask, header.greenMask, header.blueMask};
    if (header.bitCount == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

std::uint32_t ReadPixel(const std::uint8_t* bytes, std::uint32_t bytesPerPixel)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytesPerPixel; ++i)
        value |= std::uint32_t(bytes[i]) << (8 * i);
    return value;
}

} // namespace

bool IsDrawableBitmap(const BitmapHeader& header)
{
    if (header.bitCount != 16 && header.bitCount != 24 && header.bitCount != 32)
        return false;
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
        return false;
    return std::int64_t(header.pitch) >= std::int64_t(header.width) * (header.bitCount / 8);
}

void CopyBitmapToRgb32(const BitmapHeader& header, const void* pixels, std::int32_t x,
                       std::int32_t y, const Rgb32Rows& destination)
{
    if (pixels == nullptr || !IsDrawableBitmap(header))
        return;
    const std::int32_t rows = header.height < 0 ? -header.height : header.height;
    const bool bottomUp = header.height > 0;
    const std::int32_t left = std::max(x, 0);
    const std::int32_t right =
        std::int32_t(std::min<std::int64_t>(std::int64_t(x) + header.width, destination.width));
    const std::int32_t top = std::max(y, 0);
    const std::int32_t bottom =
        std::int32_t(std::min<std::int64_t>(std::int64_t(y) + rows, destination.height));
    if (left >= right || top >= bottom)
        return;

    const std::uint32_t bytesPerPixel = header.bitCount / 8;
    const PixelLayout layout = LayoutOf(header);
    const ChannelDecoder red(layout.red), green(layout.green), blue(layout.blue);
    const bool plain32 = bytesPerPixel == 4 && layout.red == 0xFF0000 && layout.green == 0xFF00 &&
        layout.blue == 0xFF;
    const auto* source = static_cast<const std::uint8_t*>(pixels);

    for (std::int32_t row = top; row < bottom; ++row) {
        std::int32_t imageRow = row - y;
        std::int32_t memoryRow = bottomUp ? rows - 1 - imageRow : imageRow;
        const std::uint8_t* in = source + std::ptrdiff_t(memoryRow) * header.pitch +
            std::ptrdiff_t(left - x) * bytesPerPixel;
        std::uint32_t* out = destination.pixels + row * destination.pitch + left;
        if (plain32) {
            for (std::int32_t column = left; column < right; ++column, in += 4) {
                std::uint32_t value;
                std::memcpy(&value, in, 4);
                *out++ = value & 0xFFFFFF;
            }
            continue;
        }
        for (std::int32_t column = left; column < right; ++column, in += bytesPerPixel) {
            std::uint32_t value = ReadPixel(in, bytesPerPixel);
            *out++ = (red.Decode(value) << 16) | (green.Decode(value) << 8) | blue.Decode(value);
        }
    }
}

void FillRgb32(const Rgb32Rows& destination, const PlatformRect& rect, PlatformColor color)
{
    const std::int32_t left = std::max(rect.left, 0);
    const std::int32_t top = std::max(rect.top, 0);
    const std::int32_t right = std::min(rect.right, destination.width);
    const std::int32_t bottom = std::min(rect.bottom, destination.height);
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t value = Rgb32OfColor(color);
    for (std::int32_t row = top; row < bottom; ++row)
        std::fill_n(destination.pixels + row * destination.pitch + left, right - left, value);
}
