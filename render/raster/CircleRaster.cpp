#include "render/raster/CircleRaster.h"

#include "core/Circle.h"
#include "render/raster/SolidRaster.h"
#include "render/raster/SpanFill.h"

namespace {

// Centre and radius are limited to 2^24, so that a hostile radius costs at
// most a few million steps and cx + r and the decision value stay in range.
constexpr std::int32_t CircleLimit = 1 << 24;

std::int32_t CircleCoordinate(float value)
{
    std::int32_t v = TruncateCoordinate(value);
    return v < -CircleLimit ? -CircleLimit : (v > CircleLimit ? CircleLimit : v);
}

// Produces the midpoint circle's points: the four axis points first, then
// eight per step while x < y. Points may repeat.
template <typename Point>
void WalkCircle(std::int32_t cx, std::int32_t cy, std::int32_t r, Point&& point)
{
    point(cx, cy + r);
    point(cx, cy - r);
    point(cx + r, cy);
    point(cx - r, cy);
    std::int32_t x = 0;
    std::int32_t y = r;
    std::int64_t d = 1 - std::int64_t(r);
    while (x < y) {
        const std::int32_t yBefore = y;
        const bool negative = d < 0;
        if (!negative)
            --y;
        ++x;
        point(cx + x, cy + y);
        point(cx - x, cy + y);
        point(cx + x, cy - y);
        point(cx - x, cy - y);
        point(cx + y, cy + x);
        point(cx - y, cy + x);
        point(cx + y, cy - x);
        point(cx - y, cy - x);
        d += negative ? 2 * (std::int64_t(x) - 1) + 3 : 2 * (std::int64_t(x) - 1 - yBefore) + 5;
    }
}

} // namespace

bool RasterCircle(C_Surface* target, const C_Circle& circle, const C_Color& colour,
                  const C_Rect* viewport, const C_Rect* clip, std::uint8_t filled)
{
    // Held from the set-up through the span fill, so that no other drawing
    // changes the span table between the scan and the fill.
    RasterLockGuard guard;
    if (!SetUpSolidRaster(target, colour, viewport, clip))
        return false;
    const std::int32_t cx = CircleCoordinate(circle.centre.x);
    const std::int32_t cy = CircleCoordinate(circle.centre.y);
    const std::int32_t r = CircleCoordinate(circle.radius);
    const RasterBounds& b = RasterState.bounds;
    const RasterTarget& image = RasterState.target;
    const std::uint32_t packed = RasterState.packed;

    if (filled != 1) {
        ForTargetDepth(image.bitsPerPixel, [&]<typename Pixel>() {
            WalkCircle(cx, cy, r, [&](std::int32_t x, std::int32_t y) {
                if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
                    StorePixel<Pixel>(image, x, y, packed);
            });
        });
        return true;
    }

    if (!Spans.Prepare(b))
        return false; // no memory for the span table: ErrorState 3, -1
    Spans.TakeRows(cy - r, cy + r, b);
    WalkCircle(cx, cy, r, [&](std::int32_t x, std::int32_t y) {
        if (y >= b.top && y < b.bottom)
            Spans.Widen(y, x);
    });
    Spans.ClampColumns(b);
    FillSpansLocked();
    return true;
}
