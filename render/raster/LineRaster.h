// The line rasteriser: a one-pixel line of one colour walked in 16.16 fixed
// point from half a pixel past the start, at absolute target coordinates,
// without blending. Runs under RasterLock.
#pragma once

class C_Color;
class C_Rect;
class C_Surface;
class C_Vector2D;

// False without a colour image or for an unknown format (15, -1); pixels
// outside the bounds are skipped.
bool RasterLine(const C_Vector2D& start, C_Surface* target, const C_Vector2D& end,
                const C_Color& colour, const C_Rect* viewport, const C_Rect* clip);
