#include "render/raster/LineRaster.h"

#include <algorithm>
#include <cmath>

#include "core/ValueTypes.h"
#include "render/raster/SolidRaster.h"

namespace {

constexpr std::int64_t One = 65536;
constexpr std::int64_t Half = 0x8000;

// A coordinate in 16.16 fixed point, truncated. The walk keeps 64 bits so
// that lines reaching far beyond the image neither overflow nor change.
std::int64_t ToFixed(float value)
{
    if (value != value)
        return 0;
    const double limit = double(1 << 29);
    return std::int64_t(std::clamp(double(value), -limit, limit) * 65536.0);
}

// trunc(delta / length x 65536) as the line's per-step slope.
std::int64_t SlopeOf(float delta, float length)
{
    float slope = delta / std::fabs(length) * 65536.0f;
    if (!(std::fabs(slope) < 2147483648.0f))
        return slope > 0 ? One : -One;
    return std::int64_t(slope);
}

// One walk: the main axis steps one pixel per step from `start` while it
// has not passed `limit`; the other axis starts at `cross` and moves by
// `slope` per step. Steps whose main coordinate falls outside [low, high)
// are skipped without walking them: they would draw nothing, and skipping
// keeps a line far longer than the image from taking a step per pixel.
struct Walk {
    std::int64_t start, limit, direction, cross, slope;
};

template <typename Plot>
void RunWalk(const Walk& walk, std::int32_t low, std::int32_t high, Plot&& plot)
{
    const std::int64_t distance =
        walk.direction > 0 ? walk.limit - walk.start : walk.start - walk.limit;
    if (distance < 0)
        return;
    const std::int64_t steps = distance / One + 1;
    const std::int64_t first = walk.start >> 16;
    // Main coordinate at step k: first + k * direction.
    std::int64_t kLow = 0, kHigh = steps - 1;
    if (walk.direction > 0) {
        kLow = std::max<std::int64_t>(kLow, std::int64_t(low) - first);
        kHigh = std::min<std::int64_t>(kHigh, std::int64_t(high) - 1 - first);
    } else {
        kLow = std::max<std::int64_t>(kLow, first - (std::int64_t(high) - 1));
        kHigh = std::min<std::int64_t>(kHigh, first - std::int64_t(low));
    }
    for (std::int64_t k = kLow; k <= kHigh; ++k)
        plot(std::int32_t(first + k * walk.direction), (walk.cross + k * walk.slope) >> 16);
}

} // namespace

bool RasterLine(const C_Vector2D& start, C_Surface* target, const C_Vector2D& end,
                const C_Color& colour, const C_Rect* viewport, const C_Rect* clip)
{
    RasterLockGuard guard;
    if (!SetUpSolidRaster(target, colour, viewport, clip))
        return false;
    const std::int64_t sx = ToFixed(start.x);
    const std::int64_t ex = ToFixed(end.x);
    const std::int64_t ey = ToFixed(end.y);
    const std::int64_t sy = ToFixed(start.y);
    const std::int64_t dx = ex > sx ? ex - sx : sx - ex;
    const std::int64_t dy = ey > sy ? ey - sy : sy - ey;
    if (dx == 0 && dy == 0)
        return true;
    // Half a pixel in at the start; the start y is taken from its whole pixel.
    const std::int64_t x = sx + Half;
    const std::int64_t y = std::int64_t(TruncateCoordinate(start.y)) * One + Half;

    const RasterBounds& b = RasterState.bounds;
    const RasterTarget& image = RasterState.target;
    const std::uint32_t packed = RasterState.packed;
    ForTargetDepth(image.bitsPerPixel, [&]<typename Pixel>() {
        if (dx >= dy) {
            Walk walk{x, ex, ex > sx ? 1 : -1, y,
                      dx == dy ? (ey > sy ? One : -One)
                               : SlopeOf(end.y - start.y, end.x - start.x)};
            RunWalk(walk, b.left, b.right, [&](std::int32_t column, std::int64_t row) {
                if (row >= b.top && row < b.bottom)
                    StorePixel<Pixel>(image, column, std::int32_t(row), packed);
            });
        } else {
            Walk walk{y, ey, ey > sy ? 1 : -1, x, SlopeOf(end.x - start.x, end.y - start.y)};
            RunWalk(walk, b.top, b.bottom, [&](std::int32_t row, std::int64_t column) {
                if (column >= b.left && column < b.right)
                    StorePixel<Pixel>(image, std::int32_t(column), row, packed);
            });
        }
    });
    return true;
}
