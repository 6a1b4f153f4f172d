// The circle rasteriser: a midpoint circle of one colour, as a one-pixel
// outline or filled through the span table, at absolute target
// coordinates, without blending. Runs under RasterLock.
#pragma once

#include <cstdint>

class C_Circle;
class C_Color;
class C_Rect;
class C_Surface;

// filled 1 fills, any other value draws the outline. False without a
// colour image or for an unknown format (15, -1).
bool RasterCircle(C_Surface* target, const C_Circle& circle, const C_Color& colour,
                  const C_Rect* viewport, const C_Rect* clip, std::uint8_t filled);
