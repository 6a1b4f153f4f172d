// The point rasteriser: one pixel of one colour at absolute target
// coordinates, without blending. Runs under RasterLock.
#pragma once

class C_Color;
class C_Rect;
class C_Surface;
class C_Vector2D;

// The viewport and clip rectangle only bound the point; they do not move
// it. False without a colour image or for an unknown format (15, -1).
bool RasterPoint(C_Surface* target, const C_Vector2D& position, const C_Color& colour,
                 const C_Rect* viewport, const C_Rect* clip);
