#include "render/raster/SpanFill.h"

#include <algorithm>

#include "render/raster/SolidRaster.h"

bool FillSpans(C_Surface* target, const C_Color& colour, const C_Rect* viewport, const C_Rect* clip)
{
    RasterLockGuard guard;
    if (!SetUpSolidRaster(target, colour, viewport, clip))
        return false;
    FillSpansLocked();
    return true;
}

void FillSpansLocked()
{
    const RasterTarget& image = RasterState.target;
    const RasterBounds& b = RasterState.bounds;
    const std::uint32_t packed = RasterState.packed;
    const SpanTable& spans = Spans;
    // The table may have been filled against other bounds or another
    // target (a span fill of its own, after a shape drawn elsewhere), so
    // every row and span is cut to this fill's bounds; rows outside the
    // table are never read.
    const std::int32_t top = std::max({spans.top, b.top, 0});
    const std::int32_t bottom = std::min({spans.bottom, b.bottom - 1, spans.capacity - 1});
    ForTargetDepth(image.bitsPerPixel, [&]<typename Pixel>() {
        for (std::int32_t row = top; row <= bottom; ++row) {
            const std::int32_t left = std::max(spans.left[row], b.left);
            const std::int32_t right = std::min(spans.right[row], b.right - 1);
            if (left <= right)
                StoreRun<Pixel>(image, left, row, right - left + 1, packed);
        }
    });
}
