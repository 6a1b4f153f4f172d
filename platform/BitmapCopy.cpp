/*
 * Converts clipped bitmaps of 16, 24 or 32 bits per pixel into rows of 32-bit pixels, and fills
 * rectangles in such rows. CopyBitmapToRgb32 validates and clips, PlanBitmapRows turns the header
 * into one decoder per channel, and ChooseBitmapRow picks a row function that then runs once per
 * visible row. Channels narrower than 8 bits are scaled to 0 to 255, where possible by a multiply,
 * add and shift that fit 16 bits. The two global switches are read on each copy and affect only
 * which row function is chosen.
 */
#include "platform/BitmapCopy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "image/FillRuns.h"
#include "platform/BitmapRows.h"

bool UseWideBitmapRows =
#if defined(VELMORA_WIDE_BITMAP_ROWS)
    [] {
        // May run before the compiler's own start-up code has looked.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
#else
    false;
#endif
// When false, the baseline choice is CopyBitmapRowPlain for every layout. The wide rows are tried
// first, so both switches must be off to force the plain loop.
bool UseLayoutBitmapRows = true;

namespace {

// The narrowest channels whose lane form is looked up in the table below;
// wider narrow ones have one only where their maximum divides 255.
constexpr std::uint32_t TabledMaximum = 63;
constexpr std::uint32_t LaneLimit = 65535;

// Stands for (value * multiplier + addend) >> postShift, which replaces a division by the
// channel's maximum.
struct LaneForm {
    bool found = false;
    std::uint32_t multiplier = 0, addend = 0;
    std::int32_t postShift = 0;
};

// The smallest post shift, and for it a multiplier near 255 x 2^shift /
// maximum and an addend, for which the lane form gives the rounded scaling
// of every value; none when the 16-bit lane cannot hold one.
constexpr LaneForm FindLaneForm(std::uint32_t maximum)
{
    // For maximum 7, shift 0 fails because no whole multiplier takes 7 to 255; shift 1 succeeds
    // with multiplier 73 and addend 0, as 7 * 73 = 511 and 511 >> 1 = 255.
    for (std::int32_t k = 0; k < 16; ++k) {
        const std::uint32_t centre = (255u << k) / maximum;
        // The centre grows with the shift, so once it overflows the lane, larger shifts would too.
        if (maximum * centre > LaneLimit)
            break;
        for (std::uint32_t m = centre > 1 ? centre - 1 : 1; m <= centre + 2; ++m)
            for (std::uint32_t a = 0; a < (1u << k) && maximum * m + a <= LaneLimit; ++a) {
                bool exact = true;
                // Each channel value is compared with the rounded division, so an accepted form
                // has no error at all.
                for (std::uint32_t v = 0; v <= maximum && exact; ++v)
                    exact = ((v * m + a) >> k) == (v * 255 + maximum / 2) / maximum;
                if (exact)
                    return {true, m, a, k};
            }
    }
    return {};
}

// Worked out when the program is built.
constexpr std::array<LaneForm, TabledMaximum + 1> LaneForms = [] {
    // Entry 0 stays not found: FindLaneForm would divide by zero, and ChannelDecoder returns
    // before the lookup when the mask is 0.
    std::array<LaneForm, TabledMaximum + 1> forms{};
    for (std::uint32_t maximum = 1; maximum <= TabledMaximum; ++maximum)
        forms[maximum] = FindLaneForm(maximum);
    return forms;
}();

struct PixelLayout {
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

PixelLayout LayoutOf(const BitmapHeader& header)
{
    if (header.useMasks)
        return {header.redMask, header.greenMask, header.blueMask};
    // The masks apply to the value ReadPixel assembles, so 0x0000FF is the first byte in memory.
    // 24 and 32 bits share the last layout.
    if (header.bitCount == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

std::uint32_t ReadPixel(const std::uint8_t* bytes, std::uint32_t bytesPerPixel)
{
    std::uint32_t value = 0;
    // The lowest address becomes the lowest byte on any host: 0x34, 0x12 reads as 0x1234. Nothing
    // past the pixel is touched, which matters for the last 24-bit pixel of a buffer.
    for (std::uint32_t i = 0; i < bytesPerPixel; ++i)
        value |= std::uint32_t(bytes[i]) << (8 * i);
    return value;
}

// The byte of the pixel that holds the whole channel, or -1.
int WholeByteOf(const ChannelDecoder& channel, std::uint32_t bytesPerPixel)
{
    // Mask 0x00FF00 has shift 8 and maximum 255, so it is byte 1. The last test refuses a byte
    // beyond the pixel, such as 0xFF0000 in a 16-bit one.
    if (channel.maximum != 255 || channel.shift % 8 != 0 ||
        std::uint32_t(channel.shift / 8) >= bytesPerPixel)
        return -1;
    return channel.shift / 8;
}

// The baseline rows: each layout's own loop, which the compiler vectorises
// with the baseline instruction set where it can.

// 32-bit pixels with red, green and blue in the low three bytes, in order.
void CopyRowLowBytes32(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                       const BitmapRowPlan&)
{
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t value;
        // memcpy because the source row need not be aligned to 4 bytes.
        std::memcpy(&value, in + 4 * std::ptrdiff_t(i), 4);
        // The fourth byte may hold anything in the source; the output keeps it 0.
        out[i] = value & 0xFFFFFFu;
    }
}

// Every channel in its lane form.
template <std::uint32_t Bytes>
void CopyRowLanes(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                  const BitmapRowPlan& plan)
{
    // Local copies, so that writes through out cannot be taken to change the plan and force
    // reloads inside the loop.
    const ChannelDecoder red = plan.red, green = plan.green, blue = plan.blue;
    for (std::int32_t i = 0; i < count; ++i) {
        // Byte by byte: three bytes copied into a word would wait for the
        // stores to reach the load.
        const std::uint32_t value = ReadPixel(in + Bytes * std::ptrdiff_t(i), Bytes);
        out[i] = red.DecodeInLane(value) << 16 | green.DecodeInLane(value) << 8 |
            blue.DecodeInLane(value);
    }
}

// 16-bit pixels in their lane forms, worked in 16-bit arithmetic so that
// the compiler's vectors take eight pixels to a multiply.
void CopyRowLanes16(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                    const BitmapRowPlan& plan)
{
    struct Lane {
        std::uint16_t shift, maximum, multiplier, addend, postShift;
        // Shifts are clamped to 16 because a 16-bit value is already 0 by then; a mask above the
        // pixel's bits therefore decodes to 0, as the larger shift would give.
        explicit Lane(const ChannelDecoder& c)
            : shift(std::uint16_t(std::min(c.shift, 16)))
            , maximum(std::uint16_t(c.maximum))
            , multiplier(std::uint16_t(c.multiplier))
            , addend(std::uint16_t(c.addend))
            , postShift(std::uint16_t(std::min(c.postShift, 16)))
        {
        }
        std::uint32_t operator()(std::uint16_t pixel) const
        {
            const auto value = std::uint16_t((std::uint32_t(pixel) >> shift) & maximum);
            // The cut to 16 bits loses nothing, since FindLaneForm accepts only forms that stay
            // within LaneLimit. With mask 0x0F00, pixel 0x0A00 gives value 10, and 10 * 17 = 170.
            return std::uint16_t(value * multiplier + addend) >> postShift;
        }
    };
    const Lane red(plan.red), green(plan.green), blue(plan.blue);
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint16_t pixel;
        std::memcpy(&pixel, in + 2 * std::ptrdiff_t(i), 2);
        out[i] = red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
    }
}

// Chosen once per call, by the layout and what the processor offers.
BitmapRow ChooseBitmapRow(const BitmapRowPlan& plan)
{
#if defined(VELMORA_WIDE_BITMAP_ROWS)
    // A null result means there is no wide row for this plan, and the choice falls through to the
    // baseline.
    if (UseWideBitmapRows)
        if (BitmapRow wide = SelectBitmapRowWide(plan))
            return wide;
#endif
    return UseLayoutBitmapRows ? SelectBitmapRowBaseline(plan) : CopyBitmapRowPlain;
}

} // namespace

ChannelDecoder::ChannelDecoder(std::uint32_t channelMask)
    : mask(channelMask)
{
    // Must come before the shift below: countr_zero of 0 is 32, and shifting a 32-bit mask that
    // far is undefined.
    if (mask == 0) {
        lane = true; // absent: always 0
        return;
    }
    // Mask 0xF800 gives shift 11 and maximum 31.
    shift = std::countr_zero(mask);
    maximum = mask >> shift;
    // Channels of 8 bits or more keep their top eight bits: maximum 1023 is 10 bits wide, so the
    // shift is 2 and 1023 becomes 255; maximum 255 shifts by 0.
    if (maximum >= 255) {
        postShift = std::bit_width(maximum) - 8;
        lane = true;
        multiplier = 1;
        return;
    }
    if (maximum <= TabledMaximum) {
        const LaneForm& form = LaneForms[maximum];
        lane = form.found;
        multiplier = form.multiplier;
        addend = form.addend;
        postShift = form.postShift;
    } else if (255 % maximum == 0) {
        // (value * 255 + maximum / 2) / maximum is value * (255 / maximum).
        lane = true;
        // Maximum 85 gives 3. A solid 7-bit mask has maximum 127, which does not divide 255, so it
        // gets no lane form here.
        multiplier = 255 / maximum;
    }
}

BitmapRowPlan PlanBitmapRows(const BitmapHeader& header)
{
    BitmapRowPlan plan;
    plan.bytesPerPixel = header.bitCount / 8;
    const PixelLayout layout = LayoutOf(header);
    plan.red = ChannelDecoder(layout.red);
    plan.green = ChannelDecoder(layout.green);
    plan.blue = ChannelDecoder(layout.blue);
    // One channel without a lane form is enough to rule out the lane rows for the whole pixel.
    plan.lanes = plan.red.lane && plan.green.lane && plan.blue.lane;
    // Blue, green, red is the order of the output word from its lowest byte up; sourceByte and
    // shuffle follow it.
    const int bytes[3] = {WholeByteOf(plan.blue, plan.bytesPerPixel),
                          WholeByteOf(plan.green, plan.bytesPerPixel),
                          WholeByteOf(plan.red, plan.bytesPerPixel)};
    plan.bytewise = plan.bytesPerPixel >= 3 && bytes[0] >= 0 && bytes[1] >= 0 && bytes[2] >= 0;
    // A channel without a byte of its own is stored as 0, so sourceByte and shuffle mean something
    // only when bytewise is set.
    for (int i = 0; i < 3; ++i)
        plan.sourceByte[i] = std::uint8_t(std::max(bytes[i], 0));
    // Byte shuffle instructions write 0 for an index with its top bit set, which clears the fourth
    // byte of each output pixel.
    constexpr std::uint8_t ZeroByte = 0x80;
    for (std::uint32_t k = 0; k < 8; ++k) {
        // Indices restart after four pixels, because a 256-bit shuffle works within each 16-byte
        // half. For 24-bit pixels in blue, green, red order, k = 1 and k = 5 both give 3, 4, 5.
        for (std::uint32_t j = 0; j < 3; ++j)
            plan.shuffle[4 * k + j] =
                std::uint8_t(plan.bytesPerPixel * (k % 4) + plan.sourceByte[j]);
        plan.shuffle[4 * k + 3] = ZeroByte;
    }
    return plan;
}

void CopyBitmapRowPlain(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                        const BitmapRowPlan& plan)
{
    const std::uint32_t bytesPerPixel = plan.bytesPerPixel;
    // Handles any plan, including channels without a lane form, by going through Decode; the other
    // baseline rows each need conditions that SelectBitmapRowBaseline checks.
    for (std::int32_t i = 0; i < count; ++i, in += bytesPerPixel) {
        const std::uint32_t value = ReadPixel(in, bytesPerPixel);
        out[i] = (plan.red.Decode(value) << 16) | (plan.green.Decode(value) << 8) |
            plan.blue.Decode(value);
    }
}

BitmapRow SelectBitmapRowBaseline(const BitmapRowPlan& plan)
{
    // Tested first because this layout needs no scaling or reordering, just the top byte cleared.
    if (plan.bytewise && plan.bytesPerPixel == 4 && plan.sourceByte[0] == 0 &&
        plan.sourceByte[1] == 1 && plan.sourceByte[2] == 2)
        return CopyRowLowBytes32;
    if (!plan.lanes)
        return CopyBitmapRowPlain;
    switch (plan.bytesPerPixel) {
    case 2: return CopyRowLanes16;
    case 3: return CopyRowLanes<3>;
    case 4: return CopyRowLanes<4>;
    default: return CopyBitmapRowPlain;
    }
}

bool IsDrawableBitmap(const BitmapHeader& header)
{
    if (header.bitCount != 16 && header.bitCount != 24 && header.bitCount != 32)
        return false;
    // INT32_MIN is refused because CopyBitmapToRgb32 negates negative heights, and its negation
    // does not fit 32 bits.
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
        return false;
    // Compared in 64 bits so that a huge width cannot wrap; 5 pixels of 24 bits need a pitch of at
    // least 15. Negative pitches fail too.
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
    // Added in 64 bits, as x + width may exceed 32. With x = -3, width 10 and a destination 5
    // wide, columns 0 to 4 are drawn, starting from source pixel 3.
    const std::int32_t right =
        std::int32_t(std::min<std::int64_t>(std::int64_t(x) + header.width, destination.width));
    const std::int32_t top = std::max(y, 0);
    const std::int32_t bottom =
        std::int32_t(std::min<std::int64_t>(std::int64_t(y) + rows, destination.height));
    if (left >= right || top >= bottom)
        return;

    const BitmapRowPlan plan = PlanBitmapRows(header);
    const BitmapRow copyRow = ChooseBitmapRow(plan);
    const auto* source = static_cast<const std::uint8_t*>(pixels);
    for (std::int32_t row = top; row < bottom; ++row) {
        const std::int32_t imageRow = row - y;
        // In a bottom-up bitmap of 4 rows, image row 0 is memory row 3.
        const std::int32_t memoryRow = bottomUp ? rows - 1 - imageRow : imageRow;
        const std::uint8_t* in = source + std::ptrdiff_t(memoryRow) * header.pitch +
            std::ptrdiff_t(left - x) * plan.bytesPerPixel;
        // The destination pitch counts 32-bit pixels, whereas header.pitch counts bytes.
        copyRow(in, destination.pixels + row * destination.pitch + left, right - left, plan);
    }
}

void FillRgb32(const Rgb32Rows& destination, const PlatformRect& rect, PlatformColor color)
{
    // Clipping comes first, so the unsigned run length and row count below cannot wrap from a
    // negative difference.
    const std::int32_t left = std::max(rect.left, 0);
    const std::int32_t top = std::max(rect.top, 0);
    const std::int32_t right = std::min(rect.right, destination.width);
    const std::int32_t bottom = std::min(rect.bottom, destination.height);
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t value = Rgb32OfColor(color);
    const std::uint8_t word[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                  std::uint8_t(value >> 16), 0};
    // FillRepeatedRows is given bytes, so the pitch and the run length are both multiplied by the
    // pixel size.
    FillRepeatedRows(
        reinterpret_cast<std::uint8_t*>(destination.pixels + top * destination.pitch + left),
        destination.pitch * std::ptrdiff_t(sizeof(std::uint32_t)),
        std::size_t(right - left) * sizeof(std::uint32_t), std::size_t(bottom - top), word,
        sizeof word);
}
