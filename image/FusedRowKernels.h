// Private to the image conversion: the fused integer row kernels, written
// once with compiler vector types and compiled by each including file for
// its own instruction set. Everything here has internal linkage so the
// copies built for different instruction sets never mix.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "image/ConvertPlan.h"

namespace {

// One native vector of 32-bit lanes: 256 bits where the file is built for
// AVX2, 128 bits otherwise.
#if defined(__AVX2__)
constexpr int LaneCount = 8;
#else
constexpr int LaneCount = 4;
#endif
typedef std::uint32_t Lanes32 __attribute__((vector_size(4 * LaneCount)));
typedef std::uint16_t Lanes16 __attribute__((vector_size(2 * LaneCount)));
typedef std::uint8_t Lanes8 __attribute__((vector_size(LaneCount)));

template <int Bytes> inline Lanes32 LoadLanes(const std::uint8_t* p)
{
    if constexpr (Bytes == 4) {
        Lanes32 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else if constexpr (Bytes == 2) {
        Lanes16 v;
        std::memcpy(&v, p, sizeof v);
        return __builtin_convertvector(v, Lanes32);
    } else {
        Lanes8 v;
        std::memcpy(&v, p, sizeof v);
        return __builtin_convertvector(v, Lanes32);
    }
}

// Narrow destinations keep the low bits of each lane, as a scalar store of
// the pixel value would.
template <int Bytes> inline void StoreLanes(std::uint8_t* p, Lanes32 v)
{
    if constexpr (Bytes == 4) {
        std::memcpy(p, &v, sizeof v);
    } else if constexpr (Bytes == 2) {
        const Lanes16 narrow = __builtin_convertvector(v, Lanes16);
        std::memcpy(p, &narrow, sizeof narrow);
    } else {
        const Lanes8 narrow = __builtin_convertvector(v, Lanes8);
        std::memcpy(p, &narrow, sizeof narrow);
    }
}

template <int Bytes> inline std::uint32_t LoadPixel(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}

template <int Bytes> inline void StorePixel(std::uint8_t* p, std::uint32_t v)
{
    std::memcpy(p, &v, Bytes);
}

// One pixel value (or a vector of them) from the source layout to the
// destination layout. Works alike on scalars and vectors: shifts by a
// count common to all lanes.
template <int Channels, bool Rescales, typename T>
inline T ConvertValue(const FusedPlan& plan, T pixel)
{
    T out = pixel ^ pixel;
    for (int k = 0; k < Channels; ++k) {
        const FusedChannel& c = plan.channel[k];
        T v = (pixel >> c.sourceShift) & c.valueMask;
        if constexpr (Rescales) {
            const T u = v >> c.rescale.rightShift;
            v = (u << c.rescale.leftShift) + (u & c.rescale.lowMask);
        }
        out |= v << c.destinationShift;
    }
    return out;
}

template <int SourceBytes, int DestinationBytes, int Channels, bool Rescales>
void FusedRowKernel(const FusedPlan& shared, const std::uint8_t* source, std::uint8_t* destination,
                    int count)
{
    // A local copy: the stores below go through byte pointers, which could
    // otherwise alias the plan and force it to be reloaded every pixel.
    const FusedPlan plan = shared;
    int x = 0;
    for (; x + LaneCount <= count; x += LaneCount) {
        const Lanes32 pixels = LoadLanes<SourceBytes>(source + x * SourceBytes);
        StoreLanes<DestinationBytes>(destination + x * DestinationBytes,
                                     ConvertValue<Channels, Rescales>(plan, pixels));
    }
    for (; x < count; ++x) {
        const std::uint32_t pixel = LoadPixel<SourceBytes>(source + x * SourceBytes);
        StorePixel<DestinationBytes>(destination + x * DestinationBytes,
                                     ConvertValue<Channels, Rescales>(plan, pixel));
    }
}

// The same conversion as an OR of masked shifts, Left of them up and
// Right of them down.
template <int Left, int Right, typename T> inline T ConvertByTerms(const FusedPlan& plan, T pixel)
{
    T out = pixel ^ pixel;
    for (int i = 0; i < Left; ++i)
        out |= (pixel & plan.left[i].mask) << plan.left[i].shift;
    for (int i = 0; i < Right; ++i)
        out |= (pixel & plan.right[i].mask) >> plan.right[i].shift;
    return out;
}

template <int SourceBytes, int DestinationBytes, int Left, int Right>
void TermRowKernel(const FusedPlan& shared, const std::uint8_t* source, std::uint8_t* destination,
                   int count)
{
    const FusedPlan plan = shared;
    int x = 0;
    for (; x + LaneCount <= count; x += LaneCount) {
        const Lanes32 pixels = LoadLanes<SourceBytes>(source + x * SourceBytes);
        StoreLanes<DestinationBytes>(destination + x * DestinationBytes,
                                     ConvertByTerms<Left, Right>(plan, pixels));
    }
    for (; x < count; ++x) {
        const std::uint32_t pixel = LoadPixel<SourceBytes>(source + x * SourceBytes);
        StorePixel<DestinationBytes>(destination + x * DestinationBytes,
                                     ConvertByTerms<Left, Right>(plan, pixel));
    }
}

template <int SourceBytes, int DestinationBytes, int Left>
constexpr FusedRow TermRowsByRight[MaxFusedTerms + 1] = {
    TermRowKernel<SourceBytes, DestinationBytes, Left, 0>,
    TermRowKernel<SourceBytes, DestinationBytes, Left, 1>,
    TermRowKernel<SourceBytes, DestinationBytes, Left, 2>,
    TermRowKernel<SourceBytes, DestinationBytes, Left, 3>,
    TermRowKernel<SourceBytes, DestinationBytes, Left, 4>,
};

template <int SourceBytes, int DestinationBytes>
constexpr const FusedRow* TermRows[MaxFusedTerms + 1] = {
    TermRowsByRight<SourceBytes, DestinationBytes, 0>,
    TermRowsByRight<SourceBytes, DestinationBytes, 1>,
    TermRowsByRight<SourceBytes, DestinationBytes, 2>,
    TermRowsByRight<SourceBytes, DestinationBytes, 3>,
    TermRowsByRight<SourceBytes, DestinationBytes, 4>,
};

// The term kernel when the terms fit it (the usual case: the fewer shifts
// the better), else the kernel that works channel by channel.
template <int SourceBytes, int DestinationBytes> FusedRow SelectByChannels(const FusedPlan& plan)
{
    if (plan.leftCount <= MaxFusedTerms && plan.rightCount <= MaxFusedTerms &&
        plan.leftCount + plan.rightCount > 0)
        return TermRows<SourceBytes, DestinationBytes>[plan.leftCount][plan.rightCount];
    static constexpr FusedRow rows[2][4] = {
        {FusedRowKernel<SourceBytes, DestinationBytes, 1, false>,
         FusedRowKernel<SourceBytes, DestinationBytes, 2, false>,
         FusedRowKernel<SourceBytes, DestinationBytes, 3, false>,
         FusedRowKernel<SourceBytes, DestinationBytes, 4, false>},
        {FusedRowKernel<SourceBytes, DestinationBytes, 1, true>,
         FusedRowKernel<SourceBytes, DestinationBytes, 2, true>,
         FusedRowKernel<SourceBytes, DestinationBytes, 3, true>,
         FusedRowKernel<SourceBytes, DestinationBytes, 4, true>},
    };
    if (plan.channelCount < 1 || plan.channelCount > 4)
        return nullptr;
    return rows[plan.rescales ? 1 : 0][plan.channelCount - 1];
}

template <int SourceBytes> FusedRow SelectByDestination(int destinationBytes, const FusedPlan& plan)
{
    switch (destinationBytes) {
    case 1: return SelectByChannels<SourceBytes, 1>(plan);
    case 2: return SelectByChannels<SourceBytes, 2>(plan);
    case 4: return SelectByChannels<SourceBytes, 4>(plan);
    default: return nullptr;
    }
}

// ---- 2-byte pixels to 4-byte pixels in 16-bit lanes: twice the pixels of
// a 32-bit vector per operation, and no widening of the source.

typedef std::uint16_t Words16 __attribute__((vector_size(4 * LaneCount)));
typedef std::uint64_t Lanes64 __attribute__((vector_size(4 * LaneCount)));
constexpr int WordLaneCount = 2 * LaneCount;

// The pixels after the last whole vector, one by one through the 32-bit
// terms (which give the same bits). Kept out of line: every word kernel
// shares it.
__attribute__((noinline)) void WordRowTail(const FusedPlan& plan, const std::uint8_t* source,
                                           std::uint8_t* destination, int count)
{
    for (int x = 0; x < count; ++x) {
        const std::uint32_t pixel = LoadPixel<2>(source + 2 * x);
        std::uint32_t out = 0;
        for (int i = 0; i < plan.leftCount; ++i)
            out |= (pixel & plan.left[i].mask) << plan.left[i].shift;
        for (int i = 0; i < plan.rightCount; ++i)
            out |= (pixel & plan.right[i].mask) >> plan.right[i].shift;
        StorePixel<4>(destination + 4 * x, out);
    }
}

// The low and the high half of every destination pixel, each an OR of
// masked words moved up or down. Moves up are multiplies by 2^shift (the
// low 16 bits of the product are the word shifted), which run beside the
// shifts of the moves down on processors with a single vector shift unit.
template <int LowUp, int LowDown, int HighUp, int HighDown>
void WordRowKernel(const FusedPlan& shared, const std::uint8_t* source, std::uint8_t* destination,
                   int count)
{
    const WordTerms terms = shared.words;
    std::uint16_t lowFactor[MaxWordTerms] = {};
    std::uint16_t highFactor[MaxWordTerms] = {};
    for (int i = 0; i < LowUp; ++i)
        lowFactor[i] = std::uint16_t(1u << terms.lowUp[i].shift);
    for (int i = 0; i < HighUp; ++i)
        highFactor[i] = std::uint16_t(1u << terms.highUp[i].shift);
    int x = 0;
    for (; x + WordLaneCount <= count; x += WordLaneCount) {
        Words16 words;
        std::memcpy(&words, source + 2 * x, sizeof words);
#if defined(__AVX2__)
        // The interleaves below work within 128-bit halves: order the
        // pixels 0-3, 8-11, 4-7, 12-15 so that they come out in sequence.
        words = Words16(__builtin_shufflevector(Lanes64(words), Lanes64(words), 0, 2, 1, 3));
#endif
        Words16 low = words ^ words;
        Words16 high = low;
        for (int i = 0; i < LowUp; ++i)
            low |= (words & terms.lowUp[i].mask) * lowFactor[i];
        for (int i = 0; i < LowDown; ++i)
            low |= (words & terms.lowDown[i].mask) >> terms.lowDown[i].shift;
        for (int i = 0; i < HighUp; ++i)
            high |= (words & terms.highUp[i].mask) * highFactor[i];
        for (int i = 0; i < HighDown; ++i)
            high |= (words & terms.highDown[i].mask) >> terms.highDown[i].shift;
#if defined(__AVX2__)
        const Words16 first = __builtin_shufflevector(low, high, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24,
                                                      9, 25, 10, 26, 11, 27);
        const Words16 second = __builtin_shufflevector(low, high, 4, 20, 5, 21, 6, 22, 7, 23, 12,
                                                       28, 13, 29, 14, 30, 15, 31);
#else
        const Words16 first = __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11);
        const Words16 second = __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15);
#endif
        std::memcpy(destination + 4 * x, &first, sizeof first);
        std::memcpy(destination + 4 * x + sizeof first, &second, sizeof second);
    }
    WordRowTail(shared, source + 2 * x, destination + 4 * x, count - x);
}

// One kernel for every count of each kind of term, up to the limits the
// plan keeps to: moves up and down into the low half, up and down into the
// high half.
constexpr int WordRowKinds[4] = {MaxWordTerms + 1, MaxWordTerms + 1, MaxWordTerms + 1,
                                 MaxWordHighDownTerms + 1};

template <std::size_t... I>
constexpr std::array<FusedRow, sizeof...(I)> MakeWordRows(std::index_sequence<I...>)
{
    constexpr int a = WordRowKinds[1] * WordRowKinds[2] * WordRowKinds[3];
    constexpr int b = WordRowKinds[2] * WordRowKinds[3];
    constexpr int c = WordRowKinds[3];
    return {WordRowKernel<int(I) / a, int(I) / b % WordRowKinds[1], int(I) / c % WordRowKinds[2],
                          int(I) % c>...};
}

constexpr std::size_t WordRowCount =
    WordRowKinds[0] * WordRowKinds[1] * WordRowKinds[2] * WordRowKinds[3];
constexpr auto WordRows = MakeWordRows(std::make_index_sequence<WordRowCount>());

FusedRow SelectWordRow(const WordTerms& terms)
{
    if (!terms.fits)
        return nullptr;
    int index = terms.lowUpCount;
    index = index * WordRowKinds[1] + terms.lowDownCount;
    index = index * WordRowKinds[2] + terms.highUpCount;
    index = index * WordRowKinds[3] + terms.highDownCount;
    return WordRows[std::size_t(index)];
}

#if defined(__AVX2__)
// 4-byte pixels whose channels all move by whole bytes: one byte shuffle
// per eight pixels, no shifts.
void ByteMoveRowKernel(const FusedPlan& plan, const std::uint8_t* source, std::uint8_t* destination,
                       int count)
{
    std::uint8_t pattern[32];
    for (int i = 0; i < 32; ++i) {
        const std::uint8_t from = plan.byteSource[i % 4];
        pattern[i] = from & 0x80 ? 0x80 : std::uint8_t(i / 4 * 4 % 16 + from);
    }
    const __m256i control = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 4 * x),
                            _mm256_shuffle_epi8(pixels, control));
    }
    for (; x < count; ++x)
        for (int j = 0; j < 4; ++j) {
            const std::uint8_t from = plan.byteSource[j];
            destination[4 * x + j] = from & 0x80 ? 0 : source[4 * x + from];
        }
}
#endif

FusedRow SelectFusedKernel(int sourceBytes, int destinationBytes, const FusedPlan& plan)
{
#if defined(__AVX2__)
    if (plan.movesBytes)
        return ByteMoveRowKernel;
#endif
    if (sourceBytes == 2 && destinationBytes == 4) {
        if (const FusedRow row = SelectWordRow(plan.words))
            return row;
    }
    switch (sourceBytes) {
    case 1: return SelectByDestination<1>(destinationBytes, plan);
    case 2: return SelectByDestination<2>(destinationBytes, plan);
    case 4: return SelectByDestination<4>(destinationBytes, plan);
    default: return nullptr;
    }
}

} // namespace
