// The presentation copy's rows on 256-bit vectors (AVX2). Only compiled on
// x86 with the wide instruction set enabled for this file alone; chosen at
// run time when the processor has it. Each routine converts whole groups of
// pixels, never loading past the pixels of the row; the last few pixels are
// converted again with the group before them (the same values written
// twice), or by the baseline routine when the row is shorter than a group.
#include <immintrin.h>

#include <algorithm>

#include "platform/BitmapRows.h"

namespace {

// The last pixels of a row, fewer than a step, by the baseline routine.
void CopyRest(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
              const BitmapRowPlan& plan)
{
    if (count > 0)
        SelectBitmapRowBaseline(plan)(in, out, count, plan);
}

// A channel of 16-bit pixels in 16-bit lanes, in its lane form.
struct LaneChannel {
    __m128i shift, postShift;
    __m256i maximum, multiplier, addend;

    explicit LaneChannel(const ChannelDecoder& c)
        : shift(_mm_cvtsi32_si128(c.shift))
        , postShift(_mm_cvtsi32_si128(c.postShift))
        , maximum(_mm256_set1_epi16(std::int16_t(c.maximum)))
        , multiplier(_mm256_set1_epi16(std::int16_t(c.multiplier)))
        , addend(_mm256_set1_epi16(std::int16_t(c.addend)))
    {
    }

    // The channel of sixteen pixels widened to 8 bits:
    // (value * multiplier + addend) >> postShift, which never leaves the lane.
    __m256i Decode(__m256i pixels) const
    {
        const __m256i value = _mm256_and_si256(_mm256_srl_epi16(pixels, shift), maximum);
        return _mm256_srl_epi16(_mm256_add_epi16(_mm256_mullo_epi16(value, multiplier), addend),
                                postShift);
    }
};

// 16-bit pixels, sixteen a step: each channel decoded in 16-bit lanes, then
// green and blue joined into the low half of the 32-bit pixel, red into
// the high half.
void CopyRow16(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
               const BitmapRowPlan& plan)
{
    const LaneChannel red(plan.red), green(plan.green), blue(plan.blue);
    auto step = [&](std::int32_t i) {
        // Pixels 0-3 and 8-11 in the low lane, so that the in-lane unpacks
        // below give pixels 0-7 and 8-15.
        const __m256i pixels = _mm256_permute4x64_epi64(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * std::ptrdiff_t(i))), 0xD8);
        const __m256i low =
            _mm256_or_si256(_mm256_slli_epi16(green.Decode(pixels), 8), blue.Decode(pixels));
        const __m256i high = red.Decode(pixels);
        auto* at = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(at, _mm256_unpacklo_epi16(low, high));
        _mm256_storeu_si256(at + 1, _mm256_unpackhi_epi16(low, high));
    };
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        step(i);
    // The last pixels again with the step before them, where the row has one.
    if (i < count && count >= 16)
        step(count - 16);
    else
        CopyRest(in + 2 * std::ptrdiff_t(i), out + i, count - i, plan);
}

__m256i ByteShuffleOf(const BitmapRowPlan& plan)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.shuffle));
}

// 24-bit pixels whose channels are whole bytes, eight a step: one 32-byte
// load, its 32-bit words 0-3 and 3-6 (bytes 0-15 and 12-27, four pixels
// each) to the two 128-bit lanes, then one byte shuffle. The load reaches
// 8 bytes past the eight pixels, so the loop stops while the row still
// holds them; the pixels left are then loaded with the 8 bytes before
// them instead (words 2-5 and 5-8), where the row has them.
void CopyRowBytes24(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                    const BitmapRowPlan& plan)
{
    const __m256i shuffle = ByteShuffleOf(plan);
    auto step = [&](const std::uint8_t* at, std::uint32_t* to, __m256i words) {
        const __m256i pixels = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), words);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_shuffle_epi8(pixels, shuffle));
    };
    const __m256i ahead = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i behind = _mm256_setr_epi32(2, 3, 4, 5, 5, 6, 7, 7);
    const std::int64_t rowBytes = std::int64_t(count) * 3;
    std::int32_t i = 0;
    for (; std::int64_t(i + 8) * 3 + 8 <= rowBytes; i += 8)
        step(in + 3 * std::ptrdiff_t(i), out + i, ahead);
    if (rowBytes < 32) {
        CopyRest(in + 3 * std::ptrdiff_t(i), out + i, count - i, plan);
        return;
    }
    // Up to ten pixels are left, and at least eight were done before them.
    for (; i < count; i += 8) {
        const std::int32_t first = std::min(i, count - 8);
        step(in + 3 * std::ptrdiff_t(first) - 8, out + first, behind);
    }
}

// 32-bit pixels whose channels are whole bytes, sixteen a step: one byte
// shuffle per eight pixels.
void CopyRowBytes32(const std::uint8_t* in, std::uint32_t* out, std::int32_t count,
                    const BitmapRowPlan& plan)
{
    const __m256i shuffle = ByteShuffleOf(plan);
    auto step = [&](std::int32_t i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                    in + 4 * std::ptrdiff_t(i))),
                                                shuffle));
    };
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        step(i);
        step(i + 8);
    }
    for (; i + 8 <= count; i += 8)
        step(i);
    if (i < count && count >= 8)
        step(count - 8);
    else
        CopyRest(in + 4 * std::ptrdiff_t(i), out + i, count - i, plan);
}

} // namespace

BitmapRow SelectBitmapRowWide(const BitmapRowPlan& plan)
{
    if (plan.bytewise && plan.bytesPerPixel == 4)
        return CopyRowBytes32;
    if (plan.bytewise && plan.bytesPerPixel == 3)
        return CopyRowBytes24;
    if (plan.bytesPerPixel == 2 && plan.lanes)
        return CopyRow16;
    return nullptr;
}
