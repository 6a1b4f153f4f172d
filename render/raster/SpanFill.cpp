#include "render/raster/SpanFill.h"

#include "render/raster/SolidRaster.h"

bool FillSpans(C_Surface* target, const C_Color& colour, const C_Rect* viewport, const C_Rect* clip)
{
    SpinLockGuard guard(RasterLock);
    if (!SetUpSolidRaster(target, colour, viewport, clip))
        return false;
    FillSpansLocked();
    return true;
}

void FillSpansLocked()
{
    const RasterTarget& image = RasterState.target;
    const std::uint32_t packed = RasterState.packed;
    const SpanTable& spans = Spans;
    // Rows outside the table (an empty or unprepared one) are never read.
    const std::int32_t top = spans.top < 0 ? 0 : spans.top;
    const std::int32_t bottom = spans.bottom < spans.capacity ? spans.bottom : spans.capacity - 1;
    ForTargetDepth(image.bitsPerPixel, [&]<typename Pixel>() {
        for (std::int32_t row = top; row <= bottom; ++row) {
            const std::int32_t left = spans.left[row];
            const std::int32_t right = spans.right[row];
            if (left <= right)
                StoreRun<Pixel>(image, left, row, right - left + 1, packed);
        }
    });
}
