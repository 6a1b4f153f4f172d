// The lighting rows on 256-bit (AVX2) and 512-bit (AVX-512BW) vectors, for
// normal maps whose red, green and blue are whole bytes. Only compiled on
// x86, with AVX2 enabled for this file alone and AVX-512BW for the 512-bit
// functions alone; chosen at run time when the processor has them. The
// arithmetic is the narrow rows': with c a channel value, each term
// (n * l) >> 8 with n = 2c - 256 is the high half of the 16-bit product
// (c * 128) * (l * 4), less l; the three -l of a light are one constant.
// Bytes move by shuffles instead of shifts and masks, and the clamp to
// 0..255 is the saturation of the pack to bytes.
#include <immintrin.h>

#include "demo/BumpMap.h"
#include "demo/RelightRows.h"
#include "image/PixelFormat.h"

namespace {

constexpr std::int8_t ZeroByte = -128; // a byte shuffle index that gives 0

// The byte of the pixel that holds a whole 8-bit channel, or -1.
int ByteOf(const PixelFormatInfo& info, int channel)
{
    if (info.bits[channel] != 8 || info.shift[channel] % 8 != 0 ||
        info.mask[channel] != 0xFFu << info.shift[channel])
        return -1;
    return int(info.shift[channel] / 8);
}

// The byte shuffles of one 128-bit lane, repeated in every lane.
struct Shuffles {
    // Four pixels' red and green (blue) into the low bytes of 16-bit lanes:
    // red of pixels 0-3 in the low 64 bits, green in the high ones.
    std::int8_t redGreen[16];
    std::int8_t blue[16];
    // From the packed intensities (i1 of eight pixels, then i2) and their
    // bytes shifted down by 6, the lit pixels 0-3 and 4-7 of those eight.
    std::int8_t lit[2][16];
    std::int8_t litBlue[2][16];

    Shuffles(int red, int green, int blueByte)
    {
        for (int i = 0; i < 16; ++i)
            redGreen[i] = blue[i] = lit[0][i] = lit[1][i] = litBlue[0][i] = litBlue[1][i] =
                ZeroByte;
        for (int k = 0; k < 4; ++k) {
            redGreen[2 * k] = std::int8_t(4 * k + red);
            redGreen[8 + 2 * k] = std::int8_t(4 * k + green);
            blue[2 * k] = std::int8_t(4 * k + blueByte);
            for (int half = 0; half < 2; ++half) {
                lit[half][4 * k + red] = std::int8_t(4 * half + k);
                lit[half][4 * k + green] = std::int8_t(8 + 4 * half + k);
                litBlue[half][4 * k + blueByte] = std::int8_t(8 + 4 * half + k);
            }
        }
    }
};

// One light as three 16-bit factors l * 4 and the constant -(lx + ly + lz).
struct LightFactors {
    std::int16_t x, y, z, offset;

    explicit LightFactors(const int light[3])
        : x(std::int16_t(light[0] * 4))
        , y(std::int16_t(light[1] * 4))
        , z(std::int16_t(light[2] * 4))
        , offset(std::int16_t(-(light[0] + light[1] + light[2])))
    {
    }
};

struct Light256 {
    __m256i x, y, z, offset;
    explicit Light256(const LightFactors& l)
        : x(_mm256_set1_epi16(l.x))
        , y(_mm256_set1_epi16(l.y))
        , z(_mm256_set1_epi16(l.z))
        , offset(_mm256_set1_epi16(l.offset))
    {
    }
};

inline __m256i Broadcast256(const std::int8_t lane[16])
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lane)));
}

inline __m256i Intensity256(__m256i cx, __m256i cy, __m256i cz, const Light256& l)
{
    return _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mulhi_epi16(cz, l.z), _mm256_mulhi_epi16(cy, l.y)),
        _mm256_add_epi16(_mm256_mulhi_epi16(cx, l.x), l.offset));
}

// The pixels of a row from column x on, left to the narrow routine.
void LightRest(const MapRows& rows, int y, int x, const LightVectors& lights,
               const PixelFormatInfo& info)
{
    if (x >= rows.width)
        return;
    MapRows rest;
    rest.normals = rows.normals + y * rows.normalPitch + 4 * std::ptrdiff_t(x);
    rest.lit = rows.lit + y * rows.litPitch + 4 * std::ptrdiff_t(x);
    rest.width = rows.width - x;
    rest.height = 1;
    LightRowsNarrow(rest, lights, info);
}

// Sixteen pixels a step. The channels of pixels 0-3 and 8-11 land in the
// low 128-bit lane of each 16-bit vector, those of 4-7 and 12-15 in the
// high one, so that the in-lane shuffles of the lit bytes give pixels 0-7
// and 8-15 again.
void LightRowsBytes256(const MapRows& rows, const LightVectors& lights, const PixelFormatInfo& info)
{
    const Shuffles s(ByteOf(info, RedChannel), ByteOf(info, GreenChannel),
                     ByteOf(info, BlueChannel));
    const __m256i redGreen = Broadcast256(s.redGreen), blue = Broadcast256(s.blue);
    const __m256i lit0 = Broadcast256(s.lit[0]), lit1 = Broadcast256(s.lit[1]);
    const __m256i litBlue0 = Broadcast256(s.litBlue[0]), litBlue1 = Broadcast256(s.litBlue[1]);
    const Light256 light1{LightFactors(lights.light1)}, light2{LightFactors(lights.light2)};
    const __m256i twoBits = _mm256_set1_epi8(3);
    for (int y = 0; y < rows.height; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(rows.normals + y * rows.normalPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(rows.lit + y * rows.litPitch);
        int x = 0;
        for (; x + 16 <= rows.width; x += 16) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x + 8));
            const __m256i rgA = _mm256_shuffle_epi8(a, redGreen);
            const __m256i rgB = _mm256_shuffle_epi8(b, redGreen);
            const __m256i cx = _mm256_slli_epi16(_mm256_unpacklo_epi64(rgA, rgB), 7);
            const __m256i cy = _mm256_slli_epi16(_mm256_unpackhi_epi64(rgA, rgB), 7);
            const __m256i cz = _mm256_slli_epi16(
                _mm256_unpacklo_epi64(_mm256_shuffle_epi8(a, blue), _mm256_shuffle_epi8(b, blue)),
                7);
            const __m256i packed = _mm256_packus_epi16(Intensity256(cx, cy, cz, light1),
                                                       Intensity256(cx, cy, cz, light2));
            const __m256i sixth = _mm256_and_si256(_mm256_srli_epi16(packed, 6), twoBits);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                                _mm256_or_si256(_mm256_shuffle_epi8(packed, lit0),
                                                _mm256_shuffle_epi8(sixth, litBlue0)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8),
                                _mm256_or_si256(_mm256_shuffle_epi8(packed, lit1),
                                                _mm256_shuffle_epi8(sixth, litBlue1)));
        }
        LightRest(rows, y, x, lights, info);
    }
}

#define VELMORA_AVX512 __attribute__((target("avx512f,avx512bw")))

struct Light512 {
    __m512i x, y, z, offset;
    VELMORA_AVX512 explicit Light512(const LightFactors& l)
        : x(_mm512_set1_epi16(l.x))
        , y(_mm512_set1_epi16(l.y))
        , z(_mm512_set1_epi16(l.z))
        , offset(_mm512_set1_epi16(l.offset))
    {
    }
};

VELMORA_AVX512 inline __m512i Broadcast512(const std::int8_t lane[16])
{
    std::int8_t lanes[64];
    for (int i = 0; i < 64; ++i)
        lanes[i] = lane[i % 16];
    return _mm512_loadu_si512(lanes);
}

// The in-lane unpacks of 64-bit halves. The zero-masking forms with every
// lane selected are the plain instructions; the plain intrinsics start from
// an undefined vector that this compiler warns about.
VELMORA_AVX512 inline __m512i UnpackLow512(__m512i a, __m512i b)
{
    return _mm512_maskz_unpacklo_epi64(__mmask8(0xFF), a, b);
}
VELMORA_AVX512 inline __m512i UnpackHigh512(__m512i a, __m512i b)
{
    return _mm512_maskz_unpackhi_epi64(__mmask8(0xFF), a, b);
}

VELMORA_AVX512 inline __m512i Intensity512(__m512i cx, __m512i cy, __m512i cz, const Light512& l)
{
    return _mm512_add_epi16(
        _mm512_add_epi16(_mm512_mulhi_epi16(cz, l.z), _mm512_mulhi_epi16(cy, l.y)),
        _mm512_add_epi16(_mm512_mulhi_epi16(cx, l.x), l.offset));
}

// The same, thirty-two pixels a step: each 128-bit lane works as above.
VELMORA_AVX512 void LightRowsBytes512(const MapRows& rows, const LightVectors& lights,
                                      const PixelFormatInfo& info)
{
    const Shuffles s(ByteOf(info, RedChannel), ByteOf(info, GreenChannel),
                     ByteOf(info, BlueChannel));
    const __m512i redGreen = Broadcast512(s.redGreen), blue = Broadcast512(s.blue);
    const __m512i lit0 = Broadcast512(s.lit[0]), lit1 = Broadcast512(s.lit[1]);
    const __m512i litBlue0 = Broadcast512(s.litBlue[0]), litBlue1 = Broadcast512(s.litBlue[1]);
    const Light512 light1{LightFactors(lights.light1)}, light2{LightFactors(lights.light2)};
    const __m512i twoBits = _mm512_set1_epi8(3);
    for (int y = 0; y < rows.height; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(rows.normals + y * rows.normalPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(rows.lit + y * rows.litPitch);
        int x = 0;
        for (; x + 32 <= rows.width; x += 32) {
            const __m512i a = _mm512_loadu_si512(in + x);
            const __m512i b = _mm512_loadu_si512(in + x + 16);
            const __m512i rgA = _mm512_shuffle_epi8(a, redGreen);
            const __m512i rgB = _mm512_shuffle_epi8(b, redGreen);
            const __m512i cx = _mm512_slli_epi16(UnpackLow512(rgA, rgB), 7);
            const __m512i cy = _mm512_slli_epi16(UnpackHigh512(rgA, rgB), 7);
            const __m512i cz = _mm512_slli_epi16(
                UnpackLow512(_mm512_shuffle_epi8(a, blue), _mm512_shuffle_epi8(b, blue)), 7);
            const __m512i packed = _mm512_packus_epi16(Intensity512(cx, cy, cz, light1),
                                                       Intensity512(cx, cy, cz, light2));
            const __m512i sixth = _mm512_and_si512(_mm512_srli_epi16(packed, 6), twoBits);
            _mm512_storeu_si512(out + x,
                                _mm512_or_si512(_mm512_shuffle_epi8(packed, lit0),
                                                _mm512_shuffle_epi8(sixth, litBlue0)));
            _mm512_storeu_si512(out + x + 16,
                                _mm512_or_si512(_mm512_shuffle_epi8(packed, lit1),
                                                _mm512_shuffle_epi8(sixth, litBlue1)));
        }
        LightRest(rows, y, x, lights, info);
    }
}

} // namespace

LightRows SelectLightRowsWide(const PixelFormatInfo& info, bool avx512)
{
    const int red = ByteOf(info, RedChannel), green = ByteOf(info, GreenChannel),
              blue = ByteOf(info, BlueChannel);
    if (red < 0 || green < 0 || blue < 0 || red == green || red == blue || green == blue)
        return nullptr;
    return avx512 ? LightRowsBytes512 : LightRowsBytes256;
}
