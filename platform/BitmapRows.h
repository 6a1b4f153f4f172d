// Private to the presentation copy: the plan of one bitmap copy, worked out
// once per call from the bitmap header, and the row routines that turn rows
// of 16-, 24- or 32-bit pixels into rows of 0x00RRGGBB. Every routine gives
// the pixels of the generic one.
#pragma once

#include <cstdint>

#include "platform/Backend.h"

// One channel of a pixel value: where it sits and how it widens to 8 bits.
// Channels of 8 bits or more keep their top 8 bits; narrower ones are
// scaled to 0..255 and rounded, (value * 255 + maximum / 2) / maximum.
struct ChannelDecoder {
    std::uint32_t mask = 0;
    std::int32_t shift = 0;
    std::uint32_t maximum = 0; // mask >> shift; 0 for an absent channel

    // The same in one multiply, an add and a shift, which vector lanes
    // take: (value * multiplier + addend) >> postShift equals the decoded
    // value for every value up to maximum, and for narrow channels stays
    // below 65536, within a 16-bit lane. Channels without such a form
    // (narrow ones of 7 bits, some masks with holes) have lane false.
    bool lane = false;
    std::uint32_t multiplier = 0;
    std::uint32_t addend = 0;
    std::int32_t postShift = 0;

    ChannelDecoder() = default;
    explicit ChannelDecoder(std::uint32_t channelMask);

    std::uint32_t Value(std::uint32_t pixel) const { return (pixel & mask) >> shift; }

    std::uint32_t Decode(std::uint32_t pixel) const
    {
        if (maximum == 0)
            return 0;
        const std::uint32_t value = Value(pixel);
        if (maximum >= 255)
            return value >> postShift;
        return (value * 255 + maximum / 2) / maximum;
    }

    std::uint32_t DecodeInLane(std::uint32_t pixel) const
    {
        return (Value(pixel) * multiplier + addend) >> postShift;
    }
};

struct BitmapRowPlan {
    std::uint32_t bytesPerPixel = 0;
    ChannelDecoder red, green, blue;
    bool lanes = false; // every channel has its lane form
    // Byte layouts (24 and 32 bits, every channel one whole byte): for the
    // destination bytes blue, green, red, the source byte each comes from.
    bool bytewise = false;
    std::uint8_t sourceByte[3] = {};
    // The byte shuffle of such pixels, four to a 16-byte lane, twice: for
    // destination byte 4k + j, the source byte of pixel k that byte j takes
    // (0x80, which gives 0, for the top byte).
    alignas(32) std::uint8_t shuffle[32] = {};
};

BitmapRowPlan PlanBitmapRows(const BitmapHeader& header);

// Converts `count` pixels starting at `in` into `out`; rows are given one
// at a time, so a routine never reads past the pixels it converts.
using BitmapRow = void (*)(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                           const BitmapRowPlan& plan);

// The generic routine, channel by channel as ChannelDecoder::Decode says:
// every layout, and the measure of the others.
void CopyBitmapRowPlain(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                        const BitmapRowPlan& plan);

// The routine for the plan on the baseline instruction set.
BitmapRow SelectBitmapRowBaseline(const BitmapRowPlan& plan);

// The AVX2 routine for the plan, or none when the layout has no wide form.
// Only on x86 builds; the caller checks the processor first.
BitmapRow SelectBitmapRowWide(const BitmapRowPlan& plan);
