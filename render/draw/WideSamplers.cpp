// SSE2 forms of the hot row routines. They work on the four bytes of a
// pixel at once, which is exact when source and target keep red, green
// and blue in the same bytes: the byte outside the colour is computed
// along and cleared by the colour mask, as the scalar rebuild clears it.
// The arithmetic is the pipeline's, rearranged without changing a result:
// d + ((c - d) * b >> 8) == (d * (256 - b) + c * b) >> 8 for integer d,
// which stays within unsigned 16 bits, and (x * f) >> 16 for a signed x and
// an unsigned 16-bit f is the signed high product plus x where f >= 0x8000.
#include "render/draw/WideSamplers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "render/draw/PixelPipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>

bool UseWideRoutines = true;

namespace {

bool ProcessorHasAvx2()
{
    // May run before the compiler's own start-up code has looked.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace

bool UseAvx2Routines = ProcessorHasAvx2();
bool UseAvx512Routines =
    ProcessorHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");

namespace {

using std::int32_t;
using std::uint32_t;

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// AVX2 forms: eight pixels a step. The blend is taken as
// d + ((c - d) * b >> 8) itself: (c - d) * 128 fits a signed 16-bit lane
// and so does 2 * b for b <= 256, and the signed high product of the two
// is ((c - d) * b * 256) >> 16, the pipeline's arithmetic shift exactly.
#define VELMORA_AVX2 __attribute__((target("avx2")))

VELMORA_AVX2 inline __m256i Load8(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
VELMORA_AVX2 inline void Store8(void* p, __m256i v)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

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

// Four pixels blended by the weights b = (alpha x W) >> 8 of their four
// alpha bytes (W <= 256): the target pixel at 0, the source pixel whole
// from 255, else the blend of the colour bytes.
inline __m128i BlendAlphaLanes4(__m128i src, __m128i dst, uint32_t four, __m128i weights,
                                __m128i colourMask)
{
    const __m128i zero = _mm_setzero_si128(), almostFull = _mm_set1_epi32(254);
    __m128i b = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero), weights), 8);
    __m128i pairs = _mm_unpacklo_epi16(b, b);
    __m128i blended = _mm_and_si128(
        BlendBytes(src, dst, _mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)),
        colourMask);
    __m128i perPixel = _mm_unpacklo_epi16(b, zero);
    __m128i whole = _mm_cmpgt_epi32(perPixel, almostFull);
    __m128i none = _mm_cmpeq_epi32(perPixel, zero);
    __m128i out = _mm_or_si128(_mm_and_si128(none, dst), _mm_andnot_si128(none, blended));
    return _mm_or_si128(_mm_and_si128(whole, src), _mm_andnot_si128(whole, out));
}

// The first n (1 to 3) pixels from p into the low lanes, the others 0; and
// the first n lanes back. Nothing past the n pixels is read or written.
inline __m128i LoadPixels(const uint32_t* p, int32_t n)
{
    if (n == 1)
        return _mm_cvtsi32_si128(int(p[0]));
    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return n == 2 ? two : _mm_unpacklo_epi64(two, _mm_cvtsi32_si128(int(p[2])));
}
inline void StorePixels(uint32_t* p, __m128i v, int32_t n)
{
    if (n == 1) {
        p[0] = uint32_t(_mm_cvtsi128_si32(v));
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if (n == 3)
        p[2] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
}

// The first n (1 to 8) alpha bytes, the others 0.
inline std::uint64_t LoadAlphas(const std::uint8_t* alpha, int32_t n)
{
    std::uint64_t bytes = 0;
    for (int32_t k = 0; k < n; ++k)
        bytes |= std::uint64_t(alpha[k]) << (8 * k);
    return bytes;
}

// Blend family, direct path, weight b = (alpha x W) >> 8 per pixel with
// W <= 256: nothing at 0, the source pixel whole from 255, else the blend.
// A row's last one to three pixels (read forwards) take a step of their
// own that loads and stores only them.
template <bool Mirror>
inline void BlendAlphaRow(uint32_t* target, const uint32_t* source, const std::uint8_t* alpha,
                          int32_t count, int32_t weight, uint32_t mask)
{
    const __m128i colourMask = _mm_set1_epi32(int(mask));
    const __m128i weights = _mm_set1_epi16(short(weight));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, Mirror ? alpha - i - 3 : alpha + i, 4);
        if (Mirror)
            four = __builtin_bswap32(four);
        if (four == 0)
            continue;
        Store(target + i, BlendAlphaLanes4(LoadSource<Mirror>(source, i), Load(target + i), four,
                                           weights, colourMask));
    }
    if (!Mirror && i < count) {
        const int32_t n = count - i;
        const uint32_t four = uint32_t(LoadAlphas(alpha + i, n));
        if (four != 0)
            StorePixels(target + i,
                        BlendAlphaLanes4(LoadPixels(source + i, n), LoadPixels(target + i, n),
                                         four, weights, colourMask),
                        n);
        return;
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

template <bool Mirror> void BlendDirectAlpha(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    BlendAlphaRow<Mirror>(s.targetRow, s.directSource, s.directSourceAlpha, s.count, s.weight,
                          SamplerWork.colourMask);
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

// The horizontal step for four columns a step over columns i .. end - 1,
// each of whose right neighbour is the pixel next to it (all but the
// clamped and wrapped ends): one 8-byte load fetches both. Returns the
// first column it did not do.
VELMORA_AVX2 int32_t InterpolateRowWide(const uint32_t* row, int32_t i, int32_t end,
                                        std::int16_t* out)
{
    const int32_t* columns = SamplerWork.columns;
    const std::uint16_t* lanes = SamplerWork.fractionLanes;
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 4 <= end; i += 4) {
        auto pair = [row](int32_t column) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column));
        };
        // Pixels a, b | c, d, each as its p0 then its p1.
        const __m128i ab = _mm_unpacklo_epi64(pair(columns[i]), pair(columns[i + 1]));
        const __m128i cd = _mm_unpacklo_epi64(pair(columns[i + 2]), pair(columns[i + 3]));
        // p0 of both pixels in the low half of each lane, p1 in the high half.
        const __m256i both =
            _mm256_shuffle_epi32(_mm256_inserti128_si256(_mm256_castsi128_si256(ab), cd, 1), 0xD8);
        const __m256i p0 = _mm256_unpacklo_epi8(both, zero), p1 = _mm256_unpackhi_epi8(both, zero);
        const __m256i f = Load8(lanes + 4 * std::ptrdiff_t(i));
        const __m256i x = _mm256_sub_epi16(p1, p0);
        const __m256i scaled = _mm256_add_epi16(_mm256_mulhi_epi16(x, f),
                                                _mm256_and_si256(x, _mm256_srai_epi16(f, 15)));
        Store8(out + 4 * std::ptrdiff_t(i), _mm256_add_epi16(p0, scaled));
    }
    return i;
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
    const bool avx2 = UseAvx2Routines;
    int32_t i = 0;
    while (i < count) {
        // The columns before the adjacent run and after its last group of
        // four go the narrow way.
        const bool wide = avx2 && i == SamplerWork.adjacentBegin;
        if (wide)
            i = InterpolateRowWide(row, i, std::min(count, SamplerWork.adjacentEnd), out);
        const int32_t stop = avx2 && i < SamplerWork.adjacentBegin
            ? std::min(count, SamplerWork.adjacentBegin)
            : count;
        for (; i + 2 <= stop; i += 2) {
            __m128i p0 =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[columns[i]])),
                                                     _mm_cvtsi32_si128(int(row[columns[i + 1]]))),
                                  zero);
            __m128i p1 =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[next[i]])),
                                                     _mm_cvtsi32_si128(int(row[next[i + 1]]))),
                                  zero);
            __m128i f = Load(lanes + 4 * std::ptrdiff_t(i));
            Store(out + 4 * std::ptrdiff_t(i),
                  _mm_add_epi16(p0, MulFraction(_mm_sub_epi16(p1, p0), f)));
        }
        for (; i < stop; ++i) {
            uint32_t p0 = row[columns[i]], p1 = row[next[i]];
            for (int c = 0; c < 4; ++c) {
                int32_t a = int32_t((p0 >> (8 * c)) & 0xFF), b = int32_t((p1 >> (8 * c)) & 0xFF);
                out[4 * std::ptrdiff_t(i) + c] =
                    std::int16_t(Lerp16(a, b, SamplerWork.fractions[i]));
            }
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

// Sixteen 16-bit components of four pixels each, packed to bytes in pixel
// order (packus works per 128-bit lane) and masked to the colour bits.
VELMORA_AVX2 inline void StorePacked8(uint32_t* target, __m256i v0, __m256i v1, __m256i mask)
{
    Store8(target,
           _mm256_and_si256(_mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8), mask));
}

// The vertical step of the scaled bilinear row, eight pixels a step: with
// fv == 0 the value is the top row's, otherwise top + ((bottom - top) * fv
// >> 16), where the correction term of the signed product is needed only
// when fv >= 0x8000. Returns how many pixels it did.
VELMORA_AVX2 int32_t BlendRowsWide(const std::int16_t* top, const std::int16_t* bottom,
                                   uint32_t* target, int32_t count, int32_t fv)
{
    const __m256i colourMask = _mm256_set1_epi32(int(SamplerWork.colourMask));
    const __m256i f = _mm256_set1_epi16(short(std::uint16_t(fv)));
    int32_t i = 0;
    if (fv == 0) {
        for (; i + 8 <= count; i += 8)
            StorePacked8(target + i, Load8(top + 4 * i), Load8(top + 4 * i + 16), colourMask);
    } else if (fv < 0x8000) {
        for (; i + 8 <= count; i += 8) {
            const __m256i t0 = Load8(top + 4 * i), t1 = Load8(top + 4 * i + 16);
            const __m256i b0 = Load8(bottom + 4 * i), b1 = Load8(bottom + 4 * i + 16);
            StorePacked8(
                target + i, _mm256_add_epi16(t0, _mm256_mulhi_epi16(_mm256_sub_epi16(b0, t0), f)),
                _mm256_add_epi16(t1, _mm256_mulhi_epi16(_mm256_sub_epi16(b1, t1), f)), colourMask);
        }
    } else {
        for (; i + 8 <= count; i += 8) {
            const __m256i t0 = Load8(top + 4 * i), t1 = Load8(top + 4 * i + 16);
            const __m256i b0 = Load8(bottom + 4 * i), b1 = Load8(bottom + 4 * i + 16);
            const __m256i d0 = _mm256_sub_epi16(b0, t0), d1 = _mm256_sub_epi16(b1, t1);
            // (x * f) >> 16 for f >= 0x8000: the signed product with f - 65536, plus x.
            StorePacked8(target + i, _mm256_add_epi16(b0, _mm256_mulhi_epi16(d0, f)),
                         _mm256_add_epi16(b1, _mm256_mulhi_epi16(d1, f)), colourMask);
        }
    }
    return i;
}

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
    if (UseAvx2Routines)
        i = BlendRowsWide(top, bottom, target, count, fv);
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

// d + ((s - d) * b >> 8) per byte of eight pixels; twiceLow and twiceHigh
// hold 2 * b per 16-bit lane of the low and high byte halves of each
// 128-bit lane (pixels 0, 1 | 4, 5 and 2, 3 | 6, 7).
VELMORA_AVX2 inline __m256i BlendBytes8(__m256i s, __m256i d, __m256i twiceLow, __m256i twiceHigh)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i dLow = _mm256_unpacklo_epi8(d, zero), dHigh = _mm256_unpackhi_epi8(d, zero);
    const __m256i low = _mm256_add_epi16(
        dLow,
        _mm256_mulhi_epi16(
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(s, zero), dLow), 7), twiceLow));
    const __m256i high = _mm256_add_epi16(
        dHigh,
        _mm256_mulhi_epi16(
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(s, zero), dHigh), 7),
            twiceHigh));
    return _mm256_packus_epi16(low, high);
}

template <bool Mirror> VELMORA_AVX2 inline __m256i LoadSource8(const uint32_t* source, int32_t i)
{
    if (!Mirror)
        return Load8(source + i);
    return _mm256_permutevar8x32_epi32(Load8(source - i - 7),
                                       _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Blend family, direct path, one weight for the row (0 < W < 255).
template <bool Mirror> VELMORA_AVX2 void BlendDirectWeighted8(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    uint32_t* target = s.targetRow;
    const uint32_t* source = s.directSource;
    const uint32_t mask = SamplerWork.colourMask;
    const int32_t count = s.count;
    const uint32_t b = uint32_t(s.weight);
    const __m256i twice = _mm256_set1_epi16(short(2 * b));
    const __m256i colourMask = _mm256_set1_epi32(int(mask));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i out = BlendBytes8(LoadSource8<Mirror>(source, i), Load8(target + i), twice, twice);
        Store8(target + i, _mm256_and_si256(out, colourMask));
    }
    for (; i < count; ++i)
        target[i] = BlendPixelBytes(SourceAt<Mirror>(source, i), target[i], b, mask);
}

// Weight 128: d + ((s - d) * 128 >> 8) is the sum halved and rounded down,
// the byte average rounded up less the lowest bit of s xor d.
template <bool Mirror> VELMORA_AVX2 void BlendDirectHalf8(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    uint32_t* target = s.targetRow;
    const uint32_t* source = s.directSource;
    const uint32_t mask = SamplerWork.colourMask;
    const int32_t count = s.count;
    const __m256i colourMask = _mm256_set1_epi32(int(mask)), one = _mm256_set1_epi8(1);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadSource8<Mirror>(source, i), dst = Load8(target + i);
        const __m256i half = _mm256_sub_epi8(_mm256_avg_epu8(src, dst),
                                             _mm256_and_si256(_mm256_xor_si256(src, dst), one));
        Store8(target + i, _mm256_and_si256(half, colourMask));
    }
    for (; i < count; ++i)
        target[i] = BlendPixelBytes(SourceAt<Mirror>(source, i), target[i], 128, mask);
}

// Blend family, direct path, weight b = (alpha x W) >> 8 per pixel with
// W <= 256, so 0 <= b <= 255: nothing at 0, the source pixel whole at 255,
// else the blend of the colour bytes. Eight pixels a step, each blended in
// place in its two 16-bit lanes without unpacking: the low bytes take
// (d * (256 - b) + s * b) >> 8 from two low products of the bytes masked
// out; the high bytes the same sum from the bytes shifted down, whose high
// byte is the result. Both sums stay within 65280. The masks that pick the
// bytes out also clear the byte outside the colour. At weights 0 and 255
// the pixel is taken whole instead (their products are not used, so the
// factor 256 that overflows at 0 does not matter).
// The call's constants of BlendAlphaRow8.
struct AlphaConstants8 {
    __m128i weights;
    __m256i spread, lowColour, highColour;
    VELMORA_AVX2 AlphaConstants8(int32_t weight, uint32_t mask)
        : weights(_mm_set1_epi16(short(weight)))
        // Pixel k of each 128-bit lane takes its weight, byte 4 x lane + k,
        // in both of its 16-bit lanes.
        , spread(_mm256_set_epi8(-128, 7, -128, 7, -128, 6, -128, 6, -128, 5, -128, 5, -128, 4,
                                 -128, 4, -128, 3, -128, 3, -128, 2, -128, 2, -128, 1, -128, 1,
                                 -128, 0, -128, 0))
        , lowColour(_mm256_set1_epi32(int(mask & 0x00FF00FFu)))
        , highColour(_mm256_set1_epi32(int(mask & 0xFF00FF00u)))
    {
    }
};

// Eight pixels blended by the weights of their eight alpha bytes, the
// opacity applied; lanes of weight 255 take the source pixel, lanes of
// weight 0 the target pixel.
VELMORA_AVX2 inline __attribute__((always_inline)) __m256i
BlendAlphaLanes8(const AlphaConstants8& k, std::uint64_t eight, __m256i src, __m256i dst,
                 int32_t weight)
{
    __m128i b = _mm_cvtsi64_si128(std::int64_t(eight));
    if (weight != 256)
        b = _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_cvtepu8_epi16(b), k.weights), 8),
                             b);
    const __m256i w = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(b), k.spread);
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    const __m256i low = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dst, k.lowColour), keep),
                         _mm256_mullo_epi16(_mm256_and_si256(src, k.lowColour), w)),
        8);
    const __m256i high =
        _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), keep),
                                          _mm256_mullo_epi16(_mm256_srli_epi16(src, 8), w)),
                         k.highColour);
    __m256i out = _mm256_or_si256(low, high);
    out = _mm256_blendv_epi8(out, src, _mm256_cmpeq_epi16(w, _mm256_set1_epi16(255)));
    return _mm256_blendv_epi8(out, dst, _mm256_cmpeq_epi16(w, _mm256_setzero_si256()));
}

// The first n (1 to 7) pixels from p into the low lanes, the others 0; and
// the first n lanes back. Nothing past the n pixels is read or written
// (with plain loads and stores: masked ones are slow to store on some
// processors).
VELMORA_AVX2 inline __m256i LoadPixels8(const uint32_t* p, int32_t n)
{
    if (n < 4)
        return _mm256_zextsi128_si256(LoadPixels(p, n));
    const __m128i low = Load(p);
    return n == 4 ? _mm256_zextsi128_si256(low)
                  : _mm256_inserti128_si256(_mm256_castsi128_si256(low), LoadPixels(p + 4, n - 4), 1);
}
VELMORA_AVX2 inline void StorePixels8(uint32_t* p, __m256i v, int32_t n)
{
    const __m128i low = _mm256_castsi256_si128(v);
    if (n < 4) {
        StorePixels(p, low, n);
        return;
    }
    Store(p, low);
    if (n > 4)
        StorePixels(p + 4, _mm256_extracti128_si256(v, 1), n - 4);
}

template <bool Mirror>
VELMORA_AVX2 inline __attribute__((always_inline)) void
BlendAlphaRow8(const AlphaConstants8& k, uint32_t* target, const uint32_t* source,
               const std::uint8_t* alpha, int32_t count, int32_t weight, uint32_t mask)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, Mirror ? alpha - i - 7 : alpha + i, 8);
        if (Mirror)
            eight = __builtin_bswap64(eight);
        if (eight == 0)
            continue;
        const __m256i src = LoadSource8<Mirror>(source, i);
        // Opaque runs at full opacity take the source pixels whole.
        if (weight == 256 && eight == ~std::uint64_t(0)) {
            Store8(target + i, src);
            continue;
        }
        Store8(target + i, BlendAlphaLanes8(k, eight, src, Load8(target + i), weight));
    }
    // The last one to seven pixels read forwards: one step that loads and
    // stores only them (the lanes past them weigh 0).
    if (!Mirror && i < count) {
        const int32_t n = count - i;
        const std::uint64_t eight = LoadAlphas(alpha + i, n);
        if (eight == 0)
            return;
        const __m256i src = LoadPixels8(source + i, n);
        const __m256i dst = LoadPixels8(target + i, n);
        StorePixels8(target + i, BlendAlphaLanes8(k, eight, src, dst, weight), n);
        return;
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

template <bool Mirror> VELMORA_AVX2 void BlendDirectAlpha8(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    const AlphaConstants8 k(s.weight, SamplerWork.colourMask);
    BlendAlphaRow8<Mirror>(k, s.targetRow, s.directSource, s.directSourceAlpha, s.count, s.weight,
                           SamplerWork.colourMask);
}

#define VELMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// Blend family, direct path, per-pixel alpha, on 512-bit vectors: sixteen
// pixels a step, each blended in place in its two 16-bit lanes without
// unpacking: (d * (256 - b) + s * b) >> 8 for the low bytes from two low
// products of the bytes masked out; for the high bytes the same sum from
// the bytes shifted down, whose high byte is the result. Both sums stay
// within 65280. The masks that pick the bytes out also clear the byte
// outside the colour. Weights of 0 and 255 take the target or the source
// pixel whole (their products are not used, so the factor 256 that
// overflows at 0 does not matter).
// The byte shuffle that gives pixel k of each 128-bit lane its weight,
// byte 4 x lane + k of the sixteen weights, in both of its 16-bit lanes.
struct WeightSpreadBytes {
    alignas(64) std::int8_t bytes[64] = {};
    constexpr WeightSpreadBytes()
    {
        for (int lane = 0; lane < 4; ++lane)
            for (int k = 0; k < 4; ++k) {
                std::int8_t* at = bytes + 16 * lane + 4 * k;
                at[0] = at[2] = std::int8_t(4 * lane + k);
                at[1] = at[3] = -128;
            }
    }
};
constexpr WeightSpreadBytes WeightSpread;

// The call's constants of BlendAlphaRow16.
struct AlphaConstants16 {
    __m256i weights;
    __m512i spread, lowColour, highColour;
    VELMORA_AVX512 AlphaConstants16(int32_t weight, uint32_t mask)
        : weights(_mm256_set1_epi16(short(weight)))
        , spread(_mm512_load_si512(WeightSpread.bytes))
        , lowColour(_mm512_set1_epi32(int(mask & 0x00FF00FFu)))
        , highColour(_mm512_set1_epi32(int(mask & 0xFF00FF00u)))
    {
    }
};

// The address `count` elements below p, which may lie before p's buffer.
template <class T> inline T* Below(T* p, int32_t count)
{
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(p) -
                                std::uintptr_t(count) * sizeof(T));
}

// Sixteen pixels blended by their sixteen weights b (the alpha bytes with
// the opacity applied); lanes of weight 255 take the source pixel, lanes
// of weight 0 the target pixel.
VELMORA_AVX512 inline __attribute__((always_inline)) __m512i
BlendAlphaLanes16(const AlphaConstants16& k, __m128i b, __m512i src, __m512i dst, __mmask16 whole,
                  __mmask16 none)
{
    const __m512i w = _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xFFFF, b), k.spread);
    const __m512i keep = _mm512_sub_epi16(_mm512_set1_epi16(256), w);
    const __m512i low = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(dst, k.lowColour), keep),
                         _mm512_mullo_epi16(_mm512_and_si512(src, k.lowColour), w)),
        8);
    const __m512i high =
        _mm512_and_si512(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(dst, 8), keep),
                                          _mm512_mullo_epi16(_mm512_srli_epi16(src, 8), w)),
                         k.highColour);
    __m512i out = _mm512_or_si512(low, high);
    out = _mm512_mask_mov_epi32(out, whole, src);
    return _mm512_mask_mov_epi32(out, none, dst);
}

// The opacity applied to sixteen alpha bytes, as a pixel's weight has it.
VELMORA_AVX512 inline __attribute__((always_inline)) __m128i WeighAlpha16(const AlphaConstants16& k,
                                                                          __m128i b, int32_t weight)
{
    if (weight == 256)
        return b;
    return _mm256_maskz_cvtepi16_epi8(
        0xFFFF, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(b), k.weights), 8));
}

// Sixteen pixels from the i-th, or with Partial the first n (1 to 15) of
// them: the loads and stores of a partial step are masked to its pixels,
// so it reads and writes nothing else (read backwards, with Mirror, the
// pixels are the top n of the sixteen below the i-th, turned round).
template <bool Mirror, bool Partial>
VELMORA_AVX512 inline __attribute__((always_inline)) void
BlendAlphaStep16(const AlphaConstants16& k, uint32_t* target, const uint32_t* source,
                 const std::uint8_t* alpha, int32_t i, int32_t weight, int32_t n)
{
    const __mmask16 lanes = Partial ? __mmask16((1u << n) - 1) : __mmask16(0xFFFF);
    const __mmask16 read = Mirror && Partial ? __mmask16(lanes << (16 - n)) : lanes;
    // A mirrored partial step's window starts before the row's first pixel:
    // its address is only formed, the masked lanes below the pixels are
    // never read.
    const std::uint8_t* alphaAt = Mirror ? Below(alpha, i + 15) : alpha + i;
    const uint32_t* sourceAt = Mirror ? Below(source, i + 15) : source + i;
    __m128i b = Partial ? _mm_maskz_loadu_epi8(read, alphaAt)
                        : _mm_loadu_si128(reinterpret_cast<const __m128i*>(alphaAt));
    if (Mirror)
        b = _mm_shuffle_epi8(b, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    b = WeighAlpha16(k, b, weight);
    // Pixels outside a partial step have weight 0.
    const __mmask16 none = _mm_testn_epi8_mask(b, b);
    if (none == 0xFFFF)
        return;
    const __mmask16 whole = _mm_cmpeq_epi8_mask(b, _mm_set1_epi8(-1));
    __m512i src = Partial ? _mm512_maskz_loadu_epi32(read, sourceAt) : _mm512_loadu_si512(sourceAt);
    if (Mirror)
        src = _mm512_maskz_permutexvar_epi32(
            0xFFFF, _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), src);
    if (whole == lanes) {
        if (Partial)
            _mm512_mask_storeu_epi32(target + i, lanes, src);
        else
            _mm512_storeu_si512(target + i, src);
        return;
    }
    const __m512i dst =
        Partial ? _mm512_maskz_loadu_epi32(lanes, target + i) : _mm512_loadu_si512(target + i);
    const __m512i out = BlendAlphaLanes16(k, b, src, dst, whole, none);
    if (Partial)
        _mm512_mask_storeu_epi32(target + i, lanes, out);
    else
        _mm512_storeu_si512(target + i, out);
}

template <bool Mirror>
VELMORA_AVX512 inline __attribute__((always_inline)) void
BlendAlphaRow16(const AlphaConstants16& k, uint32_t* target, const uint32_t* source,
                const std::uint8_t* alpha, int32_t count, int32_t weight)
{
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        BlendAlphaStep16<Mirror, false>(k, target, source, alpha, i, weight, 16);
    if (i < count)
        BlendAlphaStep16<Mirror, true>(k, target, source, alpha, i, weight, count - i);
}

template <bool Mirror> VELMORA_AVX512 void BlendDirectAlpha16(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    const AlphaConstants16 k(s.weight, SamplerWork.colourMask);
    BlendAlphaRow16<Mirror>(k, s.targetRow, s.directSource, s.directSourceAlpha, s.count, s.weight);
}

// The two alpha bytes of four rows, `step` bytes apart, in one word (row r
// in bytes 2r and 2r + 1). The rows are gathered in registers: stored one
// by one and loaded back whole, they would wait for their stores.
inline std::uint64_t AlphaPairs4(const std::uint8_t* alpha, std::ptrdiff_t step)
{
    std::uint64_t pairs = 0;
    for (int r = 0; r < 4; ++r) {
        std::uint16_t pair;
        std::memcpy(&pair, alpha + r * step, 2);
        pairs |= std::uint64_t(pair) << (16 * r);
    }
    return pairs;
}

// The two pixels of rows r and r + 1, `step` pixels apart, in one vector.
inline __m128i LoadPairs2(const uint32_t* p, std::ptrdiff_t step)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + step)));
}

inline void StorePairs2(uint32_t* p, std::ptrdiff_t step, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + step), _mm_unpackhi_epi64(v, v));
}

// The two pixels of eight rows in one vector, row r in lanes 2r and 2r + 1,
// and back. (The quarters are taken by zero-masked extracts: the plain ones
// of this compiler's headers start from an undefined vector, which its
// uninitialised-value warning then reports.)
VELMORA_AVX512 inline __m512i LoadPairs16(const uint32_t* p, std::ptrdiff_t step)
{
    __m512i v = _mm512_castsi128_si512(LoadPairs2(p, step));
    v = _mm512_inserti32x4(v, LoadPairs2(p + 2 * step, step), 1);
    v = _mm512_inserti32x4(v, LoadPairs2(p + 4 * step, step), 2);
    return _mm512_inserti32x4(v, LoadPairs2(p + 6 * step, step), 3);
}

VELMORA_AVX512 inline void StorePairs16(uint32_t* p, std::ptrdiff_t step, __m512i v)
{
    StorePairs2(p, step, _mm512_maskz_extracti32x4_epi32(0xF, v, 0));
    StorePairs2(p + 2 * step, step, _mm512_maskz_extracti32x4_epi32(0xF, v, 1));
    StorePairs2(p + 4 * step, step, _mm512_maskz_extracti32x4_epi32(0xF, v, 2));
    StorePairs2(p + 6 * step, step, _mm512_maskz_extracti32x4_epi32(0xF, v, 3));
}

// Rows of two pixels, eight rows a step: the rows' pixels and alphas are
// packed into one vector, blended as sixteen pixels and put back row by
// row. The nine-piece looks' side edges are such rows. Only for draws
// whose source and target do not overlap (all eight rows are read before
// any is written). Returns the rows done, a multiple of eight.
VELMORA_AVX512 int32_t BlendAlphaPairs16(const AlphaConstants16& k, uint32_t* target,
                                         const uint32_t* source, const std::uint8_t* alpha,
                                         int32_t rows, std::ptrdiff_t targetStep,
                                         std::ptrdiff_t sourceStep, std::ptrdiff_t sourceAlphaStep,
                                         int32_t weight)
{
    int32_t done = 0;
    for (; done + 8 <= rows; done += 8) {
        const __m128i b = WeighAlpha16(
            k,
            _mm_set_epi64x(std::int64_t(AlphaPairs4(alpha + 4 * sourceAlphaStep, sourceAlphaStep)),
                           std::int64_t(AlphaPairs4(alpha, sourceAlphaStep))),
            weight);
        const __mmask16 none = _mm_testn_epi8_mask(b, b);
        if (none != 0xFFFF) {
            const __mmask16 whole = _mm_cmpeq_epi8_mask(b, _mm_set1_epi8(-1));
            const __m512i src = LoadPairs16(source, sourceStep);
            const __m512i out = whole == 0xFFFF
                ? src
                : BlendAlphaLanes16(k, b, src, LoadPairs16(target, targetStep), whole, none);
            StorePairs16(target, targetStep, out);
        }
        target += 8 * targetStep;
        source += 8 * sourceStep;
        alpha += 8 * sourceAlphaStep;
    }
    return done;
}

// True when the byte ranges [a, a + aBytes) and [b, b + bBytes) meet.
inline bool Overlap(const void* a, std::ptrdiff_t aBytes, const void* b, std::ptrdiff_t bBytes)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y + std::uintptr_t(bBytes) && y < x + std::uintptr_t(aBytes);
}

// The bytes from the lowest to the highest of `rows` rows of `bytes` each,
// `step` bytes apart (negative for rows going up): its first byte and its
// length.
inline const std::uint8_t* RowsSpan(const void* first, int32_t rows, std::ptrdiff_t step,
                                    std::ptrdiff_t bytes, std::ptrdiff_t& length)
{
    const auto* start = static_cast<const std::uint8_t*>(first);
    const std::ptrdiff_t reach = std::ptrdiff_t(rows - 1) * step;
    length = (reach < 0 ? -reach : reach) + bytes;
    return reach < 0 ? start + reach : start;
}

// Every row of a direct draw in one call, the constants set up once: the
// nine-piece looks draw thousands of pieces a frame, many a few pixels
// wide. The row addresses step on as between calls of the row routine.
template <bool Mirror>
VELMORA_AVX512 void BlendDirectAlphaRows16(RasterWorkingSet& state, int32_t rows,
                                           std::ptrdiff_t targetStep, std::ptrdiff_t coverageStep,
                                           std::ptrdiff_t sourceStep,
                                           std::ptrdiff_t sourceAlphaStep)
{
    SamplerState& s = state.sampler;
    const AlphaConstants16 k(s.weight, SamplerWork.colourMask);
    const int32_t count = s.count, weight = s.weight;
    uint32_t* target = s.targetRow;
    const uint32_t* source = s.directSource;
    const std::uint8_t* alpha = s.directSourceAlpha;
    int32_t j = 0;
    if (!Mirror && count == 2 && rows >= 8) {
        std::ptrdiff_t targetBytes = 0, sourceBytes = 0, alphaBytes = 0;
        const std::uint8_t* targetSpan = RowsSpan(target, rows, targetStep * 4, 2 * 4, targetBytes);
        const std::uint8_t* sourceSpan = RowsSpan(source, rows, sourceStep * 4, 2 * 4, sourceBytes);
        const std::uint8_t* alphaSpan = RowsSpan(alpha, rows, sourceAlphaStep, 2, alphaBytes);
        if (!Overlap(targetSpan, targetBytes, sourceSpan, sourceBytes) &&
            !Overlap(targetSpan, targetBytes, alphaSpan, alphaBytes)) {
            j = BlendAlphaPairs16(k, target, source, alpha, rows, targetStep, sourceStep,
                                  sourceAlphaStep, weight);
            target += j * targetStep;
            source += j * sourceStep;
            alpha += j * sourceAlphaStep;
        }
    }
    for (; j < rows; ++j) {
        BlendAlphaRow16<Mirror>(k, target, source, alpha, count, weight);
        target += targetStep;
        source += sourceStep;
        alpha += sourceAlphaStep;
    }
    s.targetRow = target;
    s.targetAlphaRow += coverageStep * rows;
    s.directSource = source;
    s.directSourceAlpha = alpha;
}

// The two pixels of four rows in one vector, row r in lanes 2r and 2r + 1,
// and back.
VELMORA_AVX2 inline __m256i LoadPairs8(const uint32_t* p, std::ptrdiff_t step)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(LoadPairs2(p, step)),
                                   LoadPairs2(p + 2 * step, step), 1);
}

VELMORA_AVX2 inline void StorePairs8(uint32_t* p, std::ptrdiff_t step, __m256i v)
{
    StorePairs2(p, step, _mm256_castsi256_si128(v));
    StorePairs2(p + 2 * step, step, _mm256_extracti128_si256(v, 1));
}

// Rows of two pixels, four rows a step (AVX2) or two (SSE2): the rows'
// pixels and alphas are packed into one vector, blended together and put
// back row by row, as the AVX-512 form does with eight. Only for draws
// whose source and target do not overlap.
VELMORA_AVX2 int32_t BlendAlphaPairs8(const AlphaConstants8& k, uint32_t* target,
                                      const uint32_t* source, const std::uint8_t* alpha,
                                      int32_t rows, std::ptrdiff_t targetStep,
                                      std::ptrdiff_t sourceStep, std::ptrdiff_t sourceAlphaStep,
                                      int32_t weight)
{
    int32_t done = 0;
    for (; done + 4 <= rows; done += 4) {
        const std::uint64_t eight = AlphaPairs4(alpha, sourceAlphaStep);
        if (eight != 0) {
            const __m256i src = LoadPairs8(source, sourceStep);
            StorePairs8(
                target, targetStep,
                weight == 256 && eight == ~std::uint64_t(0)
                    ? src
                    : BlendAlphaLanes8(k, eight, src, LoadPairs8(target, targetStep), weight));
        }
        target += 4 * targetStep;
        source += 4 * sourceStep;
        alpha += 4 * sourceAlphaStep;
    }
    return done;
}

int32_t BlendAlphaPairs4(uint32_t* target, const uint32_t* source, const std::uint8_t* alpha,
                         int32_t rows, std::ptrdiff_t targetStep, std::ptrdiff_t sourceStep,
                         std::ptrdiff_t sourceAlphaStep, int32_t weight, uint32_t mask)
{
    const __m128i colourMask = _mm_set1_epi32(int(mask));
    const __m128i weights = _mm_set1_epi16(short(weight));
    int32_t done = 0;
    for (; done + 2 <= rows; done += 2) {
        std::uint16_t first, second;
        std::memcpy(&first, alpha, 2);
        std::memcpy(&second, alpha + sourceAlphaStep, 2);
        const uint32_t four = uint32_t(first) | uint32_t(second) << 16;
        if (four != 0) {
            const __m128i out =
                BlendAlphaLanes4(LoadPairs2(source, sourceStep), LoadPairs2(target, targetStep),
                                 four, weights, colourMask);
            StorePairs2(target, targetStep, out);
        }
        target += 2 * targetStep;
        source += 2 * sourceStep;
        alpha += 2 * sourceAlphaStep;
    }
    return done;
}

// True when a direct draw's rows of two pixels can be packed: read
// forwards, and the target rows meet neither the source rows nor their
// alphas (every packed row is read before any is written).
inline bool PairsApart(const uint32_t* target, const uint32_t* source, const std::uint8_t* alpha,
                       int32_t rows, std::ptrdiff_t targetStep, std::ptrdiff_t sourceStep,
                       std::ptrdiff_t sourceAlphaStep)
{
    std::ptrdiff_t targetBytes = 0, sourceBytes = 0, alphaBytes = 0;
    const std::uint8_t* targetSpan = RowsSpan(target, rows, targetStep * 4, 2 * 4, targetBytes);
    const std::uint8_t* sourceSpan = RowsSpan(source, rows, sourceStep * 4, 2 * 4, sourceBytes);
    const std::uint8_t* alphaSpan = RowsSpan(alpha, rows, sourceAlphaStep, 2, alphaBytes);
    return !Overlap(targetSpan, targetBytes, sourceSpan, sourceBytes) &&
        !Overlap(targetSpan, targetBytes, alphaSpan, alphaBytes);
}

// Every row of a direct draw in one call, the constants set up once, as
// BlendDirectAlphaRows16 does; rows of two pixels go four (AVX2) or two
// (SSE2) a step.
template <bool Mirror>
VELMORA_AVX2 void BlendDirectAlphaRows8(RasterWorkingSet& state, int32_t rows,
                                        std::ptrdiff_t targetStep, std::ptrdiff_t coverageStep,
                                        std::ptrdiff_t sourceStep, std::ptrdiff_t sourceAlphaStep)
{
    SamplerState& s = state.sampler;
    const uint32_t mask = SamplerWork.colourMask;
    const AlphaConstants8 k(s.weight, mask);
    const int32_t count = s.count, weight = s.weight;
    uint32_t* target = s.targetRow;
    const uint32_t* source = s.directSource;
    const std::uint8_t* alpha = s.directSourceAlpha;
    int32_t j = 0;
    if (!Mirror && count == 2 && rows >= 4 &&
        PairsApart(target, source, alpha, rows, targetStep, sourceStep, sourceAlphaStep)) {
        j = BlendAlphaPairs8(k, target, source, alpha, rows, targetStep, sourceStep,
                             sourceAlphaStep, weight);
        target += j * targetStep;
        source += j * sourceStep;
        alpha += j * sourceAlphaStep;
    }
    for (; j < rows; ++j) {
        BlendAlphaRow8<Mirror>(k, target, source, alpha, count, weight, mask);
        target += targetStep;
        source += sourceStep;
        alpha += sourceAlphaStep;
    }
    s.targetRow = target;
    s.targetAlphaRow += coverageStep * rows;
    s.directSource = source;
    s.directSourceAlpha = alpha;
}

template <bool Mirror>
void BlendDirectAlphaRows4(RasterWorkingSet& state, int32_t rows, std::ptrdiff_t targetStep,
                           std::ptrdiff_t coverageStep, std::ptrdiff_t sourceStep,
                           std::ptrdiff_t sourceAlphaStep)
{
    SamplerState& s = state.sampler;
    const uint32_t mask = SamplerWork.colourMask;
    const int32_t count = s.count, weight = s.weight;
    uint32_t* target = s.targetRow;
    const uint32_t* source = s.directSource;
    const std::uint8_t* alpha = s.directSourceAlpha;
    int32_t j = 0;
    if (!Mirror && count == 2 && rows >= 2 &&
        PairsApart(target, source, alpha, rows, targetStep, sourceStep, sourceAlphaStep)) {
        j = BlendAlphaPairs4(target, source, alpha, rows, targetStep, sourceStep, sourceAlphaStep,
                             weight, mask);
        target += j * targetStep;
        source += j * sourceStep;
        alpha += j * sourceAlphaStep;
    }
    for (; j < rows; ++j) {
        BlendAlphaRow<Mirror>(target, source, alpha, count, weight, mask);
        target += targetStep;
        source += sourceStep;
        alpha += sourceAlphaStep;
    }
    s.targetRow = target;
    s.targetAlphaRow += coverageStep * rows;
    s.directSource = source;
    s.directSourceAlpha = alpha;
}

// The scaled path's source alpha blend: the pixels and alphas of the row's
// source row at the span's columns are gathered into one contiguous row,
// which the direct path's blend then reads. Enlarged draws read each source
// row for several target rows in turn; they gather it once.

// The source row at the span's columns, one by one.
void GatherRow(const uint32_t* row, const std::uint8_t* alphaRow, int32_t count)
{
    const int32_t* columns = SamplerWork.columns;
    uint32_t* pixels = SamplerWork.gatheredPixels;
    std::uint8_t* alphas = SamplerWork.gatheredAlpha;
    for (int32_t i = 0; i < count; ++i) {
        pixels[i] = row[columns[i]];
        alphas[i] = alphaRow[columns[i]];
    }
}

// The same with eight columns a step. Where they read eight neighbouring
// source pixels (every enlargement, mirrored or not), one load of the
// pixels and one of the alphas and a lane permutation of each fetch them:
// the loads start at the lowest column, or for the last columns of the row
// eight pixels before its end. Other groups (reductions) gather their
// pixels, and their alphas too where the four bytes a lane reads end
// inside the alpha row; the rest go one by one. The alpha image is at
// least as wide as the colour image, so a load that fits the colour row
// fits the alpha row.
VELMORA_AVX2 void GatherRowWide(const uint32_t* row, const std::uint8_t* alphaRow, int32_t first,
                                int32_t count, int32_t sourceWidth, int32_t alphaPitch)
{
    const int32_t* columns = SamplerWork.columns;
    uint32_t* pixels = SamplerWork.gatheredPixels;
    std::uint8_t* alphas = SamplerWork.gatheredAlpha;
    const int32_t lastLoad = sourceWidth - 8; // the last column a load may start at
    const int32_t lastGather = alphaPitch - 4; // the last column an alpha lane may read at
    const __m256i seven = _mm256_set1_epi32(7), lowByte = _mm256_set1_epi32(0xFF);
    int32_t i = first;
    for (; i + 8 <= count; i += 8) {
        const __m256i wanted = Load8(columns + i);
        const int32_t lowest = std::min(columns[i], columns[i + 7]);
        const int32_t base = std::min(lowest, lastLoad);
        const __m256i lanes = _mm256_sub_epi32(wanted, _mm256_set1_epi32(base));
        // Every lane 0 .. 7 (unsigned, so a negative one fails too).
        const bool near =
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(lanes, seven), seven)) == -1;
        __m256i a;
        if (near && base >= 0) {
            Store8(pixels + i, _mm256_permutevar8x32_epi32(Load8(row + base), lanes));
            a = _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(
                                                reinterpret_cast<const __m128i*>(alphaRow + base))),
                                            lanes);
        } else {
            Store8(pixels + i,
                   _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), wanted, 4));
            if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(wanted, _mm256_set1_epi32(lastGather))) !=
                0) {
                for (int k = 0; k < 8; ++k)
                    alphas[i + k] = alphaRow[columns[i + k]];
                continue;
            }
            a = _mm256_and_si256(
                _mm256_i32gather_epi32(reinterpret_cast<const int*>(alphaRow), wanted, 1), lowByte);
        }
        const __m128i words =
            _mm_packus_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(alphas + i), _mm_packus_epi16(words, words));
    }
    for (; i < count; ++i) {
        pixels[i] = row[columns[i]];
        alphas[i] = alphaRow[columns[i]];
    }
}

// The same with sixteen columns a step, for enlargements and rows drawn at
// scale 1, whose sixteen columns always lie within sixteen pixels from the
// lowest: masked loads of the pixels and of the alphas from that column,
// stopped at the row's end so that nothing after it is read, and a lane
// permutation of each fetch them. A step whose columns spread further (none
// should) and the last columns go through the eight-column form.
VELMORA_AVX512 void GatherRowWide16(const uint32_t* row, const std::uint8_t* alphaRow,
                                    int32_t count, int32_t sourceWidth, int32_t alphaPitch)
{
    const int32_t* columns = SamplerWork.columns;
    uint32_t* pixels = SamplerWork.gatheredPixels;
    std::uint8_t* alphas = SamplerWork.gatheredAlpha;
    const __m512i fifteen = _mm512_set1_epi32(15);
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const int32_t base = std::min(columns[i], columns[i + 15]);
        const __m512i lanes =
            _mm512_sub_epi32(_mm512_loadu_si512(columns + i), _mm512_set1_epi32(base));
        // Every lane 0 .. 15 (unsigned, so a negative one fails too).
        if (base < 0 || _mm512_cmpgt_epu32_mask(lanes, fifteen) != 0) {
            GatherRowWide(row, alphaRow, i, i + 16, sourceWidth, alphaPitch);
            continue;
        }
        // Every column is below the row's width, so every lane reads a
        // loaded pixel.
        const int32_t left = sourceWidth - base;
        const __mmask16 inRow = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
        _mm512_storeu_si512(pixels + i,
                            _mm512_maskz_permutexvar_epi32(
                                0xFFFF, lanes, _mm512_maskz_loadu_epi32(inRow, row + base)));
        const __m512i a =
            _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_maskz_loadu_epi8(inRow, alphaRow + base));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(alphas + i),
            _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_permutexvar_epi32(0xFFFF, lanes, a)));
    }
    GatherRowWide(row, alphaRow, i, count, sourceWidth, alphaPitch);
}

// Gathers the row's source row unless it is the one gathered last. False
// for a surface drawn onto itself, whose rows keep the plain order of
// reads and writes of the scalar routine.
// The forms of the row gather.
enum class Gather { Scalar, Avx2, Avx512 };

template <Gather Form> bool GatherScaledRow(const SamplerState& s)
{
    if (!SamplerWork.reuseRows)
        return false;
    const int32_t sourceRow = ClampNearest(s.v >> 16, s.sy0, s.sy1);
    if (sourceRow == SamplerWork.gatheredRow)
        return true;
    const uint32_t* row = s.sourceBase + std::ptrdiff_t(sourceRow) * s.sourcePitch;
    const std::uint8_t* alphaRow =
        s.sourceAlphaBase + std::ptrdiff_t(sourceRow) * s.sourceAlphaPitch;
    // Sixteen columns within sixteen pixels need a step of at most one
    // column a pixel.
    if (Form == Gather::Avx512 && s.du >= -65536 && s.du <= 65536)
        GatherRowWide16(row, alphaRow, s.count, s.sourceWidth, s.sourceAlphaPitch);
    else if (Form != Gather::Scalar)
        GatherRowWide(row, alphaRow, 0, s.count, s.sourceWidth, s.sourceAlphaPitch);
    else
        GatherRow(row, alphaRow, s.count);
    SamplerWork.gatheredRow = sourceRow;
    return true;
}

// The scalar routine the scaled forms stand in for.
constexpr RowRoutine ScaledAlphaRow =
    PipelineRow<ScaledFetch, false, true, false, false, false, true>;

// Blend family, scaled path, per-pixel alpha, no tint or coverage, W <= 256.
void BlendScaledAlpha(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    if (!GatherScaledRow<Gather::Scalar>(s)) {
        ScaledAlphaRow(state);
        return;
    }
    BlendAlphaRow<false>(s.targetRow, SamplerWork.gatheredPixels, SamplerWork.gatheredAlpha,
                         s.count, s.weight, SamplerWork.colourMask);
}

VELMORA_AVX2 void BlendScaledAlpha8(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    if (!GatherScaledRow<Gather::Avx2>(s)) {
        ScaledAlphaRow(state);
        return;
    }
    const AlphaConstants8 k(s.weight, SamplerWork.colourMask);
    BlendAlphaRow8<false>(k, s.targetRow, SamplerWork.gatheredPixels, SamplerWork.gatheredAlpha,
                          s.count, s.weight, SamplerWork.colourMask);
}

VELMORA_AVX512 void BlendScaledAlpha16(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    if (!GatherScaledRow<Gather::Avx512>(s)) {
        ScaledAlphaRow(state);
        return;
    }
    const AlphaConstants16 k(s.weight, SamplerWork.colourMask);
    BlendAlphaRow16<false>(k, s.targetRow, SamplerWork.gatheredPixels, SamplerWork.gatheredAlpha,
                           s.count, s.weight);
}

// ClampBilinear in vector lanes: to first .. end, then wrapped once at size.
VELMORA_AVX2 inline __m256i ClampBilinear8(__m256i index, __m256i first, __m256i end, __m256i size)
{
    index = _mm256_max_epi32(_mm256_min_epi32(index, end), first);
    const __m256i outside = _mm256_cmpgt_epi32(index, _mm256_sub_epi32(size, _mm256_set1_epi32(1)));
    return _mm256_sub_epi32(index, _mm256_and_si256(outside, size));
}

// BilinearRotatedWhole with the four neighbours' offsets and the fractions
// of eight pixels a step computed in vector lanes, exactly as the scalar
// fetch does; each pixel is then interpolated as there. Needs every offset
// row x pitch + column to fit 32 bits.
VELMORA_AVX2 void BilinearRotatedWide(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    uint32_t* target = s.targetRow;
    const uint32_t* base = s.sourceBase;
    const int32_t count = s.count;
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(s.u),
                                 _mm256_mullo_epi32(steps, _mm256_set1_epi32(s.du)));
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(s.v),
                                 _mm256_mullo_epi32(steps, _mm256_set1_epi32(s.dv)));
    const __m256i du8 = _mm256_set1_epi32(int32_t(uint32_t(s.du) * 8u));
    const __m256i dv8 = _mm256_set1_epi32(int32_t(uint32_t(s.dv) * 8u));
    const __m256i sx0 = _mm256_set1_epi32(s.sx0), sx1 = _mm256_set1_epi32(s.sx1);
    const __m256i sy0 = _mm256_set1_epi32(s.sy0), sy1 = _mm256_set1_epi32(s.sy1);
    const __m256i width = _mm256_set1_epi32(s.sourceWidth);
    const __m256i height = _mm256_set1_epi32(s.sourceHeight);
    const __m256i pitch = _mm256_set1_epi32(s.sourcePitch), one = _mm256_set1_epi32(1);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m128i zero = _mm_setzero_si128();
    const uint32_t mask = SamplerWork.colourMask;
    alignas(32) int32_t p00[8], p10[8], p01[8], p11[8], fu[8], fv[8];
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i ui = _mm256_srai_epi32(u, 16), vi = _mm256_srai_epi32(v, 16);
        const __m256i x0 = ClampBilinear8(ui, sx0, sx1, width);
        const __m256i x1 = ClampBilinear8(_mm256_add_epi32(ui, one), sx0, sx1, width);
        const __m256i r0 = _mm256_mullo_epi32(ClampBilinear8(vi, sy0, sy1, height), pitch);
        const __m256i r1 =
            _mm256_mullo_epi32(ClampBilinear8(_mm256_add_epi32(vi, one), sy0, sy1, height), pitch);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p00), _mm256_add_epi32(r0, x0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(p10), _mm256_add_epi32(r0, x1));
        _mm256_store_si256(reinterpret_cast<__m256i*>(p01), _mm256_add_epi32(r1, x0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(p11), _mm256_add_epi32(r1, x1));
        _mm256_store_si256(reinterpret_cast<__m256i*>(fu), _mm256_and_si256(u, low16));
        _mm256_store_si256(reinterpret_cast<__m256i*>(fv), _mm256_and_si256(v, low16));
        for (int k = 0; k < 8; ++k) {
            // Low half the top row's pair, high half the bottom row's.
            const __m128i left =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(base[p00[k]])),
                                                     _mm_cvtsi32_si128(int(base[p01[k]]))),
                                  zero);
            const __m128i right =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(base[p10[k]])),
                                                     _mm_cvtsi32_si128(int(base[p11[k]]))),
                                  zero);
            const __m128i across = _mm_add_epi16(
                left, MulFraction(_mm_sub_epi16(right, left), _mm_set1_epi16(short(fu[k]))));
            const __m128i lower = _mm_srli_si128(across, 8);
            const __m128i value = _mm_add_epi16(
                across, MulFraction(_mm_sub_epi16(lower, across), _mm_set1_epi16(short(fv[k]))));
            target[i + k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(value, zero))) & mask;
        }
        u = _mm256_add_epi32(u, du8);
        v = _mm256_add_epi32(v, dv8);
    }
    if (i < count) {
        // The last pixels through the scalar fetch, from pixel i on.
        SamplerState rest = s;
        rest.u = StepFixed(s.u, s.du, i);
        rest.v = StepFixed(s.v, s.dv, i);
        BilinearRotatedFetch fetch(rest);
        for (int32_t k = 0; i + k < count; ++k) {
            fetch.At(k);
            const BilinearTaps& t = fetch.taps;
            const __m128i left =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(base[t.p00])),
                                                     _mm_cvtsi32_si128(int(base[t.p01]))),
                                  zero);
            const __m128i right =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(base[t.p10])),
                                                     _mm_cvtsi32_si128(int(base[t.p11]))),
                                  zero);
            const __m128i across =
                _mm_add_epi16(left,
                              MulFraction(_mm_sub_epi16(right, left),
                                          _mm_set1_epi16(short(std::uint16_t(t.fu)))));
            const __m128i lower = _mm_srli_si128(across, 8);
            const __m128i value =
                _mm_add_epi16(across,
                              MulFraction(_mm_sub_epi16(lower, across),
                                          _mm_set1_epi16(short(std::uint16_t(t.fv)))));
            target[i + k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(value, zero))) & mask;
        }
    }
}

bool Wide(const RoutineNeeds& needs)
{
    return UseWideRoutines && needs.bytewise && !needs.tint && !needs.targetAlpha;
}

} // namespace

RowRoutine ChooseWideBlendRoutine(const RoutineNeeds& needs)
{
    if (RowRoutine mask = ChooseWideMaskRoutine(needs))
        return mask;
    if (!Wide(needs) || needs.path == DrawPath::Rotated)
        return nullptr;
    const int32_t weight = RasterState.sampler.weight;
    const bool avx2 = UseAvx2Routines;
    if (needs.path == DrawPath::Scaled) {
        if (!needs.sourceAlpha || weight > 256)
            return nullptr;
        if (avx2 && UseAvx512Routines)
            return BlendScaledAlpha16;
        return avx2 ? BlendScaledAlpha8 : BlendScaledAlpha;
    }
    if (needs.sourceAlpha) {
        if (weight > 256)
            return nullptr;
        if (avx2 && UseAvx512Routines)
            return needs.mirrorX ? BlendDirectAlpha16<true> : BlendDirectAlpha16<false>;
        if (avx2)
            return needs.mirrorX ? BlendDirectAlpha8<true> : BlendDirectAlpha8<false>;
        return needs.mirrorX ? BlendDirectAlpha<true> : BlendDirectAlpha<false>;
    }
    if (weight >= 255)
        return needs.mirrorX ? CopyDirectWhole<true> : CopyDirectWhole<false>;
    if (avx2 && weight == 128)
        return needs.mirrorX ? BlendDirectHalf8<true> : BlendDirectHalf8<false>;
    if (avx2)
        return needs.mirrorX ? BlendDirectWeighted8<true> : BlendDirectWeighted8<false>;
    return needs.mirrorX ? BlendDirectWeighted<true> : BlendDirectWeighted<false>;
}

namespace {

// Eight columns a step; the lanes step by 8 x du, wrapping as the scalar
// sums wrap.
VELMORA_AVX2 int32_t NearestColumnsWide(int32_t* columns, int32_t count, int32_t u, int32_t du,
                                        int32_t first, int32_t end)
{
    __m256i at = _mm256_add_epi32(
        _mm256_set1_epi32(u),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(du)));
    const __m256i step = _mm256_set1_epi32(int32_t(uint32_t(du) * 8u));
    const __m256i last = _mm256_set1_epi32(end - 1), low = _mm256_set1_epi32(first);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Store8(columns + i,
               _mm256_max_epi32(_mm256_min_epi32(_mm256_srai_epi32(at, 16), last), low));
        at = _mm256_add_epi32(at, step);
    }
    return i;
}

} // namespace

void NearestColumns(int32_t* columns, int32_t count, int32_t u, int32_t du, int32_t first,
                    int32_t end)
{
    int32_t i = 0;
    if (UseWideRoutines && UseAvx2Routines)
        i = NearestColumnsWide(columns, count, u, du, first, end);
    for (; i < count; ++i)
        columns[i] = ClampNearest(StepFixed(u, du, i) >> 16, first, end);
}

DirectRowsRoutine WideDirectRows(RowRoutine routine)
{
    if (routine == BlendDirectAlpha16<false>)
        return BlendDirectAlphaRows16<false>;
    if (routine == BlendDirectAlpha16<true>)
        return BlendDirectAlphaRows16<true>;
    if (routine == BlendDirectAlpha8<false>)
        return BlendDirectAlphaRows8<false>;
    if (routine == BlendDirectAlpha8<true>)
        return BlendDirectAlphaRows8<true>;
    if (routine == BlendDirectAlpha<false>)
        return BlendDirectAlphaRows4<false>;
    if (routine == BlendDirectAlpha<true>)
        return BlendDirectAlphaRows4<true>;
    return WideMaskDirectRows(routine);
}

RowRoutine ChooseWideFullRoutine(const RoutineNeeds& needs)
{
    if (!Wide(needs) || !needs.bilinear || needs.adjust || needs.sourceAlpha ||
        RasterState.sampler.weight < 255)
        return nullptr;
    switch (needs.path) {
    case DrawPath::Scaled: return BilinearScaledWhole;
    case DrawPath::Rotated: {
        const SamplerState& s = RasterState.sampler;
        const bool offsetsFit =
            std::int64_t(s.sourceHeight) * std::llabs(s.sourcePitch) <= std::int64_t(INT32_MAX);
        return UseAvx2Routines && offsetsFit ? BilinearRotatedWide : BilinearRotatedWhole;
    }
    case DrawPath::Direct: break;
    }
    return nullptr;
}

#else

bool UseWideRoutines = false;
bool UseAvx2Routines = false;
bool UseAvx512Routines = false;

RowRoutine ChooseWideBlendRoutine(const RoutineNeeds&) { return nullptr; }
RowRoutine ChooseWideFullRoutine(const RoutineNeeds&) { return nullptr; }
DirectRowsRoutine WideDirectRows(RowRoutine) { return nullptr; }

void NearestColumns(std::int32_t* columns, std::int32_t count, std::int32_t u, std::int32_t du,
                    std::int32_t first, std::int32_t end)
{
    for (std::int32_t i = 0; i < count; ++i)
        columns[i] = ClampNearest(StepFixed(u, du, i) >> 16, first, end);
}

#endif
