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
    __m128i weight; // W in every 16-bit lane
    __m256i colourMask; // the frame's colour bits of eight pixels
    __m512i tintWords; // the packed tint's bytes of eight pixels, each in a 16-bit lane
    VELMORA_AVX512 explicit GlyphConstants(const GlyphBlit& blit)
        : weight(_mm_set1_epi16(short(blit.weight)))
        , colourMask(_mm256_set1_epi32(int(blit.colourMask)))
        , tintWords(_mm512_cvtepu8_epi16(_mm256_set1_epi32(int(blit.tint))))
    {
    }
};

// Up to eight pixels of a row (the lanes) blended towards the tint by
// weights b = (alpha x W) >> 8, the alphas themselves when opaque: each
// byte becomes d + ((c - d) * b >> 8), b = 255 blending as 256, and the
// byte outside the colour is cleared unless b is 0 or 255, where all four
// bytes keep the blend's values (the target's, or the tint's). These are
// the tinted mask rows' values, lane for lane; they go without their
// shortcuts for empty and full rows, whose branches miss more often than
// they save on glyph rows. Every byte of the eight pixels has a 16-bit
// lane of its own, in pixel order, so that a pixel's weight spreads over
// its four lanes by one permutation and the bytes go back by one
// narrowing; (c - d) x 128 and 2 x b (b <= 256) fit signed 16-bit lanes,
// and their signed high product is (c - d) * b >> 8.
template <bool Opaque>
VELMORA_AVX512 VELMORA_STEP void BlendGlyphRow(const GlyphConstants& k, const uint8_t* alpha,
                                               uint32_t* target, __mmask8 lanes)
{
    __m128i b = _mm_cvtepu8_epi16(_mm_maskz_loadu_epi8(lanes, alpha));
    if constexpr (!Opaque)
        b = _mm_srli_epi16(_mm_mullo_epi16(b, k.weight), 8);
    const __mmask8 full = _mm_cmpeq_epi16_mask(b, _mm_set1_epi16(255));
    const __mmask8 between = __mmask8(~unsigned(full) & unsigned(_mm_test_epi16_mask(b, b)));
    const __m128i twice = _mm_slli_epi16(_mm_mask_add_epi16(b, full, b, _mm_set1_epi16(1)), 1);
    const __m512i spread = _mm512_set_epi16(7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3,
                                            3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    const __m512i weights = _mm512_permutexvar_epi16(spread, _mm512_castsi128_si512(twice));
    const __m512i d = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi32(lanes, target));
    const __m512i blended = _mm512_add_epi16(
        d, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(k.tintWords, d), 7), weights));
    const __m256i bytes = _mm512_maskz_cvtepi16_epi8(~__mmask32(0), blended);
    _mm256_mask_storeu_epi32(target, lanes,
                             _mm256_mask_and_epi32(bytes, between, bytes, k.colourMask));
}

// The rows of one clipped piece, eight pixels a step: a glyph row is
// usually one step, whose lanes are fixed for the piece.
template <bool Opaque>
VELMORA_AVX512 void BlendGlyphRows(const GlyphConstants& k, const uint8_t* alpha,
                                   std::ptrdiff_t alphaPitch, uint8_t* target,
                                   std::ptrdiff_t rowStep, int32_t count, int32_t rows)
{
    if (count <= 8) {
        const __mmask8 lanes = __mmask8((1u << count) - 1);
        for (int32_t j = 0; j < rows; ++j, alpha += alphaPitch, target += rowStep)
            BlendGlyphRow<Opaque>(k, alpha, reinterpret_cast<uint32_t*>(target), lanes);
        return;
    }
    const __mmask8 last = __mmask8((1u << (count % 8 == 0 ? 8 : count % 8)) - 1);
    for (int32_t j = 0; j < rows; ++j, alpha += alphaPitch, target += rowStep) {
        auto* row = reinterpret_cast<uint32_t*>(target);
        int32_t i = 0;
        for (; i + 8 < count; i += 8)
            BlendGlyphRow<Opaque>(k, alpha + i, row + i, __mmask8(0xFF));
        BlendGlyphRow<Opaque>(k, alpha + i, row + i, last);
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
