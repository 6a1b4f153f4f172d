#include "render/draw/DrawTransformed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/ErrorState.h"
#include "core/Rect.h"
#include "image/Image.h"
#include "image/ImageFill.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/RasterState.h"
#include "render/Surface.h"
#include "render/draw/PixelPipeline.h"
#include "render/draw/RowRoutines.h"

namespace {

using std::int32_t;
using std::int64_t;
using std::uint32_t;

constexpr float Pi = 3.1415927f;
constexpr int64_t OneFixed = 65536;
constexpr int64_t HalfFixed = 0x8000;
// Rotated corners within this many pixels of the origin are scanned edge by
// edge in 16.16; farther ones (only huge scales reach them) take the
// per-row intersection, which needs no walk along the edge.
constexpr float ScanLimit = 16384.0f;

// A float to 16.16 or to a step: truncated toward zero and saturated to
// the int32 range (its negation still fits); NaN gives 0.
int32_t SaturateFixed(double value)
{
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483647.0)
        return -2147483647;
    return int32_t(value);
}

// trunc(value x 65536) >> 16, saturated like TruncateCoordinate.
int32_t FloorThroughFixed(float value)
{
    double fixed = double(value) * 65536.0;
    if (!(fixed > -9.0e15 && fixed < 9.0e15))
        return value != value ? 0 : value > 0 ? (1 << 29) : -(1 << 29);
    int64_t whole = int64_t(fixed) >> 16;
    return int32_t(std::clamp<int64_t>(whole, -(1 << 29), 1 << 29));
}

// True for the 32-bit layouts that are drawn: integer channels, red, green
// and blue at most 8 bits wide, so every blend stays within 32 bits.
bool IsDrawableFormat(const PixelFormatInfo& info)
{
    return info.bitsPerPixel == 32 && info.channelKind == ChannelKinds::Unsigned &&
        info.bits[RedChannel] <= 8 && info.bits[GreenChannel] <= 8 && info.bits[BlueChannel] <= 8;
}

// True when the image's buffer holds its rows at the given depth.
bool HoldsPixels(const C_Image* image, uint32_t bitsPerPixel)
{
    if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0 ||
        image->pitch <= 0)
        return false;
    uint64_t rowLength = RowBytesFor(image->width, bitsPerPixel);
    return uint64_t(image->pitch) >= rowLength &&
        uint64_t(image->height - 1) * uint64_t(image->pitch) + rowLength <= image->pixelBytes;
}

bool IsByteLayout(const PixelFormatInfo& info)
{
    for (int i = 0; i < 3; ++i)
        if (info.shift[i] % 8 != 0 || info.shift[i] > 24 || info.mask[i] != 0xFFu << info.shift[i])
            return false;
    return true;
}

// The call's source: its colour copy (none for an alpha-only source), its
// usable alpha copy, its size and its layout.
struct DrawSource {
    const C_Image* colour = nullptr;
    const C_Image* alpha = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    PixelFormatInfo format;
};

// The source rectangle, resolved and clamped to the source.
struct SourceArea {
    float left = 0, top = 0, right = 0, bottom = 0;
    int32_t sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    float width = 0, height = 0;
};

// Everything the geometric paths read besides RasterState.
struct DrawCall {
    DrawParams* params = nullptr;
    DrawSource source;
    SourceArea area;
    float px = 0, py = 0;
    RoutineNeeds needs;
    bool mirrorX = false, mirrorY = false;
};

// Picks the source images. False: no device copy at all. A source that
// cannot be drawn (wrong depth, too few pixels) comes back with size 0.
bool FindSource(C_Surface* surface, DrawParams& params, DrawSource& out)
{
    C_Channel* colourChannel =
        surface != nullptr ? surface->FindChannel(ChannelIds::Colour) : nullptr;
    C_Channel* alphaChannel =
        surface != nullptr ? surface->FindChannel(ChannelIds::Alpha) : nullptr;
    const C_Image* colour = colourChannel != nullptr ? colourChannel->deviceCopy : nullptr;
    const C_Image* alpha = alphaChannel != nullptr ? alphaChannel->deviceCopy : nullptr;
    if (colour == nullptr && alpha == nullptr)
        return false;
    PixelFormatInfo alphaInfo;
    bool alphaUsable = alpha != nullptr && GetPixelFormatInfo(alpha->format, &alphaInfo) &&
        alphaInfo.bitsPerPixel == 8 && HoldsPixels(alpha, 8);
    if (colour == nullptr) {
        // Alpha only: drawn in the tint colour, described by the target's
        // layout, which a target of unknown format does not give.
        params.tintEnabled = 1;
        if (RasterState.target.image == nullptr)
            return Fail(ErrorCodes::UnknownPixelFormat);
        out.format = RasterState.target.format;
        if (alphaUsable) {
            out.alpha = alpha;
            out.width = alpha->width;
            out.height = alpha->height;
        }
        return true;
    }
    if (!GetPixelFormatInfo(colour->format, &out.format))
        return Fail(ErrorCodes::UnknownPixelFormat);
    // Rows are stepped in whole pixels.
    if (!IsDrawableFormat(out.format) || !HoldsPixels(colour, 32) || colour->pitch % 4 != 0)
        return true;
    out.colour = colour;
    out.width = colour->width;
    out.height = colour->height;
    // An alpha copy smaller than the colour copy would be read past its end.
    if (alphaUsable && alpha->width >= colour->width && alpha->height >= colour->height)
        out.alpha = alpha;
    return true;
}

// Resolves and clamps the source rectangle; false when nothing is left.
bool ResolveSourceArea(const C_Rect* sourceRect, const DrawSource& source, SourceArea& area)
{
    area.left = 0;
    area.top = 0;
    area.right = float(source.width);
    area.bottom = float(source.height);
    if (sourceRect != nullptr) {
        C_Rect rect(sourceRect->x1, sourceRect->y1, sourceRect->x2, sourceRect->y2,
                    sourceRect->anchor1, sourceRect->anchor2, C_Vector2D());
        ResolveRect(&rect, AbsoluteRect(0, 0, area.right, area.bottom), nullptr, nullptr);
        area.left = rect.x1 < 0 ? 0 : rect.x1;
        area.top = rect.y1 < 0 ? 0 : rect.y1;
        area.right = rect.x2 > area.right ? area.right : rect.x2;
        area.bottom = rect.y2 > area.bottom ? area.bottom : rect.y2;
    }
    if (!(area.left < area.right && area.top < area.bottom))
        return false;
    area.sx0 = int32_t(area.left);
    area.sy0 = int32_t(area.top);
    area.sx1 = int32_t(area.right);
    area.sy1 = int32_t(area.bottom);
    area.width = area.right - area.left;
    area.height = area.bottom - area.top;
    return true;
}

void Rotate(float angleRadians, float& x, float& y)
{
    float s = std::sin(angleRadians), c = std::cos(angleRadians);
    float rx = x * c - y * s;
    float ry = x * s + y * c;
    x = rx;
    y = ry;
}

// The four corners of the scaled rectangle, turned and moved onto the position.
void RotatedCorners(const DrawCall& call, float cx[4], float cy[4])
{
    const DrawParams& p = *call.params;
    float w = call.area.width * p.scale.x, h = call.area.height * p.scale.y;
    const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    float a = p.angle / 180.0f * Pi;
    for (int i = 0; i < 4; ++i) {
        cx[i] = xs[i];
        cy[i] = ys[i];
        Rotate(a, cx[i], cy[i]);
        cx[i] += call.px;
        cy[i] += call.py;
    }
}

// True when the draw certainly misses the bounds.
bool MissesBounds(const DrawCall& call, const RasterBounds& b)
{
    const DrawParams& p = *call.params;
    const SourceArea& area = call.area;
    if (p.angle == 0) {
        int32_t w = area.sx1 - area.sx0, h = area.sy1 - area.sy0;
        if (!(p.scale.x == 1 && p.scale.y == 1)) {
            w = TruncateCoordinate(area.width * p.scale.x);
            h = TruncateCoordinate(area.height * p.scale.y);
        }
        int64_t x = TruncateCoordinate(call.px), y = TruncateCoordinate(call.py);
        return x + w < b.left || y + h < b.top || x > b.right || y > b.bottom;
    }
    float cx[4], cy[4];
    RotatedCorners(call, cx, cy);
    float minX = std::min({cx[0], cx[1], cx[2], cx[3]}),
          maxX = std::max({cx[0], cx[1], cx[2], cx[3]});
    float minY = std::min({cy[0], cy[1], cy[2], cy[3]}),
          maxY = std::max({cy[0], cy[1], cy[2], cy[3]});
    return maxX < float(b.left) || maxY < float(b.top) || minX > float(b.right) ||
        minY > float(b.bottom);
}

// Packs key and tint, splits the tint, computes the weight, the
// adjustments and the routine; fills the sampler state.
void PrepareSampler(DrawCall& call)
{
    SamplerState& s = RasterState.sampler;
    const DrawParams& p = *call.params;
    const DrawSource& src = call.source;
    s = SamplerState();
    s.params = call.params;
    s.sourceFormat = src.format;
    s.left = call.area.left;
    s.top = call.area.top;
    s.right = call.area.right;
    s.bottom = call.area.bottom;
    s.sx0 = call.area.sx0;
    s.sy0 = call.area.sy0;
    s.sx1 = call.area.sx1;
    s.sy1 = call.area.sy1;
    s.sourceWidth = src.width;
    s.sourceHeight = src.height;
    s.px = call.px;
    s.py = call.py;
    if (src.colour != nullptr) {
        s.sourceBase = reinterpret_cast<const uint32_t*>(src.colour->pixels);
        s.sourcePitchBytes = src.colour->pitch;
        s.sourcePitch = src.colour->pitch / 4;
    }
    if (src.alpha != nullptr) {
        s.sourceAlphaBase = src.alpha->pixels;
        s.sourceAlphaPitch = src.alpha->pitch;
    }
    s.key = PackColor(src.format.format, p.keyColour);
    s.tint = PackColor(src.format.format, p.tintColour);
    s.tintRed = int32_t((s.tint & src.format.mask[0]) >> src.format.shift[0]);
    s.tintGreen = int32_t((s.tint & src.format.mask[1]) >> src.format.shift[1]);
    s.tintBlue = int32_t((s.tint & src.format.mask[2]) >> src.format.shift[2]);
    const float brightness[3] = {p.brightness.red, p.brightness.green, p.brightness.blue};
    const float contrast[3] = {p.contrast.red, p.contrast.green, p.contrast.blue};
    for (int i = 0; i < 3; ++i) {
        s.brightness[i] = TruncateCoordinate(brightness[i] * 256.0f);
        s.contrast[i] = TruncateCoordinate(contrast[i] * 256.0f);
    }
    s.brightnessEnabled = p.brightnessEnabled == 1;
    s.contrastEnabled = p.contrastEnabled == 1;
    s.keyEnabled = p.keyEnabled == 1;
    s.tintEnabled = p.tintEnabled == 1;
    s.filter = p.filter != 0;
}

// The weight W and the translucent flag. Opacity above 1 saturates where
// any alpha makes the weight full anyway; a negative or NaN opacity is
// drawn opaque, which keeps every blend weight between 0 and 256.
void ComputeWeight(float opacity, SamplerState& s)
{
    s.translucent = opacity > 0 && opacity < 1;
    if (opacity > 0)
        s.weight = int32_t(std::min(opacity * 256.0f, 65536.0f));
    else
        s.weight = 256;
}

// Folds contrast, brightness and the clamp into one table per component.
void BuildAdjustments(const SamplerState& s)
{
    for (int i = 0; i < 3; ++i) {
        for (int64_t c = 0; c < 256; ++c) {
            int64_t value = c;
            if (s.contrastEnabled)
                value = (((value - 128) * s.contrast[i]) >> 8) + 128;
            if (s.brightnessEnabled)
                value += s.brightness[i];
            SamplerWork.adjusted[i][c] = std::uint8_t(std::clamp<int64_t>(value, 0, 255));
        }
    }
}

void ChooseRoutine(DrawCall& call)
{
    SamplerState& s = RasterState.sampler;
    const DrawParams& p = *call.params;
    RoutineNeeds& n = call.needs;
    bool scaled = !(p.scale.x == 1 && p.scale.y == 1);
    bool rotated = p.angle != 0;
    n.path = rotated ? DrawPath::Rotated : scaled ? DrawPath::Scaled : DrawPath::Direct;
    n.sourceAlpha = call.source.alpha != nullptr;
    n.targetAlpha = RasterState.target.alphaImage != nullptr;
    n.blend = s.translucent || n.sourceAlpha || n.targetAlpha;
    n.adjust = s.brightnessEnabled || s.contrastEnabled;
    n.bilinear = s.filter && (scaled || rotated);
    n.full = n.adjust || n.bilinear;
    n.key = s.keyEnabled;
    n.tint = s.tintEnabled;
    n.mirrorX = call.mirrorX;
    const PixelFormatInfo& t = RasterState.target.format;
    n.bytewise = IsByteLayout(call.source.format) && IsByteLayout(t);
    for (int i = 0; i < 3; ++i)
        n.bytewise = n.bytewise && call.source.format.mask[i] == t.mask[i];
    SamplerWork.colourMask = t.mask[0] | t.mask[1] | t.mask[2];
    if (n.adjust)
        BuildAdjustments(s);
    s.rowRoutine = ChooseRowRoutine(n);
}

std::uint32_t* TargetPixel(int32_t row, int32_t column)
{
    return reinterpret_cast<std::uint32_t*>(RasterState.target.Row(row)) + column;
}

std::uint8_t* TargetCoverage(int32_t row, int32_t column)
{
    const RasterTarget& t = RasterState.target;
    return t.alphaImage != nullptr ? t.AlphaRow(row) + column : nullptr;
}

// Clips one direction of the direct span: start, length and the source
// interval it reads, whose near end moves (or, mirrored, far end).
void ClipDirectSpan(int64_t& start, int64_t& length, int32_t& first, int32_t& end, bool mirrored,
                    int32_t lowBound, int32_t highBound)
{
    if (start + length > highBound)
        length = highBound - start;
    if (start < lowBound) {
        int64_t cut = lowBound - start;
        length -= cut;
        start = lowBound;
        if (length <= 0)
            return;
        if (mirrored)
            end = int32_t(std::max<int64_t>(end - cut, 1));
        else
            first += int32_t(cut);
    }
}

void DrawDirect(DrawCall& call)
{
    SamplerState& s = RasterState.sampler;
    const RasterBounds& b = RasterState.bounds;
    int64_t x = TruncateCoordinate(call.px), y = TruncateCoordinate(call.py);
    int64_t n = s.sx1 - s.sx0, m = s.sy1 - s.sy0;
    ClipDirectSpan(x, n, s.sx0, s.sx1, call.mirrorX, b.left, b.right);
    ClipDirectSpan(y, m, s.sy0, s.sy1, call.mirrorY, b.top, b.bottom);
    if (n <= 0 || m <= 0)
        return;
    const int32_t firstRow = call.mirrorY ? s.sy1 - 1 : s.sy0;
    const int32_t rowStep = call.mirrorY ? -1 : 1;
    const int32_t column = call.mirrorX ? s.sx1 - 1 : s.sx0;
    s.count = int32_t(n);
    s.directStep = call.mirrorX ? -1 : 1;
    // Every address advances by a fixed step per row.
    const RasterTarget& t = RasterState.target;
    std::uint32_t* target = TargetPixel(int32_t(y), int32_t(x));
    std::uint8_t* coverage = TargetCoverage(int32_t(y), int32_t(x));
    const std::ptrdiff_t targetStep = t.rowStep / 4;
    const std::uint32_t* source = s.sourceBase != nullptr
        ? s.sourceBase + std::ptrdiff_t(firstRow) * s.sourcePitch + column
        : nullptr;
    const std::uint8_t* sourceAlpha = s.sourceAlphaBase != nullptr
        ? s.sourceAlphaBase + std::ptrdiff_t(firstRow) * s.sourceAlphaPitch + column
        : nullptr;
    const std::ptrdiff_t sourceStep = std::ptrdiff_t(rowStep) * s.sourcePitch;
    const std::ptrdiff_t sourceAlphaStep = std::ptrdiff_t(rowStep) * s.sourceAlphaPitch;
    const RowRoutine routine = s.rowRoutine;
    for (int32_t j = 0; j < int32_t(m); ++j) {
        s.targetRow = target;
        s.targetAlphaRow = coverage;
        s.directSource = source;
        s.directSourceAlpha = sourceAlpha;
        routine(RasterState);
        target += targetStep;
        if (coverage != nullptr)
            coverage += t.alphaPitch;
        if (source != nullptr)
            source += sourceStep;
        if (sourceAlpha != nullptr)
            sourceAlpha += sourceAlphaStep;
    }
}

bool DrawScaled(DrawCall& call)
{
    SamplerState& s = RasterState.sampler;
    const RasterBounds& b = RasterState.bounds;
    const DrawParams& p = *call.params;
    const float sx = p.scale.x, sy = p.scale.y;
    int32_t x0 = std::max(TruncateCoordinate(call.px + 0.3f), b.left);
    int32_t x1 = std::min(FloorThroughFixed(call.px + call.area.width * sx), b.right - 1);
    int32_t y0 = std::max(TruncateCoordinate(call.py + 0.3f), b.top);
    int32_t y1 = std::min(FloorThroughFixed(call.py + call.area.height * sy + 0.3f), b.bottom);
    if (x0 > x1 || y0 >= y1)
        return true;
    int32_t du = SaturateFixed(65536.0f / sx), dv = SaturateFixed(65536.0f / sy);
    int32_t u0 = SaturateFixed((double(s.left) - double(call.px / sx)) * 65536.0);
    int32_t v0 = SaturateFixed((double(s.top) - double(call.py / sy)) * 65536.0);
    if (call.mirrorX) {
        u0 = SaturateFixed((double(s.right) + double(call.px / sx)) * 65536.0);
        du = -du;
    }
    if (call.mirrorY) {
        v0 = SaturateFixed((double(s.bottom) + double(call.py / sy)) * 65536.0);
        dv = -dv;
    }
    const int32_t count = x1 - x0 + 1;
    if (!SamplerWork.Reserve(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t u = StepFixed(u0, du, x0 + i);
        if (call.needs.full && call.needs.bilinear) {
            SamplerWork.columns[i] = ClampBilinear(u >> 16, s.sx0, s.sx1, s.sourceWidth);
            SamplerWork.nextColumns[i] = ClampBilinear((u >> 16) + 1, s.sx0, s.sx1, s.sourceWidth);
            SamplerWork.fractions[i] = u & 0xFFFF;
            std::uint16_t* lanes = SamplerWork.fractionLanes + 4 * std::ptrdiff_t(i);
            lanes[0] = lanes[1] = lanes[2] = lanes[3] = std::uint16_t(u & 0xFFFF);
        } else {
            SamplerWork.columns[i] = ClampNearest(u >> 16, s.sx0, s.sx1);
        }
    }
    if (call.needs.full && call.needs.bilinear) {
        int32_t begin = 0;
        while (begin < count && SamplerWork.nextColumns[begin] != SamplerWork.columns[begin] + 1)
            ++begin;
        int32_t end = begin;
        while (end < count && SamplerWork.nextColumns[end] == SamplerWork.columns[end] + 1)
            ++end;
        SamplerWork.adjacentBegin = begin;
        SamplerWork.adjacentEnd = end;
    }
    SamplerWork.StartRows(call.source.colour != nullptr &&
                          call.source.colour->pixels == RasterState.target.image->pixels);
    s.du = du;
    s.dv = dv;
    s.count = count;
    s.firstColumn = x0;
    s.lastColumn = x1;
    for (int32_t y = y0; y < y1; ++y) {
        s.u = StepFixed(u0, du, x0);
        s.v = StepFixed(v0, dv, y);
        s.targetRow = TargetPixel(y, x0);
        s.targetAlphaRow = TargetCoverage(y, x0);
        s.rowRoutine(RasterState);
    }
    return true;
}

// Widens a marked row's span; columns outside the bounds are held just
// outside them, which ClampColumns treats the same and keeps in range.
void MarkSpan(int64_t row, int64_t column, const RasterBounds& b)
{
    if (row < b.top || row >= b.bottom)
        return;
    column = std::clamp<int64_t>(column, int64_t(b.left) - 1, b.right);
    Spans.Widen(int32_t(row), int32_t(column));
}

// Scans one edge from P to Q (16.16) into the span table: one mark per
// whole pixel along the longer axis, walking from Q towards P, both ends
// included; the diagonal moves one row per step like a shallow edge.
// The rows in use widen to the rows of P and Q themselves, taken before
// the walk's half pixel: a corner in the lower half of its pixel row
// marks the row below, but that row is not filled.
void ScanEdge(int64_t px, int64_t py, int64_t qx, int64_t qy, const RasterBounds& b)
{
    int64_t rowP = py >> 16, rowQ = qy >> 16;
    Spans.TakeRows(int32_t(std::clamp<int64_t>(std::min(rowP, rowQ), INT32_MIN / 2, INT32_MAX / 2)),
                   int32_t(std::clamp<int64_t>(std::max(rowP, rowQ), INT32_MIN / 2, INT32_MAX / 2)),
                   b);
    int64_t dx = px > qx ? px - qx : qx - px;
    int64_t dy = py > qy ? py - qy : qy - py;
    if (dx == 0 && dy == 0)
        return;
    int64_t x = qx + HalfFixed, y = qy + HalfFixed;
    if (dx >= dy) {
        int64_t stepX = px > qx ? OneFixed : -OneFixed;
        int64_t stepY = ((py - qy) * OneFixed) / dx;
        for (int64_t k = dx >> 16; k >= 0; --k, x += stepX, y += stepY)
            MarkSpan(y >> 16, x >> 16, b);
    } else {
        int64_t stepY = py > qy ? OneFixed : -OneFixed;
        int64_t stepX = ((px - qx) * OneFixed) / dy;
        for (int64_t k = dy >> 16; k >= 0; --k, x += stepX, y += stepY)
            MarkSpan(y >> 16, x >> 16, b);
    }
}

// For corners too far out to walk: each row of the bounds takes the
// columns where its centre line crosses the edges.
void IntersectRows(const float cx[4], const float cy[4], const RasterBounds& b)
{
    for (int32_t row = b.top; row < b.bottom; ++row) {
        double y = row + 0.5;
        bool marked = false;
        for (int e = 0; e < 4; ++e) {
            double x0 = cx[e], y0 = cy[e], x1 = cx[(e + 1) % 4], y1 = cy[(e + 1) % 4];
            if (y0 == y1 || y < std::min(y0, y1) || y > std::max(y0, y1))
                continue;
            double x = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
            x = std::clamp(x, double(b.left) - 1, double(b.right));
            MarkSpan(row, int64_t(std::floor(x)), b);
            marked = true;
        }
        if (marked)
            Spans.TakeRows(row, row, b);
    }
}

// Fills the span table with the rotated rectangle's outline; false when
// the table cannot grow.
bool ScanRotatedOutline(const DrawCall& call)
{
    const RasterBounds& b = RasterState.bounds;
    if (!Spans.Prepare(b))
        return false;
    float cx[4], cy[4];
    RotatedCorners(call, cx, cy);
    bool walkable = true;
    for (int i = 0; i < 4; ++i)
        walkable = walkable && std::fabs(cx[i]) < ScanLimit && std::fabs(cy[i]) < ScanLimit;
    if (!walkable) {
        bool finite = true;
        for (int i = 0; i < 4; ++i)
            finite = finite && std::isfinite(cx[i]) && std::isfinite(cy[i]);
        if (finite)
            IntersectRows(cx, cy, b);
        return true;
    }
    int64_t fx[4], fy[4];
    for (int i = 0; i < 4; ++i) {
        fx[i] = int64_t(double(cx[i]) * 65536.0);
        fy[i] = int64_t(double(cy[i]) * 65536.0);
    }
    for (int e = 0; e < 4; ++e)
        ScanEdge(fx[e], fy[e], fx[(e + 1) % 4], fy[(e + 1) % 4], b);
    return true;
}

bool DrawRotated(DrawCall& call)
{
    SamplerState& s = RasterState.sampler;
    const DrawParams& p = *call.params;
    if (!ScanRotatedOutline(call))
        return false;
    Spans.ClampColumns(RasterState.bounds);
    const float sx = p.scale.x, sy = p.scale.y;
    const float a = p.angle / 180.0f * Pi;
    const float sine = std::sin(a) * 65536.0f, cosine = std::cos(a) * 65536.0f;
    int32_t dudx = SaturateFixed(cosine / sx), dudy = SaturateFixed(sine / sx);
    int32_t dvdx = -SaturateFixed(sine / sy), dvdy = SaturateFixed(cosine / sy);
    const double px = call.px, py = call.py;
    const double turnedU = px * cosine + py * sine; // (px C + py S)
    const double turnedV = px * sine - py * cosine; // (px S - py C)
    int32_t u0 = SaturateFixed(double(s.left) * 65536.0 - turnedU / sx);
    int32_t v0 = SaturateFixed(double(s.top) * 65536.0 + turnedV / sy);
    if (call.mirrorX) {
        u0 = SaturateFixed(double(s.right) * 65536.0 + turnedU / sx);
        dudx = -dudx;
        dudy = -dudy;
    }
    if (call.mirrorY) {
        v0 = SaturateFixed(double(s.bottom) * 65536.0 - turnedV / sy);
        dvdx = -dvdx;
        dvdy = -dvdy;
    }
    s.du = dudx;
    s.dv = dvdx;
    s.duRow = dudy;
    s.dvRow = dvdy;
    for (int32_t row = Spans.top; row <= Spans.bottom; ++row) {
        int32_t left = Spans.left[row], right = Spans.right[row];
        if (left > right)
            continue;
        s.u = StepFixed(StepFixed(u0, dudy, row), dudx, left);
        s.v = StepFixed(StepFixed(v0, dvdy, row), dvdx, left);
        s.firstColumn = left;
        s.lastColumn = right;
        s.count = right - left + 1;
        s.targetRow = TargetPixel(row, left);
        s.targetAlphaRow = TargetCoverage(row, left);
        s.rowRoutine(RasterState);
    }
    return true;
}

// Everything after the lock: the setup steps, then one geometric path.
bool DrawTransformedLocked(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                           const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                           DrawParams* params)
{
    DrawCall call;
    call.params = params != nullptr ? params : &DefaultDrawParams();
    DrawParams& p = *call.params;
    if (source != nullptr && source->colour != nullptr) {
        p.keyColour = *source->colour;
        p.keyEnabled = 1;
    }
    const C_Image* targetImage =
        target != nullptr ? target->FindImage(ChannelIds::Colour) : nullptr;
    if (targetImage == nullptr)
        return false;
    // A target whose format has no descriptor is reported only once the
    // draw has passed the quick rejection: the bounds and the position need
    // only its size, and a draw that misses them succeeds whatever the
    // target is.
    PixelFormatInfo targetInfo;
    const bool knownTarget = targetImage->format != PixelFormats::None &&
        GetPixelFormatInfo(targetImage->format, &targetInfo);
    if (!knownTarget)
        RasterState.target = RasterTarget();
    else if (!BindRasterTarget(target))
        return false;
    if (!FindSource(source, p, call.source))
        return false;
    const RasterTarget& t = RasterState.target;
    if (call.source.width == 0 ||
        (knownTarget && (!IsDrawableFormat(t.format) || t.rowStep % 4 != 0)))
        return true;
    if (!ResolveSourceArea(sourceRect, call.source, call.area))
        return true;
    const int32_t width = knownTarget ? t.width : std::max(targetImage->width, 0);
    const int32_t height = knownTarget ? t.height : std::max(targetImage->height, 0);
    RasterBounds bounds = ViewportBounds(viewport, width, height);
    C_Vector2D point = position;
    ResolvePoint(point,
                 AbsoluteRect(float(bounds.left), float(bounds.top), float(bounds.right),
                              float(bounds.bottom)));
    call.px = point.x;
    call.py = point.y;
    ClampBounds(bounds, width, height, clip);
    RasterState.bounds = bounds;
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom || MissesBounds(call, bounds))
        return true;
    if (!knownTarget)
        return Fail(ErrorCodes::UnknownPixelFormat);
    if (p.opacity == 0)
        return true;
    call.mirrorX = p.mirrorX != 0;
    call.mirrorY = p.mirrorY != 0;
    PrepareSampler(call);
    ComputeWeight(p.opacity, RasterState.sampler);
    ChooseRoutine(call);
    switch (call.needs.path) {
    case DrawPath::Direct: DrawDirect(call); return true;
    case DrawPath::Scaled: return DrawScaled(call);
    case DrawPath::Rotated: break;
    }
    return DrawRotated(call);
}

} // namespace

bool DrawTransformed(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                     const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                     DrawParams* params)
{
    SpinLockGuard guard(RasterLock);
    return DrawTransformedLocked(source, target, sourceRect, viewport, clip, position, params);
}
