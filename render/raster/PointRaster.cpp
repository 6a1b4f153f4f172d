/*
 * Draws one pixel by having the set-up fill the shared RasterState, testing the position against
 * its bounds and storing the packed colour at the target's depth.
 */
#include "render/raster/PointRaster.h"

#include "core/ValueTypes.h"
#include "render/raster/SolidRaster.h"

bool RasterPoint(C_Surface* target, const C_Vector2D& position, const C_Color& colour,
                 const C_Rect* viewport, const C_Rect* clip)
{
    // Taken before the set-up, since RasterState must stay unchanged until the pixel is stored.
    RasterLockGuard guard;
    if (!SetUpSolidRaster(target, colour, viewport, clip))
        return false;
    const RasterBounds& b = RasterState.bounds;
    // Compared as floats, so that -0.5 (which truncates to column 0) is out.
    if (!(float(b.left) <= position.x && position.x < float(b.right) &&
          float(b.top) <= position.y && position.y < float(b.bottom)))
        return true;
    // NaN and out-of-range positions failed the test above, so these casts cannot overflow; 3.7
    // gives column 3.
    const std::int32_t x = std::int32_t(position.x);
    const std::int32_t y = std::int32_t(position.y);
    ForTargetDepth(RasterState.target.bitsPerPixel, [&]<typename Pixel>() {
        StorePixel<Pixel>(RasterState.target, x, y, RasterState.packed);
    });
    return true;
}
