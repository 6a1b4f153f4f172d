#include "demo/RelightRows.h"

#include <algorithm>
#include <cstdlib>

#include "demo/BumpMap.h"
#include "image/PixelFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(VELMORA_WIDE_LIGHT_ROWS)
// Looked up when the library starts, before the compiler's own start-up
// code may have looked.
bool UseAvx2LightRows = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
bool UseAvx512LightRows = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}();
#else
bool UseAvx2LightRows = false;
bool UseAvx512LightRows = false;

LightRows SelectLightRowsWide(const PixelFormatInfo&, bool) { return nullptr; }
#endif

namespace {

struct ChannelLayout {
    std::uint32_t redShift, greenShift, blueShift;
    std::uint32_t redMask, greenMask, blueMask;
};

ChannelLayout LayoutOf(const PixelFormatInfo& info)
{
    return {info.shift[RedChannel], info.shift[GreenChannel], info.shift[BlueChannel],
            info.mask[RedChannel],  info.mask[GreenChannel],  info.mask[BlueChannel]};
}

// (n * l) >> 8, rounding toward minus infinity, for any channel width: the
// products of wide channels are taken in 64 bits so that nothing overflows.
std::int64_t ShiftedProduct(std::int64_t n, int l) { return (n * l) >> 8; }

// One lit pixel from a normal pixel, exactly as the effect defines it.
std::uint32_t LightPixel(std::uint32_t p, const ChannelLayout& c, const LightVectors& l)
{
    std::int64_t nx = 2 * std::int64_t((p & c.redMask) >> c.redShift) - 256;
    std::int64_t ny = 2 * std::int64_t((p & c.greenMask) >> c.greenShift) - 256;
    std::int64_t nz = 2 * std::int64_t((p & c.blueMask) >> c.blueShift) - 256;
    std::int64_t i1 = ShiftedProduct(nz, l.light1[2]) + ShiftedProduct(ny, l.light1[1]) +
        ShiftedProduct(nx, l.light1[0]);
    std::int64_t i2 = ShiftedProduct(nz, l.light2[2]) + ShiftedProduct(ny, l.light2[1]) +
        ShiftedProduct(nx, l.light2[0]);
    auto v1 = std::uint32_t(std::clamp<std::int64_t>(i1, 0, 255));
    auto v2 = std::uint32_t(std::clamp<std::int64_t>(i2, 0, 255));
    return (v2 >> 6) << c.blueShift | v2 << c.greenShift | v1 << c.redShift;
}

#if defined(__SSE2__)
// With n = 2c - 256, (n * l) >> 8 = ((c * l) >> 7) - l, since 256 l / 256
// is a whole number; and (c * l) >> 7 = ((c * 128) * (l * 4)) >> 16, the
// high half of one 16-bit product (c * 128 <= 32640, |l * 4| <= 1024).
// So each light is three high-half products plus the constant -(lx + ly + lz).
struct Light16 {
    __m128i x, y, z, offset;
};

Light16 Light16Of(const int light[3])
{
    return {_mm_set1_epi16(std::int16_t(light[0] * 4)), _mm_set1_epi16(std::int16_t(light[1] * 4)),
            _mm_set1_epi16(std::int16_t(light[2] * 4)),
            _mm_set1_epi16(std::int16_t(-(light[0] + light[1] + light[2])))};
}

// A channel of eight pixels as c * 128 in 16-bit lanes.
inline __m128i Channel16(__m128i a, __m128i b, __m128i shift, __m128i mask)
{
    __m128i ca = _mm_and_si128(_mm_srl_epi32(a, shift), mask);
    __m128i cb = _mm_and_si128(_mm_srl_epi32(b, shift), mask);
    return _mm_slli_epi16(_mm_packs_epi32(ca, cb), 7);
}

inline __m128i Intensity16(__m128i cx, __m128i cy, __m128i cz, const Light16& l)
{
    __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epi16(cz, l.z), _mm_mulhi_epi16(cy, l.y)),
                                _mm_add_epi16(_mm_mulhi_epi16(cx, l.x), l.offset));
    return _mm_min_epi16(_mm_max_epi16(sum, _mm_setzero_si128()), _mm_set1_epi16(255));
}
#endif

// Channels of up to 8 bits, and lights of unit vectors scaled by 256,
// take the vectorised row routines.
bool FitsNarrowRows(const PixelFormatInfo& info, const LightVectors& lights)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(lights.light1[i]) > 256 || std::abs(lights.light2[i]) > 256)
            return false;
    return info.bits[RedChannel] <= 8 && info.bits[GreenChannel] <= 8 &&
        info.bits[BlueChannel] <= 8;
}

} // namespace

void LightRowsPlain(const MapRows& rows, const LightVectors& lights, const PixelFormatInfo& info)
{
    const ChannelLayout layout = LayoutOf(info);
    for (int y = 0; y < rows.height; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(rows.normals + y * rows.normalPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(rows.lit + y * rows.litPitch);
        for (int x = 0; x < rows.width; ++x)
            out[x] = LightPixel(in[x], layout, lights);
    }
}

void LightRowsNarrow(const MapRows& rows, const LightVectors& lights, const PixelFormatInfo& info)
{
    const ChannelLayout layout = LayoutOf(info);
#if defined(__SSE2__)
    // Light vectors come from unit vectors scaled by 256: |l| <= 256.
    const Light16 light1 = Light16Of(lights.light1);
    const Light16 light2 = Light16Of(lights.light2);
    const __m128i rs = _mm_cvtsi32_si128(int(layout.redShift));
    const __m128i gs = _mm_cvtsi32_si128(int(layout.greenShift));
    const __m128i bs = _mm_cvtsi32_si128(int(layout.blueShift));
    const __m128i rm = _mm_set1_epi32(int(layout.redMask >> layout.redShift));
    const __m128i gm = _mm_set1_epi32(int(layout.greenMask >> layout.greenShift));
    const __m128i bm = _mm_set1_epi32(int(layout.blueMask >> layout.blueShift));
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < rows.height; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(rows.normals + y * rows.normalPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(rows.lit + y * rows.litPitch);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 8 <= rows.width; x += 8) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4));
            __m128i cx = Channel16(a, b, rs, rm);
            __m128i cy = Channel16(a, b, gs, gm);
            __m128i cz = Channel16(a, b, bs, bm);
            __m128i i1 = Intensity16(cx, cy, cz, light1);
            __m128i i2 = Intensity16(cx, cy, cz, light2);
            __m128i i3 = _mm_srli_epi16(i2, 6);
            __m128i low =
                _mm_or_si128(_mm_or_si128(_mm_sll_epi32(_mm_unpacklo_epi16(i3, zero), bs),
                                          _mm_sll_epi32(_mm_unpacklo_epi16(i2, zero), gs)),
                             _mm_sll_epi32(_mm_unpacklo_epi16(i1, zero), rs));
            __m128i high =
                _mm_or_si128(_mm_or_si128(_mm_sll_epi32(_mm_unpackhi_epi16(i3, zero), bs),
                                          _mm_sll_epi32(_mm_unpackhi_epi16(i2, zero), gs)),
                             _mm_sll_epi32(_mm_unpackhi_epi16(i1, zero), rs));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), high);
        }
#endif
        for (; x < rows.width; ++x)
            out[x] = LightPixel(in[x], layout, lights);
    }
}

LightRows ChooseLightRows(const PixelFormatInfo& info, const LightVectors& lights)
{
    if (!FitsNarrowRows(info, lights))
        return LightRowsPlain;
    if (UseAvx2LightRows)
        if (LightRows wide = SelectLightRowsWide(info, UseAvx512LightRows))
            return wide;
    return LightRowsNarrow;
}
