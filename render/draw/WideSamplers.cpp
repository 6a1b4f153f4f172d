// SSE2 forms of the hot row routines. They work on the four bytes of a
// pixel at once, which is exact when source and target keep red, green
// and blue in the same bytes: the byte outside the colour is computed
// along and cleared by the colour mask, as the scalar rebuild clears it.
// The arithmetic is the pipeline's, rearranged without changing a result:
// d + ((c - d) * b >> 8) == (d * (256 - b) + c * b) >> 8 for integer d,
// which stays within unsigned 16 bits, and (x * f) >> 16 for a signed x and
// an unsigned 16-bit f is the signed high product plus x where f >= 0x8000.
#include "render/draw/WideSamplers.h"

#include <cstring>

#include "render/draw/PixelPipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>

bool UseWideRoutines = true;

namespace {

using std::int32_t;
using std::uint32_t;

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// (x * f) >> 16 per 16-bit lane, x signed, f unsigned.
inline __m128i MulFraction(__m128i x, __m128i f)
{
    return _mm_add_epi16(_mm_mulhi_epi16(x, f), _mm_and_si128(x, _mm_srai_epi16(f, 15)));
}

// (d * (256 - b) + s * b) >> 8 per byte, b given per 16-bit lane for the
// low and the high two pixels.
inline __m128i BlendBytes(__m128i s, __m128i d, __m128i bLow, __m128i bHigh)
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    __m128i low =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), bLow),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, bLow)));
    __m128i high =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), bHigh),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, bHigh)));
    return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
}

// The same for one pixel, in scalar form.
inline uint32_t BlendPixelBytes(uint32_t s, uint32_t d, uint32_t b, uint32_t mask)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = (s >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        out |= ((t * (256 - b) + c * b) >> 8) << shift;
    }
    return out & mask;
}

inline __m128i Reverse(__m128i v) { return _mm_shuffle_epi32(v, 0x1B); }

template <bool Mirror> inline __m128i LoadSource(const uint32_t* source, int32_t i)
{
    return Mirror ? Reverse(Load(source - i - 3)) : Load(source + i);
}

template <bool Mirror> inline uint32_t SourceAt(const uint32_t* source, int32_t i)
{
    return Mirror ? source[-i] : source[i];
}

// Blend family, direct path, one weight for the row (0 < W < 255).
template <bool Mirror> void BlendDirectWeighted(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    uint32_t* target = s.targetRow;
    const uint32_t* source = s.directSource;
    const uint32_t mask = SamplerWork.colourMask;
    const int32_t count = s.count;
    const uint32_t b = uint32_t(s.weight);
    const __m128i weight = _mm_set1_epi16(short(b)), colourMask = _mm_set1_epi32(int(mask));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i out = BlendBytes(LoadSource<Mirror>(source, i), Load(target + i), weight, weight);
        Store(target + i, _mm_and_si128(out, colourMask));
    }
    for (; i < count; ++i)
        target[i] = BlendPixelBytes(SourceAt<Mirror>(source, i), target[i], b, mask);
}

// Blend family, direct path, weight b = (alpha x W) >> 8 per pixel with
// W <= 256: nothing at 0, the source pixel whole from 255, else the blend.
template <bool Mirror> void BlendDirectAlpha(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    uint32_t* target = s.targetRow;
    const uint32_t* source = s.directSource;
    const std::uint8_t* alpha = s.directSourceAlpha;
    const uint32_t mask = SamplerWork.colourMask;
    const int32_t count = s.count;
    const int32_t weight = s.weight;
    const __m128i zero = _mm_setzero_si128(), colourMask = _mm_set1_epi32(int(mask));
    const __m128i weights = _mm_set1_epi16(short(weight)), almostFull = _mm_set1_epi32(254);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, Mirror ? alpha - i - 3 : alpha + i, 4);
        if (Mirror)
            four = __builtin_bswap32(four);
        if (four == 0)
            continue;
        __m128i b = _mm_srli_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero), weights), 8);
        __m128i pairs = _mm_unpacklo_epi16(b, b);
        __m128i src = LoadSource<Mirror>(source, i), dst = Load(target + i);
        __m128i blended = _mm_and_si128(BlendBytes(src, dst, _mm_unpacklo_epi32(pairs, pairs),
                                                   _mm_unpackhi_epi32(pairs, pairs)),
                                        colourMask);
        __m128i perPixel = _mm_unpacklo_epi16(b, zero);
        __m128i whole = _mm_cmpgt_epi32(perPixel, almostFull);
        __m128i none = _mm_cmpeq_epi32(perPixel, zero);
        __m128i out = _mm_or_si128(_mm_and_si128(none, dst), _mm_andnot_si128(none, blended));
        out = _mm_or_si128(_mm_and_si128(whole, src), _mm_andnot_si128(whole, out));
        Store(target + i, out);
    }
    for (; i < count; ++i) {
        uint32_t b = uint32_t((Mirror ? alpha[-i] : alpha[i]) * weight) >> 8;
        uint32_t pixel = SourceAt<Mirror>(source, i);
        if (b >= 255)
            target[i] = pixel;
        else if (b != 0)
            target[i] = BlendPixelBytes(pixel, target[i], b, mask);
    }
}

// Full weight without alpha images writes every source pixel whole.
template <bool Mirror> void CopyDirectWhole(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    if (!Mirror) {
        std::memmove(s.targetRow, s.directSource, std::size_t(s.count) * sizeof(uint32_t));
        return;
    }
    for (int32_t i = 0; i < s.count; ++i)
        s.targetRow[i] = s.directSource[-i];
}

// One source row interpolated across the span: four 16-bit components per
// column, p0 + ((p1 - p0) * fu >> 16).
void InterpolateRow(const SamplerState& s, int32_t sourceRow, std::int16_t* out)
{
    const uint32_t* row = s.sourceBase + std::ptrdiff_t(sourceRow) * s.sourcePitch;
    const int32_t* columns = SamplerWork.columns;
    const int32_t* next = SamplerWork.nextColumns;
    const std::uint16_t* lanes = SamplerWork.fractionLanes;
    const __m128i zero = _mm_setzero_si128();
    const int32_t count = s.count;
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        __m128i p0 =
            _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[columns[i]])),
                                                 _mm_cvtsi32_si128(int(row[columns[i + 1]]))),
                              zero);
        __m128i p1 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[next[i]])),
                                                          _mm_cvtsi32_si128(int(row[next[i + 1]]))),
                                       zero);
        __m128i f = Load(lanes + 4 * std::ptrdiff_t(i));
        Store(out + 4 * std::ptrdiff_t(i),
              _mm_add_epi16(p0, MulFraction(_mm_sub_epi16(p1, p0), f)));
    }
    for (; i < count; ++i) {
        uint32_t p0 = row[columns[i]], p1 = row[next[i]];
        for (int c = 0; c < 4; ++c) {
            int32_t a = int32_t((p0 >> (8 * c)) & 0xFF), b = int32_t((p1 >> (8 * c)) & 0xFF);
            out[4 * std::ptrdiff_t(i) + c] = std::int16_t(Lerp16(a, b, SamplerWork.fractions[i]));
        }
    }
}

// The interpolated row for a source row, filled into the slot that `keep`
// does not use when it is not there yet.
const std::int16_t* InterpolatedRow(const SamplerState& s, int32_t sourceRow, int keep)
{
    for (int slot = 0; slot < 2; ++slot)
        if (SamplerWork.interpolatedRow[slot] == sourceRow)
            return SamplerWork.interpolatedRows[slot];
    int slot = keep == 0 ? 1 : 0;
    InterpolateRow(s, sourceRow, SamplerWork.interpolatedRows[slot]);
    SamplerWork.interpolatedRow[slot] = sourceRow;
    return SamplerWork.interpolatedRows[slot];
}

int SlotOf(int32_t sourceRow) { return SamplerWork.interpolatedRow[0] == sourceRow ? 0 : 1; }

// Full family, scaled path, bilinear, full weight, no alpha images: each
// source row is interpolated across once and shared by every target row
// that reads it; the rows then blend by fv.
void BilinearScaledWhole(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    const int32_t y0 = ClampBilinear(s.v >> 16, s.sy0, s.sy1, s.sourceHeight);
    const int32_t y1 = ClampBilinear((s.v >> 16) + 1, s.sy0, s.sy1, s.sourceHeight);
    const int32_t fv = s.v & 0xFFFF;
    const int holdingBottom = SamplerWork.interpolatedRow[0] == y1 ? 0
        : SamplerWork.interpolatedRow[1] == y1                     ? 1
                                                                   : -1;
    const std::int16_t* top = InterpolatedRow(s, y0, holdingBottom);
    const std::int16_t* bottom = InterpolatedRow(s, y1, SlotOf(y0));
    uint32_t* target = s.targetRow;
    const int32_t count = s.count;
    const __m128i f = _mm_set1_epi16(short(std::uint16_t(fv)));
    const __m128i colourMask = _mm_set1_epi32(int(SamplerWork.colourMask));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i t0 = Load(top + 4 * i), t1 = Load(top + 4 * i + 8);
        __m128i b0 = Load(bottom + 4 * i), b1 = Load(bottom + 4 * i + 8);
        __m128i v0 = _mm_add_epi16(t0, MulFraction(_mm_sub_epi16(b0, t0), f));
        __m128i v1 = _mm_add_epi16(t1, MulFraction(_mm_sub_epi16(b1, t1), f));
        Store(target + i, _mm_and_si128(_mm_packus_epi16(v0, v1), colourMask));
    }
    for (; i < count; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= uint32_t(Lerp16(top[4 * i + c], bottom[4 * i + c], fv)) << (8 * c);
        target[i] = out & SamplerWork.colourMask;
    }
}

// Full family, rotated path, bilinear, full weight, no alpha images.
void BilinearRotatedWhole(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    BilinearRotatedFetch fetch(s);
    uint32_t* target = s.targetRow;
    const uint32_t* base = s.sourceBase;
    const __m128i zero = _mm_setzero_si128();
    const uint32_t mask = SamplerWork.colourMask;
    for (int32_t i = 0; i < s.count; ++i) {
        fetch.At(i);
        const BilinearTaps& t = fetch.taps;
        // Low half the top row's pair, high half the bottom row's.
        __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(base[t.p00])),
                                                            _mm_cvtsi32_si128(int(base[t.p01]))),
                                         zero);
        __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(base[t.p10])),
                                                             _mm_cvtsi32_si128(int(base[t.p11]))),
                                          zero);
        __m128i across = _mm_add_epi16(
            left,
            MulFraction(_mm_sub_epi16(right, left), _mm_set1_epi16(short(std::uint16_t(t.fu)))));
        __m128i lower = _mm_srli_si128(across, 8);
        __m128i value = _mm_add_epi16(
            across,
            MulFraction(_mm_sub_epi16(lower, across), _mm_set1_epi16(short(std::uint16_t(t.fv)))));
        target[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(value, zero))) & mask;
    }
}

bool Wide(const RoutineNeeds& needs)
{
    return UseWideRoutines && needs.bytewise && !needs.tint && !needs.targetAlpha;
}

} // namespace

RowRoutine ChooseWideBlendRoutine(const RoutineNeeds& needs)
{
    if (!Wide(needs) || needs.path != DrawPath::Direct)
        return nullptr;
    const int32_t weight = RasterState.sampler.weight;
    if (needs.sourceAlpha)
        return weight <= 256 ? (needs.mirrorX ? BlendDirectAlpha<true> : BlendDirectAlpha<false>)
                             : nullptr;
    if (weight >= 255)
        return needs.mirrorX ? CopyDirectWhole<true> : CopyDirectWhole<false>;
    return needs.mirrorX ? BlendDirectWeighted<true> : BlendDirectWeighted<false>;
}

RowRoutine ChooseWideFullRoutine(const RoutineNeeds& needs)
{
    if (!Wide(needs) || !needs.bilinear || needs.adjust || needs.sourceAlpha ||
        RasterState.sampler.weight < 255)
        return nullptr;
    switch (needs.path) {
    case DrawPath::Scaled: return BilinearScaledWhole;
    case DrawPath::Rotated: return BilinearRotatedWhole;
    case DrawPath::Direct: break;
    }
    return nullptr;
}

#else

bool UseWideRoutines = false;

RowRoutine ChooseWideBlendRoutine(const RoutineNeeds&) { return nullptr; }
RowRoutine ChooseWideFullRoutine(const RoutineNeeds&) { return nullptr; }

#endif
