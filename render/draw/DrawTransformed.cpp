#include "render/draw/DrawTransformed.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/ErrorState.h"
#include "core/Rect.h"
#include "image/Image.h"
#include "image/ImageFill.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/RasterState.h"
#include "render/Surface.h"
#include "render/draw/DrawCall.h"
#include "render/draw/DrawKey.h"
#include "render/draw/PixelPipeline.h"
#include "render/draw/RowRoutines.h"
#include "render/draw/UniformRows.h"
#include "render/draw/WideSamplers.h"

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

// True when the image's buffer holds its rows at the given depth. Inline:
// every draw checks its source's colour and alpha copies.
inline bool HoldsPixels(const C_Image* image, uint32_t bitsPerPixel)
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

// True when source and target keep red, green and blue in the same bytes.
// It depends on the two format numbers alone (each stands for its table
// entry), so the last answer serves the next glyph. Used under RasterLock.
bool SameByteLayout(PixelFormat source, PixelFormat target)
{
    static PixelFormat lastSource = PixelFormats::None, lastTarget = PixelFormats::None;
    static bool last = false;
    if (source != lastSource || target != lastTarget) {
        const PixelFormatInfo* s = FindPixelFormatInfo(source);
        const PixelFormatInfo* t = FindPixelFormatInfo(target);
        last = s != nullptr && t != nullptr && IsByteLayout(*s) && IsByteLayout(*t);
        for (int i = 0; last && i < 3; ++i)
            last = s->mask[i] == t->mask[i];
        lastSource = source;
        lastTarget = target;
    }
    return last;
}

// Picks the source images. False: no device copy at all. A source that
// cannot be drawn (wrong depth, too few pixels) comes back with size 0.
bool FindSourceIn(const C_Channel* colourChannel, const C_Channel* alphaChannel,
                  DrawParams& params, DrawSource& out)
{
    const C_Image* colour = colourChannel != nullptr ? colourChannel->deviceCopy : nullptr;
    const C_Image* alpha = alphaChannel != nullptr ? alphaChannel->deviceCopy : nullptr;
    if (colour == nullptr && alpha == nullptr)
        return false;
    const PixelFormatInfo* alphaInfo =
        alpha != nullptr ? FindPixelFormatInfo(alpha->format) : nullptr;
    bool alphaUsable =
        alphaInfo != nullptr && alphaInfo->bitsPerPixel == 8 && HoldsPixels(alpha, 8);
    if (colour == nullptr) {
        // Alpha only: drawn in the tint colour, described by the target's
        // layout, which a target of unknown format does not give.
        params.tintEnabled = 1;
        if (RasterState.target.image == nullptr)
            return Fail(ErrorCodes::UnknownPixelFormat);
        out.format = &RasterState.target.format;
        if (alphaUsable) {
            out.alpha = alpha;
            out.width = alpha->width;
            out.height = alpha->height;
        }
        return true;
    }
    // A colour copy without a format is described, and drawn as nothing.
    out.format =
        colour->format == PixelFormats::None ? &NoFormatInfo : FindPixelFormatInfo(colour->format);
    if (out.format == nullptr)
        return Fail(ErrorCodes::UnknownPixelFormat);
    // Rows are stepped in whole pixels.
    if (!IsDrawableFormat(*out.format) || !HoldsPixels(colour, 32) || colour->pitch % 4 != 0)
        return true;
    out.colour = colour;
    out.width = colour->width;
    out.height = colour->height;
    // An alpha copy smaller than the colour copy would be read past its end.
    if (alphaUsable && alpha->width >= colour->width && alpha->height >= colour->height)
        out.alpha = alpha;
    return true;
}

// The same for the channels the surface's search finds.
bool FindSource(C_Surface* surface, DrawParams& params, DrawSource& out)
{
    C_Channel* colourChannel = nullptr;
    C_Channel* alphaChannel = nullptr;
    if (surface != nullptr)
        surface->FindColourAndAlpha(&colourChannel, &alphaChannel);
    return FindSourceIn(colourChannel, alphaChannel, params, out);
}

// The corners of a copy of the source rectangle (its hotspot not used)
// resolved against (0, 0, width, height). Every draw of a glyph resolves
// one, so the two common forms skip building the rectangles: absolute
// corners stay as they are, and corners relative to the top-left corner
// (both anchors 0) gain the reference's left and top, which are 0 (adding
// +0 only turns -0 into +0, as the resolution does).
void ResolveSourceRect(const C_Rect& source, float width, float height, float& x1, float& y1,
                       float& x2, float& y2)
{
    if (source.IsResolved()) {
        x1 = source.x1;
        y1 = source.y1;
        x2 = source.x2;
        y2 = source.y2;
        return;
    }
    if (source.anchor1 == 0 && source.anchor2 == 0) {
        x1 = source.x1 + 0.0f;
        y1 = source.y1 + 0.0f;
        x2 = source.x2 + 0.0f;
        y2 = source.y2 + 0.0f;
        return;
    }
    C_Rect rect(source.x1, source.y1, source.x2, source.y2, source.anchor1, source.anchor2,
                C_Vector2D());
    ResolveRect(&rect, AbsoluteRect(0, 0, width, height), nullptr, nullptr);
    x1 = rect.x1;
    y1 = rect.y1;
    x2 = rect.x2;
    y2 = rect.y2;
}

// Clamps the resolved corners of a source rectangle to the source.
void ClampSourceCorners(float x1, float y1, float x2, float y2, SourceArea& area)
{
    area.left = x1 < 0 ? 0 : x1;
    area.top = y1 < 0 ? 0 : y1;
    area.right = x2 > area.right ? area.right : x2;
    area.bottom = y2 > area.bottom ? area.bottom : y2;
}

// The corners, integer corners and size of a clamped source area, from
// its corners; false when nothing is left. The corners come in as values,
// so that the tests need not read back the stores just made.
bool CompleteSourceArea(float left, float top, float right, float bottom, SourceArea& area)
{
    area.left = left;
    area.top = top;
    area.right = right;
    area.bottom = bottom;
    if (!(left < right && top < bottom))
        return false;
    area.sx0 = int32_t(left);
    area.sy0 = int32_t(top);
    area.sx1 = int32_t(right);
    area.sy1 = int32_t(bottom);
    area.width = right - left;
    area.height = bottom - top;
    return true;
}

bool CompleteSourceArea(SourceArea& area)
{
    return CompleteSourceArea(area.left, area.top, area.right, area.bottom, area);
}

// Resolves and clamps the source rectangle; false when nothing is left.
bool ResolveSourceArea(const C_Rect* sourceRect, const DrawSource& source, SourceArea& area)
{
    const float width = float(source.width), height = float(source.height);
    if (sourceRect == nullptr)
        return CompleteSourceArea(0, 0, width, height, area);
    float x1, y1, x2, y2;
    ResolveSourceRect(*sourceRect, width, height, x1, y1, x2, y2);
    return CompleteSourceArea(x1 < 0 ? 0 : x1, y1 < 0 ? 0 : y1, x2 > width ? width : x2,
                              y2 > height ? height : y2, area);
}

// The position resolved against the bounds by its anchor, as ResolvePoint
// does; an absolute one (every glyph's) needs no reference rectangle.
void ResolvePosition(const C_Vector2D& position, const RasterBounds& bounds, float& x, float& y)
{
    const unsigned across = position.anchor & 0x0F, down = position.anchor & 0xF0;
    if (across > Anchors::CentreX && down > Anchors::CentreY) {
        x = position.x;
        y = position.y;
        return;
    }
    // Relative to the top-left corner on both axes: the offset from the
    // bounds' left and top, summed in double as the resolution sums it.
    if (position.anchor == 0) {
        x = float(double(position.x) + double(float(bounds.left)));
        y = float(double(position.y) + double(float(bounds.top)));
        return;
    }
    C_Vector2D point = position;
    ResolvePoint(point,
                 AbsoluteRect(float(bounds.left), float(bounds.top), float(bounds.right),
                              float(bounds.bottom)));
    x = point.x;
    y = point.y;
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

// MissesBounds of an unscaled, unturned draw.
[[gnu::always_inline]] inline bool MissesDirectBounds(const DrawCall& call, const RasterBounds& b)
{
    const SourceArea& area = call.area;
    const int32_t w = area.sx1 - area.sx0, h = area.sy1 - area.sy0;
    const int64_t x = TruncateCoordinate(call.px), y = TruncateCoordinate(call.py);
    return x + w < b.left || y + h < b.top || x > b.right || y > b.bottom;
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

// PackColor of the last colour and format packed: the glyphs of a text
// pack the same tint (and key) into the same format draw after draw, and
// the packed value depends on nothing else. Used under RasterLock.
class RememberedPack {
public:
    uint32_t Pack(PixelFormat format, const C_Color& colour)
    {
        // The components' bits, so that -0 and NaN compare as themselves.
        const uint64_t redGreen = Bits(colour.red, colour.green);
        const uint64_t blueAlpha = Bits(colour.blue, colour.alpha);
        if (format != format_ || redGreen != redGreen_ || blueAlpha != blueAlpha_) {
            packed_ = PackColor(format, colour);
            format_ = format;
            redGreen_ = redGreen;
            blueAlpha_ = blueAlpha;
        }
        return packed_;
    }

private:
    static uint64_t Bits(float low, float high)
    {
        return uint64_t(std::bit_cast<uint32_t>(low)) |
            uint64_t(std::bit_cast<uint32_t>(high)) << 32;
    }

    // None packs to 0 (and reports nothing), as the first entry says.
    PixelFormat format_ = PixelFormats::None;
    uint64_t redGreen_ = 0, blueAlpha_ = 0;
    uint32_t packed_ = 0;
};

RememberedPack KeyPack, TintPack;

// Counts the writes of the sampler state's shared fields (those that do
// not follow the piece): a remembered set-up whose count is still the
// current one finds the fields as it left them.
std::uint64_t SharedSamplerWrites = 0;

// The sampler state's fields that follow the source rectangle and the
// position: the row addresses and steps the geometric paths set, the
// rectangle and the position. A batch of pieces sets them per piece.
void PreparePiece(const DrawCall& call, SamplerState& s)
{
    // Set by the geometric paths per row.
    s.targetRow = nullptr;
    s.targetAlphaRow = nullptr;
    s.directSource = nullptr;
    s.directSourceAlpha = nullptr;
    s.directStep = 1;
    s.u = s.v = s.du = s.dv = s.duRow = s.dvRow = 0;
    s.firstColumn = 0;
    s.lastColumn = -1;
    s.count = 0;
    s.left = call.area.left;
    s.top = call.area.top;
    s.right = call.area.right;
    s.bottom = call.area.bottom;
    s.sx0 = call.area.sx0;
    s.sy0 = call.area.sy0;
    s.sx1 = call.area.sx1;
    s.sy1 = call.area.sy1;
    s.px = call.px;
    s.py = call.py;
}

// The rest of the sampler state, which depends only on the source, the
// target and the record: packs key and tint, splits the tint and takes the
// adjustments. Every field is set one by one: the record is large and a
// fresh copy of it for every glyph costs more than the glyph itself.
void PrepareShared(const DrawCall& call)
{
    ++SharedSamplerWrites;
    SamplerState& s = RasterState.sampler;
    const DrawParams& p = *call.params;
    const DrawSource& src = call.source;
    const PixelFormatInfo& format = *src.format;
    // Set by ComputeWeight and ChooseRoutine.
    s.translucent = 0;
    s.weight = 256;
    s.rowRoutine = nullptr;

    s.params = call.params;
    s.sourceFormat = format;
    s.sourceWidth = src.width;
    s.sourceHeight = src.height;
    s.sourceBase = nullptr;
    s.sourcePitchBytes = 0;
    s.sourcePitch = 0;
    if (src.colour != nullptr) {
        s.sourceBase = reinterpret_cast<const uint32_t*>(src.colour->pixels);
        s.sourcePitchBytes = src.colour->pitch;
        s.sourcePitch = src.colour->pitch / 4;
    }
    s.sourceAlphaBase = nullptr;
    s.sourceAlphaPitch = 0;
    if (src.alpha != nullptr) {
        s.sourceAlphaBase = src.alpha->pixels;
        s.sourceAlphaPitch = src.alpha->pitch;
    }
    s.key = KeyPack.Pack(format.format, p.keyColour);
    s.tint = TintPack.Pack(format.format, p.tintColour);
    s.tintRed = int32_t((s.tint & format.mask[0]) >> format.shift[0]);
    s.tintGreen = int32_t((s.tint & format.mask[1]) >> format.shift[1]);
    s.tintBlue = int32_t((s.tint & format.mask[2]) >> format.shift[2]);
    s.brightnessEnabled = p.brightnessEnabled == 1;
    s.contrastEnabled = p.contrastEnabled == 1;
    // The adjustments are read only where enabled.
    const float brightness[3] = {p.brightness.red, p.brightness.green, p.brightness.blue};
    const float contrast[3] = {p.contrast.red, p.contrast.green, p.contrast.blue};
    for (int i = 0; i < 3; ++i) {
        s.brightness[i] = 0;
        s.contrast[i] = 0;
    }
    if (s.brightnessEnabled)
        for (int i = 0; i < 3; ++i)
            s.brightness[i] = TruncateCoordinate(brightness[i] * 256.0f);
    if (s.contrastEnabled)
        for (int i = 0; i < 3; ++i)
            s.contrast[i] = TruncateCoordinate(contrast[i] * 256.0f);
    s.keyEnabled = p.keyEnabled == 1;
    s.tintEnabled = p.tintEnabled == 1;
    s.filter = p.filter != 0;
}

// Fills the whole sampler state for one draw.
void PrepareSampler(const DrawCall& call)
{
    PreparePiece(call, RasterState.sampler);
    PrepareShared(call);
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

// The routine of the last call that was not rotated, with what it was
// chosen from: the needs, the weight and the wide-routine switches. The
// rotated choice also looks at the source's size. Used under RasterLock.
struct RememberedRoutine {
    RoutineNeeds needs;
    int32_t weight = 0;
    bool wide = false, avx2 = false, avx512 = false;
    RowRoutine routine = nullptr;
};

RememberedRoutine LastRoutine;

RowRoutine RoutineFor(const RoutineNeeds& needs, int32_t weight)
{
    RememberedRoutine& last = LastRoutine;
    if (needs.path == DrawPath::Rotated)
        return ChooseRowRoutine(needs);
    if (last.routine == nullptr || !(needs == last.needs) || weight != last.weight ||
        last.wide != UseWideRoutines || last.avx2 != UseAvx2Routines ||
        last.avx512 != UseAvx512Routines) {
        last.routine = ChooseRowRoutine(needs);
        last.needs = needs;
        last.weight = weight;
        last.wide = UseWideRoutines;
        last.avx2 = UseAvx2Routines;
        last.avx512 = UseAvx512Routines;
    }
    return last.routine;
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
    // From the record, as PrepareShared set the two flags just before: read
    // from the working set, the pair of bytes it has just stored one by one
    // would be loaded as one word, which waits for both stores to complete.
    n.adjust = p.brightnessEnabled == 1 || p.contrastEnabled == 1;
    n.bilinear = s.filter && (scaled || rotated);
    n.full = n.adjust || n.bilinear;
    n.key = s.keyEnabled;
    n.tint = s.tintEnabled;
    n.mirrorX = call.mirrorX;
    const PixelFormatInfo& t = RasterState.target.format;
    n.bytewise = SameByteLayout(call.source.format->format, t.format);
    SamplerWork.colourMask = t.mask[0] | t.mask[1] | t.mask[2];
    if (n.adjust)
        BuildAdjustments(s);
    s.rowRoutine = RoutineFor(n, s.weight);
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

// The rows of the direct path: the routine, then every row address one
// step on, in the working set itself (the routines only read them). Kept
// apart from the setup so that the loop's few values stay in registers:
// a glyph is a handful of rows, each a call.
[[gnu::noinline]] void RunDirectRows(RowRoutine routine, int32_t rows, std::ptrdiff_t targetStep,
                                     std::ptrdiff_t coverageStep, std::ptrdiff_t sourceStep,
                                     std::ptrdiff_t sourceAlphaStep)
{
    SamplerState& s = RasterState.sampler;
    for (int32_t j = 0; j < rows; ++j) {
        routine(RasterState);
        s.targetRow += targetStep;
        s.targetAlphaRow += coverageStep;
        s.directSource += sourceStep;
        s.directSourceAlpha += sourceAlphaStep;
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
    // An absent image steps by 0, so that the loop advances every address
    // without a test (a glyph has a handful of rows, each a call).
    const std::ptrdiff_t coverageStep = coverage != nullptr ? t.alphaPitch : 0;
    const std::ptrdiff_t sourceStep =
        source != nullptr ? rowStep * std::ptrdiff_t(s.sourcePitch) : 0;
    const std::ptrdiff_t sourceAlphaStep =
        sourceAlpha != nullptr ? rowStep * std::ptrdiff_t(s.sourceAlphaPitch) : 0;
    s.targetRow = target;
    s.targetAlphaRow = coverage;
    s.directSource = source;
    s.directSourceAlpha = sourceAlpha;
    // The rows form of the last routine asked for, which the next draw
    // most often asks for again. Used under RasterLock.
    static RowRoutine lastRoutine = nullptr;
    static DirectRowsRoutine lastRows = nullptr;
    if (s.rowRoutine != lastRoutine) {
        lastRows = WideDirectRows(s.rowRoutine);
        lastRoutine = s.rowRoutine;
    }
    if (DirectRowsRoutine rows = lastRows)
        rows(RasterState, int32_t(m), targetStep, coverageStep, sourceStep, sourceAlphaStep);
    else
        RunDirectRows(s.rowRoutine, int32_t(m), targetStep, coverageStep, sourceStep,
                      sourceAlphaStep);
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
    // The tables are filled through local pointers and bounds: a store
    // through the working set's pointers could change the working set.
    const int32_t sx0 = s.sx0, sx1 = s.sx1, sourceWidth = s.sourceWidth;
    int32_t* columns = SamplerWork.columns;
    if (call.needs.full && call.needs.bilinear) {
        int32_t* nextColumns = SamplerWork.nextColumns;
        int32_t* fractions = SamplerWork.fractions;
        std::uint16_t* fractionLanes = SamplerWork.fractionLanes;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t u = StepFixed(u0, du, x0 + i);
            columns[i] = ClampBilinear(u >> 16, sx0, sx1, sourceWidth);
            nextColumns[i] = ClampBilinear((u >> 16) + 1, sx0, sx1, sourceWidth);
            fractions[i] = u & 0xFFFF;
            std::uint16_t* lanes = fractionLanes + 4 * std::ptrdiff_t(i);
            lanes[0] = lanes[1] = lanes[2] = lanes[3] = std::uint16_t(u & 0xFFFF);
        }
    } else {
        NearestColumns(columns, count, StepFixed(u0, du, x0), du, sx0, sx1);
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

// Hands a call about to be drawn to the active recording; a turned call
// (its span scan is not kept) abandons it.
void Record(DrawRecorder& recorder, const DrawCall& call)
{
    if (call.needs.path == DrawPath::Rotated)
        recorder.Abandon();
    else
        recorder.Add(call, call.needs.path == DrawPath::Scaled);
}

// The target's colour image (none without a colour channel) and its alpha
// image (none without an alpha channel).
struct TargetImages {
    C_Image* colour = nullptr;
    C_Image* alpha = nullptr;
};

TargetImages FindTargetImages(C_Surface* target)
{
    C_Channel* colour = nullptr;
    C_Channel* alpha = nullptr;
    if (target != nullptr)
        target->FindColourAndAlpha(&colour, &alpha);
    return {colour != nullptr ? colour->image : nullptr, alpha != nullptr ? alpha->image : nullptr};
}

// A source with a key colour of its own lends it to the draw.
void TakeSourceKey(const C_Surface& source, DrawParams& p)
{
    if (source.colour != nullptr) {
        p.keyColour = *source.colour;
        p.keyEnabled = 1;
    }
}

void CopySamplerState(SamplerState& to, const SamplerState& from);

// The set-up of the last lone draw that went through all of it: the words
// of everything it read (the source with its key colour, its channels and
// their device copies, the target's images, the record's fields that the
// set-up reads, the viewport, the clip and the routine switches, all by
// value), and what it left: the source, the bounds, the routine's needs,
// the sampler state and the colour mask. A draw whose words match takes
// these instead of working them out again, and then does only what
// follows its own rectangle and position. Nothing is remembered of draws
// that are turned (their span scan is their own) or adjusted (their tables
// live in the shared work space). Used under RasterLock.
struct RememberedSetUp {
    bool valid = false;
    static constexpr int MaxWords = 96;
    std::uint32_t words[MaxWords];
    int size = 0;
    std::uint64_t binds = 0; // RasterBinds after the set-up's bind
    bool alphaOnly = false; // the set-up turned the record's tint on
    DrawSource source;
    RasterBounds viewportBounds; // before the clamp: the position's reference
    RasterBounds bounds;
    RoutineNeeds needs;
    bool mirrorX = false, mirrorY = false;
    SamplerState sampler;
    std::uint64_t writes = 0; // SharedSamplerWrites when the sampler was kept
    std::uint32_t colourMask = 0;
};

RememberedSetUp LastSetUp;

// The words of a lone draw's set-up inputs, handed to a sink one by one
// (KeyWriter keeps them). Floats go by their bits, pointers as two words,
// an optional input as a presence word and its fields.
class KeyWriter {
public:
    explicit KeyWriter(std::uint32_t* words)
        : words_(words)
    {
    }
    [[gnu::always_inline]] void Word(std::uint32_t word) { words_[size_++] = word; }
    int Size() const { return size_; }

private:
    std::uint32_t* words_;
    int size_ = 0;
};

template <class Sink> [[gnu::always_inline]] inline void PutWord(Sink& sink, float value)
{
    sink.Word(std::bit_cast<std::uint32_t>(value));
}

template <class Sink>
[[gnu::always_inline]] inline void PutWord(Sink& sink, const void* pointer)
{
    const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer));
    sink.Word(std::uint32_t(address));
    sink.Word(std::uint32_t(address >> 32));
}

template <class Sink> [[gnu::always_inline]] inline void PutColour(Sink& sink, const C_Color& c)
{
    PutWord(sink, c.red);
    PutWord(sink, c.green);
    PutWord(sink, c.blue);
    PutWord(sink, c.alpha);
}

// A rectangle's every field, its hotspot included.
template <class Sink> [[gnu::always_inline]] inline void PutRect(Sink& sink, const C_Rect* rect)
{
    sink.Word(rect != nullptr ? 1u : 0u);
    if (rect == nullptr)
        return;
    sink.Word(std::uint32_t(rect->anchor1) | std::uint32_t(rect->anchor2) << 8 |
              std::uint32_t(rect->hotspot.anchor) << 16);
    PutWord(sink, rect->x1);
    PutWord(sink, rect->y1);
    PutWord(sink, rect->x2);
    PutWord(sink, rect->y2);
    PutWord(sink, rect->hotspot.x);
    PutWord(sink, rect->hotspot.y);
}

// A device copy and every field the set-up reads of it.
template <class Sink> [[gnu::always_inline]] inline void PutImage(Sink& sink, const C_Image* image)
{
    PutWord(sink, static_cast<const void*>(image));
    if (image == nullptr)
        return;
    PutWord(sink, static_cast<const void*>(image->pixels));
    sink.Word(std::uint32_t(image->width));
    sink.Word(std::uint32_t(image->height));
    sink.Word(std::uint32_t(image->pitch));
    sink.Word(std::uint32_t(image->format));
    sink.Word(image->pixelBytes);
}

// The channels are the ones the source's search finds. The target is not
// among the words: it enters as the bind that made the target record from
// its images (the record is all the set-up reads of the target), compared
// on its own.
template <class Sink>
[[gnu::always_inline]] inline void PutSetUpInputs(Sink& sink, const C_Surface* source, const C_Channel* sourceColour,
                    const C_Channel* sourceAlpha, const DrawParams& p, const C_Rect* viewport,
                    const C_Rect* clip)
{
    PutWord(sink, static_cast<const void*>(source));
    sink.Word(source->colour != nullptr ? 1u : 0u);
    if (source->colour != nullptr)
        PutColour(sink, *source->colour);
    PutWord(sink, static_cast<const void*>(sourceColour));
    PutWord(sink, static_cast<const void*>(sourceAlpha));
    PutImage(sink, sourceColour != nullptr ? sourceColour->deviceCopy : nullptr);
    PutImage(sink, sourceAlpha != nullptr ? sourceAlpha->deviceCopy : nullptr);
    PutWord(sink, static_cast<const void*>(&p));
    PutWord(sink, p.scale.x);
    PutWord(sink, p.scale.y);
    PutWord(sink, p.angle);
    sink.Word(std::uint32_t(p.mirrorY) | std::uint32_t(p.mirrorX) << 8 |
              std::uint32_t(p.keyEnabled) << 16 | std::uint32_t(p.tintEnabled) << 24);
    PutWord(sink, p.opacity);
    sink.Word(p.filter);
    PutColour(sink, p.keyColour);
    PutColour(sink, p.tintColour);
    sink.Word(std::uint32_t(p.brightnessEnabled) | std::uint32_t(p.contrastEnabled) << 8);
    PutColour(sink, p.brightness);
    PutColour(sink, p.contrast);
    PutRect(sink, viewport);
    PutRect(sink, clip);
    sink.Word(std::uint32_t(UseWideRoutines) | std::uint32_t(UseAvx2Routines) << 1 |
              std::uint32_t(UseAvx512Routines) << 2);
}

// A lone draw whose set-up inputs are those of the remembered set-up: the
// set-up's side effects on the record, the target's binding and the
// sampler state as it left them, then the steps that follow the draw's
// own rectangle and position, in the set-up's order.
bool DrawWithRememberedSetUp(DrawCall& call, C_Surface& source, const C_Rect* sourceRect,
                             const C_Vector2D& position)
{
    RememberedSetUp& m = LastSetUp;
    DrawParams& p = *call.params;
    TakeSourceKey(source, p);
    if (m.alphaOnly)
        p.tintEnabled = 1;
    call.source = m.source;
    if (!ResolveSourceArea(sourceRect, call.source, call.area))
        return true;
    ResolvePosition(position, m.viewportBounds, call.px, call.py);
    RasterState.bounds = m.bounds;
    // A remembered direct draw is unscaled and unturned: its record's
    // angle and scale are among the words it matched.
    if (m.needs.path == DrawPath::Direct ? MissesDirectBounds(call, m.bounds)
                                         : MissesBounds(call, m.bounds))
        return true;
    call.mirrorX = m.mirrorX;
    call.mirrorY = m.mirrorY;
    call.needs = m.needs;
    SamplerState& s = RasterState.sampler;
    if (m.writes != SharedSamplerWrites) {
        CopySamplerState(s, m.sampler);
        m.writes = ++SharedSamplerWrites;
    }
    SamplerWork.colourMask = m.colourMask;
    PreparePiece(call, s);
    if (DrawRecorder* recorder = ActiveDrawRecorder)
        Record(*recorder, call);
    if (call.needs.path == DrawPath::Direct) {
        DrawDirect(call);
        return true;
    }
    return DrawScaled(call);
}

// What a lone draw reads of its caller's objects: the target's images, the
// source's channels and the words of its set-up inputs, taken before its
// set-up changes the record. A draw with a record of its own reads them
// before it takes RasterLock: they are its caller's, which no other
// drawing changes, so nothing another thread can see changes, and the
// reads and the words' stores run while the lock's compare-exchange waits
// for the stores of the draw before. The program's default record is
// shared, so a draw with none (or with that one) takes its words under
// the lock.
struct LoneDrawInputs {
    TargetImages target;
    C_Channel* sourceColour = nullptr;
    C_Channel* sourceAlpha = nullptr;
    // A source and a target of a known format: the set-up may be remembered.
    bool keyed = false;
    int size = -1; // the words taken; -1 while none are
    std::uint32_t words[RememberedSetUp::MaxWords];
};

// The inputs but the words.
[[gnu::always_inline]] inline void FindLoneDrawInputs(C_Surface* source, C_Surface* target,
                                                      LoneDrawInputs& in)
{
    in.target = FindTargetImages(target);
    // Only a target of a known format is bound before the source is found.
    in.keyed = source != nullptr && in.target.colour != nullptr &&
        FindPixelFormatInfo(in.target.colour->format) != nullptr;
    if (source != nullptr)
        source->FindColourAndAlpha(&in.sourceColour, &in.sourceAlpha);
}

[[gnu::always_inline]] inline void TakeSetUpWords(const C_Surface* source, const DrawParams& p,
                                                  const C_Rect* viewport, const C_Rect* clip,
                                                  LoneDrawInputs& in)
{
    KeyWriter writer(in.words);
    PutSetUpInputs(writer, source, in.sourceColour, in.sourceAlpha, p, viewport, clip);
    in.size = writer.Size();
}

// Keeps the draw's words with what the set-up left.
void RememberSetUp(const DrawCall& call, bool alphaOnly, const RasterBounds& viewportBounds,
                   const LoneDrawInputs& in)
{
    RememberedSetUp& m = LastSetUp;
    m.valid = false;
    if (call.needs.path == DrawPath::Rotated || call.needs.adjust)
        return;
    std::memcpy(m.words, in.words, std::size_t(in.size) * sizeof(std::uint32_t));
    m.size = in.size;
    m.binds = RasterBinds;
    m.alphaOnly = alphaOnly;
    m.source = call.source;
    m.viewportBounds = viewportBounds;
    m.bounds = RasterState.bounds;
    m.needs = call.needs;
    m.mirrorX = call.mirrorX;
    m.mirrorY = call.mirrorY;
    std::memcpy(&m.sampler, &RasterState.sampler, sizeof m.sampler);
    m.writes = SharedSamplerWrites;
    m.colourMask = SamplerWork.colourMask;
    m.valid = true;
}

// Everything after the lock: the setup steps, then one geometric path.
// Its one caller takes it in whole, which spares every glyph a call with
// seven arguments. A draw of two surfaces is first matched against the
// remembered set-up.
[[gnu::always_inline]] inline bool DrawTransformedLocked(C_Surface* source, const C_Rect* sourceRect,
                                                         const C_Rect* viewport, const C_Rect* clip,
                                                         const C_Vector2D& position,
                                                         DrawParams* params, LoneDrawInputs& in)
{
    DrawCall call;
    call.params = params != nullptr ? params : &DefaultDrawParams();
    DrawParams& p = *call.params;
    C_Channel* const sourceColour = in.sourceColour;
    C_Channel* const sourceAlpha = in.sourceAlpha;
    const TargetImages targetImages = in.target;
    const bool keyed = in.keyed;
    if (keyed) {
        if (in.size < 0)
            TakeSetUpWords(source, p, viewport, clip, in);
        if (!BindRasterImages(targetImages.colour, targetImages.alpha))
            return false;
        const RememberedSetUp& m = LastSetUp;
        if (m.valid && m.binds == RasterBinds && in.size == m.size &&
            std::memcmp(in.words, m.words, std::size_t(in.size) * sizeof(std::uint32_t)) == 0)
            return DrawWithRememberedSetUp(call, *source, sourceRect, position);
    }
    if (source != nullptr)
        TakeSourceKey(*source, p);
    C_Image* targetImage = targetImages.colour;
    if (targetImage == nullptr)
        return false;
    // A target whose format has no descriptor is reported only once the
    // draw has passed the quick rejection: the bounds and the position need
    // only its size, and a draw that misses them succeeds whatever the
    // target is.
    const bool knownTarget = FindPixelFormatInfo(targetImage->format) != nullptr;
    if (!knownTarget)
        RasterState.target = RasterTarget();
    else if (!keyed && !BindRasterImages(targetImage, targetImages.alpha))
        return false;
    const std::uint8_t tintBefore = p.tintEnabled;
    if (!FindSourceIn(sourceColour, sourceAlpha, p, call.source))
        return false;
    const bool alphaOnly = p.tintEnabled != tintBefore;
    const RasterTarget& t = RasterState.target;
    if (call.source.width == 0 ||
        (knownTarget && (!IsDrawableFormat(t.format) || t.rowStep % 4 != 0)))
        return true;
    if (!ResolveSourceArea(sourceRect, call.source, call.area))
        return true;
    const int32_t width = knownTarget ? t.width : std::max(targetImage->width, 0);
    const int32_t height = knownTarget ? t.height : std::max(targetImage->height, 0);
    RasterBounds bounds = ViewportBounds(viewport, width, height);
    const RasterBounds viewportBounds = bounds;
    ResolvePosition(position, bounds, call.px, call.py);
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
    if (keyed)
        RememberSetUp(call, alphaOnly, viewportBounds, in);
    if (DrawRecorder* recorder = ActiveDrawRecorder)
        Record(*recorder, call);
    switch (call.needs.path) {
    case DrawPath::Direct: DrawDirect(call); return true;
    case DrawPath::Scaled: return DrawScaled(call);
    case DrawPath::Rotated: break;
    }
    return DrawRotated(call);
}

// A batch's pieces with their shared set-up done once; false, before any
// piece is drawn, when the set-up cannot be shared exactly. Otherwise
// `result` tells whether every piece succeeded. Each piece passes the same
// steps in the same order as a single draw; the steps left out per piece
// give the same result for every piece (their side effects on the record
// and the working set are the same each time).
bool DrawSharedPiecesLocked(C_Surface* source, C_Surface* target, const C_Rect* viewport,
                            const C_Rect* clip, DrawParams* params, const TransformedPiece* pieces,
                            int count, bool& result)
{
    DrawCall call;
    call.params = params != nullptr ? params : &DefaultDrawParams();
    DrawParams& p = *call.params;
    // The span scan of a turned draw is per piece; a source drawn onto its
    // own target reads what earlier rows wrote, which the single draws
    // handle.
    if (p.angle != 0 || source == nullptr || source == target)
        return false;
    TakeSourceKey(*source, p);
    const TargetImages targetImages = FindTargetImages(target);
    C_Image* targetImage = targetImages.colour;
    if (targetImage == nullptr || FindPixelFormatInfo(targetImage->format) == nullptr)
        return false;
    if (!BindRasterImages(targetImage, targetImages.alpha))
        return false;
    if (!FindSource(source, p, call.source))
        return false;
    const RasterTarget& t = RasterState.target;
    if ((call.source.colour != nullptr && call.source.colour->pixels == t.image->pixels) ||
        (call.source.alpha != nullptr && t.alphaImage != nullptr &&
         call.source.alpha->pixels == t.alphaImage->pixels))
        return false;
    result = true;
    if (call.source.width == 0 || !IsDrawableFormat(t.format) || t.rowStep % 4 != 0)
        return true;
    RasterBounds bounds = ViewportBounds(viewport, t.width, t.height);
    ClampBounds(bounds, t.width, t.height, clip);
    RasterState.bounds = bounds;
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom || p.opacity == 0)
        return true;
    call.mirrorX = p.mirrorX != 0;
    call.mirrorY = p.mirrorY != 0;
    PrepareShared(call);
    ComputeWeight(p.opacity, RasterState.sampler);
    ChooseRoutine(call);
    DrawRecorder* const recorder = ActiveDrawRecorder;
    for (int i = 0; i < count; ++i) {
        const TransformedPiece& piece = pieces[i];
        call.area.left = 0;
        call.area.top = 0;
        call.area.right = float(call.source.width);
        call.area.bottom = float(call.source.height);
        ClampSourceCorners(piece.left, piece.top, piece.right, piece.bottom, call.area);
        if (!CompleteSourceArea(call.area))
            continue;
        call.px = piece.x;
        call.py = piece.y;
        if (MissesBounds(call, bounds))
            continue;
        PreparePiece(call, RasterState.sampler);
        if (recorder != nullptr)
            Record(*recorder, call);
        if (call.needs.path == DrawPath::Direct)
            DrawDirect(call);
        else if (!DrawScaled(call))
            result = false;
    }
    return true;
}

} // namespace

bool DrawTransformedPieces(C_Surface* source, C_Surface* target, const C_Rect* viewport,
                           const C_Rect* clip, DrawParams* params, const TransformedPiece* pieces,
                           int count)
{
    RasterLockGuard guard;
    bool result = true;
    if (DrawSharedPiecesLocked(source, target, viewport, clip, params, pieces, count, result))
        return result;
    for (int i = 0; i < count; ++i) {
        const TransformedPiece& piece = pieces[i];
        const C_Rect rect = AbsoluteRect(piece.left, piece.top, piece.right, piece.bottom);
        const C_Vector2D at(piece.x, piece.y, Anchors::Absolute);
        LoneDrawInputs in;
        FindLoneDrawInputs(source, target, in);
        if (!DrawTransformedLocked(source, &rect, viewport, clip, at, params, in))
            result = false;
    }
    return result;
}

bool DrawTransformed(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                     const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                     DrawParams* params)
{
    LoneDrawInputs in;
    FindLoneDrawInputs(source, target, in);
    if (in.keyed && params != nullptr && params != &DefaultDrawParams())
        TakeSetUpWords(source, *params, viewport, clip, in);
    RasterLockGuard guard;
    return DrawTransformedLocked(source, sourceRect, viewport, clip, position, params, in);
}

thread_local DrawRecorder* ActiveDrawRecorder = nullptr;

static_assert(std::is_trivially_copyable_v<SamplerState>);

void DrawRecorder::Add(const DrawCall& call, bool scaled)
{
    if (abandoned_)
        return;
    // Brightness and contrast draw through tables built by the set-up,
    // which a replay would not build.
    if (drawCount_ == MaxDraws || call.needs.adjust || call.params == nullptr) {
        abandoned_ = true;
        return;
    }
    const SamplerState& live = RasterState.sampler;
    // The state without the call's own fields, which the replay sets from
    // the call as the paths' callers do; the live state must be exactly
    // that state with the call's fields put back.
    SamplerState shared;
    std::memcpy(&shared, &live, sizeof shared);
    DrawCall blank;
    blank.area = SourceArea{};
    PreparePiece(blank, shared);
    shared.params = nullptr;
    SamplerState rebuilt;
    std::memcpy(&rebuilt, &shared, sizeof rebuilt);
    PreparePiece(call, rebuilt);
    rebuilt.params = live.params;
    if (std::memcmp(&rebuilt, &live, sizeof rebuilt) != 0) {
        abandoned_ = true;
        return;
    }
    int state = stateCount_ - 1;
    if (state < 0 || std::memcmp(&states_[state].sampler, &shared, sizeof shared) != 0 ||
        !SameDrawSource(states_[state].source, call.source) ||
        states_[state].colourMask != SamplerWork.colourMask ||
        !SameDrawParams(states_[state].params, *call.params)) {
        if (stateCount_ == MaxStates) {
            abandoned_ = true;
            return;
        }
        state = stateCount_++;
        std::memcpy(&states_[state].sampler, &shared, sizeof shared);
        states_[state].source = call.source;
        states_[state].params = *call.params;
        states_[state].colourMask = SamplerWork.colourMask;
    }
    RecordedDraw& draw = draws_[drawCount_++];
    draw.Keep(call);
    draw.scaled = scaled;
    draw.state = std::uint16_t(state);
    draw.bounds = RasterState.bounds;
}

namespace {

// The working set copied in two halves: each is moved with plain vector
// loads and stores, where one copy of the whole would start a string move,
// which is slow to start at this size and runs once per replayed image.
void CopySamplerState(SamplerState& to, const SamplerState& from)
{
    constexpr std::size_t Half = sizeof(SamplerState) / 2;
    auto* target = reinterpret_cast<std::byte*>(&to);
    const auto* source = reinterpret_cast<const std::byte*>(&from);
    std::memcpy(target, source, Half);
    std::memcpy(target + Half, source + Half, sizeof(SamplerState) - Half);
}

} // namespace

void ReplayDraws(C_Image* colour, C_Image* alpha, const RecordedDraw* draws, int count,
                 const RecordedState* states)
{
    if (count <= 0)
        return;
    RasterLockGuard guard;
    if (!BindRasterImages(colour, alpha))
        return;
    ++SharedSamplerWrites;
    SamplerState& s = RasterState.sampler;
    int current = -1;
    for (int i = 0; i < count; ++i) {
        const RecordedDraw& draw = draws[i];
        const RecordedState& state = states[draw.state];
        DrawCall call = draw.Call(state);
        // The paths change only the call's own fields, which PreparePiece
        // sets again: the shared state stays in place from one call to the
        // next, as it does across the pieces of a batch.
        if (draw.state != current) {
            CopySamplerState(s, state.sampler);
            SamplerWork.colourMask = state.colourMask;
            current = draw.state;
        }
        s.params = call.params;
        PreparePiece(call, s);
        RasterState.bounds = draw.bounds;
        if (draw.scaled) {
            // Rows that were each one value when kept may be drawn from it.
            s.rowRoutine = draw.uniformRows ? UniformRowsRoutine(state.sampler.rowRoutine)
                                            : state.sampler.rowRoutine;
            DrawScaled(call);
        } else {
            DrawDirect(call);
        }
    }
}
