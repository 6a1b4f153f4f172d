// The rectangle rasteriser: a filled or outlined axis-aligned rectangle of
// one colour at a constant opacity, keeping the target's 8-bit coverage
// image up to date. Runs under RasterLock; safe to call from any thread.
#pragma once

#include <cstdint>

class C_Color;
class C_Rect;
class C_Surface;

// The rectangle is resolved against the viewport (or the image) and drawn
// within the viewport, the clip rectangle and the image. True once the draw
// is set up, also when nothing falls inside; false without a colour image
// or for a format without a descriptor (ErrorState 15, -1).
bool RasterFillRect(C_Surface* target, const C_Rect& rect, const C_Color& colour,
                    const C_Rect* viewport, const C_Rect* clip, std::uint8_t filled, float opacity);

// True where the processor runs the AVX2 forms of the blend, which give the
// same pixels as the SSE2 and scalar ones; clearing it keeps to those.
extern bool UseAvx2RectBlend;
