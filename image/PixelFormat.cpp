/*
 * Describes the 47 pixel layouts as constant data and hands out copies of the descriptors. Each
 * table row states the width and low bit of its channels; Row derives the masks and byte size from
 * them, and WithByteMask then widens the mask of the formats below 8 bits. All of this is
 * evaluated at compile time, so the table is ready before dynamic initialisers run.
 * GetPixelFormatInfo copies out entry format - 1, which ties the order of the rows to their ids.
 */
#include "image/PixelFormat.h"

namespace {

// One channel of a table row: width in bits and position of its low bit.
struct Channel {
    std::uint32_t bits = 0;
    std::uint32_t shift = 0;
};

// Channels that sit inside a 32-bit pixel value carry their shifted mask;
// wider layouts and floats carry the value mask of the channel alone.
constexpr std::uint32_t MaskOf(Channel c, std::uint32_t bitsPerPixel)
{
    if (c.bits == 0)
        return 0;
    // Capping at 32 bits keeps the 64-bit channel of format 11 from shifting 1 by 64, which is
    // undefined; its mask becomes 0xFFFFFFFF.
    std::uint64_t value = c.bits >= 32 ? 0xFFFFFFFFull : (1ull << c.bits) - 1;
    // Green of format 14 is 6 bits at 5, so 63 << 5 gives 0x07E0. Red of format 22 is 16 bits at
    // 32, out of reach of a 32-bit mask, and gives plain 0xFFFF.
    if (bitsPerPixel <= 32)
        return std::uint32_t(value << c.shift);
    return std::uint32_t(value);
}

constexpr PixelFormatInfo Row(PixelFormat id, std::uint32_t bitsPerPixel, std::uint8_t kind,
                              std::uint8_t indexed, std::uint8_t count, Channel r, Channel g = {},
                              Channel b = {}, Channel a = {})
{
    PixelFormatInfo info;
    info.format = id;
    // The order matches ChannelIndex, so slot k means the same channel in all three arrays;
    // omitted channels have width 0 and come out as zeros.
    const Channel channels[4] = {r, g, b, a};
    for (int k = 0; k < 4; ++k) {
        info.bits[k] = channels[k].bits;
        info.shift[k] = channels[k].shift;
        info.mask[k] = MaskOf(channels[k], bitsPerPixel);
    }
    info.bitsPerPixel = bitsPerPixel;
    // 1, 2 and 4 bits per pixel would divide to 0, so they count as one byte; 24 gives 3 and 128
    // gives 16.
    info.bytesPerPixel = std::uint8_t(bitsPerPixel < 8 ? 1 : bitsPerPixel / 8);
    info.indexed = indexed;
    info.channelKind = kind;
    info.channelCount = count;
    return info;
}

constexpr std::uint8_t B = ChannelKinds::Bits;
constexpr std::uint8_t U = ChannelKinds::Unsigned;
constexpr std::uint8_t F = ChannelKinds::Float32;
constexpr std::uint8_t D = ChannelKinds::Float64;

// The single-bit formats keep the whole byte as their channel mask.
constexpr PixelFormatInfo WithByteMask(PixelFormatInfo info)
{
    // Row gave formats 1, 2, 3 and 5 the masks 1, 3, 15 and 1. Only the mask changes here, so bits
    // still tells the true width.
    info.mask[RedChannel] = 0xFF;
    return info;
}

} // namespace

// clang-format off
const PixelFormatInfo PixelFormatTable[PixelFormatCount] = {
    //  id bpp kind idx ch   red        green      blue       alpha
    WithByteMask(Row(1, 1, B, 1, 1, {1, 0})),
    WithByteMask(Row(2, 2, U, 1, 1, {2, 0})),
    WithByteMask(Row(3, 4, U, 1, 1, {4, 0})),
    Row( 4,   8, U, 1, 1, {8, 0}),
    WithByteMask(Row(5, 1, B, 0, 1, {1, 0})),
    Row( 6,   8, U, 0, 1, {8, 0}),
    Row( 7,  16, U, 0, 1, {16, 0}),
    Row( 8,  24, U, 0, 1, {24, 0}),
    Row( 9,  32, U, 0, 1, {32, 0}),
    Row(10,  32, F, 0, 1, {32, 0}),
    Row(11,  64, D, 0, 1, {64, 0}),
    Row(12,   8, U, 0, 3, {3, 5},   {3, 2},   {2, 0}),
    Row(13,  16, U, 0, 3, {5, 10},  {5, 5},   {5, 0}),
    Row(14,  16, U, 0, 3, {5, 11},  {6, 5},   {5, 0}),
    Row(15,  16, U, 0, 3, {6, 10},  {5, 5},   {5, 0}),
    Row(16,  16, U, 0, 3, {5, 11},  {5, 6},   {6, 0}),
    Row(17,  16, U, 0, 4, {5, 11},  {5, 6},   {5, 1},   {1, 0}),
    Row(18,  16, U, 0, 4, {4, 12},  {4, 8},   {4, 4},   {4, 0}),
    Row(19,  16, U, 0, 4, {5, 10},  {5, 5},   {5, 0},   {1, 15}),
    Row(20,  16, U, 0, 4, {4, 8},   {4, 4},   {4, 0},   {4, 12}),
    Row(21,  24, U, 0, 3, {8, 16},  {8, 8},   {8, 0}),
    Row(22,  48, U, 0, 3, {16, 32}, {16, 16}, {16, 0}),
    Row(23,  32, U, 0, 4, {8, 24},  {8, 16},  {8, 8},   {8, 0}),
    Row(24,  32, U, 0, 4, {8, 16},  {8, 8},   {8, 0},   {8, 24}),
    Row(25,  64, U, 0, 4, {16, 48}, {16, 32}, {16, 16}, {16, 0}),
    Row(26,  64, U, 0, 4, {16, 32}, {16, 16}, {16, 0},  {16, 48}),
    Row(27,   8, U, 0, 3, {2, 0},   {3, 2},   {3, 5}),
    Row(28,  16, U, 0, 3, {5, 0},   {5, 5},   {5, 10}),
    Row(29,  16, U, 0, 3, {5, 0},   {6, 5},   {5, 11}),
    Row(30,  16, U, 0, 3, {5, 0},   {5, 5},   {6, 10}),
    Row(31,  16, U, 0, 3, {6, 0},   {5, 6},   {5, 11}),
    Row(32,  16, U, 0, 4, {5, 1},   {5, 6},   {5, 11},  {1, 0}),
    Row(33,  16, U, 0, 4, {4, 4},   {4, 8},   {4, 12},  {4, 0}),
    Row(34,  16, U, 0, 4, {5, 0},   {5, 5},   {5, 10},  {1, 15}),
    Row(35,  16, U, 0, 4, {4, 0},   {4, 4},   {4, 8},   {4, 12}),
    Row(36,  24, U, 0, 3, {8, 0},   {8, 8},   {8, 16}),
    Row(37,  48, U, 0, 3, {16, 0},  {16, 16}, {16, 32}),
    Row(38,  32, U, 0, 4, {8, 8},   {8, 16},  {8, 24},  {8, 0}),
    Row(39,  32, U, 0, 4, {8, 0},   {8, 8},   {8, 16},  {8, 24}),
    Row(40,  64, U, 0, 4, {16, 16}, {16, 32}, {16, 48}, {16, 0}),
    Row(41,  64, U, 0, 4, {16, 0},  {16, 16}, {16, 32}, {16, 48}),
    Row(42,  96, F, 0, 3, {32, 64}, {32, 32}, {32, 0}),
    Row(43, 128, F, 0, 4, {32, 96}, {32, 64}, {32, 32}, {32, 0}),
    Row(44, 128, F, 0, 4, {32, 64}, {32, 32}, {32, 0},  {32, 96}),
    Row(45,  96, F, 0, 3, {32, 0},  {32, 32}, {32, 64}),
    Row(46, 128, F, 0, 4, {32, 32}, {32, 64}, {32, 96}, {32, 0}),
    Row(47, 128, F, 0, 4, {32, 0},  {32, 32}, {32, 64}, {32, 96}),
};
// clang-format on

bool GetPixelFormatInfo(PixelFormat format, PixelFormatInfo* info)
{
    if (info == nullptr)
        return false;
    // Written before the format is judged, so a false return for a bad number still leaves these
    // three fields set; the other fields keep what the caller had in them.
    info->format = format;
    info->bitsPerPixel = 0;
    info->indexed = 0;
    // None is negative as a signed number, so the range test below would refuse it if it came
    // first.
    if (format == PixelFormats::None)
        return true;
    if (format < PixelFormats::First || format > PixelFormats::Last)
        return false;
    *info = PixelFormatTable[format - 1];
    return true;
}
