#include <gtest/gtest.h>

#include <vector>

#include "core/Rect.h"
#include "render/RasterState.h"
#include "render/draw/DrawTestSupport.h"
#include "render/draw/DrawTransformed.h"
#include "render/draw/WideSamplers.h"

namespace {

bool Draw(TestSource& source, TestTarget& target, DrawParams& params, float x = 0, float y = 0)
{
    return DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                           C_Vector2D(x, y), &params);
}

// White over black at opacity 0.5 without alpha images: 127 per component,
// the other bits 0.
TEST(BlendSamplers, HalfOpacityOfWhiteOverBlack)
{
    for (float angle : {0.0f, 90.0f}) {
        SCOPED_TRACE(angle);
        TestSource source(2, 2);
        source.Fill(0xFFFFFFFF);
        TestTarget target(4, 4);
        target.Fill(0xFF000000);
        DrawParams params = Params();
        params.opacity = 0.5f;
        params.angle = angle;
        EXPECT_TRUE(Draw(source, target, params, 1, 1));
        EXPECT_EQ(target.At(1, 1), 0x007F7F7Fu);
    }
}

// Each pixel weighted by its source alpha: 0 leaves the target, 255 writes
// the source pixel whole, values between blend.
TEST(BlendSamplers, SourceAlphaWeighsEachPixel)
{
    TestSource source(4, 1, true, true);
    source.Fill(0xFFFFFFFF);
    const std::uint8_t alpha[4] = {0, 64, 128, 255};
    for (int x = 0; x < 4; ++x)
        SetPixel(*source.alpha, x, 0, alpha[x]);
    TestTarget target(4, 1);
    target.Fill(0xFF000000);
    DrawParams params = Params();
    EXPECT_TRUE(Draw(source, target, params));
    EXPECT_EQ(target.At(0, 0), 0xFF000000u);
    EXPECT_EQ(target.At(1, 0), 0x003F3F3Fu);
    EXPECT_EQ(target.At(2, 0), 0x007F7F7Fu);
    EXPECT_EQ(target.At(3, 0), 0xFFFFFFFFu);

    // With opacity 0.5 the weights halve: alpha 255 gives b = 127.
    target.Fill(0xFF000000);
    params.opacity = 0.5f;
    EXPECT_TRUE(Draw(source, target, params));
    EXPECT_EQ(target.At(1, 0), 0x001F1F1Fu);
    EXPECT_EQ(target.At(3, 0), 0x007E7E7Eu);
}

// Coverage 0 takes a weight-128 pixel unchanged and becomes 128; a second
// such pixel leaves 192. Full weight writes the pixel and coverage 255.
TEST(BlendSamplers, TargetCoverageAccumulates)
{
    TestSource source(2, 1, true, true);
    source.Fill(0xFFFF0000);
    SetPixel(*source.alpha, 0, 0, 128);
    SetPixel(*source.alpha, 1, 0, 255);
    TestTarget target(2, 1, true);
    DrawParams params = Params();
    EXPECT_TRUE(Draw(source, target, params));
    EXPECT_EQ(target.At(0, 0), 0x00FF0000u);
    EXPECT_EQ(PixelAt(target.Coverage(), 0, 0), 128u);
    EXPECT_EQ(target.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(target.Coverage(), 1, 0), 255u);

    // Second draw in blue: coverage 128 -> 192, blend weight 128 * 256 / 192.
    source.Fill(0xFF0000FF);
    EXPECT_TRUE(Draw(source, target, params));
    EXPECT_EQ(PixelAt(target.Coverage(), 0, 0), 192u);
    // d + ((c - d) * 170 >> 8): red 255 -> 85, blue 0 -> 169.
    EXPECT_EQ(target.At(0, 0), 0x005500A9u);
}

// A bottom-up target is addressed from its last stored row; its coverage
// image from its first stored row.
TEST(BlendSamplers, BottomUpTargetAndTopDownCoverage)
{
    TestSource source(1, 1, true, true);
    source.Fill(0xFFFFFFFF);
    SetPixel(*source.alpha, 0, 0, 128);
    TestTarget target(2, 3, true);
    target.Colour().bottomUp = 1;
    DrawParams params = Params();
    EXPECT_TRUE(Draw(source, target, params, 1, 0));
    EXPECT_EQ(PixelAt(target.Colour(), 1, 2), 0x00FFFFFFu); // frame row 0 is stored last
    EXPECT_EQ(PixelAt(target.Coverage(), 1, 0), 128u);
    EXPECT_EQ(ChangedPixels(target.Colour()).size(), 1u);
}

// Only an alpha copy: drawn in the tint colour shaped by the alpha, and the
// record's tint is turned on.
TEST(BlendSamplers, AlphaOnlySourceDrawsTheTint)
{
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        TestSource source(2, 1, false, true);
        SetPixel(*source.alpha, 0, 0, 255);
        SetPixel(*source.alpha, 1, 0, 128);
        TestTarget target(4, 1);
        DrawParams params = Params();
        params.tintColour = C_Color(0.0f, 1.0f, 0.0f, 1.0f);
        params.scale = C_Vector2D(scale, 1);
        EXPECT_TRUE(Draw(source, target, params));
        EXPECT_EQ(params.tintEnabled, 1);
        EXPECT_EQ(target.At(0, 0), 0xFF00FF00u);
        EXPECT_EQ(target.At(int(scale), 0), 0x00007F00u);
    }
}

// Half way between a black and a white pixel: 127. The row also shows the
// clamp to the far edge and its wrap to column 0.
TEST(FullSamplers, BilinearHalfWayAndWrap)
{
    TestSource source(2, 1);
    SetPixel(*source.colour, 0, 0, 0xFF000000);
    SetPixel(*source.colour, 1, 0, 0xFFFFFFFF);
    TestTarget target(6, 1);
    DrawParams params = Params();
    params.scale = C_Vector2D(2, 1);
    params.filter = 1;
    EXPECT_TRUE(Draw(source, target, params));
    const std::uint32_t expected[6] = {0, 0x7F7F7F, 0xFFFFFF, 0x7F7F7F, 0, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(target.At(x, 0), expected[x]) << x;
}

TEST(FullSamplers, BilinearBetweenRowsAndWithSourceAlpha)
{
    TestSource source(1, 2, true, true);
    SetPixel(*source.colour, 0, 0, 0xFF000000);
    SetPixel(*source.colour, 0, 1, 0xFFFFFFFF);
    SetPixel(*source.alpha, 0, 0, 255);
    SetPixel(*source.alpha, 0, 1, 255);
    TestTarget target(1, 4);
    DrawParams params = Params();
    params.scale = C_Vector2D(1, 2);
    params.filter = 1;
    EXPECT_TRUE(Draw(source, target, params));
    // Rows v = 0, 0.5, 1 (then the wrap to row 0 at 1.5).
    EXPECT_EQ(target.At(0, 0), 0u);
    EXPECT_EQ(target.At(0, 1), 0x7F7F7Fu);
    EXPECT_EQ(target.At(0, 2), 0xFFFFFFu);
    EXPECT_EQ(target.At(0, 3), 0x7F7F7Fu);
}

// Contrast 0.5: 0 -> 64, 255 -> 191. Brightness 0.25 on red: +64, clamped.
TEST(FullSamplers, ContrastAndBrightness)
{
    TestSource source(2, 1);
    SetPixel(*source.colour, 0, 0, 0xFF000000);
    SetPixel(*source.colour, 1, 0, 0xFFFFFFFF);
    TestTarget target(2, 1);
    DrawParams params = Params();
    params.contrastEnabled = 1;
    params.contrast = C_Color(0.5f, 0.5f, 0.5f, 0.0f);
    EXPECT_TRUE(Draw(source, target, params));
    EXPECT_EQ(target.At(0, 0), 0x404040u);
    EXPECT_EQ(target.At(1, 0), 0xBFBFBFu);

    params.contrastEnabled = 0;
    params.brightnessEnabled = 1;
    params.brightness = C_Color(0.25f, 0.0f, 0.0f, 0.0f);
    SetPixel(*source.colour, 0, 0, 0xFF102030);
    SetPixel(*source.colour, 1, 0, 0xFFF02030);
    EXPECT_TRUE(Draw(source, target, params));
    EXPECT_EQ(target.At(0, 0), 0x502030u);
    EXPECT_EQ(target.At(1, 0), 0xFF2030u);

    // Both at once, with a huge factor: contrast first, then the offset,
    // then the clamp; no overflow.
    params.contrastEnabled = 1;
    params.contrast = C_Color(1.0e9f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(Draw(source, target, params));
    EXPECT_EQ(target.At(0, 0), 0x002030u);
    EXPECT_EQ(target.At(1, 0), 0xFF2030u);
}

} // namespace

namespace {

// The wide routines stand in for the scalar ones: the AVX-512 and AVX2
// forms (where the processor has them), the SSE2 forms and the scalar
// routines must give the same pixels on the same random source and target,
// edges and tails included. The widest source runs the sixteen-pixel loops
// several times, over runs of opaque and of clear pixels.
TEST(Samplers, WideRoutinesMatchTheScalarOnes)
{
    struct Case {
        float opacity, angle, scale;
        std::uint32_t filter;
        bool sourceAlpha;
        std::uint8_t mirrorX;
    };
    const Case cases[] = {
        {1, 0, 1, 0, false, 0},
        {0.5f, 0, 1, 0, false, 0},
        {0.5f, 0, 1, 0, false, 1},
        {0.999f, 0, 1, 0, false, 0},
        {1, 0, 1, 0, true, 0},
        {0.6f, 0, 1, 0, true, 1},
        {1, 0, 1, 0, true, 1},
        {0.02f, 0, 1, 0, true, 0},
        {1, 0, 2, 0, false, 0},
        {1, 0, 2, 1, false, 0},
        {1, 0, 1.7f, 1, false, 1},
        {1, 0, 0.6f, 1, false, 0},
        {1, 30, 1, 1, false, 0},
        {1, -70, 1.5f, 1, false, 1},
        {1, 30, 1, 0, false, 0},
        {0.7f, 30, 1, 1, true, 0},
        {1, 0, 2, 0, false, 1},
        {1, 0, 0.6f, 0, false, 0},
        {1, 0, 1.3f, 0, false, 1},
        {1, -150, 1.2f, 0, false, 1},
        // Scaled with a source alpha: enlarged (source rows shared by
        // several target rows), reduced (rows and columns skipped),
        // mirrored, translucent, and at a weight above 256 (scalar only).
        {1, 0, 2, 0, true, 0},
        {0.6f, 0, 1.7f, 0, true, 1},
        {1, 0, 0.6f, 0, true, 0},
        {0.3f, 0, 4.3f, 0, true, 1},
        {1, 0, 0.45f, 0, true, 1},
        {0.999f, 0, 1.25f, 0, true, 0},
        {1.5f, 0, 2, 0, true, 0},
    };
    const bool hasAvx2 = UseAvx2Routines, hasAvx512 = UseAvx512Routines;
    for (const Case& c : cases)
        for (int width : {2, 5, 13, 37, 70}) {
            SCOPED_TRACE(testing::Message()
                         << "opacity " << c.opacity << " angle " << c.angle << " scale " << c.scale
                         << " filter " << c.filter << " alpha " << c.sourceAlpha << " mirror "
                         << int(c.mirrorX) << " width " << width);
            TestSource source(width, 11, true, c.sourceAlpha);
            std::uint32_t seed = 12345;
            auto next = [&] { return seed = seed * 1103515245u + 12345u; };
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < width; ++x) {
                    SetPixel(*source.colour, x, y, next());
                    if (c.sourceAlpha) {
                        std::uint32_t a = next() >> 24;
                        // Opaque runs at both ends of every other row, a clear
                        // run in the middle of every third.
                        const bool opaque = y % 2 == 0 && (x < 16 || x >= width - 16);
                        const bool clear = y % 3 == 0 && x >= 20 && x < 52;
                        SetPixel(*source.alpha, x, y,
                                 opaque        ? 255
                                     : clear   ? 0
                                     : a < 40  ? 0
                                     : a > 215 ? 255
                                               : a);
                    }
                }
            // The same target drawn by every form: AVX-512 (where the
            // processor has it), AVX2, SSE2 and the scalar routines.
            TestTarget avx512(90, 37), avx2(90, 37), sse2(90, 37), scalar(90, 37);
            for (int y = 0; y < 37; ++y)
                for (int x = 0; x < 90; ++x) {
                    std::uint32_t v = next();
                    for (TestTarget* t : {&avx512, &avx2, &sse2, &scalar})
                        SetPixel(t->Colour(), x, y, v);
                }
            DrawParams params = Params();
            params.opacity = c.opacity;
            params.angle = c.angle;
            params.scale = C_Vector2D(c.scale, c.scale);
            params.filter = c.filter;
            params.mirrorX = c.mirrorX;
            DrawParams second = params, third = params, fourth = params;
            EXPECT_TRUE(Draw(source, avx512, params, 3.7f, 2.2f));
            UseAvx512Routines = false;
            EXPECT_TRUE(Draw(source, avx2, fourth, 3.7f, 2.2f));
            UseAvx2Routines = false;
            EXPECT_TRUE(Draw(source, sse2, second, 3.7f, 2.2f));
            const RowRoutine sse2Routine = RasterState.sampler.rowRoutine;
            UseWideRoutines = false;
            EXPECT_TRUE(Draw(source, scalar, third, 3.7f, 2.2f));
            const RowRoutine scalarRoutine = RasterState.sampler.rowRoutine;
            UseWideRoutines = true;
            // Unrotated nearest draws with a source alpha have a wide form
            // up to weight 256.
            if (c.sourceAlpha && c.angle == 0 && c.filter == 0) {
                EXPECT_EQ(sse2Routine != scalarRoutine, c.opacity <= 1);
            }
            UseAvx2Routines = hasAvx2;
            UseAvx512Routines = hasAvx512;
            ExpectPixels(avx512, [&](int x, int y) { return scalar.At(x, y); });
            ExpectPixels(avx2, [&](int x, int y) { return scalar.At(x, y); });
            ExpectPixels(sse2, [&](int x, int y) { return scalar.At(x, y); });
        }
}

// The tinted forms for a source with an alpha image (glyph pages): the
// AVX-512, AVX2, SSE2 and scalar routines give the same pixels and the same target
// coverage for random masks with opaque and empty runs, random tints and
// opacities, with and without a coverage image, over rows of every length
// up to past two steps. The wide forms must also be the ones chosen
// wherever they apply (weights up to 256, unrotated).
TEST(Samplers, WideMaskRoutinesMatchTheScalarOnes)
{
    struct Case {
        float opacity, scale;
        std::uint8_t mirrorX;
        bool coverage, colourSource;
        PixelFormat format;
    };
    const Case cases[] = {
        {1, 1, 0, false, false, PixelFormats::Argb8888},
        {1, 1, 0, true, false, PixelFormats::Argb8888},
        {0.5f, 1, 0, false, false, PixelFormats::Argb8888},
        {0.73f, 1, 0, true, false, PixelFormats::Argb8888},
        {1, 1, 1, false, false, PixelFormats::Argb8888},
        {0.9f, 1, 1, true, false, PixelFormats::Argb8888},
        {1, 1, 0, false, true, PixelFormats::Argb8888},
        {0.6f, 1, 0, true, true, PixelFormats::Argb8888},
        {1, 1, 0, true, false, PixelFormats::Rgba8888},
        {0.999f, 1, 0, false, false, PixelFormats::Rgba8888},
        {0.001f, 1, 0, true, false, PixelFormats::Argb8888}, // weight 0
        {1, 1.7f, 0, false, false, PixelFormats::Argb8888},
        {1, 0.6f, 0, true, false, PixelFormats::Argb8888},
        {0.4f, 1.3f, 1, true, false, PixelFormats::Argb8888},
        {1.5f, 1, 0, true, false, PixelFormats::Argb8888}, // weight 384: scalar only
    };
    const bool hasAvx2 = UseAvx2Routines, hasAvx512 = UseAvx512Routines;
    std::uint32_t seed = 2024;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    std::vector<int> widths;
    for (int width = 1; width <= 17; ++width)
        widths.push_back(width);
    widths.push_back(32);
    widths.push_back(33);
    widths.push_back(37);
    for (const Case& c : cases)
        for (int width : widths) {
            SCOPED_TRACE(testing::Message()
                         << "opacity " << c.opacity << " scale " << c.scale << " mirror "
                         << int(c.mirrorX) << " coverage " << c.coverage << " colour source "
                         << c.colourSource << " format " << c.format << " width " << width);
            const int height = 5;
            TestSource source(width, height, c.colourSource, true);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    if (c.colourSource)
                        SetPixel(*source.colour, x, y, next());
                    const std::uint32_t a = next() >> 24;
                    // Opaque and empty runs, and values between.
                    const bool opaque = y == 1 || (y == 3 && x < 9);
                    const bool empty = y == 2 && x >= 4;
                    SetPixel(*source.alpha, x, y,
                             opaque        ? 255
                                 : empty   ? 0
                                 : a < 50  ? 0
                                 : a > 205 ? 255
                                           : a);
                }
            TestTarget avx512(41, 9, c.coverage, c.format), avx2(41, 9, c.coverage, c.format),
                sse2(41, 9, c.coverage, c.format), scalar(41, 9, c.coverage, c.format);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 41; ++x) {
                    const std::uint32_t v = next(), a = next() >> 24;
                    const std::uint32_t cover = a < 60 ? 0 : a > 190 ? 255 : a;
                    for (TestTarget* t : {&avx512, &avx2, &sse2, &scalar}) {
                        SetPixel(t->Colour(), x, y, v);
                        if (c.coverage) {
                            SetPixel(t->Coverage(), x, y, cover);
                        }
                    }
                }
            DrawParams params = Params();
            params.opacity = c.opacity;
            params.scale = C_Vector2D(c.scale, c.scale);
            params.mirrorX = c.mirrorX;
            params.tintEnabled = 1;
            params.tintColour = C_Color(float(next() >> 24) / 255, float(next() >> 24) / 255,
                                        float(next() >> 24) / 255, 1.0f);
            DrawParams first = params, second = params, third = params;
            // Starting left of the target clips the span's first columns.
            const float x = width > 6 ? -2.4f : 1.6f;
            EXPECT_TRUE(Draw(source, avx512, first, x, 1.2f));
            const RowRoutine avx512Routine = RasterState.sampler.rowRoutine;
            UseAvx512Routines = false;
            EXPECT_TRUE(Draw(source, avx2, params, x, 1.2f));
            const RowRoutine avx2Routine = RasterState.sampler.rowRoutine;
            UseAvx2Routines = false;
            EXPECT_TRUE(Draw(source, sse2, second, x, 1.2f));
            const RowRoutine sse2Routine = RasterState.sampler.rowRoutine;
            UseWideRoutines = false;
            EXPECT_TRUE(Draw(source, scalar, third, x, 1.2f));
            const RowRoutine scalarRoutine = RasterState.sampler.rowRoutine;
            UseWideRoutines = true;
            UseAvx2Routines = hasAvx2;
            UseAvx512Routines = hasAvx512;
            ExpectPixels(avx512, [&](int px, int py) { return scalar.At(px, py); });
            ExpectPixels(avx2, [&](int px, int py) { return scalar.At(px, py); });
            ExpectPixels(sse2, [&](int px, int py) { return scalar.At(px, py); });
            for (int py = 0; c.coverage && py < 9; ++py)
                for (int px = 0; px < 41; ++px) {
                    const std::uint32_t want = PixelAt(scalar.Coverage(), px, py);
                    ASSERT_EQ(PixelAt(avx512.Coverage(), px, py), want) << px << ", " << py;
                    ASSERT_EQ(PixelAt(avx2.Coverage(), px, py), want) << px << ", " << py;
                    ASSERT_EQ(PixelAt(sse2.Coverage(), px, py), want) << px << ", " << py;
                }
            const bool wide = c.opacity <= 1;
            EXPECT_EQ(sse2Routine != scalarRoutine, wide);
            if (hasAvx2) {
                EXPECT_EQ(avx2Routine != sse2Routine, wide);
            }
            // Sixteen pixels a step for unmirrored direct rows without coverage.
            if (hasAvx512) {
                EXPECT_EQ(avx512Routine != avx2Routine,
                          wide && c.scale == 1 && c.mirrorX == 0 && !c.coverage);
            }
        }
}

// A two-pixel-wide source drawn onto itself one row down: each row blends
// into the row the next one reads, so the rows must keep their one-by-one
// order in the wide routines too.
TEST(Samplers, NarrowAlphaDrawOntoItselfMatchesTheScalarRoutine)
{
    const int width = 2, height = 23;
    TestSource wideSource(width, height, true, true), scalarSource(width, height, true, true);
    std::uint32_t seed = 4242;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = next(), a = next() >> 24;
            for (TestSource* source : {&wideSource, &scalarSource}) {
                SetPixel(*source->colour, x, y, pixel);
                SetPixel(*source->alpha, x, y, a < 60 ? 0 : a > 200 ? 255 : a);
            }
        }
    C_Surface wideTarget(wideSource.colour), scalarTarget(scalarSource.colour);
    DrawParams params = Params(), second = Params();
    EXPECT_TRUE(DrawTransformed(&wideSource.surface, &wideTarget, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 1), &params));
    UseWideRoutines = false;
    EXPECT_TRUE(DrawTransformed(&scalarSource.surface, &scalarTarget, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 1), &second));
    UseWideRoutines = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(PixelAt(*wideSource.colour, x, y), PixelAt(*scalarSource.colour, x, y))
                << x << ", " << y;
}

// A surface drawn scaled onto itself with its alpha image: the target rows
// overwrite source rows that later rows read, so the wide forms must keep
// the scalar routine's order of reads and writes and give its pixels.
TEST(Samplers, ScaledAlphaDrawOntoItselfMatchesTheScalarRoutine)
{
    const bool hasAvx2 = UseAvx2Routines, hasAvx512 = UseAvx512Routines;
    for (float scale : {0.7f, 1.6f, 3.0f})
        for (bool avx512 : {true, false}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " AVX-512 " << avx512);
            UseAvx512Routines = hasAvx512 && avx512;
            const int width = 45, height = 23;
            TestSource wideSource(width, height, true, true),
                scalarSource(width, height, true, true);
            std::uint32_t seed = 777;
            auto next = [&] { return seed = seed * 1103515245u + 12345u; };
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t pixel = next(), a = next() >> 24;
                    const std::uint32_t alpha = a < 50 ? 0 : a > 200 ? 255 : a;
                    for (TestSource* source : {&wideSource, &scalarSource}) {
                        SetPixel(*source->colour, x, y, pixel);
                        SetPixel(*source->alpha, x, y, alpha);
                    }
                }
            // The targets are the sources' colour copies themselves.
            C_Surface wideTarget(wideSource.colour), scalarTarget(scalarSource.colour);
            DrawParams params = Params();
            params.scale = C_Vector2D(scale, scale);
            DrawParams second = params;
            EXPECT_TRUE(DrawTransformed(&wideSource.surface, &wideTarget, nullptr, nullptr, nullptr,
                                        C_Vector2D(1.4f, 0.3f), &params));
            UseWideRoutines = false;
            EXPECT_TRUE(DrawTransformed(&scalarSource.surface, &scalarTarget, nullptr, nullptr,
                                        nullptr, C_Vector2D(1.4f, 0.3f), &second));
            UseWideRoutines = true;
            UseAvx2Routines = hasAvx2;
            UseAvx512Routines = hasAvx512;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(PixelAt(*wideSource.colour, x, y),
                              PixelAt(*scalarSource.colour, x, y))
                        << x << ", " << y;
        }
}

} // namespace

namespace {

// The blend family's direct rows with a source alpha, narrow and wide:
// every width from 1 to 20 (the last pixels of a row take a step of their
// own) and rows of two pixels packed several rows a step, through the
// AVX-512, AVX2 and SSE2 forms where the processor has them, each against
// the scalar routine, pixel for pixel, mirrored or not, opaque or not, with
// alphas mixed, all 255 (packed rows stored whole) or all 0 (left alone).
TEST(Samplers, NarrowAlphaRowsMatchTheScalarOnesOnEveryPath)
{
    const bool hasAvx2 = UseAvx2Routines, hasAvx512 = UseAvx512Routines;
    struct Path {
        const char* name;
        bool wide, avx2, avx512;
    };
    const Path paths[] = {{"AVX-512", true, true, true},
                          {"AVX2", true, true, false},
                          {"SSE2", true, false, false}};
    std::uint32_t seed = 31337;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    enum Alphas { Mixed, Opaque, Clear };
    const struct {
        std::uint8_t mirror;
        Alphas alphas;
    } kinds[] = {{0, Mixed}, {1, Mixed}, {0, Opaque}, {1, Opaque}, {0, Clear}, {1, Clear}};
    for (int width = 1; width <= 20; ++width)
        for (int height : {1, 3, 9, 13, 16})
            for (float opacity : {1.0f, 0.6f})
                for (const auto& [mirror, alphas] : kinds) {
                    SCOPED_TRACE(testing::Message() << "width " << width << " height " << height
                                                    << " opacity " << opacity << " mirror "
                                                    << int(mirror) << " alphas " << int(alphas));
                    TestSource source(width, height, true, true);
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x) {
                            SetPixel(*source.colour, x, y, next());
                            const std::uint32_t a = next() >> 24;
                            const std::uint32_t mixed = y % 4 == 1 ? 255
                                : y % 4 == 2                       ? 0
                                : a < 60                           ? 0
                                : a > 200                          ? 255
                                                                   : a;
                            SetPixel(*source.alpha, x, y,
                                     alphas == Opaque      ? 255
                                         : alphas == Clear ? 0
                                                           : mixed);
                        }
                    TestTarget scalar(30, 20);
                    std::uint32_t fill = next();
                    auto paint = [&](TestTarget& t) {
                        std::uint32_t v = fill;
                        for (int y = 0; y < 20; ++y)
                            for (int x = 0; x < 30; ++x) {
                                v = v * 1103515245u + 12345u;
                                SetPixel(t.Colour(), x, y, v);
                            }
                    };
                    paint(scalar);
                    DrawParams params = Params();
                    params.opacity = opacity;
                    params.mirrorX = mirror;
                    UseWideRoutines = false;
                    EXPECT_TRUE(Draw(source, scalar, params, 3, 2));
                    UseWideRoutines = true;
                    for (const Path& path : paths) {
                        if ((path.avx2 && !hasAvx2) || (path.avx512 && !hasAvx512))
                            continue;
                        SCOPED_TRACE(path.name);
                        UseAvx2Routines = path.avx2;
                        UseAvx512Routines = path.avx512;
                        TestTarget target(30, 20);
                        paint(target);
                        DrawParams p = Params();
                        p.opacity = opacity;
                        p.mirrorX = mirror;
                        EXPECT_TRUE(Draw(source, target, p, 3, 2));
                        ExpectPixels(target, [&](int x, int y) { return scalar.At(x, y); });
                    }
                    UseAvx2Routines = hasAvx2;
                    UseAvx512Routines = hasAvx512;
                }
}

} // namespace
