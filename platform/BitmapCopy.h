// Presentation helpers shared by the backends: copying a bitmap into rows of
// 32-bit 0x00RRGGBB pixels and filling a rectangle of such rows, both
// clipped to the destination. The copy's row routine is chosen once per
// call by the bitmap's layout; on x86 processors with AVX2 the 16-, 24- and
// 32-bit layouts are converted on 256-bit vectors. Every routine gives the
// pixels of the generic one. Private to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Backend.h"

struct Rgb32Rows {
    std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t pitch = 0; // in pixels
};

// True where the processor runs the wide row routines (looked up once at
// start-up); clearing it makes every copy take the baseline routines.
extern bool UseWideBitmapRows;
// True by default: the baseline routines are each layout's own loop.
// Clearing it (and the wide ones) makes every copy take the generic
// routine, the measure the others are checked against.
extern bool UseLayoutBitmapRows;

// False when the header describes nothing that can be shown (a depth other
// than 16, 24 or 32 bits, no size, or rows shorter than the width).
bool IsDrawableBitmap(const BitmapHeader& header);

// Copies the bitmap with its top-left corner at (x, y) of the destination.
void CopyBitmapToRgb32(const BitmapHeader& header, const void* pixels, std::int32_t x,
                       std::int32_t y, const Rgb32Rows& destination);

void FillRgb32(const Rgb32Rows& destination, const PlatformRect& rect, PlatformColor color);

// 0x00RRGGBB of a colour given as red + green x 256 + blue x 65536.
inline std::uint32_t Rgb32OfColor(PlatformColor color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
