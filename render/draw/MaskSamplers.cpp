// Wide forms of the blend family for a tinted source with a per-pixel
// alpha: glyph pages and the other alpha-only sources, drawn in the tint
// colour shaped by their alpha image, in the direct and the scaled paths,
// over targets with or without a coverage image. They are exact where
// source and target keep red, green and blue in the same bytes: each
// weight b = (alpha x W) >> 8 blends all four bytes of a pixel as
// d + ((c - d) * b >> 8) with c the tint's byte, and the byte outside the
// colour is then cleared, as the scalar rebuild clears it. A weight of 0
// blends to the target pixel and a full weight (blended as 256) to the
// packed tint; both keep all four bytes, as the scalar routine leaves the
// pixel alone or writes the packed tint whole. Rows shorter than a step,
// the usual case for glyphs, go through the same arithmetic on a partial
// step that reads and writes only the row's pixels.
#include <cstdint>
#include <cstring>

#include "render/draw/PixelPipeline.h"
#include "render/draw/RowRoutines.h"
#include "render/draw/WideSamplers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>

namespace {

using std::int32_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

#define VELMORA_AVX2 __attribute__((target("avx2")))
// The steps are inlined into rows that fix their pixel count, so that the
// loads and stores of a partial step come out straight.
#define VELMORA_STEP inline __attribute__((always_inline))

// The first n (1 to 8) bytes at p, byte k in bits 8k; nothing past them is
// read, since a row may end at the end of its image. Counts between the
// load sizes take two loads that overlap: the bytes they share are the
// same in both.
VELMORA_STEP uint64_t ReadBytes(const uint8_t* p, int32_t n)
{
    uint64_t value = 0;
    if (n == 8) {
        std::memcpy(&value, p, 8);
    } else if (n >= 4) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        value = low | uint64_t(high) << (8 * (n - 4));
    } else if (n >= 2) {
        std::uint16_t low, high;
        std::memcpy(&low, p, 2);
        std::memcpy(&high, p + n - 2, 2);
        value = low | uint64_t(high) << (8 * (n - 2));
    } else {
        value = p[0];
    }
    return value;
}

// The low n (1 to 8) bytes of the value to p, in the same way.
VELMORA_STEP void WriteBytes(uint8_t* p, uint64_t value, int32_t n)
{
    if (n == 8) {
        std::memcpy(p, &value, 8);
    } else if (n >= 4) {
        const uint32_t low = uint32_t(value), high = uint32_t(value >> (8 * (n - 4)));
        std::memcpy(p, &low, 4);
        std::memcpy(p + n - 4, &high, 4);
    } else if (n >= 2) {
        const std::uint16_t low = std::uint16_t(value),
                            high = std::uint16_t(value >> (8 * (n - 2)));
        std::memcpy(p, &low, 2);
        std::memcpy(p + n - 2, &high, 2);
    } else {
        p[0] = uint8_t(value);
    }
}

// Source alpha of the direct path: n values from the row's i-th pixel,
// read forwards or, with mirrorX, backwards; lane k in byte k.
template <bool Mirror> struct DirectMask {
    const uint8_t* alpha;
    explicit DirectMask(const SamplerState& s)
        : alpha(s.directSourceAlpha)
    {
    }
    explicit DirectMask(const uint8_t* row)
        : alpha(row)
    {
    }
    VELMORA_STEP uint64_t Read(int32_t i, int32_t n) const
    {
        if (!Mirror)
            return ReadBytes(alpha + i, n);
        // The n bytes below alpha - i, turned round into lanes 0 .. n - 1.
        return __builtin_bswap64(ReadBytes(alpha - i - (n - 1), n)) >> (8 * (8 - n));
    }
};

// Source alpha of the scaled path: the row's source row at the clamped
// columns the drawing computed once per call.
struct ScaledMask {
    const uint8_t* row;
    const int32_t* columns;
    explicit ScaledMask(const SamplerState& s)
        : row(s.sourceAlphaBase +
              std::ptrdiff_t(ClampNearest(s.v >> 16, s.sy0, s.sy1)) * s.sourceAlphaPitch)
        , columns(SamplerWork.columns)
    {
    }
    VELMORA_STEP uint64_t Read(int32_t i, int32_t n) const
    {
        uint64_t value = 0;
        for (int32_t k = 0; k < n; ++k)
            value |= uint64_t(row[columns[i + k]]) << (8 * k);
        return value;
    }
};

// SSE2: four pixels a step, in 16-bit lanes.

VELMORA_STEP __m128i LoadPixels4(const uint32_t* p, int32_t n)
{
    switch (n) {
    case 1: return _mm_cvtsi32_si128(int(p[0]));
    case 2: return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    case 3:
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_cvtsi32_si128(int(p[2])));
    default: return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
}

VELMORA_STEP void StorePixels4(uint32_t* p, __m128i v, int32_t n)
{
    switch (n) {
    case 1: p[0] = uint32_t(_mm_cvtsi128_si32(v)); break;
    case 2: _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); break;
    case 3:
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        p[2] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
        break;
    default: _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); break;
    }
}

// The call's constants, in SSE2 lanes.
struct MaskConstants4 {
    __m128i tint, colourMask, weight;
    explicit MaskConstants4(const SamplerState& s)
        : tint(_mm_set1_epi32(int(s.tint)))
        , colourMask(_mm_set1_epi32(int(SamplerWork.colourMask)))
        , weight(_mm_set1_epi16(short(s.weight)))
    {
    }
};

// The weights b = (alpha x W) >> 8 of four pixels in lanes 0 to 3; W <= 256
// keeps alpha x W within 16 bits. Opaque (W = 256) makes them the alphas.
template <bool Opaque> inline __m128i Weights4(const MaskConstants4& k, uint64_t alpha)
{
    const __m128i lanes =
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(uint32_t(alpha))), _mm_setzero_si128());
    if constexpr (Opaque)
        return lanes;
    return _mm_srli_epi16(_mm_mullo_epi16(lanes, k.weight), 8);
}

// New coverage and blend weight of four pixels from their coverage a and
// weight b (lanes 0 to 3): a' = a + ((256 - a) * b >> 8) and
// b' = b * 256 / a'. The two cases the pipeline tells apart need no code
// of their own: full coverage gives a' = 255 and, for b < 255, b' = b;
// the full weight b = 255 (W <= 256 allows no more) gives a' = 255 and
// b' = 256, which blends to the tint. The quotient is at most 256 and at
// least 1 / 255 from the next integer when not whole, so the truncated
// float quotient of the two exact values is the integer one; a' = 0 only
// where b = 0, whose quotient is 0 whatever the divisor.
inline void Cover4(__m128i a, __m128i b, __m128i& coverage, __m128i& weight)
{
    const __m128i zero = _mm_setzero_si128();
    coverage = _mm_add_epi16(
        a, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(256), a), b), 8));
    const __m128i divisor = _mm_max_epi16(coverage, _mm_set1_epi16(1));
    const __m128 quotient =
        _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_slli_epi16(b, 8), zero)),
                   _mm_cvtepi32_ps(_mm_unpacklo_epi16(divisor, zero)));
    weight = _mm_packs_epi32(_mm_cvttps_epi32(quotient), zero);
}

// Four pixels blended towards the tint by their weights (lanes 0 to 3,
// at most 256), as (d * (256 - b) + c * b) >> 8, which is
// d + ((c - d) * b >> 8) and stays within 16 bits. keepAll marks the
// lanes whose four bytes all stay.
inline __m128i BlendTint4(const MaskConstants4& k, __m128i d, __m128i weight, __m128i keepAll)
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    const __m128i pairs = _mm_unpacklo_epi16(weight, weight);
    const __m128i bLow = _mm_unpacklo_epi32(pairs, pairs), bHigh = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i low =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(k.tint, zero), bLow),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, bLow)));
    const __m128i high =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(k.tint, zero), bHigh),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, bHigh)));
    const __m128i out = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
    return _mm_and_si128(out, _mm_or_si128(_mm_unpacklo_epi16(keepAll, keepAll), k.colourMask));
}

// n (1 to 4) pixels of weights b; with TargetAlpha also their coverage.
template <bool TargetAlpha, bool Opaque>
VELMORA_STEP void MaskStep4(const MaskConstants4& k, uint32_t* target, uint8_t* coverage,
                            uint64_t alpha, int32_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = Weights4<Opaque>(k, alpha);
    const __m128i keepAll =
        _mm_or_si128(_mm_cmpeq_epi16(b, _mm_set1_epi16(255)), _mm_cmpeq_epi16(b, zero));
    __m128i weight = _mm_sub_epi16(b, _mm_cmpeq_epi16(b, _mm_set1_epi16(255)));
    if constexpr (TargetAlpha) {
        const __m128i a =
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(uint32_t(ReadBytes(coverage, n)))), zero);
        __m128i grown;
        Cover4(a, b, grown, weight);
        WriteBytes(coverage, uint64_t(uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(grown, zero)))),
                   n);
    }
    StorePixels4(target, BlendTint4(k, LoadPixels4(target, n), weight, keepAll), n);
}

// n (1 to 4) pixels from the i-th: nothing where the mask is empty, the
// tint where it is opaque at full opacity, otherwise the blend.
template <class Mask, bool TargetAlpha, bool Opaque>
VELMORA_STEP void MaskRun4(const MaskConstants4& k, const Mask& mask, uint32_t* target,
                           uint8_t* coverage, int32_t i, int32_t n)
{
    const uint64_t alpha = mask.Read(i, n);
    if (alpha == 0)
        return;
    if (Opaque && n == 4 && alpha == 0xFFFFFFFFu) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), k.tint);
        if constexpr (TargetAlpha)
            std::memset(coverage + i, 255, 4);
        return;
    }
    MaskStep4<TargetAlpha, Opaque>(k, target + i, TargetAlpha ? coverage + i : nullptr, alpha, n);
}

template <class Mask, bool TargetAlpha, bool Opaque> void MaskRow4(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    const MaskConstants4 k(s);
    const Mask mask(s);
    uint32_t* target = s.targetRow;
    uint8_t* coverage = s.targetAlphaRow;
    const int32_t count = s.count;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        MaskRun4<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 4);
    switch (count - i) {
    case 3: MaskRun4<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 3); break;
    case 2: MaskRun4<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 2); break;
    case 1: MaskRun4<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 1); break;
    default: break;
    }
}

// AVX2: eight pixels a step. The blend is d + ((c - d) * b >> 8) itself:
// (c - d) * 128 and 2 * b (b <= 256) fit signed 16-bit lanes, and their
// signed high product is ((c - d) * b * 256) >> 16, the arithmetic shift.

// n (1 to 8) pixels at p into lanes 0 to n - 1. From 5 to 7 the high
// lanes come from the four pixels that end the row, loaded over the first
// four and moved down into place.
VELMORA_AVX2 VELMORA_STEP __m256i LoadPixels8(const uint32_t* p, int32_t n)
{
    if (n == 8)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (n < 4)
        return _mm256_castsi128_si256(LoadPixels4(p, n));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (n == 4)
        return _mm256_castsi128_si256(low);
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 4));
    __m128i high;
    switch (n) {
    case 5: high = _mm_srli_si128(last, 12); break;
    case 6: high = _mm_srli_si128(last, 8); break;
    default: high = _mm_srli_si128(last, 4); break;
    }
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Lanes 0 to n - 1 to p. From 5 to 7 the last four pixels are stored over
// the first four, with the values those already hold.
VELMORA_AVX2 VELMORA_STEP void StorePixels8(uint32_t* p, __m256i v, int32_t n)
{
    if (n == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
        return;
    }
    const __m128i low = _mm256_castsi256_si128(v);
    if (n < 4) {
        StorePixels4(p, low, n);
        return;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), low);
    if (n == 4)
        return;
    const __m128i high = _mm256_extracti128_si256(v, 1);
    __m128i last;
    switch (n) {
    case 5: last = _mm_alignr_epi8(high, low, 4); break;
    case 6: last = _mm_alignr_epi8(high, low, 8); break;
    default: last = _mm_alignr_epi8(high, low, 12); break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), last);
}

struct MaskConstants8 {
    __m256i tint, colourMask;
    __m128i weight;
    VELMORA_AVX2 explicit MaskConstants8(const SamplerState& s)
        : tint(_mm256_set1_epi32(int(s.tint)))
        , colourMask(_mm256_set1_epi32(int(SamplerWork.colourMask)))
        , weight(_mm_set1_epi16(short(s.weight)))
    {
    }
};

template <bool Opaque> VELMORA_AVX2 inline __m128i Weights8(const MaskConstants8& k, uint64_t alpha)
{
    const __m128i lanes = _mm_cvtepu8_epi16(_mm_cvtsi64_si128(std::int64_t(alpha)));
    if constexpr (Opaque)
        return lanes;
    return _mm_srli_epi16(_mm_mullo_epi16(lanes, k.weight), 8);
}

// Cover4 for eight pixels.
VELMORA_AVX2 inline void Cover8(__m128i a, __m128i b, __m128i& coverage, __m128i& weight)
{
    coverage = _mm_add_epi16(
        a, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(256), a), b), 8));
    const __m128i divisor = _mm_max_epi16(coverage, _mm_set1_epi16(1));
    const __m256 quotient =
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_slli_epi16(b, 8))),
                      _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(divisor)));
    const __m256i whole = _mm256_cvttps_epi32(quotient);
    weight = _mm_packus_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
}

// Eight pixels blended towards the tint by their weights (16-bit lanes,
// at most 256); keepAll marks the lanes whose four bytes all stay.
VELMORA_AVX2 inline __m256i BlendTint8(const MaskConstants8& k, __m256i d, __m128i weight,
                                       __m128i keepAll)
{
    // Each pixel's doubled weight over its four bytes, for the low and the
    // high unpacked halves of each 128-bit lane (pixels 0, 1 | 4, 5 and
    // 2, 3 | 6, 7).
    const __m256i spreadLow = _mm256_set_epi8(11, 10, 11, 10, 11, 10, 11, 10, 9, 8, 9, 8, 9, 8, 9,
                                              8, 3, 2, 3, 2, 3, 2, 3, 2, 1, 0, 1, 0, 1, 0, 1, 0);
    const __m256i spreadHigh =
        _mm256_set_epi8(15, 14, 15, 14, 15, 14, 15, 14, 13, 12, 13, 12, 13, 12, 13, 12, 7, 6, 7, 6,
                        7, 6, 7, 6, 5, 4, 5, 4, 5, 4, 5, 4);
    const __m256i twice = _mm256_broadcastsi128_si256(_mm_slli_epi16(weight, 1));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i dLow = _mm256_unpacklo_epi8(d, zero), dHigh = _mm256_unpackhi_epi8(d, zero);
    const __m256i low = _mm256_add_epi16(
        dLow,
        _mm256_mulhi_epi16(
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(k.tint, zero), dLow), 7),
            _mm256_shuffle_epi8(twice, spreadLow)));
    const __m256i high = _mm256_add_epi16(
        dHigh,
        _mm256_mulhi_epi16(
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(k.tint, zero), dHigh), 7),
            _mm256_shuffle_epi8(twice, spreadHigh)));
    const __m256i keep = _mm256_or_si256(_mm256_cvtepi16_epi32(keepAll), k.colourMask);
    return _mm256_and_si256(_mm256_packus_epi16(low, high), keep);
}

template <bool TargetAlpha, bool Opaque>
VELMORA_AVX2 VELMORA_STEP void MaskStep8(const MaskConstants8& k, uint32_t* target,
                                         uint8_t* coverage, uint64_t alpha, int32_t n)
{
    const __m128i b = Weights8<Opaque>(k, alpha);
    const __m128i full = _mm_cmpeq_epi16(b, _mm_set1_epi16(255));
    const __m128i keepAll = _mm_or_si128(full, _mm_cmpeq_epi16(b, _mm_setzero_si128()));
    __m128i weight = _mm_sub_epi16(b, full);
    if constexpr (TargetAlpha) {
        const __m128i a =
            _mm_cvtepu8_epi16(_mm_cvtsi64_si128(std::int64_t(ReadBytes(coverage, n))));
        __m128i grown;
        Cover8(a, b, grown, weight);
        WriteBytes(coverage,
                   uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(grown, _mm_setzero_si128()))), n);
    }
    StorePixels8(target, BlendTint8(k, LoadPixels8(target, n), weight, keepAll), n);
}

// MaskRun4 for n (1 to 8) pixels.
template <class Mask, bool TargetAlpha, bool Opaque>
VELMORA_AVX2 VELMORA_STEP void MaskRun8(const MaskConstants8& k, const Mask& mask, uint32_t* target,
                                        uint8_t* coverage, int32_t i, int32_t n)
{
    const uint64_t alpha = mask.Read(i, n);
    if (alpha == 0)
        return;
    if (Opaque && n == 8 && alpha == ~uint64_t(0)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), k.tint);
        if constexpr (TargetAlpha)
            std::memset(coverage + i, 255, 8);
        return;
    }
    MaskStep8<TargetAlpha, Opaque>(k, target + i, TargetAlpha ? coverage + i : nullptr, alpha, n);
}

// Glyph rows are mostly shorter than a step: the last pixels of a row take
// a step made for their count, one jump away.
template <class Mask, bool TargetAlpha, bool Opaque>
VELMORA_AVX2 VELMORA_STEP void MaskRowBody8(const MaskConstants8& k, const Mask& mask,
                                            uint32_t* target, uint8_t* coverage, int32_t count)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 8);
    switch (count - i) {
    case 7: MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 7); break;
    case 6: MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 6); break;
    case 5: MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 5); break;
    case 4: MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 4); break;
    case 3: MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 3); break;
    case 2: MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 2); break;
    case 1: MaskRun8<Mask, TargetAlpha, Opaque>(k, mask, target, coverage, i, 1); break;
    default: break;
    }
}

template <class Mask, bool TargetAlpha, bool Opaque>
VELMORA_AVX2 void MaskRow8(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    const MaskConstants8 k(s);
    MaskRowBody8<Mask, TargetAlpha, Opaque>(k, Mask(s), s.targetRow, s.targetAlphaRow, s.count);
}

// Every row of a direct draw in one call, the constants set up once (a
// glyph is a handful of short rows); the row addresses step on as between
// calls of the row routine.
template <bool Mirror, bool TargetAlpha, bool Opaque>
VELMORA_AVX2 void MaskRows8(RasterWorkingSet& state, int32_t rows, std::ptrdiff_t targetStep,
                            std::ptrdiff_t coverageStep, std::ptrdiff_t sourceStep,
                            std::ptrdiff_t sourceAlphaStep)
{
    SamplerState& s = state.sampler;
    const MaskConstants8 k(s);
    const int32_t count = s.count;
    uint32_t* target = s.targetRow;
    uint8_t* coverage = s.targetAlphaRow;
    const uint8_t* alpha = s.directSourceAlpha;
    for (int32_t j = 0; j < rows; ++j) {
        MaskRowBody8<DirectMask<Mirror>, TargetAlpha, Opaque>(k, DirectMask<Mirror>(alpha), target,
                                                              coverage, count);
        target += targetStep;
        coverage += coverageStep;
        alpha += sourceAlphaStep;
    }
    s.targetRow = target;
    s.targetAlphaRow = coverage;
    s.directSource += sourceStep * rows;
    s.directSourceAlpha = alpha;
}

// AVX-512: sixteen pixels a step, for unmirrored direct rows onto a
// target without a coverage image (glyphs drawn into a window's frame).
// Each 16-bit lane takes the eight-pixel step's arithmetic; a glyph row is
// usually one step, whose loads and stores are masked to the row's pixels.
#define VELMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

struct MaskConstants16 {
    __m512i tint, tintLow, tintHigh, colourMask;
    __m256i weight;
    VELMORA_AVX512 explicit MaskConstants16(const SamplerState& s)
        : tint(_mm512_set1_epi32(int(s.tint)))
        , tintLow(_mm512_unpacklo_epi8(tint, _mm512_setzero_si512()))
        , tintHigh(_mm512_unpackhi_epi8(tint, _mm512_setzero_si512()))
        , colourMask(_mm512_set1_epi32(int(SamplerWork.colourMask)))
        , weight(_mm256_set1_epi16(short(s.weight)))
    {
    }
};

// BlendTint8 for sixteen pixels. In each 128-bit lane q the low unpacked
// half holds pixels 4q and 4q + 1, the high half pixels 4q + 2 and 4q + 3;
// every word of a pixel takes its doubled weight.
VELMORA_AVX512 VELMORA_STEP __m512i BlendTint16(const MaskConstants16& k, __m512i d,
                                                __m256i weight, __m256i keepAll)
{
    const __m512i spreadLow =
        _mm512_set_epi16(13, 13, 13, 13, 12, 12, 12, 12, 9, 9, 9, 9, 8, 8, 8, 8, 5, 5, 5, 5, 4, 4,
                         4, 4, 1, 1, 1, 1, 0, 0, 0, 0);
    const __m512i spreadHigh =
        _mm512_set_epi16(15, 15, 15, 15, 14, 14, 14, 14, 11, 11, 11, 11, 10, 10, 10, 10, 7, 7, 7, 7,
                         6, 6, 6, 6, 3, 3, 3, 3, 2, 2, 2, 2);
    const __m512i twice = _mm512_maskz_broadcast_i64x4(0xFF, _mm256_slli_epi16(weight, 1));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i dLow = _mm512_unpacklo_epi8(d, zero), dHigh = _mm512_unpackhi_epi8(d, zero);
    const __m512i low = _mm512_add_epi16(
        dLow, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(k.tintLow, dLow), 7),
                                 _mm512_permutexvar_epi16(spreadLow, twice)));
    const __m512i high = _mm512_add_epi16(
        dHigh, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(k.tintHigh, dHigh), 7),
                                  _mm512_permutexvar_epi16(spreadHigh, twice)));
    const __m512i keep = _mm512_or_si512(_mm512_maskz_cvtepi16_epi32(0xFFFF, keepAll), k.colourMask);
    return _mm512_and_si512(_mm512_packus_epi16(low, high), keep);
}

// The n (1 to 16) pixels from target + i under the alphas from alpha + i.
template <bool Opaque>
VELMORA_AVX512 VELMORA_STEP void MaskRun16(const MaskConstants16& k, const uint8_t* alpha,
                                           uint32_t* target, int32_t i, int32_t n)
{
    const __mmask16 lanes = n == 16 ? __mmask16(0xFFFF) : __mmask16((1u << n) - 1);
    const __m128i bytes = _mm_maskz_loadu_epi8(lanes, alpha + i);
    const __mmask16 empty = _mm_testn_epi8_mask(bytes, bytes);
    if (empty == 0xFFFF)
        return;
    // A full alpha at full opacity writes the packed tint whole, as the
    // blend does at weight 256.
    if (Opaque && _mm_cmpeq_epi8_mask(bytes, _mm_set1_epi8(-1)) == lanes) {
        _mm512_mask_storeu_epi32(target + i, lanes, k.tint);
        return;
    }
    __m256i b = _mm256_cvtepu8_epi16(bytes);
    if constexpr (!Opaque)
        b = _mm256_srli_epi16(_mm256_mullo_epi16(b, k.weight), 8);
    const __m256i full = _mm256_cmpeq_epi16(b, _mm256_set1_epi16(255));
    const __m256i keepAll = _mm256_or_si256(full, _mm256_cmpeq_epi16(b, _mm256_setzero_si256()));
    const __m256i weight = _mm256_sub_epi16(b, full);
    const __m512i d = _mm512_maskz_loadu_epi32(lanes, target + i);
    _mm512_mask_storeu_epi32(target + i, lanes, BlendTint16(k, d, weight, keepAll));
}

template <bool Opaque>
VELMORA_AVX512 VELMORA_STEP void MaskRowBody16(const MaskConstants16& k, const uint8_t* alpha,
                                               uint32_t* target, int32_t count)
{
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        MaskRun16<Opaque>(k, alpha, target, i, 16);
    if (i < count)
        MaskRun16<Opaque>(k, alpha, target, i, count - i);
}

template <bool Opaque> VELMORA_AVX512 void MaskRow16(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    const MaskConstants16 k(s);
    MaskRowBody16<Opaque>(k, s.directSourceAlpha, s.targetRow, s.count);
}

template <bool Opaque>
VELMORA_AVX512 void MaskRows16(RasterWorkingSet& state, int32_t rows, std::ptrdiff_t targetStep,
                               std::ptrdiff_t coverageStep, std::ptrdiff_t sourceStep,
                               std::ptrdiff_t sourceAlphaStep)
{
    SamplerState& s = state.sampler;
    const MaskConstants16 k(s);
    const int32_t count = s.count;
    uint32_t* target = s.targetRow;
    const uint8_t* alpha = s.directSourceAlpha;
    for (int32_t j = 0; j < rows; ++j) {
        MaskRowBody16<Opaque>(k, alpha, target, count);
        target += targetStep;
        alpha += sourceAlphaStep;
    }
    s.targetRow = target;
    s.targetAlphaRow += coverageStep * rows;
    s.directSource += sourceStep * rows;
    s.directSourceAlpha = alpha;
}

template <class Mask, bool Opaque> RowRoutine PickMaskRow(bool targetAlpha, bool avx2)
{
    if (avx2)
        return targetAlpha ? MaskRow8<Mask, true, Opaque> : MaskRow8<Mask, false, Opaque>;
    return targetAlpha ? MaskRow4<Mask, true, Opaque> : MaskRow4<Mask, false, Opaque>;
}

// Full opacity (W = 256, the text colour's usual alpha) takes the alphas as
// the weights.
template <class Mask> RowRoutine PickMaskRow(bool targetAlpha, bool avx2, int32_t weight)
{
    return weight == 256 ? PickMaskRow<Mask, true>(targetAlpha, avx2)
                         : PickMaskRow<Mask, false>(targetAlpha, avx2);
}

// Each direct row routine with its form for all rows.
struct RowsForm {
    RowRoutine row;
    DirectRowsRoutine rows;
};

#define VELMORA_ROWS(mirror, coverage, opaque)                                                     \
    RowsForm { MaskRow8<DirectMask<mirror>, coverage, opaque>, MaskRows8<mirror, coverage, opaque> }
constexpr RowsForm DirectRowsForms[] = {
    VELMORA_ROWS(false, false, true),  VELMORA_ROWS(false, true, true),
    VELMORA_ROWS(false, false, false), VELMORA_ROWS(false, true, false),
    VELMORA_ROWS(true, false, true),   VELMORA_ROWS(true, true, true),
    VELMORA_ROWS(true, false, false),  VELMORA_ROWS(true, true, false),
    RowsForm{MaskRow16<true>, MaskRows16<true>},
    RowsForm{MaskRow16<false>, MaskRows16<false>},
};
#undef VELMORA_ROWS

} // namespace

DirectRowsRoutine WideMaskDirectRows(RowRoutine routine)
{
    for (const RowsForm& form : DirectRowsForms)
        if (form.row == routine)
            return form.rows;
    return nullptr;
}

RowRoutine ChooseWideMaskRoutine(const RoutineNeeds& needs)
{
    // Weights above 256 would leave the 16-bit lanes; the scalar routine
    // takes them.
    if (!UseWideRoutines || !needs.bytewise || !needs.tint || !needs.sourceAlpha ||
        RasterState.sampler.weight > 256)
        return nullptr;
    const bool avx2 = UseAvx2Routines;
    const int32_t weight = RasterState.sampler.weight;
    switch (needs.path) {
    case DrawPath::Direct:
        if (avx2 && UseAvx512Routines && !needs.mirrorX && !needs.targetAlpha)
            return weight == 256 ? MaskRow16<true> : MaskRow16<false>;
        return needs.mirrorX ? PickMaskRow<DirectMask<true>>(needs.targetAlpha, avx2, weight)
                             : PickMaskRow<DirectMask<false>>(needs.targetAlpha, avx2, weight);
    case DrawPath::Scaled: return PickMaskRow<ScaledMask>(needs.targetAlpha, avx2, weight);
    case DrawPath::Rotated: break;
    }
    return nullptr;
}

#else

RowRoutine ChooseWideMaskRoutine(const RoutineNeeds&) { return nullptr; }
DirectRowsRoutine WideMaskDirectRows(RowRoutine) { return nullptr; }

#endif
