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
