/*
 * Turns a position and a hotspot into the target point for the source rectangle's corner and
 * passes the draw on to DrawTransformed. DrawSurface lets the source's own draw handler take over
 * first. BlitSurface then chooses between a plain road, which only moves the position by the
 * scaled, turned hotspot, and BlitPlaced, which also handles anchors, mirroring and wrapping.
 * BlitSurfacePieces makes that choice once for a batch that shares one parameter record. No state
 * is kept here between calls.
 */
#include "render/draw/Blit.h"

#include <algorithm>

#include "core/Rect.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/Surface.h"
#include "render/draw/DrawTransformed.h"

namespace {

// The source image whose size places the hotspot: colour, else alpha.
const C_Image* PlacementImage(const C_Surface* source)
{
    // A null source gives no image, which BlitPlaced answers with false.
    if (source == nullptr)
        return nullptr;
    const C_Image* image = source->FindImage(ChannelIds::Colour);
    return image != nullptr ? image : source->FindImage(ChannelIds::Alpha);
}

// The hotspot's offset from the position: scaled, then turned with the image.
C_Vector2D RotatedOffset(float x, float y, const DrawParams& params)
{
    // The offset runs from the hotspot to the image's corner, so turning it by the image's angle
    // keeps the hotspot on the position. It must already be scaled: with unequal x and y scales,
    // turning first would give another point.
    C_Vector2D offset(x, y);
    offset.Rotate(params.angle);
    return offset;
}

// The viewport (or the whole target) within the target, narrowed by the clip.
void ClipArea(const C_Rect* viewport, const C_Rect* clip, const C_Image& target, float& width,
              float& height)
{
    // For a target 640 wide, a viewport from 100 to 500 and a clip from 200 to 600, left becomes
    // 200 and right 500, so the width is 300.
    float left = viewport != nullptr ? viewport->x1 : 0;
    float top = viewport != nullptr ? viewport->y1 : 0;
    float right = viewport != nullptr ? viewport->x2 : float(target.width);
    float bottom = viewport != nullptr ? viewport->y2 : float(target.height);
    left = std::max(left, 0.0f);
    top = std::max(top, 0.0f);
    right = std::min(right, float(target.width));
    bottom = std::min(bottom, float(target.height));
    if (clip != nullptr) {
        left = std::max(left, clip->x1);
        top = std::max(top, clip->y1);
        right = std::min(right, clip->x2);
        bottom = std::min(bottom, clip->y2);
    }
    width = right - left;
    height = bottom - top;
}

// Copies displaced by the clip area's size re-enter at the opposite edge:
// eight more draws with both wrap flags at 1, two with one of them.
void DrawWrapCopies(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                    const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& base,
                    DrawParams* params, float width, float height)
{
    // Each pair multiplies the area's width and height: with an area of 300 by 200, {1, -1} puts a
    // copy 300 to the right and 200 up.
    static constexpr float BothWays[8][2] = {{1, 0}, {-1, 0}, {1, -1}, {-1, -1},
                                             {1, 1}, {-1, 1}, {0, -1}, {0, 1}};
    static constexpr float Across[2][2] = {{1, 0}, {-1, 0}};
    static constexpr float Down[2][2] = {{0, -1}, {0, 1}};
    const float(*copies)[2] = nullptr;
    int count = 0;
    // Only the value 1 wraps. With any other values count stays 0 and the null table is never
    // read.
    if (params->wrapX == 1 && params->wrapY == 1) {
        copies = BothWays;
        count = 8;
    } else if (params->wrapX == 1) {
        copies = Across;
        count = 2;
    } else if (params->wrapY == 1) {
        copies = Down;
        count = 2;
    }
    for (int i = 0; i < count; ++i) {
        // The shift follows the target's axes and is not turned with the image, so copies of a
        // rotated image still line up with the area's edges.
        C_Vector2D copy(base.x + copies[i][0] * width, base.y + copies[i][1] * height, base.anchor);
        DrawTransformed(source, target, sourceRect, viewport, clip, copy, params);
    }
}

// Neither mirroring, wrapping nor a hotspot anchor: the position moves by
// the scaled, turned hotspot alone.
bool IsPlainPlacement(const DrawParams& p)
{
    // An anchored hotspot depends on the size of the source rectangle, which the plain road does
    // not look up, so any anchor bit rules that road out.
    return p.mirrorY == 0 && p.mirrorX == 0 && p.wrapX == 0 && p.wrapY == 0 &&
        p.hotspot.anchor == 0;
}

// The full road: alignment on the clamped source rectangle, mirroring,
// rotation and the wrap copies.
bool BlitPlaced(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                DrawParams* params)
{
    const C_Image* targetImage =
        target != nullptr ? target->FindImage(ChannelIds::Colour) : nullptr;
    const C_Image* sourceImage = PlacementImage(source);
    if (targetImage == nullptr || sourceImage == nullptr)
        return false;
    float clipWidth = 0, clipHeight = 0;
    ClipArea(viewport, clip, *targetImage, clipWidth, clipHeight);

    // The clamped rectangle serves only to measure w and h; DrawTransformed gets the caller's
    // rectangle. For a 40 pixel wide image and a rectangle from -10 to 50, w is 40.
    float left = sourceRect != nullptr ? std::max(sourceRect->x1, 0.0f) : 0;
    float top = sourceRect != nullptr ? std::max(sourceRect->y1, 0.0f) : 0;
    float right = float(sourceImage->width), bottom = float(sourceImage->height);
    if (sourceRect != nullptr) {
        right = std::min(sourceRect->x2, right);
        bottom = std::min(sourceRect->y2, bottom);
    }
    const float w = right - left, h = bottom - top;

    const DrawParams& p = *params;
    float hx = p.hotspot.x, hy = p.hotspot.y;
    // The low four bits of the anchor choose the horizontal edge and the next four the vertical
    // one. With w = 64, a hotspot x of -4 becomes 60 under Right and 28 under CentreX; otherwise
    // it counts from the left.
    switch (p.hotspot.anchor & 0x0F) {
    case Anchors::Right: hx += w; break;
    case Anchors::CentreX: hx += 0.5f * w; break;
    default: break;
    }
    switch (p.hotspot.anchor & 0xF0) {
    case Anchors::Bottom: hy += h; break;
    case Anchors::CentreY: hy += 0.5f * h; break;
    default: break;
    }
    // Mirroring swaps the sides, so the hotspot's distance is taken from the opposite edge. With w
    // = 64, hx = 10 and a scale of 2, ox is -20 unmirrored and -108 mirrored.
    float ox = p.mirrorX != 0 ? -((w - hx) * p.scale.x) : -(hx * p.scale.x);
    float oy = p.mirrorY != 0 ? -((h - hy) * p.scale.y) : -(hy * p.scale.y);
    C_Vector2D offset = RotatedOffset(ox, oy, p);
    const C_Vector2D base(position.x + offset.x, position.y + offset.y, position.anchor);
    DrawTransformed(source, target, sourceRect, viewport, clip, base, params);

    DrawWrapCopies(source, target, sourceRect, viewport, clip, base, params, clipWidth, clipHeight);
    return true;
}

} // namespace

bool BlitSurface(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                 const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                 DrawParams* params)
{
    // Without parameters there is no hotspot or scale to apply, so the position is used as it
    // stands.
    if (params == nullptr) {
        DrawTransformed(source, target, sourceRect, viewport, clip, position, nullptr);
        return true;
    }
    const DrawParams& p = *params;
    if (IsPlainPlacement(p)) {
        // Every glyph comes this way, unturned: an angle of 0 leaves the
        // offset as it is, so no vector is built to turn it.
        float x = -(p.hotspot.x * p.scale.x), y = -(p.hotspot.y * p.scale.y);
        if (p.angle != 0) {
            const C_Vector2D offset = RotatedOffset(x, y, p);
            x = offset.x;
            y = offset.y;
        }
        // A position x of 100 with a hotspot x of 8 at scale 2 and no angle draws at 84.
        const C_Vector2D at(position.x + x, position.y + y, position.anchor);
        DrawTransformed(source, target, sourceRect, viewport, clip, at, params);
        // True on this road means only that the draw was handed on; unlike BlitPlaced, it does not
        // check for images first.
        return true;
    }
    return BlitPlaced(source, target, sourceRect, viewport, clip, position, params);
}

bool DrawSurface(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                 const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                 float value, DrawParams* params)
{
    // The handler is not passed the target. The value goes to the handler alone, as the built-in
    // blit has no use for it.
    if (source != nullptr && source->drawHandler != nullptr)
        return source->drawHandler(source, sourceRect, viewport, clip, position, value, params);
    return BlitSurface(source, target, sourceRect, viewport, clip, position, params);
}

void BlitSurfacePieces(C_Surface* source, C_Surface* target, const C_Rect* viewport,
                       const C_Rect* clip, DrawParams* params, TransformedPiece* pieces, int count)
{
    // Anchors and mirroring depend on each piece's own size, so no common offset exists and every
    // piece is placed separately. The caller's array is left unchanged here.
    if (params == nullptr || !IsPlainPlacement(*params)) {
        for (int i = 0; i < count; ++i) {
            const TransformedPiece& piece = pieces[i];
            const C_Rect rect = AbsoluteRect(piece.left, piece.top, piece.right, piece.bottom);
            BlitSurface(source, target, &rect, viewport, clip,
                        C_Vector2D(piece.x, piece.y, Anchors::Absolute), params);
        }
        return;
    }
    // The offset of BlitSurface's plain road, the same for every piece.
    const DrawParams& p = *params;
    float x = -(p.hotspot.x * p.scale.x), y = -(p.hotspot.y * p.scale.y);
    if (p.angle != 0) {
        const C_Vector2D offset = RotatedOffset(x, y, p);
        x = offset.x;
        y = offset.y;
    }
    // The pieces are moved in the caller's own array. Passing the same array again without
    // refilling it would add the offset twice: with -16, a piece at 100 goes to 84 and then to 68.
    for (int i = 0; i < count; ++i) {
        pieces[i].x = pieces[i].x + x;
        pieces[i].y = pieces[i].y + y;
    }
    // The whole batch goes down in one call, with the source's draw handler not consulted on
    // either road.
    DrawTransformedPieces(source, target, viewport, clip, params, pieces, count);
}
