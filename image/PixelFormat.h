// Pixel formats: the 47 numbered pixel layouts and the descriptor that
// explains the bits of each. The table is constant data, safe to read from
// any thread.
#pragma once

#include <cstdint>

// A pixel format number: 1 to 47 name a layout, PixelFormats::None means none
// (the format of an empty image, the palette format of an image without a
// palette); any other value is unrecognised.
using PixelFormat = std::int32_t;

// The numbers of the layouts the framework's own code names; the others are known by number (the
// table of PixelFormatInfo).
namespace PixelFormats {
inline constexpr PixelFormat None = PixelFormat(0x80000001u); // an empty image; no palette
inline constexpr PixelFormat First = 1; // the lowest format number
inline constexpr PixelFormat Last = 47; // the highest format number
inline constexpr PixelFormat Index8 = 4; // palette index, 8 bits
inline constexpr PixelFormat Grey8 = 6; // one 8-bit channel
inline constexpr PixelFormat Grey16 = 7; // one 16-bit channel
inline constexpr PixelFormat Rgb565 = 14; // red 5 at 11, green 6 at 5, blue 5 at 0
inline constexpr PixelFormat Rgb888 = 21; // red at 16, green at 8, blue at 0
inline constexpr PixelFormat Rgba8888 = 23; // red in the top byte, alpha in the low byte
inline constexpr PixelFormat Argb8888 = 24; // alpha in the top byte, blue in the low byte
} // namespace PixelFormats

// Formats in the table, First to Last.
inline constexpr int PixelFormatCount = 47;

// What the channel values of a format are.
namespace ChannelKinds {
inline constexpr std::uint8_t Bits = 1; // single bits
inline constexpr std::uint8_t Unsigned = 2; // unsigned integers
inline constexpr std::uint8_t Float32 = 3; // 32-bit floats
inline constexpr std::uint8_t Float64 = 4; // 64-bit floats
} // namespace ChannelKinds

// Channel slots, in the fixed order every descriptor and colour uses.
enum ChannelIndex : int { RedChannel = 0, GreenChannel = 1, BlueChannel = 2, AlphaChannel = 3 };

// The descriptor of a format. A channel value is (pixel AND mask) shifted
// right by shift; an absent channel has bits, shift and mask 0. Channels
// that do not sit inside a 32-bit value (16-bit words of the 48- and 64-bit
// layouts, floats) carry as mask the value mask of the channel itself, not
// of its place in the pixel; the single-channel formats describe their
// channel in the red slot.
struct PixelFormatInfo {
    // The format described.
    PixelFormat format = PixelFormats::None;
    // Per channel (ChannelIndex order): how far right the masked pixel is shifted.
    std::uint32_t shift[4] = {};
    // Per channel: the bits of the pixel that hold it.
    std::uint32_t mask[4] = {};
    // Per channel: its width in bits; 0 when absent.
    std::uint32_t bits[4] = {};
    // Bits of one pixel (1 to 64).
    std::uint32_t bitsPerPixel = 0;
    std::uint8_t bytesPerPixel = 0; // 1 below 8 bits per pixel, else bitsPerPixel / 8
    std::uint8_t indexed = 0; // 1 for the palette-index formats 1 to 4
    std::uint8_t channelKind = 0; // ChannelKinds
    std::uint8_t channelCount = 0; // 1, 3 or 4
};

// Descriptors of formats 1 to 47: entry i describes format i + 1.
extern const PixelFormatInfo PixelFormatTable[PixelFormatCount];

// The table's descriptor of formats 1 to 47, without copying it; none for
// any other value, NoPixelFormat included.
inline const PixelFormatInfo* FindPixelFormatInfo(PixelFormat format)
{
    return format >= PixelFormats::First && format <= PixelFormats::Last
        ? &PixelFormatTable[format - PixelFormats::First]
        : nullptr;
}

// Fills the descriptor of a format. Sets format, bitsPerPixel 0 and indexed
// 0 first, then the rest for ids 1 to 47; NoPixelFormat is described with 0
// bits per pixel and nothing else. Returns false for unrecognised values.
bool GetPixelFormatInfo(PixelFormat format, PixelFormatInfo* info);

// ceiling(width x bitsPerPixel / 8), computed without overflow. Inline:
// every draw checks its images' rows with it.
inline std::uint64_t RowBytesFor(std::int64_t width, std::uint32_t bitsPerPixel)
{
    if (width <= 0)
        return 0;
    return (std::uint64_t(width) * bitsPerPixel + 7) / 8;
}
