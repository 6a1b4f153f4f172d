#include <gtest/gtest.h>

#include <memory>

#include "core/Circle.h"
#include "core/Rect.h"
#include "render/RasterState.h"
#include "render/RenderTestSupport.h"
#include "render/raster/CircleRaster.h"

namespace {

struct CircleRasterTest : ::testing::Test {
    std::unique_ptr<C_Surface> target{NewTargetSurface(40, 30, PixelFormats::Argb8888, true)};
    C_Image& image() { return *target->FindImage(1); }
    PixelSet Circle(float x, float y, float r, std::uint8_t filled,
                    const C_Rect* viewport = nullptr, const C_Rect* clip = nullptr)
    {
        std::memset(image().pixels, 0, image().pixelBytes);
        EXPECT_TRUE(RasterCircle(target.get(), C_Circle(C_Vector2D(x, y), r), White, viewport, clip,
                                 filled));
        return ChangedPixels(image());
    }
};

// Rows of (first, last) columns from a starting row.
PixelSet Rows(int firstRow, std::initializer_list<std::pair<int, int>> spans)
{
    PixelSet set;
    int row = firstRow;
    for (const auto& [left, right] : spans) {
        for (int x = left; x <= right; ++x)
            set.insert({x, row});
        ++row;
    }
    return set;
}

TEST_F(CircleRasterTest, OutlineOfRadiusThree)
{
    PixelSet expected = {{10, 13}, {10, 7}, {13, 10}, {7, 10}};
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            expected.insert({10 + sx * 1, 10 + sy * 3});
            expected.insert({10 + sx * 3, 10 + sy * 1});
            expected.insert({10 + sx * 2, 10 + sy * 2});
        }
    EXPECT_EQ(expected.size(), 16u);
    EXPECT_EQ(Circle(10, 10, 3, 0), expected);
    EXPECT_EQ(Circle(10, 10, 3, 2), expected); // only 1 fills
    EXPECT_EQ(Circle(10.9f, 10.9f, 3.9f, 0), expected);
    EXPECT_TRUE(ChangedPixels(*target->FindImage(2)).empty());
}

TEST_F(CircleRasterTest, FilledCircleSpans)
{
    const PixelSet radius3 =
        Rows(7, {{9, 11}, {8, 12}, {7, 13}, {7, 13}, {7, 13}, {8, 12}, {9, 11}});
    EXPECT_EQ(Circle(10, 10, 3, 1), radius3);
    EXPECT_EQ(Circle(10, 10, 0, 1), (PixelSet{{10, 10}}));
    EXPECT_EQ(Circle(10, 10, 0, 0), (PixelSet{{10, 10}}));
    EXPECT_TRUE(ChangedPixels(*target->FindImage(2)).empty());
}

TEST_F(CircleRasterTest, FilledCirclesAreCutAtTheBounds)
{
    // Around (1, 1): rows -2 and -1 are outside; columns below 0 are cut.
    EXPECT_EQ(Circle(1, 1, 3, 1), Rows(0, {{0, 4}, {0, 4}, {0, 4}, {0, 3}, {0, 2}}));
    const C_Rect viewport = AbsoluteRect(0, 0, 40, 30);
    const C_Rect clip = AbsoluteRect(0, 9, 11, 12);
    EXPECT_EQ(Circle(10, 10, 3, 1, &viewport, &clip), Rows(9, {{7, 10}, {7, 10}, {7, 10}}));
    EXPECT_TRUE(Circle(100, 100, 3, 1).empty());
    EXPECT_TRUE(Circle(10, -100, 3, 1).empty());
    // A disc larger than the image: each row's two far points span it all.
    EXPECT_EQ(Circle(20, 15, 1000, 1), BoxPixels(0, 0, 40, 30));
    // Its outline passes nowhere near the image.
    EXPECT_TRUE(Circle(20, 15, 1000, 0).empty());
}

// Bounds without a column (the clip's left at or past its right), or a
// circle wholly above or beside them: the rows that the row clamp keeps
// must stay empty, and nothing is written inside or past the image.
TEST(CircleRasterBounds, FilledCircleWritesNothingOutsideTheBounds)
{
    struct Case {
        C_Rect clip;
        float x, y, radius;
        const char* what;
    };
    const Case cases[] = {
        {AbsoluteRect(20, 15, 30, 16), 8, 1, 0, "no columns, clip beyond the right edge"},
        {AbsoluteRect(1000, 15, 1010, 16), 8, 1, 2, "no columns, clip far beyond the image"},
        {AbsoluteRect(7, 5, 6, 9), 8, 1, 0, "left bound one past the right bound"},
        {AbsoluteRect(7, 0, 7, 16), 8, 8, 3, "no columns, circle across the rows"},
        {AbsoluteRect(2, 10, 14, 16), 8, 1, 2, "circle wholly above the bounds"},
        {AbsoluteRect(0, 0, 4, 16), 12, 8, 2, "circle wholly right of the bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedTarget target(16, 16);
        EXPECT_TRUE(RasterCircle(&target.surface, C_Circle(C_Vector2D(c.x, c.y), c.radius), White,
                                 nullptr, &c.clip, 1));
        EXPECT_TRUE(ChangedPixels(target.Colour()).empty());
        EXPECT_EQ(target.GuardWrites(), 0);
    }
}

TEST_F(CircleRasterTest, SpanTableStaysWithinTheImageRows)
{
    Circle(20, 15, 14, 1);
    EXPECT_GE(Spans.capacity, 30);
    EXPECT_GE(Spans.top, 0);
    EXPECT_LE(Spans.bottom, 29);
}

} // namespace
