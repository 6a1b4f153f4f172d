// The span fill: sets every pixel of the span table's used rows from the
// row's left to its right column, inclusive, without blending.
#pragma once

class C_Color;
class C_Rect;
class C_Surface;

// Takes RasterLock and sets the target up; the table's rows and spans are
// cut to the bounds of the viewport, clip rectangle and image.
bool FillSpans(C_Surface* target, const C_Color& colour, const C_Rect* viewport,
               const C_Rect* clip);
// The fill itself, for a rasteriser that holds RasterLock and has bound
// the target, its bounds and its packed colour in RasterState.
void FillSpansLocked();
