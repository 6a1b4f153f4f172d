// Colour packing and whole-image fills: turning a C_Color (floats, nominally
// 0 to 1) into the pixel bits of a format. PackColor scales every channel
// from 32 bits, FillImage scales the channels of the small integer formats
// from 8 bits, so the two can differ in the lowest bit (0.999 packs to 255
// but fills as 254).
#pragma once

#include <cstdint>

#include "image/PixelFormat.h"

class C_Color;
class C_Image;

// The pixel value a rasteriser writes for the colour; 0 with ErrorState 15
// then -1 for an unrecognised format. Channels that lie above bit 31 of
// the wider layouts contribute nothing.
std::uint32_t PackColor(PixelFormat format, const C_Color& color);

// Sets the pixels of the image to the colour as one contiguous run from
// the first pixel (so a padded pitch gets the run's length, not whole
// rows). Returns true, also for the layouts it leaves untouched (64-bit
// floats, unsigned pixels wider than 64 bits); false with ErrorState 15
// then -1 for an unrecognised format, 14 then -1 for no image.
bool FillImage(const C_Color& color, C_Image* image);
