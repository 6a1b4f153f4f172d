// DrawTransformed: the one routine that moves image pixels from a source
// surface onto a target surface, optionally scaled, rotated and mirrored,
// with opacity, colour key, tint, brightness, contrast and bilinear
// filtering, honouring the source's and the target's alpha images. It reads
// the source through the device copies its graphics API prepared and writes
// the target's colour image. It takes RasterLock for the whole call.
#pragma once

class C_Rect;
class C_Surface;
class C_Vector2D;
struct DrawParams;

// Draws the source rectangle (none: the whole source) with its top-left
// corner on the position, which is resolved against the viewport by its
// anchor byte. Without parameters the program-wide default record is used.
// The record is changed in place: a source surface with a colour turns its
// key on with that colour, and an alpha-only source turns its tint on.
// False when the target has no colour image, the source has no device
// copy, or a format has no descriptor (ErrorState 15, then -1); true
// otherwise, also when nothing falls inside the bounds: a draw that misses
// them succeeds even on a target of unknown format, whose format is looked
// at only after that test (an alpha-only source needs it at once). Only
// 32-bit sources and targets with 8-bit colour channels are drawn.
bool DrawTransformed(C_Surface* source, C_Surface* target, const C_Rect* sourceRect,
                     const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                     DrawParams* params);

// One draw of a batch: the absolute corners of its source rectangle and
// the absolute position of its top-left corner.
struct TransformedPiece {
    float left, top, right, bottom;
    float x, y;
};

// Draws the pieces in order, each exactly as DrawTransformed draws the
// source rectangle AbsoluteRect(left, top, right, bottom) at the absolute
// position (x, y) with the same surfaces, viewport, clip and record. The
// set-up that does not depend on the piece (lock, images, formats, bounds,
// sampler constants, routine) is done once for the batch; what cannot be
// shared exactly (rotated draws, a source drawn onto itself, a target of
// unknown format, a failed set-up) is drawn piece by piece. True when
// every piece's draw succeeded.
bool DrawTransformedPieces(C_Surface* source, C_Surface* target, const C_Rect* viewport,
                           const C_Rect* clip, DrawParams* params, const TransformedPiece* pieces,
                           int count);
