// Conversion of images between pixel formats. Pixels go through four
// channel values (red, green, blue, alpha) rescaled to the destination's
// channel widths; images of the same format and pitch are copied row by
// row. The reading and writing routines are chosen once per call.
#pragma once

#include "image/PixelFormat.h"

class C_Image;

// Rewrites the source's width x height pixels into the destination, which
// keeps its own format. Rows are taken in memory order, `pitch` apart in
// each image (bottomUp is not looked at); the two buffers must not overlap.
// Fails with ErrorState 15 for an unrecognised format, 14 for a missing
// image or pixel buffer and 5 when the destination is smaller than the
// source or either buffer does not hold its rows, each followed by -1; the
// destination is then unchanged. Layouts that cannot be read convert as
// zero pixels; layouts that cannot be written leave the destination alone.
bool ConvertImage(C_Image* destination, const C_Image* source);

// Creates the destination at the source's size in the target format and
// converts into it. An indexed target gets a palette in the source's
// palette format holding a copy of the source's palette, when the source
// has one; otherwise no palette.
bool ConvertToNewImage(PixelFormat target, C_Image* destination, const C_Image* source);
