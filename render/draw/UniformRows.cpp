// The draws it takes choose one routine family, which blends per pixel of
// weight b = (alpha x W) >> 8: nothing at 0, the source pixel whole from
// 255, else d + ((c - d) x b >> 8) per colour byte with the byte outside
// the colour cleared; the wide forms compute that as
// (d x (256 - b) + c x b) >> 8, which is the same for integer d. With one
// pixel and one alpha for the row, b is one weight for the row and c x b
// one set of products, so a row is a fill or a blend of the target alone.
#include "render/draw/UniformRows.h"

#include <algorithm>
#include <cstdint>

#include "image/Image.h"
#include "render/draw/PixelPipeline.h"
#include "render/draw/RowRoutines.h"
#include "render/draw/WideSamplers.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

std::uint64_t UniformRowsDrawn = 0;

namespace {

using std::int32_t;
using std::uint32_t;

#if defined(__SSE2__)

#define VELMORA_AVX2 __attribute__((target("avx2")))
#define VELMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// True when the pixels and alphas first .. end - 1 are all `pixel` and
// `alpha`, sixteen a step; the last step's loads are masked to the row.
VELMORA_AVX512 bool AllSame16(const uint32_t* pixels, const std::uint8_t* alphas, int32_t first,
                              int32_t end, uint32_t pixel, std::uint8_t alpha)
{
    const __m512i p = _mm512_set1_epi32(int(pixel));
    const __m128i a = _mm_set1_epi8(char(alpha));
    for (int32_t x = first; x < end; x += 16) {
        const int32_t n = std::min(end - x, 16);
        const auto lanes = __mmask16(n == 16 ? 0xFFFFu : (1u << n) - 1);
        if (_mm512_mask_cmpneq_epi32_mask(lanes, _mm512_maskz_loadu_epi32(lanes, pixels + x), p) !=
                0 ||
            _mm_mask_cmpneq_epi8_mask(lanes, _mm_maskz_loadu_epi8(lanes, alphas + x), a) != 0)
            return false;
    }
    return true;
}

#endif

// The source row's one pixel and alpha over the columns nearest sampling
// can read, first .. end - 1 (the first alone for an empty span, where the
// clamp keeps to it); false when they are not all the same.
bool UniformRow(const uint32_t* pixels, const std::uint8_t* alphas, int32_t first, int32_t end,
                uint32_t& pixel, std::uint8_t& alpha)
{
    pixel = pixels[first];
    alpha = alphas[first];
#if defined(__SSE2__)
    if (UseWideRoutines && UseAvx2Routines && UseAvx512Routines)
        return AllSame16(pixels, alphas, first + 1, end, pixel, alpha);
#endif
    for (int32_t x = first + 1; x < end; ++x)
        if (pixels[x] != pixel || alphas[x] != alpha)
            return false;
    return true;
}

uint32_t BlendBytes(uint32_t source, uint32_t target, uint32_t b, uint32_t mask)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = (source >> shift) & 0xFF, d = (target >> shift) & 0xFF;
        out |= ((d * (256 - b) + c * b) >> 8) << shift;
    }
    return out & mask;
}

void BlendRowScalar(uint32_t* target, int32_t from, int32_t count, uint32_t pixel, uint32_t b,
                    uint32_t mask)
{
    for (int32_t i = from; i < count; ++i)
        target[i] = BlendBytes(pixel, target[i], b, mask);
}

#if defined(__SSE2__)

// Each pixel's low colour bytes (the masks 0x00FF00FF) and high ones
// (0xFF00FF00) are blended in place in their 16-bit lanes: both sums stay
// within 65280, and the masks clear the byte outside the colour.
VELMORA_AVX512 void FillRow16(uint32_t* target, int32_t count, uint32_t pixel)
{
    const __m512i value = _mm512_set1_epi32(int(pixel));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_si512(target + i, value);
    if (i < count)
        _mm512_mask_storeu_epi32(target + i, __mmask16((1u << (count - i)) - 1), value);
}

VELMORA_AVX512 void BlendRow16(uint32_t* target, int32_t count, uint32_t pixel, uint32_t b,
                               uint32_t mask)
{
    const __m512i lowColour = _mm512_set1_epi32(int(mask & 0x00FF00FFu));
    const __m512i highColour = _mm512_set1_epi32(int(mask & 0xFF00FF00u));
    const __m512i keep = _mm512_set1_epi16(short(256 - b)), weight = _mm512_set1_epi16(short(b));
    const __m512i value = _mm512_set1_epi32(int(pixel));
    const __m512i lowSource = _mm512_mullo_epi16(_mm512_and_si512(value, lowColour), weight);
    const __m512i highSource = _mm512_mullo_epi16(_mm512_srli_epi16(value, 8), weight);
    const auto blend = [&](__m512i d) VELMORA_AVX512 {
        const __m512i low = _mm512_srli_epi16(
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(d, lowColour), keep), lowSource),
            8);
        const __m512i high = _mm512_and_si512(
            _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(d, 8), keep), highSource),
            highColour);
        return _mm512_or_si512(low, high);
    };
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_si512(target + i, blend(_mm512_loadu_si512(target + i)));
    if (i < count) {
        const __mmask16 lanes = __mmask16((1u << (count - i)) - 1);
        _mm512_mask_storeu_epi32(target + i, lanes,
                                 blend(_mm512_maskz_loadu_epi32(lanes, target + i)));
    }
}

VELMORA_AVX2 void FillRow8(uint32_t* target, int32_t count, uint32_t pixel)
{
    const __m256i value = _mm256_set1_epi32(int(pixel));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), value);
    for (; i < count; ++i)
        target[i] = pixel;
}

VELMORA_AVX2 void BlendRow8(uint32_t* target, int32_t count, uint32_t pixel, uint32_t b,
                            uint32_t mask)
{
    const __m256i lowColour = _mm256_set1_epi32(int(mask & 0x00FF00FFu));
    const __m256i highColour = _mm256_set1_epi32(int(mask & 0xFF00FF00u));
    const __m256i keep = _mm256_set1_epi16(short(256 - b)), weight = _mm256_set1_epi16(short(b));
    const __m256i value = _mm256_set1_epi32(int(pixel));
    const __m256i lowSource = _mm256_mullo_epi16(_mm256_and_si256(value, lowColour), weight);
    const __m256i highSource = _mm256_mullo_epi16(_mm256_srli_epi16(value, 8), weight);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, lowColour), keep), lowSource),
            8);
        const __m256i high = _mm256_and_si256(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), keep), highSource),
            highColour);
        _mm256_storeu_si256(at, _mm256_or_si256(low, high));
    }
    BlendRowScalar(target, i, count, pixel, b, mask);
}

#endif

// A row of `count` target pixels given the one source pixel and weight b.
void DrawRow(uint32_t* target, int32_t count, uint32_t pixel, uint32_t b, uint32_t mask)
{
    if (b == 0)
        return;
#if defined(__SSE2__)
    if (UseWideRoutines && UseAvx2Routines) {
        const bool avx512 = UseAvx512Routines;
        if (b >= 255)
            avx512 ? FillRow16(target, count, pixel) : FillRow8(target, count, pixel);
        else
            avx512 ? BlendRow16(target, count, pixel, b, mask)
                   : BlendRow8(target, count, pixel, b, mask);
        return;
    }
#endif
    if (b >= 255)
        std::fill(target, target + count, pixel);
    else
        BlendRowScalar(target, 0, count, pixel, b, mask);
}

// The draw being replayed: its general routine and the source row looked
// at last.
struct UniformDraw {
    RowRoutine general = nullptr;
    int32_t row = INT32_MIN;
    bool uniform = false;
    uint32_t pixel = 0;
    std::uint8_t alpha = 0;
};

UniformDraw Current;

void UniformRowRoutine(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    UniformDraw& d = Current;
    // Off for a draw onto its own source, whose rows the general routine
    // reads as earlier rows left them.
    if (!SamplerWork.reuseRows) {
        d.general(state);
        return;
    }
    // The source row as the nearest fetch finds it.
    const int32_t row = ClampNearest(s.v >> 16, s.sy0, s.sy1);
    if (row != d.row) {
        d.row = row;
        d.uniform = UniformRow(s.sourceBase + std::ptrdiff_t(row) * s.sourcePitch,
                               s.sourceAlphaBase + std::ptrdiff_t(row) * s.sourceAlphaPitch, s.sx0,
                               std::max(s.sx1, s.sx0 + 1), d.pixel, d.alpha);
    }
    if (!d.uniform) {
        d.general(state);
        return;
    }
    ++UniformRowsDrawn;
    DrawRow(s.targetRow, s.count, d.pixel, uint32_t(int32_t(d.alpha) * s.weight) >> 8,
            SamplerWork.colourMask);
}

} // namespace

bool HasUniformRows(const RecordedDraw& draw, const RecordedState& state)
{
    const RoutineNeeds& n = draw.needs;
    // The needs that choose the nearest scaled blend by source alpha: every
    // form of it gives the pixels above.
    if (!draw.scaled || n.path != DrawPath::Scaled || n.full || n.adjust || n.bilinear ||
        !n.sourceAlpha || n.targetAlpha || n.tint || !n.bytewise)
        return false;
    const SamplerState& s = state.sampler;
    if (state.source.colour == nullptr || state.source.alpha == nullptr ||
        s.sourceBase == nullptr || s.sourceAlphaBase == nullptr)
        return false;
    // Nearest sampling clamps to the area's rows and columns, the first
    // alone when the area is narrower than a pixel.
    const SourceArea& a = draw.area;
    const int32_t rowEnd = std::max(a.sy1, a.sy0 + 1), columnEnd = std::max(a.sx1, a.sx0 + 1);
    for (int32_t row = a.sy0; row < rowEnd; ++row) {
        uint32_t pixel = 0;
        std::uint8_t alpha = 0;
        if (!UniformRow(s.sourceBase + std::ptrdiff_t(row) * s.sourcePitch,
                        s.sourceAlphaBase + std::ptrdiff_t(row) * s.sourceAlphaPitch, a.sx0,
                        columnEnd, pixel, alpha))
            return false;
    }
    return true;
}

RowRoutine UniformRowsRoutine(RowRoutine general)
{
    Current = UniformDraw();
    Current.general = general;
    return UniformRowRoutine;
}
