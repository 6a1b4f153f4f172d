/*
 * Checks RasterPoint and RasterLine by drawing into a 40 by 30 colour image with a coverage image
 * beside it, then comparing the set of pixels that changed. The Line helper clears, draws and
 * collects in one call, so each line is judged alone. Box ends are exclusive, in the expected sets
 * as in the bounds.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Rect.h"
#include "render/RenderTestSupport.h"
#include "render/raster/LineRaster.h"
#include "render/raster/PointRaster.h"

namespace {

struct LineRasterTest : ::testing::Test {
    std::unique_ptr<C_Surface> target{NewTargetSurface(40, 30, PixelFormats::Argb8888, true)};
    C_Image& image() { return *target->FindImage(1); }
    PixelSet Line(float x0, float y0, float x1, float y1, const C_Rect* viewport = nullptr,
                  const C_Rect* clip = nullptr)
    {
        // Only image 1 is cleared. A stray write to image 2 by an earlier line therefore survives
        // until a test checks it at its end.
        std::memset(image().pixels, 0, image().pixelBytes);
        EXPECT_TRUE(RasterLine(C_Vector2D(x0, y0), target.get(), C_Vector2D(x1, y1), White,
                               viewport, clip));
        return ChangedPixels(image());
    }
};

TEST_F(LineRasterTest, PointsAreBoundedButNotMoved)
{
    const C_Rect big = AbsoluteRect(10, 10, 40, 30);
    struct Case {
        float x, y;
        const C_Rect* viewport;
        PixelSet expected;
    };
    // The -0.5 case must stay outside: truncating it toward zero would put it in column 0, beside
    // the 0.5 case.
    const Case cases[] = {
        {-0.5f, 3, nullptr, {}},    {0.5f, 3, nullptr, {{0, 3}}},
        {40, 5, nullptr, {}}, // on the right bound
        {5, 30, nullptr, {}}, // on the bottom bound
        {15, 15, &big, {{15, 15}}}, {5, 5, &big, {}},
    };
    for (const Case& c : cases) {
        std::memset(image().pixels, 0, image().pixelBytes);
        EXPECT_TRUE(
            RasterPoint(target.get(), C_Vector2D(c.x, c.y, 0x22), White, c.viewport, nullptr));
        EXPECT_EQ(ChangedPixels(image()), c.expected) << c.x << "," << c.y;
    }
    EXPECT_TRUE(ChangedPixels(*target->FindImage(2)).empty()); // coverage untouched
}

TEST_F(LineRasterTest, LinesStartHalfAPixelIn)
{
    PixelSet row0 = BoxPixels(0, 0, 10, 1);
    EXPECT_EQ(Line(0, 0, 10, 0), row0);
    // Steps run from the middle of the first pixel: 10.5 down to 0.5 makes eleven pixels, while
    // 0.5 up to 9.5 makes ten.
    EXPECT_EQ(Line(10, 0, 0, 0), BoxPixels(0, 0, 11, 1));
    EXPECT_EQ(Line(0, 0, 0, 5), BoxPixels(0, 0, 1, 5));
    EXPECT_EQ(Line(0, 5, 0, 0), BoxPixels(0, 0, 1, 6));
    EXPECT_EQ(Line(0, 0, 4, 4), (PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(Line(4, 4, 0, 0), (PixelSet{{4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}}));
    EXPECT_EQ(Line(0, 4, 4, 0), (PixelSet{{0, 4}, {1, 3}, {2, 2}, {3, 1}}));
    EXPECT_TRUE(Line(3, 3, 3, 3).empty());
    EXPECT_TRUE(ChangedPixels(*target->FindImage(2)).empty());
}

// From 0.5, a quarter row per column reaches 1.0 at column 2 and 2.0 at column 6, where the
// expected rows change.
TEST_F(LineRasterTest, SlopedLinesStepByTheTruncatedSlope)
{
    // Shallow: y moves by trunc(2 / 8 * 65536) = 16384 per column from 0.5.
    EXPECT_EQ(Line(0, 0, 8, 2),
              (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}));
    // Steep: the same with the axes swapped.
    EXPECT_EQ(Line(0, 0, 2, 8),
              (PixelSet{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}}));
}

TEST_F(LineRasterTest, LinesAreCutAtTheBounds)
{
    EXPECT_EQ(Line(30, 5, 50, 5), BoxPixels(30, 5, 40, 6));
    EXPECT_EQ(Line(-10, 5, 5, 5), BoxPixels(0, 5, 5, 6));
    EXPECT_TRUE(Line(50, 50, 60, 60).empty());
    const C_Rect viewport = AbsoluteRect(10, 0, 20, 30);
    const C_Rect clip = AbsoluteRect(0, 0, 15, 30);
    // Viewport and clip are intersected: columns 10 to 20 and 0 to 15 leave 10 to 15.
    EXPECT_EQ(Line(0, 7, 40, 7, &viewport, &clip), BoxPixels(10, 7, 15, 8));
    // Far beyond the image: still exact where it crosses, and quick.
    EXPECT_EQ(Line(-1e9f, 9, 1e9f, 9), BoxPixels(0, 9, 40, 10));
}

} // namespace
