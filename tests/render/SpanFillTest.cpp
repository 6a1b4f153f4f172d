#include <gtest/gtest.h>

#include <memory>

#include "core/Circle.h"
#include "core/Rect.h"
#include "render/RenderTestSupport.h"
#include "render/raster/CircleRaster.h"
#include "render/raster/SpanFill.h"

namespace {

// The pixels of a filled circle of radius 14 at (20, 15) on a 40 x 30
// target; the span table keeps its rows and columns afterwards.
PixelSet LeaveLargeSpans()
{
    std::unique_ptr<C_Surface> large(NewTargetSurface(40, 30));
    EXPECT_TRUE(
        RasterCircle(large.get(), C_Circle(C_Vector2D(20, 15), 14), White, nullptr, nullptr, 1));
    return ChangedPixels(*large->FindImage(ChannelIds::Colour));
}

PixelSet Within(const PixelSet& pixels, int left, int top, int right, int bottom)
{
    PixelSet inside;
    for (const auto& [x, y] : pixels)
        if (x >= left && x < right && y >= top && y < bottom)
            inside.insert({x, y});
    return inside;
}

// The span fill sets the table's spans only where they meet its own
// bounds, whatever target and bounds filled the table.
TEST(SpanFill, FillsOnlyWithinItsOwnBounds)
{
    struct Case {
        bool clipped;
        int left, top, right, bottom; // the fill's bounds
    };
    const Case cases[] = {{false, 0, 0, 16, 16}, {true, 4, 4, 10, 10}, {true, 9, 3, 9, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom);
        const PixelSet circle = LeaveLargeSpans();
        ASSERT_FALSE(circle.empty());
        GuardedTarget small(16, 16);
        const C_Rect clip =
            AbsoluteRect(float(c.left), float(c.top), float(c.right), float(c.bottom));
        EXPECT_TRUE(FillSpans(&small.surface, White, nullptr, c.clipped ? &clip : nullptr));
        EXPECT_EQ(ChangedPixels(small.Colour()), Within(circle, c.left, c.top, c.right, c.bottom));
        EXPECT_EQ(small.GuardWrites(), 0);
    }
}

} // namespace
