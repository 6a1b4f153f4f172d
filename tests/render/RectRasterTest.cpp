/*
 * Checks how RasterFillRect draws filled and outlined rectangles into a surface whose image 1
 * holds colour and whose image 2, where there is one, holds coverage. The fixture tests settle
 * geometry and plain blending; the others build their own surfaces for further formats, coverage
 * and bottom-up storage. Drawing adds to what an image already holds, so a test that draws twice
 * either clears in between or counts on the earlier result. BlendByRule restates the blend for one
 * pixel, and the last test holds the fast paths to it exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <random>

#include "core/ErrorState.h"
#include "core/Rect.h"
#include "image/ImageFill.h"
#include "render/RenderTestSupport.h"
#include "render/raster/RectRaster.h"

namespace {

constexpr std::uint32_t PackedWhite = 0xFFFFFFFF; // format 24, alpha byte included

C_Rect Box(float x1, float y1, float x2, float y2) { return AbsoluteRect(x1, y1, x2, y2); }

// Each test gets a new target without coverage. By default Fill draws a filled, opaque white box
// with no viewport or clip; passing 0 for filled draws the outline instead.
struct RectRasterTest : ::testing::Test {
    std::unique_ptr<C_Surface> target{NewTargetSurface(40, 30)};
    C_Image& image() { return *target->FindImage(1); }
    bool Fill(const C_Rect& rect, std::uint8_t filled = 1, float opacity = 1.0f,
              const C_Rect* viewport = nullptr, const C_Rect* clip = nullptr,
              const C_Color& colour = White)
    {
        return RasterFillRect(target.get(), rect, colour, viewport, clip, filled, opacity);
    }
};

TEST_F(RectRasterTest, FilledRectanglesSetExactlyTheirBox)
{
    struct Case {
        C_Rect rect;
        PixelSet expected;
    };
    // In the fractional case the size is truncated from the difference of the corners: 4.5 - 1.9 =
    // 2.6 gives 2 columns. Truncating each corner first would give 4 - 1 = 3.
    const Case cases[] = {
        {Box(10, 10, 20, 20), BoxPixels(10, 10, 20, 20)},
        {Box(20, 20, 10, 10), BoxPixels(10, 10, 20, 20)}, // corners given the other way
        {Box(35, 25, 60, 50), BoxPixels(35, 25, 40, 30)}, // cut at the image edge
        {Box(-5, -5, 2, 3), BoxPixels(0, 0, 2, 3)}, // cut at the origin
        {Box(50, 50, 60, 60), {}}, // entirely outside
        {Box(1.9f, 1.9f, 4.5f, 3.0f), BoxPixels(1, 1, 3, 2)}, // x0 1, n 2; y0 1, m 1
    };
    for (const Case& c : cases) {
        std::memset(image().pixels, 0, image().pixelBytes);
        EXPECT_TRUE(Fill(c.rect));
        EXPECT_EQ(ChangedPixels(image()), c.expected)
            << c.rect.x1 << "," << c.rect.y1 << "," << c.rect.x2 << "," << c.rect.y2;
    }
    // This reads what the last case left behind, so a new last case must also cover pixel (1, 1).
    EXPECT_EQ(PixelAt(image(), 1, 1), PackedWhite);
}

TEST_F(RectRasterTest, RelativeRectanglesResolveAgainstTheViewportAndStayInIt)
{
    const C_Rect viewport = Box(10, 5, 30, 25);
    // Anchors 0: the corners are offsets from the viewport's top-left.
    const C_Rect relative(2, 3, 6, 8, 0x00, 0x00, C_Vector2D());
    // The offsets are added to the viewport's corner at (10, 5): x runs from 10 + 2 to 10 + 6 and
    // y from 5 + 3 to 5 + 8.
    EXPECT_TRUE(Fill(relative, 1, 1.0f, &viewport));
    EXPECT_EQ(ChangedPixels(image()), BoxPixels(12, 8, 16, 13));

    std::memset(image().pixels, 0, image().pixelBytes);
    const C_Rect clip = Box(0, 0, 14, 10);
    // The box covers the whole image, so what remains is the overlap of viewport and clip: x 10 to
    // 14, y 5 to 10.
    EXPECT_TRUE(Fill(Box(0, 0, 40, 30), 1, 1.0f, &viewport, &clip));
    EXPECT_EQ(ChangedPixels(image()), BoxPixels(10, 5, 14, 10));
}

TEST_F(RectRasterTest, OutlinesDrawEachPixelOnce)
{
    EXPECT_TRUE(Fill(Box(10, 10, 20, 20), 0));
    PixelSet ring = BoxPixels(10, 10, 20, 20);
    for (const auto& p : BoxPixels(11, 11, 19, 19))
        ring.erase(p);
    // The box has 100 pixels and its inside 8 * 8 = 64, which leaves 36 with each corner counted
    // once.
    EXPECT_EQ(ring.size(), 36u);
    EXPECT_EQ(ChangedPixels(image()), ring);

    // At opacity 0.5 over black every outline pixel is blended exactly once.
    std::memset(image().pixels, 0, image().pixelBytes);
    // Half opacity exposes double drawing. One blend of white over black gives 127, and a second
    // would give 127 + (128 * 128 >> 8) = 191.
    EXPECT_TRUE(Fill(Box(10, 10, 20, 20), 0, 0.5f));
    for (const auto& [x, y] : ring)
        EXPECT_EQ(PixelAt(image(), x, y), 0x007F7F7Fu) << x << "," << y;
    // A box one pixel high: its top and bottom rows are the same row.
    std::memset(image().pixels, 0, image().pixelBytes);
    EXPECT_TRUE(Fill(Box(2, 2, 6, 3), 0, 0.5f));
    EXPECT_EQ(ChangedPixels(image()), BoxPixels(2, 2, 6, 3));
    for (int x = 2; x < 6; ++x)
        EXPECT_EQ(PixelAt(image(), x, 2), 0x007F7F7Fu) << x;
}

// An opaque outline's columns, drawn a pixel at a time, give the pixels and
// the coverage of its four sides filled as strips, over boxes one pixel
// wide or high, small and odd ones, and boxes cut by a clip.
TEST(RectRasterOutlineTest, OpaqueOutlinesMatchTheirSidesFilled)
{
    struct Case {
        int x1, y1, x2, y2;
        bool clipped;
    };
    // In the clipped case the rows are cut from 0..18 to 2..12, so the top and bottom edges vanish
    // and only the two columns remain. The last case is a single pixel that serves as all four
    // sides.
    const Case cases[] = {{3, 4, 4, 9, false},   {3, 4, 9, 5, false},  {5, 5, 7, 7, false},
                          {2, 3, 13, 20, false}, {3, 0, 11, 18, true}, {1, 1, 2, 2, false}};
    const C_Rect clip = AbsoluteRect(1, 2, 14, 12);
    const C_Color colour(0.8f, 0.3f, 0.6f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        std::unique_ptr<C_Surface> outline{NewTargetSurface(24, 22, PixelFormats::Argb8888, true)};
        std::unique_ptr<C_Surface> sides{NewTargetSurface(24, 22, PixelFormats::Argb8888, true)};
        for (C_Surface* s : {outline.get(), sides.get()})
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 24; ++x) {
                    // The background varies from pixel to pixel, and coverage stays below 200, so
                    // a pixel that is missed or written by mistake shows up in either image.
                    SetPixel(*s->FindImage(1), x, y, 0x01020304u * std::uint32_t(x + y));
                    SetPixel(*s->FindImage(2), x, y, std::uint32_t(x * 11 + y) % 200);
                }
        const C_Rect* clipIn = c.clipped ? &clip : nullptr;
        EXPECT_TRUE(RasterFillRect(outline.get(),
                                   AbsoluteRect(float(c.x1), float(c.y1), float(c.x2), float(c.y2)),
                                   colour, nullptr, clipIn, 0, 1.0f));
        // The sides as filled strips, each within the clip like the outline.
        const int left = c.clipped ? std::max(c.x1, 1) : c.x1;
        const int top = c.clipped ? std::max(c.y1, 2) : c.y1;
        const int right = c.clipped ? std::min(c.x2, 14) : c.x2;
        const int bottom = c.clipped ? std::min(c.y2, 12) : c.y2;
        // Strips overlap at the corners. That is harmless only because the colour is opaque:
        // writing the same value twice changes nothing, whereas a blend would be applied twice.
        auto strip = [&](int x1, int y1, int x2, int y2) {
            RasterFillRect(sides.get(), AbsoluteRect(float(x1), float(y1), float(x2), float(y2)),
                           colour, nullptr, clipIn, 1, 1.0f);
        };
        // A side is drawn only if the clip left it in place. Otherwise the cut itself would appear
        // as an edge, which the outline does not have.
        if (left == c.x1)
            strip(c.x1, top, c.x1 + 1, bottom);
        if (right == c.x2)
            strip(c.x2 - 1, top, c.x2, bottom);
        if (top == c.y1)
            strip(left, c.y1, right, c.y1 + 1);
        if (bottom == c.y2)
            strip(left, c.y2 - 1, right, c.y2);
        for (int id : {1, 2})
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 24; ++x) {
                    ASSERT_EQ(PixelAt(*outline->FindImage(id), x, y),
                              PixelAt(*sides->FindImage(id), x, y))
                        << "channel " << id << " at " << x << "," << y;
                }
    }
}

TEST_F(RectRasterTest, OutlineEdgesOutsideTheBoundsAreNotDrawn)
{
    // The left edge lies left of the image: no left column, and the rows
    // start one column right of the left bound.
    EXPECT_TRUE(Fill(Box(-5, 10, 8, 15), 0));
    // The rows leave both end pixels to the columns, so that no corner is drawn twice. The right
    // column fills its corners at x 7, but with no left column x 0 stays empty.
    PixelSet expected = BoxPixels(1, 10, 7, 11); // top row, x 1 .. 6
    expected.merge(BoxPixels(1, 14, 7, 15)); // bottom row
    expected.merge(BoxPixels(7, 10, 8, 15)); // right column
    EXPECT_EQ(ChangedPixels(image()), expected);
}

TEST(RectRasterDepthTest, EightAndSixteenBitTargetsTakeThePackedValue)
{
    for (PixelFormat format : {PixelFormats::Grey8, PixelFormats::Rgb565}) {
        std::unique_ptr<C_Surface> target(NewTargetSurface(40, 30, format));
        C_Image& image = *target->FindImage(1);
        EXPECT_TRUE(
            RasterFillRect(target.get(), Box(10, 10, 20, 20), White, nullptr, nullptr, 0, 0.5f));
        PixelSet ring = BoxPixels(10, 10, 20, 20);
        for (const auto& p : BoxPixels(11, 11, 19, 19))
            ring.erase(p);
        EXPECT_EQ(ChangedPixels(image), ring) << format;
        // Half opacity was asked for above, yet the full packed white is expected, because these
        // depths store the value as it is.
        const std::uint32_t full = format == PixelFormats::Grey8 ? 0xFF : 0xFFFF;
        EXPECT_EQ(PixelAt(image, 10, 10), full); // no blending on these depths

        EXPECT_TRUE(
            RasterFillRect(target.get(), Box(0, 0, 3, 2), White, nullptr, nullptr, 1, 1.0f));
        // Pixel (2, 1) is the last one inside the 3 by 2 box and (3, 1) the first one outside, in
        // the same row.
        EXPECT_EQ(PixelAt(image, 2, 1), full);
        EXPECT_EQ(PixelAt(image, 3, 1), 0u);
    }
}

TEST(RectRasterDepthTest, OpaqueFillsOfBottomUpTargetsLandOnTheirFrameRows)
{
    // The opaque fills write a box's rows in memory order; frame rows 1 to
    // 3 of a 6-row bottom-up image are its stored rows 4 to 2.
    for (PixelFormat format : {PixelFormats::Argb8888, PixelFormats::Rgb565}) {
        std::unique_ptr<C_Surface> target(NewTargetSurface(5, 6, format));
        C_Image& image = *target->FindImage(1);
        image.bottomUp = 1;
        EXPECT_TRUE(
            RasterFillRect(target.get(), Box(1, 1, 3, 4), White, nullptr, nullptr, 1, 1.0f));
        // ChangedPixels and PixelAt count stored rows whatever the flag says. Frame row r is
        // stored row 5 - r here, so rows 1 to 3 appear as 4 to 2.
        EXPECT_EQ(ChangedPixels(image), BoxPixels(1, 2, 3, 5)) << format;
        EXPECT_EQ(PixelAt(image, 2, 4), PackColor(format, White)) << format;
    }
}

TEST(RectRasterDepthTest, OtherDepthsAndMissingImages)
{
    std::unique_ptr<C_Surface> rgb(NewTargetSurface(8, 8, PixelFormats::Rgb888));
    // An Rgb888 target is accepted but left as it was: the call returns true and no pixel changes.
    EXPECT_TRUE(RasterFillRect(rgb.get(), Box(0, 0, 8, 8), White, nullptr, nullptr, 1, 1.0f));
    EXPECT_TRUE(ChangedPixels(*rgb->FindImage(1)).empty());

    C_Surface empty;
    // With no colour image there is nothing to bind, and the call returns false.
    EXPECT_FALSE(RasterFillRect(&empty, Box(0, 0, 8, 8), White, nullptr, nullptr, 1, 1.0f));

    C_Surface unknown;
    C_Image* image = NewImage(4, 4);
    image->format = 99;
    unknown.SetChannelImage(image, 1);
    // The error state is global, so it is reset first; the code checked below then has to come
    // from this call.
    ErrorState = ErrorRecord{};
    EXPECT_FALSE(RasterFillRect(&unknown, Box(0, 0, 8, 8), White, nullptr, nullptr, 1, 1.0f));
    EXPECT_EQ(ErrorState.code, -1);
}

TEST_F(RectRasterTest, BlendingWithoutCoverage)
{
    // Opacity 0 (and weights that round to 0) change nothing.
    SetPixel(image(), 5, 5, 0x00102030);
    EXPECT_TRUE(Fill(Box(0, 0, 40, 30), 1, 0.0f));
    // The weight is the opacity times 256, truncated: 0.001 gives 0.256, hence 0.
    EXPECT_TRUE(Fill(Box(0, 0, 40, 30), 1, 0.001f));
    // ChangedPixels lists pixels that are not zero, so the preset pixel is the one entry expected.
    EXPECT_EQ(ChangedPixels(image()), (PixelSet{{5, 5}}));

    // White at w = 128 over black: 127 per component, alpha byte 0.
    std::memset(image().pixels, 0, image().pixelBytes);
    EXPECT_TRUE(Fill(Box(0, 0, 2, 1), 1, 0.5f));
    EXPECT_EQ(PixelAt(image(), 0, 0), 0x007F7F7Fu);

    // d + ((c - d) * w >> 8) with an arithmetic shift, per component.
    SetPixel(image(), 3, 3, 0xFFC86432); // 200, 100, 50
    // Opacity 0.25 makes w = 64. The preset alpha byte of FF comes out as 0, because a blend
    // writes only the three colour components.
    EXPECT_TRUE(Fill(Box(3, 3, 4, 4), 1, 0.25f, nullptr, nullptr, C_Color(0.0f, 1.0f, 0.2f, 1.0f)));
    // red 200 + (-200 * 64 >> 8) = 150; green 100 + (155 * 64 >> 8) = 138;
    // blue: 0.2 packs to 51, 50 + (1 * 64 >> 8) = 50.
    EXPECT_EQ(PixelAt(image(), 3, 3), 0x00968A32u);
}

TEST(RectRasterCoverageTest, CoverageGrowsAndSteersTheBlend)
{
    std::unique_ptr<C_Surface> target(NewTargetSurface(8, 8, PixelFormats::Argb8888, true));
    C_Image& colour = *target->FindImage(1);
    C_Image& alpha = *target->FindImage(2);
    const C_Rect box = Box(0, 0, 4, 4);

    // No coverage: the colour is taken unchanged and coverage becomes w.
    EXPECT_TRUE(RasterFillRect(target.get(), box, Red, nullptr, nullptr, 1, 0.5f));
    EXPECT_EQ(PixelAt(colour, 1, 1), 0x00FF0000u);
    EXPECT_EQ(PixelAt(alpha, 1, 1), 128u);
    EXPECT_EQ(PixelAt(alpha, 4, 4), 0u);
    // The same step from 128 gives 128 + (128 * 128 >> 8) = 192. The colour stays red, since red
    // blended into red makes no difference at any weight.
    EXPECT_TRUE(RasterFillRect(target.get(), box, Red, nullptr, nullptr, 1, 0.5f));
    EXPECT_EQ(PixelAt(alpha, 1, 1), 192u);

    // a = 192, w = 128: a' = 192 + (64 * 128 >> 8) = 224, w' = 128 * 256 / 224 = 146;
    // white over red: green 0 + (255 * 146 >> 8) = 145.
    EXPECT_TRUE(RasterFillRect(target.get(), box, White, nullptr, nullptr, 1, 0.5f));
    EXPECT_EQ(PixelAt(alpha, 1, 1), 224u);
    EXPECT_EQ(PixelAt(colour, 1, 1), 0x00FF9191u);

    // Full coverage blends with w itself; opacity 1 writes P and covers fully.
    SetPixel(alpha, 6, 6, 255);
    EXPECT_TRUE(RasterFillRect(target.get(), Box(6, 6, 7, 7), White, nullptr, nullptr, 1, 0.5f));
    EXPECT_EQ(PixelAt(colour, 6, 6), 0x007F7F7Fu);
    EXPECT_EQ(PixelAt(alpha, 6, 6), 255u);
    // Unlike a blend, an opaque fill stores the packed value whole, so the alpha byte is FF here
    // and 00 in the checks above.
    EXPECT_TRUE(RasterFillRect(target.get(), Box(5, 0, 6, 1), White, nullptr, nullptr, 1, 1.0f));
    EXPECT_EQ(PixelAt(colour, 5, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(alpha, 5, 0), 255u);
}

TEST(RectRasterCoverageTest, BottomUpTargetsAreAddressedByFrameRow)
{
    std::unique_ptr<C_Surface> target(NewTargetSurface(4, 4, PixelFormats::Argb8888, true));
    C_Image& colour = *target->FindImage(1);
    C_Image& alpha = *target->FindImage(2);
    colour.bottomUp = 1;
    alpha.bottomUp = 1;
    // One corner pixel is enough, since a flipped row would move it from stored row 0 to row 3.
    EXPECT_TRUE(RasterFillRect(target.get(), Box(0, 0, 1, 1), White, nullptr, nullptr, 1, 0.5f));
    // Frame row 0 of the colour image is its last stored row; the coverage
    // image is addressed from its first stored row whatever its flag.
    EXPECT_EQ(ChangedPixels(colour), (PixelSet{{0, 3}}));
    EXPECT_EQ(ChangedPixels(alpha), (PixelSet{{0, 0}}));
}

TEST(RectRasterCoverageTest, ACoverageImageSmallerThanTheFrameIsLeftOut)
{
    C_Surface target;
    target.SetChannelImage(NewImage(8, 8), 1);
    target.SetChannelImage(NewImage(2, 2, PixelFormats::Grey8), 2);
    EXPECT_TRUE(RasterFillRect(&target, Box(0, 0, 8, 8), White, nullptr, nullptr, 1, 0.5f));
    // 7F shows an ordinary blend at w = 128. Had zero coverage been applied, the pixel would have
    // taken the full white.
    EXPECT_EQ(PixelAt(*target.FindImage(1), 7, 7), 0x007F7F7Fu);
    EXPECT_TRUE(ChangedPixels(*target.FindImage(2)).empty());
}

// The pixel rule worked out per pixel, for comparison with the fast paths.
std::uint32_t BlendByRule(std::uint32_t d, std::uint32_t p, std::int64_t w,
                          const PixelFormatInfo& f)
{
    // Bits outside the three masks start at 0 and stay there, so an alpha byte or unused bits come
    // out cleared.
    std::uint32_t result = 0;
    for (int c = 0; c < 3; ++c) {
        const std::int64_t dc = (d & f.mask[c]) >> f.shift[c];
        const std::int64_t pc = (p & f.mask[c]) >> f.shift[c];
        // The difference may be negative, hence the signed types. The shift rounds down: -1 * 64
        // >> 8 is -1, not 0. A weight of 256 yields exactly pc.
        result |= std::uint32_t(dc + (((pc - dc) * w) >> 8)) << f.shift[c];
    }
    return result;
}

// Every fast path, the AVX2 ones where the processor has them and the SSE2
// ones, against the rule per pixel.
TEST(RectRasterExactTest, EveryLayoutAndWeightMatchesThePixelRule)
{
    // The fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const C_Color colour(0.3f, 0.85f, 0.1f, 1.0f);
    // The switch is global; its value is kept so that it can be put back after each draw.
    const bool hasAvx2 = UseAvx2RectBlend;
    for (bool avx2 : {true, false})
        for (PixelFormat format : {24, 23, 38, 39, 9})
            for (float opacity : {0.1f, 0.5f, 0.77f, 0.999f})
                for (bool withCoverage : {false, true}) {
                    // The box drawn below is 21 pixels wide and starts at x 1. As 21 is no
                    // multiple of 4, 8 or 16, groups of those sizes leave pixels over at the end
                    // of a row.
                    std::unique_ptr<C_Surface> target(
                        NewTargetSurface(23, 7, format, withCoverage));
                    C_Image& image = *target->FindImage(1);
                    for (int y = 0; y < 7; ++y)
                        for (int x = 0; x < 23; ++x) {
                            SetPixel(image, x, y, std::uint32_t(random()));
                            if (withCoverage) {
                                // About a quarter of the pixels are forced to full coverage, so
                                // that full and partial coverage occur side by side in a row.
                                const std::uint32_t a = random() % 4 == 0 ? 255 : random() & 0xFF;
                                SetPixel(*target->FindImage(2), x, y, a);
                            }
                        }
                    // Drawing works in place, so the expected values need copies of both images
                    // from before the call.
                    C_Image before;
                    image.CopyTo(&before);
                    C_Image coverageBefore;
                    if (withCoverage)
                        target->FindImage(2)->CopyTo(&coverageBefore);
                    // On a processor without AVX2 both rounds run the SSE2 code.
                    UseAvx2RectBlend = avx2 && hasAvx2;
                    const bool drawn = RasterFillRect(target.get(), Box(1, 1, 22, 6), colour,
                                                      nullptr, nullptr, 1, opacity);
                    // The switch is restored before any ASSERT, because a failing one returns at
                    // once and would leave it altered for later tests.
                    UseAvx2RectBlend = hasAvx2;
                    ASSERT_TRUE(drawn);
                    PixelFormatInfo info;
                    GetPixelFormatInfo(format, &info);
                    const std::uint32_t p = PackColor(format, colour);
                    // The opacities give the weights 25, 128, 197 and 255. None reaches 256, so it
                    // is the blending code that runs here, not the opaque fill.
                    const std::int64_t w = std::int64_t(opacity * 256.0f);
                    for (int y = 0; y < 7; ++y)
                        for (int x = 0; x < 23; ++x) {
                            const std::uint32_t d = PixelAt(before, x, y);
                            const bool inside = x >= 1 && x < 22 && y >= 1 && y < 6;
                            std::int64_t weight = w;
                            // A missing coverage image counts as full coverage, which leaves the
                            // weight at w.
                            std::uint32_t a = withCoverage ? PixelAt(coverageBefore, x, y) : 255;
                            std::uint32_t expectedCoverage = a;
                            // Full coverage is kept out of the formula, which would turn w = 255
                            // into 255 * 256 / 255 = 256 and replace the colour instead of
                            // blending it.
                            if (inside && withCoverage && a < 255) {
                                expectedCoverage = a + (((256 - a) * w) >> 8);
                                // For a = 100 and w = 128 the coverage becomes 100 + (156 * 128 >>
                                // 8) = 178 and the weight 32768 / 178 = 184. The new coverage is
                                // never below w, so the weight cannot pass 256, and w is at least
                                // 25, so the divisor is not 0.
                                weight = w * 256 / expectedCoverage;
                            }
                            const std::uint32_t expected =
                                inside ? BlendByRule(d, p, weight, info) : d;
                            // Pixels around the box are compared too and must equal the copy,
                            // which catches writes past the ends of a row.
                            ASSERT_EQ(PixelAt(image, x, y), expected)
                                << "format " << format << " opacity " << opacity << " coverage "
                                << withCoverage << " avx2 " << avx2 << " at " << x << "," << y;
                            if (withCoverage) {
                                ASSERT_EQ(PixelAt(*target->FindImage(2), x, y), expectedCoverage);
                            }
                        }
                }
}

} // namespace
