// The image blit: places a source surface's image on a target surface.
// It does no pixel work: it turns the placement settings of a DrawParams
// record (hotspot, alignment, mirroring, scale, angle, wrap-around) into
// one or more positions and hands each to DrawTransformed. It keeps no
// state; the drawing serialises itself under RasterLock.
#pragma once

class C_Rect;
class C_Surface;
class C_Vector2D;
struct DrawParams;
struct TransformedPiece;

// Draws the source rectangle of the source at the position. Without a
// record: one plain draw. With a record and neither mirroring, wrapping nor
// a hotspot anchor: one draw offset by the scaled, rotated hotspot, with no
// image looked up. Otherwise the hotspot is aligned on the clamped source
// rectangle, mirroring moves the offset to the far edge, and wrapX / wrapY
// add copies displaced by the clip area's size. False only on that last
// road, when the target has no colour image or the source no image; the
// position's anchor byte is passed on unchanged.
bool BlitSurface(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                 const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                 DrawParams* params);

// The source surface's own draw handler when it has one (which gets the
// value), otherwise BlitSurface; returns the result of whichever ran.
bool DrawSurface(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                 const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                 float value, DrawParams* params);

// Draws the pieces in order, each as BlitSurface draws the source rectangle
// AbsoluteRect(left, top, right, bottom) at the absolute position (x, y);
// the record's placement is worked out once. The pieces' positions are
// moved by the hotspot's offset in place.
void BlitSurfacePieces(C_Surface* source, C_Surface* target, const C_Rect* viewport,
                       const C_Rect* clip, DrawParams* params, TransformedPiece* pieces, int count);
