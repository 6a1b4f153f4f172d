// Framed images: a rectangle of a source image filling a destination
// rectangle, stretched or repeated as tiles, chosen per direction by the
// record's fill modes. Every piece goes through the source's draw handler
// or the image blit. No state of its own; the caller's record is never
// changed (the work is done on a private copy).
#pragma once

class C_Rect;
class C_Surface;
class C_Vector2D;
struct DrawParams;

// Resolves the destination rectangle against the viewport (or the whole
// target), places it by the hotspot and the position and draws it: fill
// modes (0, 0) stretch it in one draw, (0, 1), (1, 0) and (1, 1) tile it,
// other modes draw nothing and succeed. False without a target colour
// image, without a source image, or for an empty destination in a
// stretched direction. A call whose inputs match one drawn lately on the
// same thread is drawn again from its recording (FramedImageMemo), with
// the same pixels and result.
bool DrawFramedImage(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                     const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                     float value, const DrawParams* params, const C_Rect* destRect);

// Lays the tile grid over the resolved destination rectangle: full tiles,
// the right and bottom remainders, the phase corner and the phase strips,
// the whole pattern turned by the record's angle about its hotspot. Uses
// the record's scale for the tile size and sets its hotspot for the tiles.
bool TileFramedImage(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                     const C_Rect* viewport, const C_Rect* clip, const C_Rect& destRect,
                     const C_Vector2D& position, float value, DrawParams& params);
