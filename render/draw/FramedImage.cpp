#include "render/draw/FramedImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/ErrorState.h"
#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/Surface.h"
#include "render/draw/Blit.h"
#include "render/draw/DrawCall.h"
#include "render/draw/DrawKey.h"
#include "render/draw/DrawTransformed.h"
#include "render/draw/FramedImageMemo.h"

namespace {

struct Area {
    float left = 0, top = 0, right = 0, bottom = 0;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

// The source rectangle clamped to the image, or the whole image.
Area ClampedSourceArea(const C_Rect* sourceRect, const C_Image& image)
{
    Area area{0, 0, float(image.width), float(image.height)};
    if (sourceRect != nullptr) {
        area.left = std::max(sourceRect->x1, 0.0f);
        area.top = std::max(sourceRect->y1, 0.0f);
        area.right = std::min(sourceRect->x2, area.right);
        area.bottom = std::min(sourceRect->y2, area.bottom);
    }
    return area;
}

// The hotspot with its anchor's width and height terms.
void AlignedHotspot(const DrawParams& params, float width, float height, float& hx, float& hy)
{
    hx = params.hotspot.x;
    hy = params.hotspot.y;
    switch (params.hotspot.anchor & 0x0F) {
    case Anchors::Right: hx += width; break;
    case Anchors::CentreX: hx += 0.5f * width; break;
    default: break;
    }
    switch (params.hotspot.anchor & 0xF0) {
    case Anchors::Bottom: hy += height; break;
    case Anchors::CentreY: hy += 0.5f * height; break;
    default: break;
    }
}

// The tile grid's phase: the tile offset with its anchor terms, wrapped
// into one tile.
void TilePhase(const DrawParams& params, const C_Rect& dest, float tileWidth, float tileHeight,
               float& px, float& py)
{
    float width = dest.x2 - dest.x1, height = dest.y2 - dest.y1;
    px = params.tileOffset.x;
    py = params.tileOffset.y;
    switch (params.tileOffset.anchor & 0x0F) {
    case Anchors::Right: px += width; break;
    case Anchors::CentreX: px += (width + 0.01f) / 2; break;
    default: break;
    }
    switch (params.tileOffset.anchor & 0xF0) {
    case Anchors::Bottom: py += height; break;
    case Anchors::CentreY: py += (height + 0.01f) / 2; break;
    default: break;
    }
    px = FloatWrap(px, tileWidth);
    py = FloatWrap(py, tileHeight);
}

// Pieces waiting to be drawn together, in the order they were laid.
struct PieceBatch {
    static constexpr int Capacity = 64;
    TransformedPiece pieces[Capacity];
    int count = 0;
};

// One piece of a tiled image: its source rectangle and its point relative
// to the pattern's origin; the pattern turns about the hotspot.
struct TileDraw {
    C_Surface* source;
    C_Surface* target;
    const C_Rect* viewport;
    const C_Rect* clip;
    float value;
    DrawParams* params;
    float originX, originY; // O
    float hx, hy;
    C_Rect dest; // DR, for the far-edge limits of the phase pieces
    bool skipEmpty = false;
    // Without a draw handler the pieces are drawn in batches, which share
    // the drawing's set-up and give the same pixels as one draw a piece.
    PieceBatch* batch = nullptr;

    void Flush() const
    {
        if (batch == nullptr || batch->count == 0)
            return;
        BlitSurfacePieces(source, target, viewport, clip, params, batch->pieces, batch->count);
        batch->count = 0;
    }

    void Piece(float left, float top, float right, float bottom, float u, float v) const
    {
        // A piece with no source area draws no pixel: the drawing resolves
        // the rectangle against the source and stops there. Most grids
        // have such pieces (the phase strips when the phase is 0, the
        // remainders when the tiles fit), so they are left out before any
        // set-up. A draw handler is handed every piece, as it may draw
        // something of its own.
        if (skipEmpty && !(left < right && top < bottom))
            return;
        C_Vector2D point(u - hx, v - hy);
        // A turn by 0 leaves the point as it is; most grids are not turned.
        if (params->angle != 0)
            point.Rotate(params->angle);
        const float x = point.x + hx + originX, y = point.y + hy + originY;
        if (batch != nullptr) {
            batch->pieces[batch->count++] = TransformedPiece{left, top, right, bottom, x, y};
            if (batch->count == PieceBatch::Capacity)
                Flush();
            return;
        }
        C_Rect piece = AbsoluteRect(left, top, right, bottom);
        C_Vector2D at(x, y, Anchors::Absolute);
        DrawSurface(source, target, &piece, viewport, clip, at, value, params);
    }
    // A phase piece stops at DR's right and bottom edges.
    void LimitedPiece(float left, float top, float right, float bottom, float u, float v) const
    {
        float overX = dest.x1 + u + (right - left) * params->scale.x - dest.x2;
        float overY = dest.y1 + v + (bottom - top) * params->scale.y - dest.y2;
        if (overX > 0)
            right -= overX / params->scale.x;
        if (overY > 0)
            bottom -= overY / params->scale.y;
        Piece(left, top, right, bottom, u, v);
    }
};

// The tile columns (or rows) first .. end - 1 that can reach the visible
// area; the others are clipped away whole by the drawing, so leaving them
// out changes no pixel and keeps a huge grid of tiny tiles from taking
// forever.
struct TileRange {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

TileRange VisibleTiles(double low, double high, double phase, double tile, std::int64_t count)
{
    constexpr double Margin = 3; // covers the drawing's rounding at tile edges
    double first = std::floor((low - phase - tile - Margin) / tile);
    double last = std::ceil((high - phase + Margin) / tile);
    TileRange range;
    range.first = std::int64_t(std::clamp(first, 0.0, double(count)));
    range.end = std::int64_t(std::clamp(last + 1, 0.0, double(count)));
    return range;
}

// The visible area in the pattern's own (unturned) coordinates relative
// to its origin: the target, the viewport and the clip rectangle, widened
// by the wrap copies' displacement, turned back about the hotspot.
bool PatternWindow(const TileDraw& draw, const C_Surface* target, double& left, double& top,
                   double& right, double& bottom)
{
    const C_Image* image = target != nullptr ? target->FindImage(ChannelIds::Colour) : nullptr;
    if (image == nullptr || draw.source->drawHandler != nullptr)
        return false;
    double l = 0, t = 0, r = image->width, b = image->height;
    for (const C_Rect* rect : {draw.viewport, draw.clip}) {
        if (rect == nullptr)
            continue;
        l = std::max(l, double(rect->x1));
        t = std::max(t, double(rect->y1));
        r = std::min(r, double(rect->x2));
        b = std::min(b, double(rect->y2));
    }
    if (draw.params->wrapX == 1 || draw.params->wrapY == 1) {
        double w = r - l, h = b - t;
        l -= w;
        r += w;
        t -= h;
        b += h;
    }
    if (!(l <= r && t <= b))
        return false;
    const double corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    left = top = 1e300;
    right = bottom = -1e300;
    for (const auto& corner : corners) {
        C_Vector2D point(float(corner[0] - draw.originX - draw.hx),
                         float(corner[1] - draw.originY - draw.hy));
        if (draw.params->angle != 0)
            point.Rotate(-draw.params->angle);
        left = std::min(left, point.x + double(draw.hx));
        right = std::max(right, point.x + double(draw.hx));
        top = std::min(top, point.y + double(draw.hy));
        bottom = std::max(bottom, point.y + double(draw.hy));
    }
    return std::isfinite(left) && std::isfinite(right) && std::isfinite(top) &&
        std::isfinite(bottom);
}

// The framed image drawn from its inputs.
bool DrawFramedImageAfresh(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                           const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                           float value, const DrawParams* params, const C_Rect* destRect)
{
    DrawParams copy = params != nullptr ? *params : DrawParams();
    const C_Image* targetImage =
        target != nullptr ? target->FindImage(ChannelIds::Colour) : nullptr;
    const C_Image* sourceImage =
        source != nullptr ? source->FindImage(ChannelIds::Colour) : nullptr;
    if (sourceImage == nullptr && source != nullptr)
        sourceImage = source->FindImage(ChannelIds::Alpha);
    if (targetImage == nullptr || sourceImage == nullptr || destRect == nullptr)
        return false;
    float hx = 0, hy = 0;
    AlignedHotspot(copy, destRect->x2 - destRect->x1, destRect->y2 - destRect->y1, hx, hy);
    const Area sr = ClampedSourceArea(sourceRect, *sourceImage);
    C_Rect reference = viewport != nullptr
        ? *viewport
        : AbsoluteRect(0, 0, float(targetImage->width), float(targetImage->height));
    C_Rect dr = *destRect;
    const C_Rect none;
    ResolveRect(&dr, reference, &none, &none);

    switch (copy.fillModeX | copy.fillModeY << 8) {
    case 0x000: {
        if (!(dr.x1 < dr.x2) || !(dr.y1 < dr.y2))
            return false;
        float left = dr.x1 + (position.x - hx), top = dr.y1 + (position.y - hy);
        float width = dr.x2 - dr.x1, height = dr.y2 - dr.y1;
        copy.scale = C_Vector2D(width / sr.Width(), height / sr.Height());
        copy.hotspot = C_Vector2D(hx / copy.scale.x, hy / copy.scale.y);
        C_Vector2D at(left + hx, top + hy, Anchors::Absolute);
        DrawSurface(source, target, sourceRect, viewport, clip, at, value, &copy);
        return true;
    }
    case 0x100:
        if (!(dr.x1 < dr.x2))
            return false;
        copy.hotspot.x = hx;
        copy.scale.x = std::max((dr.x2 - dr.x1) / sr.Width(), 1.0f / sr.Width());
        TileFramedImage(source, target, sourceRect, viewport, clip, dr, position, value, copy);
        return true;
    case 0x001:
        if (!(dr.y1 < dr.y2))
            return false;
        copy.hotspot.y = hy;
        copy.scale.y = std::max((dr.y2 - dr.y1) / sr.Height(), 1.0f / sr.Height());
        TileFramedImage(source, target, sourceRect, viewport, clip, dr, position, value, copy);
        return true;
    case 0x101:
        TileFramedImage(source, target, sourceRect, viewport, clip, dr, position, value, copy);
        return true;
    default: return true;
    }
}

} // namespace

bool DrawFramedImage(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                     const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                     float value, const DrawParams* params, const C_Rect* destRect)
{
    // The keys live on the stack: their words are written before they are
    // read, and a thread-local would cost its initialisation check per call.
    DrawKey context, call;
    C_Image* targetColour = nullptr;
    C_Image* targetAlpha = nullptr;
    FramedImageMemo& memo = ThreadFramedImageMemo();
    std::uint32_t number = 0;
    // While a recording is in progress (a framed image drawn from inside
    // another's drawing) this one's draws belong to it.
    if (!UseFramedImageMemo || ActiveDrawRecorder != nullptr)
        return DrawFramedImageAfresh(source, target, sourceRect, viewport, clip, position, value,
                                     params, destRect);
    // Mostly the source and target are as they were: the context is then
    // known without its key.
    if (memo.KnownContext(source, target, number, targetColour, targetAlpha))
        BuildFramedImageCallKey(call, sourceRect, viewport, clip, position, value, params,
                                destRect);
    else if (!BuildFramedImageKeys(context, call, source, target, sourceRect, viewport, clip,
                                   position, value, params, destRect, targetColour, targetAlpha) ||
             !memo.ContextNumber(context, source, target, number))
        return DrawFramedImageAfresh(source, target, sourceRect, viewport, clip, position, value,
                                     params, destRect);
    call.SetWord(0, number);
    if (const FramedImageMemo::Entry* kept = memo.Find(call)) {
        ReplayDraws(targetColour, targetAlpha, kept->Draws(), kept->drawCount, memo.States());
        return kept->result;
    }
    // Drawn afresh while recording; kept unless something failed or could
    // not be recorded.
    static thread_local DrawRecorder recorder;
    recorder.Reset();
    const std::uint64_t errors = ErrorsStored;
    ActiveDrawRecorder = &recorder;
    const bool result = DrawFramedImageAfresh(source, target, sourceRect, viewport, clip, position,
                                              value, params, destRect);
    ActiveDrawRecorder = nullptr;
    if (ErrorsStored == errors)
        memo.Keep(call, recorder, result);
    return result;
}

bool TileFramedImage(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                     const C_Rect* viewport, const C_Rect* clip, const C_Rect& destRect,
                     const C_Vector2D& position, float value, DrawParams& params)
{
    const C_Image* sourceImage =
        source != nullptr ? source->FindImage(ChannelIds::Colour) : nullptr;
    if (sourceImage == nullptr)
        return false;
    const Area sr = ClampedSourceArea(sourceRect, *sourceImage);
    const C_Rect& dr = destRect;
    if (dr.x1 > dr.x2 || dr.y1 > dr.y2)
        return false;
    TileDraw draw{source, target, viewport, clip, value, &params, 0, 0, 0, 0, dr};
    draw.skipEmpty = source->drawHandler == nullptr;
    PieceBatch batch;
    if (draw.skipEmpty)
        draw.batch = &batch;
    AlignedHotspot(params, dr.x2 - dr.x1, dr.y2 - dr.y1, draw.hx, draw.hy);
    draw.originX = dr.x1 - draw.hx + position.x;
    draw.originY = dr.y1 - draw.hy + position.y;
    const float sx = params.scale.x, sy = params.scale.y;
    // The tile size is formed in float like the rest of the geometry: in a
    // stretched direction the scale is the rectangle's size over the
    // source's, and only the float product gives that size back (19 / 28
    // times 28 is 18.9999995 exactly, which would lose the last row).
    const double tileW = std::trunc(double(float(sr.Width()) * sx)),
                 tileH = std::trunc(double(float(sr.Height()) * sy));
    // A tile narrower than a pixel (or a negative or absurd scale) lays no grid.
    if (!(tileW >= 1 && tileH >= 1 && tileW < 2147483647.0 && tileH < 2147483647.0))
        return true;
    const int64_t tw = int64_t(tileW), th = int64_t(tileH);
    float px = 0, py = 0;
    TilePhase(params, dr, float(tw), float(th), px, py);
    params.hotspot = C_Vector2D(
        0, 0, std::uint8_t((params.mirrorX != 0 ? 0x01 : 0) | (params.mirrorY != 0 ? 0x10 : 0)));

    const float left = dr.x1 + px, top = dr.y1 + py;
    const double spanW = std::trunc(double(dr.x2) - left), spanH = std::trunc(double(dr.y2) - top);
    const int64_t nx = spanW > 0 ? int64_t(std::min(spanW, 4.0e18)) / tw : 0;
    const int64_t ny = spanH > 0 ? int64_t(std::min(spanH, 4.0e18)) / th : 0;
    const float rx = dr.x2 - (left + float(nx * tw)), ry = dr.y2 - (top + float(ny * th));
    const float remRight = sr.left + rx / sx, remBottom = sr.top + ry / sy;
    const float phaseLeft = sr.right - px / sx, phaseTop = sr.bottom - py / sy;
    auto X = [&](std::int64_t i) { return float(i * tw) + px; };
    auto Y = [&](std::int64_t j) { return float(j * th) + py; };

    TileRange columns{0, nx}, rows{0, ny};
    double wl = 0, wt = 0, wr = 0, wb = 0;
    if (PatternWindow(draw, target, wl, wt, wr, wb)) {
        columns = VisibleTiles(wl, wr, px, double(tw), nx);
        rows = VisibleTiles(wt, wb, py, double(th), ny);
    }

    for (int64_t j = rows.first; j < rows.end; ++j) {
        for (int64_t i = columns.first; i < columns.end; ++i)
            draw.Piece(sr.left, sr.top, sr.right, sr.bottom, X(i), Y(j));
        draw.Piece(sr.left, sr.top, remRight, sr.bottom, X(nx), Y(j));
    }
    for (int64_t i = columns.first; i < columns.end; ++i)
        draw.Piece(sr.left, sr.top, sr.right, remBottom, X(i), Y(ny));
    draw.Piece(sr.left, sr.top, remRight, remBottom, X(nx), Y(ny));

    draw.LimitedPiece(phaseLeft, phaseTop, sr.right, sr.bottom, 0, 0);
    for (int64_t i = columns.first; i < columns.end; ++i)
        draw.LimitedPiece(sr.left, phaseTop, sr.right, sr.bottom, X(i), 0);
    draw.LimitedPiece(sr.left, phaseTop, remRight, sr.bottom, X(nx), 0);
    for (int64_t j = rows.first; j < rows.end; ++j)
        draw.LimitedPiece(phaseLeft, sr.top, sr.right, sr.bottom, 0, Y(j));
    draw.LimitedPiece(phaseLeft, sr.top, sr.right, remBottom, 0, Y(ny));
    draw.Flush();
    return true;
}
