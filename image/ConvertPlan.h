// Private to the image conversion: the per-call plan that fixes how pixels
// are read and written, and the row routines it chooses among. Readers
// turn a run of source pixels into channel values already at the
// destination's widths; writers pack channel values into destination
// pixels. The fused packed rows do both at once for the common integer
// layouts and give the same bits as a reader followed by a writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/PixelFormat.h"

class C_Image;

struct ChannelValues {
    std::uint32_t value[4]; // red, green, blue, alpha
};

// v of s bits to d bits: d <= s drops the low bits (rightShift = s - d),
// d > s gives (v << k) + (v AND (2^k - 1)) with k = d - s.
struct ChannelRescale {
    std::uint32_t rightShift = 0;
    std::uint32_t leftShift = 0;
    std::uint32_t lowMask = 0;
};

inline std::uint32_t RescaleChannel(std::uint32_t v, const ChannelRescale& r)
{
    const std::uint32_t u = v >> r.rightShift;
    return (u << r.leftShift) + (u & r.lowMask);
}

ChannelRescale MakeChannelRescale(std::uint32_t sourceBits, std::uint32_t destinationBits);

struct ConvertPlan;
using RowReader = void (*)(const ConvertPlan& plan, const std::uint8_t* source, int count,
                           ChannelValues* out);
using RowWriter = void (*)(const ConvertPlan& plan, const ChannelValues* in, int count,
                           std::uint8_t* destination);

struct ConvertPlan {
    PixelFormatInfo source;
    PixelFormatInfo destination;
    // Reading integer channels: value = (pixel >> shift) & valueMask, then
    // rescaled; a channel missing on either side has valueMask 0.
    std::uint32_t valueMask[4] = {};
    ChannelRescale rescale[4];
    // Word or byte offsets of the channels of wide and float layouts.
    std::uint32_t sourceOffset[4] = {};
    std::uint32_t destinationOffset[4] = {};
    std::uint32_t destinationBits[4] = {};
    // The palette of an 8-bit index source, read once per call; entries the
    // palette buffer does not hold read as zero.
    ChannelValues paletteValues[256];
    RowReader read = nullptr;
    RowWriter write = nullptr;
};

// One channel of a fused integer conversion, present on both sides.
struct FusedChannel {
    std::uint32_t sourceShift;
    std::uint32_t valueMask;
    ChannelRescale rescale;
    std::uint32_t destinationShift;
};

// Every destination bit of an integer conversion is a copy of one source
// bit (or zero), so a conversion is also an OR of masked shifts: the source
// bits that move by the same distance share one mask. A channel narrowed
// keeps its top bits (one term); a channel widened by k bits is its value
// moved up by k OR its low k bits (two terms).
struct FusedTerm {
    std::uint32_t mask;
    std::uint32_t shift;
};

inline constexpr int MaxFusedTerms = 4; // per direction, for the term kernels

// A 2-byte to 4-byte conversion worked in 16-bit lanes: each half of the
// destination pixel is an OR of masked source words moved up or down by
// less than 16 bits. A term (pixel AND mask) moved up by t splits into the
// bits that stay in the low half (the word moved up by t) and those that
// reach the high half (moved down by 16 - t, or up by t - 16).
struct WordTerm {
    std::uint16_t mask;
    std::uint16_t shift;
};

inline constexpr int MaxWordTerms = 3; // per half and direction
inline constexpr int MaxWordHighDownTerms = 2;

struct WordTerms {
    WordTerm lowUp[MaxWordTerms];
    WordTerm lowDown[MaxWordTerms];
    WordTerm highUp[MaxWordTerms];
    WordTerm highDown[MaxWordHighDownTerms];
    int lowUpCount = 0;
    int lowDownCount = 0;
    int highUpCount = 0;
    int highDownCount = 0;
    bool fits = false; // every term found a place within the limits above
};

struct FusedPlan {
    FusedChannel channel[4];
    int channelCount = 0;
    bool rescales = false;
    FusedTerm left[8]; // (pixel AND mask) shifted left
    FusedTerm right[8]; // (pixel AND mask) shifted right
    int leftCount = 0;
    int rightCount = 0;
    std::size_t sourceBytes = 0;
    std::size_t destinationBytes = 0;
    // Set when every term moves whole bytes of a 4-byte pixel into a
    // 4-byte pixel: destination byte j is source byte byteSource[j], or
    // zero for 0x80.
    bool movesBytes = false;
    std::uint8_t byteSource[4] = {0x80, 0x80, 0x80, 0x80};
    // Set up for 2-byte sources and 4-byte destinations only.
    WordTerms words;
};

// Converts `count` pixels between integer layouts of 1, 2 or 4 bytes.
using FusedRow = void (*)(const FusedPlan& plan, const std::uint8_t* source,
                          std::uint8_t* destination, int count);

// The fused row for the given pixel sizes and plan, in the widest vector
// form the processor runs; none for sizes it does not cover.
FusedRow SelectFusedRow(int sourceBytes, int destinationBytes, const FusedPlan& plan);
// The same for the baseline instruction set only (and the wide form, when
// this build has one, for tests that compare the two).
FusedRow SelectFusedRowBaseline(int sourceBytes, int destinationBytes, const FusedPlan& plan);
FusedRow SelectFusedRowWide(int sourceBytes, int destinationBytes, const FusedPlan& plan);

// How ConvertImageVia converts pixels of different formats: the fastest
// route, the fused rows of the baseline instruction set, or readers and
// writers only.
enum class ConvertRoute { Fastest, Baseline, ReadersAndWriters };

bool ConvertImageVia(C_Image* destination, const C_Image* source, ConvertRoute route);
