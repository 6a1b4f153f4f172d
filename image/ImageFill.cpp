#include "image/ImageFill.h"

#include <algorithm>
#include <cstring>

#include "core/ErrorState.h"
#include "core/ValueTypes.h"
#include "image/FillRuns.h"
#include "image/Image.h"

namespace {

// trunc(x) as a 64-bit integer; NaN and values outside the 64-bit range
// give 0, as the hardware conversion's "indefinite" value has zero low
// bits.
std::int64_t TruncToInt64(double x)
{
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0))
        return 0;
    return std::int64_t(x);
}

// A component scaled to the full 32-bit range; the low 32 bits are kept.
std::uint32_t ScaleTo32(float component)
{
    return std::uint32_t(TruncToInt64(double(component) * 4294967295.0));
}

// A component scaled to n bits (8 or 16), keeping its low n bits so that an
// out-of-range colour cannot spill into the neighbouring channel.
std::uint32_t ScaleToBits(float component, int n)
{
    const std::uint32_t full = (1u << n) - 1;
    return std::uint32_t(TruncToInt64(double(component) * double(full))) & full;
}

// Replicates the value of a pixel of at most 32 bits over the run.
void FillSmallPixels(std::uint8_t* run, std::size_t bytes, std::uint32_t value,
                     std::uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: std::memset(run, value != 0 ? 0xFF : 0x00, bytes); return;
    case 2: std::memset(run, int((value & 0x3) * 0x55), bytes); return;
    case 4: std::memset(run, int((value & 0xF) * 0x11), bytes); return;
    case 8: std::memset(run, int(value & 0xFF), bytes); return;
    case 16: value = (value & 0xFFFF) * 0x10001u; break;
    case 24: {
        const std::uint8_t pixel[3] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                       std::uint8_t(value >> 16)};
        FillRepeated(run, bytes, pixel, 3);
        return;
    }
    case 32: break;
    default: return;
    }
    // 16- and 32-bit values as a little-endian word.
    const std::uint8_t word[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                  std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    FillRepeated(run, bytes, word, 4);
}

std::uint32_t SmallPixelValue(const PixelFormatInfo& info, const float components[4])
{
    if (info.channelCount == 1)
        return ScaleTo32(components[RedChannel]) >> (32 - info.bits[RedChannel]);
    if (info.channelCount != 3 && info.channelCount != 4)
        return 0;
    std::uint32_t value = 0;
    for (int k = 0; k < info.channelCount; ++k)
        value |= (ScaleToBits(components[k], 8) >> (8 - info.bits[k])) << info.shift[k];
    return value;
}

// The 48- and 64-bit layouts: 16-bit words placed by the channel shifts,
// or (for a single channel) one 64-bit value.
bool MakeWidePixel(const PixelFormatInfo& info, const float components[4], std::uint8_t* pixel)
{
    if (info.channelCount == 1) {
        const double scaled = double(components[RedChannel]) * 18446744073709551615.0;
        std::uint64_t value = 0;
        if (scaled >= 18446744073709551615.0)
            value = ~0ull;
        else if (scaled > 0)
            value = std::uint64_t(scaled);
        value >>= 64 - info.bits[RedChannel];
        std::memcpy(pixel, &value, 8);
        return true;
    }
    for (int k = 0; k < info.channelCount; ++k) {
        const auto word = std::uint16_t(ScaleToBits(components[k], 16) >> (16 - info.bits[k]));
        std::memcpy(pixel + info.shift[k] / 8, &word, 2);
    }
    return true;
}

void MakeFloatPixel(const PixelFormatInfo& info, const float components[4], std::uint8_t* pixel)
{
    for (int k = 0; k < info.channelCount; ++k)
        std::memcpy(pixel + info.shift[k] / 8, &components[k], 4);
}

// Writes `count` copies of a pixel of `size` bytes (4, 6, 8, 12 or 16).
void FillWidePixels(std::uint8_t* run, std::size_t count, const std::uint8_t* pixel,
                    std::size_t size)
{
    FillRepeated(run, count * size, pixel, size);
}

} // namespace

std::uint32_t PackColor(PixelFormat format, const C_Color& color)
{
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(format, &info)) {
        Fail(ErrorCodes::UnknownPixelFormat);
        return 0;
    }
    const float components[4] = {color.red, color.green, color.blue, color.alpha};
    std::uint64_t value = 0;
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t bits = info.bits[k];
        if (bits == 0 || info.shift[k] >= 32)
            continue;
        const std::uint32_t scaled = ScaleTo32(components[k]);
        const std::uint64_t part = bits >= 32 ? scaled : scaled >> (32 - bits);
        value |= part << info.shift[k];
    }
    return std::uint32_t(value);
}

bool FillImage(const C_Color& color, C_Image* image)
{
    if (image == nullptr)
        return Fail(ErrorCodes::NoPixelMemory);
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(image->format, &info))
        return Fail(ErrorCodes::UnknownPixelFormat);
    if (image->pixels == nullptr || image->height <= 0)
        return true;
    const float components[4] = {color.red, color.green, color.blue, color.alpha};
    const std::size_t height = std::size_t(image->height);
    const std::size_t pitch = image->pitch > 0 ? std::size_t(image->pitch) : 0;
    // The run never passes the end of the buffer, whatever the fields say.
    const std::size_t limit = image->pixelBytes;
    std::uint8_t pixel[16] = {};
    std::size_t size = 0;

    switch (info.channelKind) {
    case ChannelKinds::Bits:
    case ChannelKinds::Unsigned:
        if (info.bitsPerPixel <= 32) {
            const std::size_t bytes = std::min(std::size_t(image->rowBytes) * height, limit);
            FillSmallPixels(image->pixels, bytes, SmallPixelValue(info, components),
                            info.bitsPerPixel);
            return true;
        }
        if (info.bitsPerPixel > 64)
            return true;
        MakeWidePixel(info, components, pixel);
        size = info.bitsPerPixel / 8;
        break;
    case ChannelKinds::Float32:
        MakeFloatPixel(info, components, pixel);
        size = info.bitsPerPixel / 8;
        break;
    default: // 64-bit floats and the empty format are left alone
        return true;
    }
    const std::size_t count = std::min(pitch / size * height, limit / size);
    FillWidePixels(image->pixels, count, pixel, size);
    return true;
}
