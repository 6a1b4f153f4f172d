// Private to the row routines: the pixel pipeline in its scalar form, the
// source fetchers of the three geometric paths and the generic row loop of
// the blend and full families. Every choice that is constant for a call is
// a template argument, so the loops test only per-pixel data.
#pragma once

#include <cstdint>

#include "render/RasterState.h"
#include "render/draw/RowRoutines.h"

// The call's colour values, copied out of the working set once per row so
// the loop keeps them in registers.
struct PixelContext {
    std::uint32_t sourceMask[3];
    std::uint32_t sourceShift[3];
    std::uint32_t targetMask[3];
    std::uint32_t targetShift[3];
    std::int32_t tint[3];
    std::uint32_t packedTint;
    std::int32_t weight;
    const std::uint8_t (*adjusted)[256];

    explicit PixelContext(const RasterWorkingSet& state)
    {
        const SamplerState& s = state.sampler;
        for (int i = 0; i < 3; ++i) {
            sourceMask[i] = s.sourceFormat.mask[i];
            sourceShift[i] = s.sourceFormat.shift[i];
            targetMask[i] = state.target.format.mask[i];
            targetShift[i] = state.target.format.shift[i];
        }
        tint[0] = s.tintRed;
        tint[1] = s.tintGreen;
        tint[2] = s.tintBlue;
        packedTint = s.tint;
        weight = s.weight;
        adjusted = SamplerWork.adjusted;
    }

    void SplitSource(std::uint32_t pixel, std::int32_t c[3]) const
    {
        for (int i = 0; i < 3; ++i)
            c[i] = std::int32_t((pixel & sourceMask[i]) >> sourceShift[i]);
    }
    void SplitTarget(std::uint32_t pixel, std::int32_t c[3]) const
    {
        for (int i = 0; i < 3; ++i)
            c[i] = std::int32_t((pixel & targetMask[i]) >> targetShift[i]);
    }
    // Red, green and blue shifted into place; every other bit is 0.
    std::uint32_t Rebuild(const std::int32_t c[3]) const
    {
        return ((std::uint32_t(c[0]) << targetShift[0]) & targetMask[0]) |
            ((std::uint32_t(c[1]) << targetShift[1]) & targetMask[1]) |
            ((std::uint32_t(c[2]) << targetShift[2]) & targetMask[2]);
    }
};

inline std::int32_t BlendComponent(std::int32_t d, std::int32_t c, std::int32_t b)
{
    return d + (((c - d) * b) >> 8);
}

// Pipeline steps 3 to 5 for a pixel of weight b > 0 and colour c. RawAtFull
// writes `raw` (the 32-bit source pixel or the packed tint) at full weight,
// as the blend family does; the full family rebuilds the pixel instead.
template <bool TargetAlpha, bool RawAtFull>
inline void StorePipelinePixel(const PixelContext& k, std::uint32_t* target, std::uint8_t* coverage,
                               std::int32_t b, const std::int32_t c[3], std::uint32_t raw)
{
    if (b >= 255) {
        if constexpr (TargetAlpha)
            *coverage = 255;
        *target = RawAtFull ? raw : k.Rebuild(c);
        return;
    }
    if constexpr (TargetAlpha) {
        std::int32_t a = *coverage;
        if (a != 255) {
            // a < 255 and 0 < b < 255 keep a' between 1 and 255 and the
            // new weight at most 256.
            a += ((256 - a) * b) >> 8;
            *coverage = std::uint8_t(a);
            b = b * 256 / a;
        }
    }
    std::int32_t d[3];
    k.SplitTarget(*target, d);
    for (int i = 0; i < 3; ++i)
        d[i] = BlendComponent(d[i], c[i], b);
    *target = k.Rebuild(d);
}

// Nearest sampling clamps to the source rectangle: at or past the right
// edge the last column, before the left edge the first. Testing the right
// edge first keeps an empty rectangle (sx0 == sx1) inside the image.
inline std::int32_t ClampNearest(std::int32_t index, std::int32_t first, std::int32_t end)
{
    if (index >= end)
        index = end - 1;
    if (index < first)
        index = first;
    return index;
}

// Bilinear sampling clamps to the rectangle with its far edge allowed; an
// index at the image edge wraps to the opposite edge.
inline std::int32_t ClampBilinear(std::int32_t index, std::int32_t first, std::int32_t end,
                                  std::int32_t size)
{
    if (index > end)
        index = end;
    if (index < first)
        index = first;
    return index >= size ? index - size : index;
}

// 16.16 coordinates advance with wrap-around: a coordinate that left the
// int32 range is clamped like any other one far outside the source.
inline std::int32_t StepFixed(std::int32_t start, std::int32_t step, std::int32_t n)
{
    return std::int32_t(std::uint32_t(start) + std::uint32_t(step) * std::uint32_t(n));
}

inline std::int32_t Lerp16(std::int32_t a, std::int32_t b, std::int32_t f)
{
    return a + (((b - a) * f) >> 16);
}

// Source fetchers: At(i) places the fetcher on the row's i-th pixel, then
// Pixel() and Alpha() (nearest) or Colour() and Alpha() (bilinear) read it.
template <bool Mirror> struct DirectFetch {
    const std::uint32_t* source;
    const std::uint8_t* alpha;
    std::int32_t at = 0;
    explicit DirectFetch(const SamplerState& s)
        : source(s.directSource)
        , alpha(s.directSourceAlpha)
    {
    }
    void At(std::int32_t i) { at = Mirror ? -i : i; }
    std::uint32_t Pixel() const { return source[at]; }
    std::int32_t Alpha() const { return alpha[at]; }
};

struct ScaledFetch {
    const std::uint32_t* row;
    const std::uint8_t* alphaRow;
    const std::int32_t* columns;
    std::int32_t column = 0;
    explicit ScaledFetch(const SamplerState& s)
        : columns(SamplerWork.columns)
    {
        std::int32_t y = ClampNearest(s.v >> 16, s.sy0, s.sy1);
        row = s.sourceBase != nullptr ? s.sourceBase + std::ptrdiff_t(y) * s.sourcePitch : nullptr;
        alphaRow = s.sourceAlphaBase != nullptr
            ? s.sourceAlphaBase + std::ptrdiff_t(y) * s.sourceAlphaPitch
            : nullptr;
    }
    void At(std::int32_t i) { column = columns[i]; }
    std::uint32_t Pixel() const { return row[column]; }
    std::int32_t Alpha() const { return alphaRow[column]; }
};

struct RotatedFetch {
    const std::uint32_t* base;
    const std::uint8_t* alphaBase;
    std::int32_t pitch, alphaPitch;
    std::int32_t u, v, du, dv;
    std::int32_t sx0, sy0, sx1, sy1;
    std::ptrdiff_t at = 0, alphaAt = 0;
    explicit RotatedFetch(const SamplerState& s)
        : base(s.sourceBase)
        , alphaBase(s.sourceAlphaBase)
        , pitch(s.sourcePitch)
        , alphaPitch(s.sourceAlphaPitch)
        , u(s.u)
        , v(s.v)
        , du(s.du)
        , dv(s.dv)
        , sx0(s.sx0)
        , sy0(s.sy0)
        , sx1(s.sx1)
        , sy1(s.sy1)
    {
    }
    void At(std::int32_t i)
    {
        std::int32_t x = ClampNearest(StepFixed(u, du, i) >> 16, sx0, sx1);
        std::int32_t y = ClampNearest(StepFixed(v, dv, i) >> 16, sy0, sy1);
        at = std::ptrdiff_t(y) * pitch + x;
        alphaAt = std::ptrdiff_t(y) * alphaPitch + x;
    }
    std::uint32_t Pixel() const { return base[at]; }
    std::int32_t Alpha() const { return alphaBase[alphaAt]; }
};

// Bilinear fetchers keep the four neighbours' offsets and the fractions.
struct BilinearTaps {
    std::ptrdiff_t p00 = 0, p10 = 0, p01 = 0, p11 = 0;
    std::ptrdiff_t a00 = 0, a10 = 0, a01 = 0, a11 = 0;
    std::int32_t fu = 0, fv = 0;
};

struct BilinearBase {
    const std::uint32_t* base;
    const std::uint8_t* alphaBase;
    std::int32_t pitch, alphaPitch;
    std::int32_t sx0, sy0, sx1, sy1, width, height;
    BilinearTaps taps;
    PixelContext const* k = nullptr;

    explicit BilinearBase(const SamplerState& s)
        : base(s.sourceBase)
        , alphaBase(s.sourceAlphaBase)
        , pitch(s.sourcePitch)
        , alphaPitch(s.sourceAlphaPitch)
        , sx0(s.sx0)
        , sy0(s.sy0)
        , sx1(s.sx1)
        , sy1(s.sy1)
        , width(s.sourceWidth)
        , height(s.sourceHeight)
    {
    }
    void SetRows(std::int32_t v)
    {
        std::int32_t y0 = ClampBilinear(v >> 16, sy0, sy1, height);
        std::int32_t y1 = ClampBilinear((v >> 16) + 1, sy0, sy1, height);
        taps.fv = v & 0xFFFF;
        taps.p00 = std::ptrdiff_t(y0) * pitch;
        taps.p01 = std::ptrdiff_t(y1) * pitch;
        taps.a00 = std::ptrdiff_t(y0) * alphaPitch;
        taps.a01 = std::ptrdiff_t(y1) * alphaPitch;
    }
    void Colour(const PixelContext& context, std::int32_t c[3], const BilinearTaps& t) const
    {
        std::int32_t q00[3], q10[3], q01[3], q11[3];
        context.SplitSource(base[t.p00], q00);
        context.SplitSource(base[t.p10], q10);
        context.SplitSource(base[t.p01], q01);
        context.SplitSource(base[t.p11], q11);
        for (int i = 0; i < 3; ++i) {
            std::int32_t top = Lerp16(q00[i], q10[i], t.fu);
            std::int32_t bottom = Lerp16(q01[i], q11[i], t.fu);
            c[i] = Lerp16(top, bottom, t.fv);
        }
    }
    std::int32_t Alpha(const BilinearTaps& t) const
    {
        std::int32_t top = Lerp16(alphaBase[t.a00], alphaBase[t.a10], t.fu);
        std::int32_t bottom = Lerp16(alphaBase[t.a01], alphaBase[t.a11], t.fu);
        return Lerp16(top, bottom, t.fv);
    }
};

struct BilinearScaledFetch : BilinearBase {
    const std::int32_t* columns;
    const std::int32_t* nextColumns;
    const std::int32_t* fractions;
    BilinearTaps rowTaps;
    BilinearTaps current;
    explicit BilinearScaledFetch(const SamplerState& s)
        : BilinearBase(s)
        , columns(SamplerWork.columns)
        , nextColumns(SamplerWork.nextColumns)
        , fractions(SamplerWork.fractions)
    {
        SetRows(s.v);
        rowTaps = taps;
    }
    void At(std::int32_t i)
    {
        std::int32_t x0 = columns[i], x1 = nextColumns[i];
        current.fu = fractions[i];
        current.fv = rowTaps.fv;
        current.p00 = rowTaps.p00 + x0;
        current.p10 = rowTaps.p00 + x1;
        current.p01 = rowTaps.p01 + x0;
        current.p11 = rowTaps.p01 + x1;
        current.a00 = rowTaps.a00 + x0;
        current.a10 = rowTaps.a00 + x1;
        current.a01 = rowTaps.a01 + x0;
        current.a11 = rowTaps.a01 + x1;
    }
    void Colour(const PixelContext& context, std::int32_t c[3]) const
    {
        BilinearBase::Colour(context, c, current);
    }
    std::int32_t Alpha() const { return BilinearBase::Alpha(current); }
};

struct BilinearRotatedFetch : BilinearBase {
    std::int32_t u, v, du, dv;
    explicit BilinearRotatedFetch(const SamplerState& s)
        : BilinearBase(s)
        , u(s.u)
        , v(s.v)
        , du(s.du)
        , dv(s.dv)
    {
    }
    void At(std::int32_t i)
    {
        std::int32_t uu = StepFixed(u, du, i);
        SetRows(StepFixed(v, dv, i));
        std::int32_t x0 = ClampBilinear(uu >> 16, sx0, sx1, width);
        std::int32_t x1 = ClampBilinear((uu >> 16) + 1, sx0, sx1, width);
        taps.fu = uu & 0xFFFF;
        taps.p10 = taps.p00 + x1;
        taps.p11 = taps.p01 + x1;
        taps.p00 += x0;
        taps.p01 += x0;
        taps.a10 = taps.a00 + x1;
        taps.a11 = taps.a01 + x1;
        taps.a00 += x0;
        taps.a01 += x0;
    }
    void Colour(const PixelContext& context, std::int32_t c[3]) const
    {
        BilinearBase::Colour(context, c, taps);
    }
    std::int32_t Alpha() const { return BilinearBase::Alpha(taps); }
};

// The whole pipeline over one row: weight, colour (tint, or the sampled
// colour with its adjustments), then the store. Bilinear fetchers deliver
// components, nearest ones a pixel; with Tint the source colour is never
// read (an alpha-only source has none).
template <class Fetch, bool Bilinear, bool SourceAlpha, bool TargetAlpha, bool Tint, bool Adjust,
          bool RawAtFull>
void PipelineRow(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    const PixelContext k(state);
    Fetch fetch(s);
    std::uint32_t* target = s.targetRow;
    std::uint8_t* coverage = s.targetAlphaRow;
    const std::int32_t count = s.count;
    for (std::int32_t i = 0; i < count; ++i) {
        fetch.At(i);
        std::int32_t b = k.weight;
        if constexpr (SourceAlpha)
            b = (fetch.Alpha() * k.weight) >> 8;
        if (b == 0)
            continue;
        std::int32_t c[3];
        std::uint32_t raw = k.packedTint;
        if constexpr (Tint) {
            c[0] = k.tint[0];
            c[1] = k.tint[1];
            c[2] = k.tint[2];
        } else {
            if constexpr (Bilinear) {
                fetch.Colour(k, c);
            } else {
                raw = fetch.Pixel();
                k.SplitSource(raw, c);
            }
            if constexpr (Adjust) {
                for (int j = 0; j < 3; ++j)
                    c[j] = k.adjusted[j][c[j]];
            }
        }
        StorePipelinePixel<TargetAlpha, RawAtFull>(k, target + i,
                                                   TargetAlpha ? coverage + i : nullptr, b, c, raw);
    }
}

// The eight source-alpha / target-alpha / tint forms of one pipeline row.
template <class Fetch, bool Bilinear, bool Adjust, bool RawAtFull>
RowRoutine PickPipelineRow(const RoutineNeeds& needs)
{
#define VELMORA_ROW(sa, ta, tint) PipelineRow<Fetch, Bilinear, sa, ta, tint, Adjust, RawAtFull>
    static constexpr RowRoutine table[2][2][2] = {
        {{VELMORA_ROW(false, false, false), VELMORA_ROW(false, false, true)},
         {VELMORA_ROW(false, true, false), VELMORA_ROW(false, true, true)}},
        {{VELMORA_ROW(true, false, false), VELMORA_ROW(true, false, true)},
         {VELMORA_ROW(true, true, false), VELMORA_ROW(true, true, true)}},
    };
#undef VELMORA_ROW
    return table[needs.sourceAlpha][needs.targetAlpha][needs.tint];
}
