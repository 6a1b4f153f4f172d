// Private to the rasterisers of single-colour shapes: the common set-up and
// the pixel stores for 8-, 16- and 32-bit targets. Callers hold RasterLock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/RasterState.h"

class C_Color;
class C_Rect;
class C_Surface;

// Binds the target, computes the point/line/circle bounds (viewport
// truncated, clamped to the image, narrowed by the clip rectangle) and
// packs the colour into RasterState.packed. False as the rasterisers
// report it: no colour image, or an unknown format (15, -1).
bool SetUpSolidRaster(C_Surface* target, const C_Color& colour, const C_Rect* viewport,
                      const C_Rect* clip);

// The colour's red, green and blue taken from the packed value by the
// target's masks and shifts.
void SplitPackedColour();

// Stores P at (x, y) in a target of Pixel-sized pixels; the caller checks
// the bounds.
template <typename Pixel>
inline void StorePixel(const RasterTarget& target, std::int32_t x, std::int32_t y,
                       std::uint32_t packed)
{
    reinterpret_cast<Pixel*>(target.Row(y))[x] = Pixel(packed);
}

// Sets columns x0 .. x0 + n - 1 of a row to P.
template <typename Pixel>
inline void StoreRun(const RasterTarget& target, std::int32_t x0, std::int32_t y, std::int32_t n,
                     std::uint32_t packed)
{
    Pixel* row = reinterpret_cast<Pixel*>(target.Row(y)) + x0;
    if constexpr (sizeof(Pixel) == 1)
        std::memset(row, int(packed & 0xFF), std::size_t(n));
    else
        std::fill_n(row, n, Pixel(packed));
}

// Runs body.template operator()<Pixel>() for the target's depth; other
// depths run nothing.
template <typename Body> inline void ForTargetDepth(std::uint32_t bitsPerPixel, Body&& body)
{
    switch (bitsPerPixel) {
    case 8: body.template operator()<std::uint8_t>(); break;
    case 16: body.template operator()<std::uint16_t>(); break;
    case 32: body.template operator()<std::uint32_t>(); break;
    default: break;
    }
}
