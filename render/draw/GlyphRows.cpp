#include "render/draw/GlyphRows.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "image/Image.h"
#include "image/ImageFill.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/RasterState.h"
#include "render/Surface.h"
#include "render/draw/DrawCall.h"
#include "render/draw/DrawTransformed.h"
#include "render/draw/WideSamplers.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

using std::int32_t;
using std::int64_t;
using std::uint32_t;
using std::uint8_t;

// True when the image's buffer holds its rows at the given depth, as the
// transformed drawing asks of a source's device copy.
bool HoldsPixels(const C_Image* image, uint32_t bitsPerPixel)
{
    if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0 ||
        image->pitch <= 0)
        return false;
    const std::uint64_t rowLength = RowBytesFor(image->width, bitsPerPixel);
    return std::uint64_t(image->pitch) >= rowLength &&
        std::uint64_t(image->height - 1) * std::uint64_t(image->pitch) + rowLength <=
        image->pixelBytes;
}

// Red, green and blue each in a whole byte of their own (the wide
// routines' bytewise layouts); an alpha-only source shares the frame's.
bool IsByteLayout(const PixelFormatInfo& info)
{
    for (int i = 0; i < 3; ++i)
        if (info.shift[i] % 8 != 0 || info.shift[i] > 24 || info.mask[i] != 0xFFu << info.shift[i])
            return false;
    return true;
}

bool IsDrawableFormat(const PixelFormatInfo& info)
{
    return info.bitsPerPixel == 32 && info.channelKind == ChannelKinds::Unsigned &&
        info.bits[RedChannel] <= 8 && info.bits[GreenChannel] <= 8 && info.bits[BlueChannel] <= 8;
}

// One direction of a direct draw clipped to [low, high): the start, the
// length and the first source pixel, which moves with a cut start.
void ClipSpan(int64_t& start, int64_t& length, int32_t& first, int32_t low, int32_t high)
{
    if (start + length > high)
        length = high - start;
    if (start < low) {
        const int64_t cut = low - start;
        length -= cut;
        start = low;
        if (length > 0)
            first += int32_t(cut);
    }
}

// PackColor of the last tint and format packed: the glyphs of a frame's
// texts pack a few colours into one format, and the packed value depends
// on nothing else. Used under RasterLock.
class PackedTint {
public:
    uint32_t Pack(PixelFormat format, const C_Color& colour)
    {
        // The components' bits, so that -0 and NaN compare as themselves.
        const std::uint64_t redGreen = Bits(colour.red, colour.green);
        const std::uint64_t blueAlpha = Bits(colour.blue, colour.alpha);
        if (!valid_ || format != format_ || redGreen != redGreen_ || blueAlpha != blueAlpha_) {
            packed_ = PackColor(format, colour);
            format_ = format;
            redGreen_ = redGreen;
            blueAlpha_ = blueAlpha;
            valid_ = true;
        }
        return packed_;
    }

private:
    static std::uint64_t Bits(float low, float high)
    {
        return std::uint64_t(std::bit_cast<uint32_t>(low)) |
            std::uint64_t(std::bit_cast<uint32_t>(high)) << 32;
    }

    bool valid_ = false;
    PixelFormat format_ = PixelFormats::None;
    std::uint64_t redGreen_ = 0, blueAlpha_ = 0;
    uint32_t packed_ = 0;
};

PackedTint LastTint;

} // namespace

#if defined(__SSE2__)

namespace {

#define VELMORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#define VELMORA_STEP inline __attribute__((always_inline))

// The blend's constants for the whole set-up.
struct GlyphConstants {
    __m512i tint, tintLow, tintHigh, colourMask;
    __m256i weight;
    // The same in 256-bit lanes.
    __m256i tint8, tintLow8, tintHigh8, colourMask8;
    VELMORA_AVX512 explicit GlyphConstants(const GlyphBlit& blit)
        : tint(_mm512_set1_epi32(int(blit.tint)))
        , tintLow(_mm512_unpacklo_epi8(tint, _mm512_setzero_si512()))
        , tintHigh(_mm512_unpackhi_epi8(tint, _mm512_setzero_si512()))
        , colourMask(_mm512_set1_epi32(int(blit.colourMask)))
        , weight(_mm256_set1_epi16(short(blit.weight)))
        , tint8(_mm256_set1_epi32(int(blit.tint)))
        , tintLow8(_mm256_unpacklo_epi8(tint8, _mm256_setzero_si256()))
        , tintHigh8(_mm256_unpackhi_epi8(tint8, _mm256_setzero_si256()))
        , colourMask8(_mm256_set1_epi32(int(blit.colourMask)))
    {
    }
};

// Up to sixteen pixels of a row towards the tint by weights b = (alpha x
// W) >> 8 (the alphas themselves when opaque): nothing where every alpha
// is 0, the packed tint whole where every alpha is full at full opacity;
// otherwise each byte becomes d + ((c - d) * b >> 8), b = 255 blending as
// 256, and the byte outside the colour is cleared unless b is 0 or 255,
// where all four bytes keep the blend's values (the target's, or the
// tint's). The masked rows of the tinted mask routines, lane for lane.
template <bool Opaque>
VELMORA_AVX512 VELMORA_STEP void BlendGlyphRow(const GlyphConstants& k, const uint8_t* alpha,
                                               uint32_t* target, __mmask16 lanes)
{
    const __m128i bytes = _mm_maskz_loadu_epi8(lanes, alpha);
    if (_mm_testn_epi8_mask(bytes, bytes) == 0xFFFF)
        return;
    if (Opaque && _mm_cmpeq_epi8_mask(bytes, _mm_set1_epi8(-1)) == lanes) {
        _mm512_mask_storeu_epi32(target, lanes, k.tint);
        return;
    }
    __m256i b = _mm256_cvtepu8_epi16(bytes);
    if constexpr (!Opaque)
        b = _mm256_srli_epi16(_mm256_mullo_epi16(b, k.weight), 8);
    const __m256i full = _mm256_cmpeq_epi16(b, _mm256_set1_epi16(255));
    const __m256i keepAll = _mm256_or_si256(full, _mm256_cmpeq_epi16(b, _mm256_setzero_si256()));
    const __m256i weight = _mm256_sub_epi16(b, full);
    // In each 128-bit lane q the low unpacked half holds pixels 4q and
    // 4q + 1, the high half 4q + 2 and 4q + 3; every word of a pixel takes
    // its doubled weight, and the signed high product of (c - d) x 128
    // with it is (c - d) * b >> 8.
    const __m512i spreadLow =
        _mm512_set_epi16(13, 13, 13, 13, 12, 12, 12, 12, 9, 9, 9, 9, 8, 8, 8, 8, 5, 5, 5, 5, 4, 4,
                         4, 4, 1, 1, 1, 1, 0, 0, 0, 0);
    const __m512i spreadHigh =
        _mm512_set_epi16(15, 15, 15, 15, 14, 14, 14, 14, 11, 11, 11, 11, 10, 10, 10, 10, 7, 7, 7, 7,
                         6, 6, 6, 6, 3, 3, 3, 3, 2, 2, 2, 2);
    const __m512i twice = _mm512_maskz_broadcast_i64x4(0xFF, _mm256_slli_epi16(weight, 1));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i d = _mm512_maskz_loadu_epi32(lanes, target);
    const __m512i dLow = _mm512_unpacklo_epi8(d, zero), dHigh = _mm512_unpackhi_epi8(d, zero);
    const __m512i low = _mm512_add_epi16(
        dLow, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(k.tintLow, dLow), 7),
                                 _mm512_permutexvar_epi16(spreadLow, twice)));
    const __m512i high = _mm512_add_epi16(
        dHigh, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(k.tintHigh, dHigh), 7),
                                  _mm512_permutexvar_epi16(spreadHigh, twice)));
    const __m512i keep =
        _mm512_or_si512(_mm512_maskz_cvtepi16_epi32(0xFFFF, keepAll), k.colourMask);
    _mm512_mask_storeu_epi32(target, lanes,
                             _mm512_and_si512(_mm512_packus_epi16(low, high), keep));
}

// BlendGlyphRow for up to eight pixels, in 256-bit lanes, which take half
// the work of the 512-bit ones for a glyph's usual narrow rows. It goes
// without the shortcuts for empty and full rows, whose branches miss more
// often than they save on such rows: the blend gives the same values
// there. Each 128-bit lane's low unpacked half holds pixels 0, 1 (or 4,
// 5), the high half 2, 3 (or 6, 7).
template <bool Opaque>
VELMORA_AVX512 VELMORA_STEP void BlendGlyphRow8(const GlyphConstants& k, const uint8_t* alpha,
                                                uint32_t* target, __mmask8 lanes)
{
    const __m128i bytes = _mm_maskz_loadu_epi8(lanes, alpha);
    __m128i b = _mm_cvtepu8_epi16(bytes);
    if constexpr (!Opaque)
        b = _mm_srli_epi16(_mm_mullo_epi16(b, _mm256_castsi256_si128(k.weight)), 8);
    const __m128i full = _mm_cmpeq_epi16(b, _mm_set1_epi16(255));
    const __m128i keepAll = _mm_or_si128(full, _mm_cmpeq_epi16(b, _mm_setzero_si128()));
    const __m128i weight = _mm_sub_epi16(b, full);
    const __m256i spreadLow = _mm256_set_epi8(11, 10, 11, 10, 11, 10, 11, 10, 9, 8, 9, 8, 9, 8, 9,
                                              8, 3, 2, 3, 2, 3, 2, 3, 2, 1, 0, 1, 0, 1, 0, 1, 0);
    const __m256i spreadHigh =
        _mm256_set_epi8(15, 14, 15, 14, 15, 14, 15, 14, 13, 12, 13, 12, 13, 12, 13, 12, 7, 6, 7, 6,
                        7, 6, 7, 6, 5, 4, 5, 4, 5, 4, 5, 4);
    const __m256i twice = _mm256_broadcastsi128_si256(_mm_slli_epi16(weight, 1));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i d = _mm256_maskz_loadu_epi32(lanes, target);
    const __m256i dLow = _mm256_unpacklo_epi8(d, zero), dHigh = _mm256_unpackhi_epi8(d, zero);
    const __m256i low = _mm256_add_epi16(
        dLow, _mm256_mulhi_epi16(
                  _mm256_slli_epi16(_mm256_sub_epi16(k.tintLow8, dLow), 7),
                  _mm256_shuffle_epi8(twice, spreadLow)));
    const __m256i high = _mm256_add_epi16(
        dHigh,
        _mm256_mulhi_epi16(
            _mm256_slli_epi16(_mm256_sub_epi16(k.tintHigh8, dHigh), 7),
            _mm256_shuffle_epi8(twice, spreadHigh)));
    const __m256i keep =
        _mm256_or_si256(_mm256_cvtepi16_epi32(keepAll), k.colourMask8);
    _mm256_mask_storeu_epi32(target, lanes,
                             _mm256_and_si256(_mm256_packus_epi16(low, high), keep));
}

// Two rows of up to eight pixels in one 512-bit step: the first row in
// pixels 0 to 7, the second in 8 to 15, each blended as BlendGlyphRow
// blends its lane.
template <bool Opaque>
VELMORA_AVX512 VELMORA_STEP void BlendGlyphRowPair(const GlyphConstants& k, const uint8_t* alpha,
                                                   const uint8_t* nextAlpha, uint32_t* target,
                                                   uint32_t* nextTarget, __mmask8 lanes)
{
    const __m128i bytes = _mm_unpacklo_epi64(_mm_maskz_loadu_epi8(lanes, alpha),
                                             _mm_maskz_loadu_epi8(lanes, nextAlpha));
    __m256i b = _mm256_cvtepu8_epi16(bytes);
    if constexpr (!Opaque)
        b = _mm256_srli_epi16(_mm256_mullo_epi16(b, k.weight), 8);
    const __m256i full = _mm256_cmpeq_epi16(b, _mm256_set1_epi16(255));
    const __m256i keepAll = _mm256_or_si256(full, _mm256_cmpeq_epi16(b, _mm256_setzero_si256()));
    const __m256i weight = _mm256_sub_epi16(b, full);
    const __m512i spreadLow =
        _mm512_set_epi16(13, 13, 13, 13, 12, 12, 12, 12, 9, 9, 9, 9, 8, 8, 8, 8, 5, 5, 5, 5, 4, 4,
                         4, 4, 1, 1, 1, 1, 0, 0, 0, 0);
    const __m512i spreadHigh =
        _mm512_set_epi16(15, 15, 15, 15, 14, 14, 14, 14, 11, 11, 11, 11, 10, 10, 10, 10, 7, 7, 7, 7,
                         6, 6, 6, 6, 3, 3, 3, 3, 2, 2, 2, 2);
    const __m512i twice = _mm512_maskz_broadcast_i64x4(0xFF, _mm256_slli_epi16(weight, 1));
    const __m512i zero = _mm512_setzero_si512();
    // The second row's pixels put over the high half.
    const __m512i first = _mm512_maskz_broadcast_i64x4(0xFF, _mm256_maskz_loadu_epi32(lanes, target));
    const __m512i d =
        _mm512_mask_broadcast_i64x4(first, 0xF0, _mm256_maskz_loadu_epi32(lanes, nextTarget));
    const __m512i dLow = _mm512_unpacklo_epi8(d, zero), dHigh = _mm512_unpackhi_epi8(d, zero);
    const __m512i low = _mm512_add_epi16(
        dLow, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(k.tintLow, dLow), 7),
                                 _mm512_permutexvar_epi16(spreadLow, twice)));
    const __m512i high = _mm512_add_epi16(
        dHigh, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(k.tintHigh, dHigh), 7),
                                  _mm512_permutexvar_epi16(spreadHigh, twice)));
    const __m512i keep =
        _mm512_or_si512(_mm512_maskz_cvtepi16_epi32(0xFFFF, keepAll), k.colourMask);
    const __m512i blended = _mm512_and_si512(_mm512_packus_epi16(low, high), keep);
    _mm512_mask_storeu_epi32(target, lanes, blended);
    _mm512_mask_storeu_epi32(nextTarget - 8, __mmask16(unsigned(lanes) << 8), blended);
}

// The rows of one clipped piece: a glyph row is usually one step, whose
// lanes are fixed for the piece.
template <bool Opaque>
VELMORA_AVX512 void BlendGlyphRows(const GlyphConstants& k, const uint8_t* alpha,
                                   std::ptrdiff_t alphaPitch, uint8_t* target,
                                   std::ptrdiff_t rowStep, int32_t count, int32_t rows)
{
    if (count <= 8) {
        const __mmask8 lanes = __mmask8((1u << count) - 1);
        int32_t j = 0;
        for (; j + 2 <= rows; j += 2, alpha += 2 * alphaPitch, target += 2 * rowStep)
            BlendGlyphRowPair<Opaque>(k, alpha, alpha + alphaPitch,
                                      reinterpret_cast<uint32_t*>(target),
                                      reinterpret_cast<uint32_t*>(target + rowStep), lanes);
        if (j < rows)
            BlendGlyphRow8<Opaque>(k, alpha, reinterpret_cast<uint32_t*>(target), lanes);
        return;
    }
    if (count <= 16) {
        const __mmask16 lanes = count == 16 ? __mmask16(0xFFFF) : __mmask16((1u << count) - 1);
        for (int32_t j = 0; j < rows; ++j, alpha += alphaPitch, target += rowStep)
            BlendGlyphRow<Opaque>(k, alpha, reinterpret_cast<uint32_t*>(target), lanes);
        return;
    }
    for (int32_t j = 0; j < rows; ++j, alpha += alphaPitch, target += rowStep) {
        auto* row = reinterpret_cast<uint32_t*>(target);
        int32_t i = 0;
        for (; i + 16 <= count; i += 16)
            BlendGlyphRow<Opaque>(k, alpha + i, row + i, __mmask16(0xFFFF));
        if (i < count)
            BlendGlyphRow<Opaque>(k, alpha + i, row + i, __mmask16((1u << (count - i)) - 1));
    }
}

template <bool Opaque>
VELMORA_AVX512 void DrawPieces(const GlyphBlit& blit, const TransformedPiece* pieces, int count)
{
    const GlyphConstants k(blit);
    const RasterBounds& b = blit.bounds;
    const float pageRight = float(blit.pageWidth), pageBottom = float(blit.pageHeight);
    for (int i = 0; i < count; ++i) {
        const TransformedPiece& piece = pieces[i];
        // The source rectangle clamped to the page, as the drawing clamps it.
        const float left = piece.left < 0 ? 0 : piece.left;
        const float top = piece.top < 0 ? 0 : piece.top;
        const float right = piece.right > pageRight ? pageRight : piece.right;
        const float bottom = piece.bottom > pageBottom ? pageBottom : piece.bottom;
        if (!(left < right && top < bottom))
            continue;
        int32_t sx0 = int32_t(left), sy0 = int32_t(top);
        int64_t n = int32_t(right) - sx0, m = int32_t(bottom) - sy0;
        int64_t x = TruncateCoordinate(piece.x), y = TruncateCoordinate(piece.y);
        ClipSpan(x, n, sx0, b.left, b.right);
        ClipSpan(y, m, sy0, b.top, b.bottom);
        if (n <= 0 || m <= 0)
            continue;
        const uint8_t* alpha = blit.coverage + std::ptrdiff_t(sy0) * blit.coveragePitch + sx0;
        uint8_t* target = blit.firstRow + std::ptrdiff_t(int32_t(y)) * blit.rowStep + 4 * x;
        BlendGlyphRows<Opaque>(k, alpha, blit.coveragePitch, target, blit.rowStep, int32_t(n),
                               int32_t(m));
    }
}

} // namespace

bool PrepareGlyphBlitLocked(C_Surface* page, C_Surface* target, const C_Rect* clip,
                            DrawParams& params, GlyphBlit& blit)
{
    if (!UseWideRoutines || !UseAvx2Routines || !UseAvx512Routines ||
        ActiveDrawRecorder != nullptr)
        return false;
    // Unscaled, unturned, unmirrored, without adjustments, and no key of
    // the page's own.
    const DrawParams& p = params;
    if (page == nullptr || target == nullptr || page == target || page->colour != nullptr ||
        p.angle != 0 || !(p.scale.x == 1 && p.scale.y == 1) || p.mirrorX != 0 || p.mirrorY != 0 ||
        p.brightnessEnabled == 1 || p.contrastEnabled == 1 || p.keyEnabled == 1)
        return false;
    // The frame: a colour image of a known format and no alpha image.
    C_Channel* colour = nullptr;
    C_Channel* alpha = nullptr;
    target->FindColourAndAlpha(&colour, &alpha);
    C_Image* frame = colour != nullptr ? colour->image : nullptr;
    if (frame == nullptr || FindPixelFormatInfo(frame->format) == nullptr ||
        !BindRasterImages(frame, alpha != nullptr ? alpha->image : nullptr))
        return false;
    const RasterTarget& t = RasterState.target;
    if (t.image == nullptr || t.alphaImage != nullptr || !IsDrawableFormat(t.format) ||
        t.rowStep % 4 != 0 || !IsByteLayout(t.format))
        return false;
    // The page: an 8-bit alpha device copy and no colour one.
    page->FindColourAndAlpha(&colour, &alpha);
    if (colour != nullptr && colour->deviceCopy != nullptr)
        return false;
    const C_Image* coverage = alpha != nullptr ? alpha->deviceCopy : nullptr;
    const PixelFormatInfo* coverageInfo =
        coverage != nullptr ? FindPixelFormatInfo(coverage->format) : nullptr;
    if (coverageInfo == nullptr || coverageInfo->bitsPerPixel != 8 || !HoldsPixels(coverage, 8))
        return false;
    RasterBounds bounds = ViewportBounds(nullptr, t.width, t.height);
    ClampBounds(bounds, t.width, t.height, clip);
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom)
        return false;
    // The opacity weight, as the drawing computes it; above 256 the scalar
    // routine draws.
    if (p.opacity == 0)
        return false;
    int32_t weight = 256;
    if (p.opacity > 0)
        weight = p.opacity * 256.0f < 65536.0f ? int32_t(p.opacity * 256.0f) : 65536;
    if (weight > 256)
        return false;
    params.tintEnabled = 1;
    blit.firstRow = t.firstRow;
    blit.rowStep = t.rowStep;
    blit.coverage = coverage->pixels;
    blit.coveragePitch = coverage->pitch;
    blit.pageWidth = coverage->width;
    blit.pageHeight = coverage->height;
    blit.bounds = bounds;
    blit.tint = LastTint.Pack(t.format.format, params.tintColour);
    blit.colourMask = t.format.mask[0] | t.format.mask[1] | t.format.mask[2];
    blit.weight = weight;
    return true;
}

void DrawGlyphPiecesLocked(const GlyphBlit& blit, const TransformedPiece* pieces, int count)
{
    if (blit.weight == 256)
        DrawPieces<true>(blit, pieces, count);
    else
        DrawPieces<false>(blit, pieces, count);
}

#else

bool PrepareGlyphBlitLocked(C_Surface*, C_Surface*, const C_Rect*, DrawParams&, GlyphBlit&)
{
    return false;
}

void DrawGlyphPiecesLocked(const GlyphBlit&, const TransformedPiece*, int) {}

#endif
