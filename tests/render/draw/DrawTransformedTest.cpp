#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "core/ErrorState.h"
#include "core/Rect.h"
#include "render/RasterState.h"
#include "render/draw/DrawTestSupport.h"
#include "render/draw/DrawTransformed.h"
#include "render/draw/WideSamplers.h"

namespace {

constexpr std::uint32_t Background = 0x00102030;

// The value a direct draw of a gradient source at (px, py) leaves at
// (x, y): the source pixel where the box covers it, else the background.
std::uint32_t DirectExpectation(int x, int y, int px, int py, int w, int h)
{
    int sx = x - px, sy = y - py;
    return sx >= 0 && sx < w && sy >= 0 && sy < h ? TestSource::Gradient(sx, sy) : Background;
}

TEST(DrawTransformedDirect, OpaqueDrawCopiesExactlyTheBox)
{
    TestSource source(32, 32);
    source.FillGradient();
    TestTarget target(60, 50);
    target.Fill(Background);
    DrawParams params = Params();
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(10, 10), &params));
    ExpectPixels(target, [](int x, int y) { return DirectExpectation(x, y, 10, 10, 32, 32); });
}

// The span is cut at each edge of the bounds, the source advancing with it.
TEST(DrawTransformedDirect, ClipsAtEveryEdge)
{
    struct Case {
        float px, py;
        const char* what;
    };
    const Case cases[] = {
        {-5, -5, "top-left: the source from (5, 5) onwards"},
        {17, -2, "top-right"},
        {-3, 13, "bottom-left"},
        {18, 14, "bottom-right"},
        {-40, 3, "entirely left"},
        {30, 3, "entirely right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSource source(6, 4);
        source.FillGradient();
        TestTarget target(20, 16);
        target.Fill(Background);
        DrawParams params = Params();
        EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                    C_Vector2D(c.px, c.py), &params));
        int px = int(c.px), py = int(c.py);
        ExpectPixels(target, [&](int x, int y) { return DirectExpectation(x, y, px, py, 6, 4); });
    }
}

TEST(DrawTransformedDirect, ViewportAnchorsThePositionAndClipNarrowsTheBounds)
{
    TestSource source(4, 4);
    source.FillGradient();
    TestTarget target(40, 30);
    target.Fill(Background);
    DrawParams params = Params();
    // Anchor 0x11: relative to the viewport's bottom-right corner (35, 25).
    const C_Rect viewport = AbsoluteRect(5, 5, 35, 25);
    const C_Rect clip = AbsoluteRect(0, 0, 33, 40);
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, &viewport, &clip,
                                C_Vector2D(-4, -4, 0x11), &params));
    // Box at (31, 21), cut at the clip's right edge 33 and the viewport's bottom 25.
    ExpectPixels(target, [](int x, int y) {
        return x < 33 && y < 25 ? DirectExpectation(x, y, 31, 21, 4, 4) : Background;
    });
}

TEST(DrawTransformedDirect, SourceRectangleIsResolvedAndClamped)
{
    TestSource source(8, 8);
    source.FillGradient();
    TestTarget target(20, 20);
    target.Fill(Background);
    DrawParams params = Params();
    // Columns 6 .. 9 asked for, 6 and 7 exist; rows 2 .. 4.
    const C_Rect part = AbsoluteRect(6, 2, 10, 5);
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, &part, nullptr, nullptr,
                                C_Vector2D(1, 1), &params));
    ExpectPixels(target, [](int x, int y) {
        return x >= 1 && x < 3 && y >= 1 && y < 4 ? TestSource::Gradient(x + 5, y + 1) : Background;
    });
}

// The source rectangle's corners are resolved against the source by their
// anchors (absolute, from the top-left, from the bottom-right, as a size),
// before the clamp; a corner of -0 is the left or top edge.
TEST(DrawTransformedDirect, SourceRectangleAnchorsResolveAgainstTheSource)
{
    struct Case {
        C_Rect part;
        int left, top, right, bottom; // the source pixels drawn
    };
    const Case cases[] = {
        {C_Rect(2, 1, 5, 4, Anchors::Absolute, Anchors::Absolute, C_Vector2D()), 2, 1, 5, 4},
        {C_Rect(2, 1, 5, 4, 0x00, 0x00, C_Vector2D()), 2, 1, 5, 4},
        {C_Rect(-0.0f, -0.0f, 3, 2, 0x00, 0x00, C_Vector2D()), 0, 0, 3, 2},
        {C_Rect(2, 1, -1, -2, 0x00, 0x11, C_Vector2D()), 2, 1, 7, 6},
        {C_Rect(-3, -2, 0, 0, 0x11, 0x11, C_Vector2D()), 5, 6, 8, 8},
        {C_Rect(2, 1, 3, 4, 0x00, 0x33, C_Vector2D()), 2, 1, 5, 5},
        {C_Rect(-1, -1, 2, 2, 0x22, 0x22, C_Vector2D()), 3, 3, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchors " << int(c.part.anchor1) << ", "
                                        << int(c.part.anchor2) << " corner " << c.part.x1);
        TestSource source(8, 8);
        source.FillGradient();
        TestTarget target(12, 12);
        target.Fill(Background);
        DrawParams params = Params();
        EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, &c.part, nullptr, nullptr,
                                    C_Vector2D(1, 2), &params));
        ExpectPixels(target, [&](int x, int y) {
            const int sx = x - 1 + c.left, sy = y - 2 + c.top;
            return sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom
                ? TestSource::Gradient(sx, sy)
                : Background;
        });
    }
}

// Mirrored draws read the source backwards; a cut at the left (top) edge
// comes off the source's far end.
TEST(DrawTransformedDirect, MirroringReversesRowsAndColumns)
{
    struct Case {
        std::uint8_t mirrorX, mirrorY;
        float px, py;
    };
    const Case cases[] = {{1, 0, 3, 2},  {0, 1, 3, 2},  {1, 1, 3, 2},
                          {1, 0, -2, 1}, {0, 1, 1, -3}, {1, 1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << int(c.mirrorX) << int(c.mirrorY) << " at "
                                        << c.px << ", " << c.py);
        TestSource source(5, 4);
        source.FillGradient();
        TestTarget target(12, 10);
        target.Fill(Background);
        DrawParams params = Params();
        params.mirrorX = c.mirrorX;
        params.mirrorY = c.mirrorY;
        EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                    C_Vector2D(c.px, c.py), &params));
        int px = int(c.px), py = int(c.py);
        ExpectPixels(target, [&](int x, int y) {
            int sx = x - px, sy = y - py;
            if (sx < 0 || sx >= 5 || sy < 0 || sy >= 4)
                return Background;
            return TestSource::Gradient(c.mirrorX ? 4 - sx : sx, c.mirrorY ? 3 - sy : sy);
        });
    }
}

TEST(DrawTransformedDirect, OpacityZeroDrawsNothing)
{
    TestSource source(4, 4);
    source.Fill(0xFFFFFFFF);
    TestTarget target(8, 8);
    target.Fill(Background);
    DrawParams params = Params();
    params.opacity = 0;
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &params));
    EXPECT_TRUE(ChangedPixels(target.Colour(), Background).empty());
}

// The surface's colour becomes the record's key and stays on afterwards;
// keyed pixels leave the target alone, and a translucent draw ignores the key.
TEST(DrawTransformedDirect, SurfaceColourKeysTheRecordForLaterDraws)
{
    TestSource source(4, 1);
    const std::uint32_t magenta = 0xFFFF00FF;
    const std::uint32_t row[4] = {0xFF112233, magenta, 0xFF445566, magenta};
    for (int x = 0; x < 4; ++x)
        SetPixel(*source.colour, x, 0, row[x]);
    source.surface.colour = new C_Color(1.0f, 0.0f, 1.0f, 1.0f);
    DrawParams params = Params();
    TestTarget target(4, 1);
    target.Fill(Background);
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &params));
    EXPECT_EQ(params.keyEnabled, 1);
    EXPECT_EQ(target.At(0, 0), 0xFF112233u);
    EXPECT_EQ(target.At(1, 0), Background);
    EXPECT_EQ(target.At(2, 0), 0xFF445566u);
    EXPECT_EQ(target.At(3, 0), Background);

    // A second surface without a colour still draws keyed with this record.
    TestSource plain(4, 1);
    for (int x = 0; x < 4; ++x)
        SetPixel(*plain.colour, x, 0, row[x]);
    TestTarget second(4, 1);
    second.Fill(Background);
    EXPECT_TRUE(DrawTransformed(&plain.surface, second.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &params));
    EXPECT_EQ(second.At(1, 0), Background);

    // Translucent: the key takes no part; magenta blends like any colour.
    params.opacity = 0.5f;
    target.Fill(0);
    EXPECT_TRUE(DrawTransformed(&plain.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &params));
    EXPECT_EQ(target.At(1, 0), 0x007F007Fu);
}

// Without a record the program-wide default is used, and changed in place.
TEST(DrawTransformedDirect, DefaultRecordTakesTheChanges)
{
    const DrawParams saved = DefaultDrawParams();
    EXPECT_EQ(saved.keyColour.red, 0.0f);
    EXPECT_EQ(saved.opacity, 1.0f);
    TestSource source(2, 1);
    source.Fill(0xFF0000FF);
    source.surface.colour = new C_Color(0.0f, 0.0f, 1.0f, 1.0f);
    TestTarget target(2, 1);
    target.Fill(Background);
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), nullptr));
    EXPECT_EQ(DefaultDrawParams().keyEnabled, 1);
    EXPECT_EQ(DefaultDrawParams().keyColour.blue, 1.0f);
    EXPECT_EQ(target.At(0, 0), Background); // keyed out

    TestSource alphaOnly(2, 1, false, true);
    EXPECT_TRUE(DrawTransformed(&alphaOnly.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), nullptr));
    EXPECT_EQ(DefaultDrawParams().tintEnabled, 1);
    DefaultDrawParams() = saved;
}

TEST(DrawTransformedDirect, OpaqueTintFillsTheSpanWhateverTheSource)
{
    TestSource source(3, 2);
    source.FillGradient();
    TestTarget target(6, 4);
    target.Fill(Background);
    DrawParams params = Params();
    params.tintEnabled = 1;
    params.tintColour = C_Color(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(1, 1), &params));
    ExpectPixels(target, [](int x, int y) {
        return x >= 1 && x < 4 && y >= 1 && y < 3 ? 0xFF00FF00u : Background;
    });
}

// Tint with key: the tint is drawn where the source is not the key, and a
// mirrored draw mirrors that shape.
TEST(DrawTransformedDirect, KeyedTintFollowsTheMirroredSource)
{
    TestSource source(4, 1);
    const std::uint32_t key = 0xFFFF00FF;
    const std::uint32_t row[4] = {key, 0xFF000001, 0xFF000002, key};
    for (int x = 0; x < 4; ++x)
        SetPixel(*source.colour, x, 0, row[x]);
    SetPixel(*source.colour, 0, 0, 0xFF000003); // now: 3, 1, 2, key
    TestTarget target(6, 1);
    target.Fill(Background);
    DrawParams params = Params();
    params.tintEnabled = 1;
    params.keyEnabled = 1;
    params.tintColour = C_Color(1.0f, 1.0f, 1.0f, 1.0f);
    params.mirrorX = 1;
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(1, 0), &params));
    const std::uint32_t expected[6] = {Background, Background, 0xFFFFFFFF,
                                       0xFFFFFFFF, 0xFFFFFFFF, Background};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(target.At(x, 0), expected[x]) << x;
}

// Each draw packs its own tint in its own source's format and picks its
// routine by its own pair of formats, however alike the draws before it
// were: alpha-only sources into targets of formats 24 and 23 in changing
// tints, then a tinted colour source of format 23 (red at the top) with an
// alpha copy into a target of format 24, which keeps its tint in the
// source's layout at full weight and rebuilds the blend in the target's.
TEST(DrawTransformedDirect, SuccessiveDrawsFollowTheirOwnFormatsAndTints)
{
    TestSource mask(4, 1, false, true);
    const std::uint8_t alpha[4] = {255, 128, 0, 255};
    for (int x = 0; x < 4; ++x)
        SetPixel(*mask.alpha, x, 0, alpha[x]);
    TestSource colour(4, 1, true, true);
    colour.colour->format = PixelFormats::Rgba8888;
    for (int x = 0; x < 4; ++x)
        SetPixel(*colour.alpha, x, 0, alpha[x]);
    TestTarget argb(4, 1), rgba(4, 1, false, PixelFormats::Rgba8888), last(4, 1);
    struct Step {
        TestSource* source;
        TestTarget* target;
        C_Color tint;
        std::uint32_t expected[4];
    };
    const Step steps[] = {
        {&mask, &argb, C_Color(1.0f, 0.0f, 0.0f, 1.0f), {0xFFFF0000, 0x007F0000, 0, 0xFFFF0000}},
        // Red 127 blends towards 0: 127 + (-127 * 128 >> 8) = 63.
        {&mask, &argb, C_Color(0.0f, 1.0f, 0.0f, 1.0f), {0xFF00FF00, 0x003F7F00, 0, 0xFF00FF00}},
        {&mask, &rgba, C_Color(0.0f, 1.0f, 0.0f, 1.0f), {0x00FF00FF, 0x007F0000, 0, 0x00FF00FF}},
        {&colour, &last, C_Color(0.0f, 0.0f, 1.0f, 1.0f), {0x0000FFFF, 0x0000007F, 0, 0x0000FFFF}},
    };
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(number++);
        DrawParams params = Params();
        params.tintEnabled = 1;
        params.tintColour = step.tint;
        EXPECT_TRUE(DrawTransformed(&step.source->surface, step.target->surface, nullptr, nullptr,
                                    nullptr, C_Vector2D(0, 0), &params));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(step.target->At(x, 0), step.expected[x]) << std::hex << x;
    }
}

TEST(DrawTransformedDirect, FailuresAndUndrawnDepths)
{
    TestSource source(2, 2);
    DrawParams params = Params();
    C_Surface noColour;
    EXPECT_FALSE(DrawTransformed(&source.surface, &noColour, nullptr, nullptr, nullptr,
                                 C_Vector2D(), &params));

    TestTarget target(4, 4);
    TestSource noCopy(2, 2);
    delete noCopy.colour;
    noCopy.surface.FindChannel(ChannelIds::Colour)->deviceCopy = nullptr;
    EXPECT_FALSE(DrawTransformed(&noCopy.surface, target.surface, nullptr, nullptr, nullptr,
                                 C_Vector2D(), &params));
    EXPECT_FALSE(
        DrawTransformed(nullptr, target.surface, nullptr, nullptr, nullptr, C_Vector2D(), &params));

    TestTarget unknown(4, 4);
    unknown.Colour().format = 99;
    ErrorState = {};
    EXPECT_FALSE(DrawTransformed(&source.surface, unknown.surface, nullptr, nullptr, nullptr,
                                 C_Vector2D(), &params));
    EXPECT_EQ(ErrorState.code, -1);

    // Out of the bounds: the quick rejection comes before the target's
    // format is looked at, so the call succeeds and reports nothing.
    ErrorState = {};
    for (float angle : {0.0f, 30.0f}) {
        params.angle = angle;
        EXPECT_TRUE(DrawTransformed(&source.surface, unknown.surface, nullptr, nullptr, nullptr,
                                    C_Vector2D(40, 40), &params))
            << angle;
    }
    EXPECT_EQ(ErrorState.code, 0);
    params.angle = 0;

    // A 16-bit target is not drawn but the call succeeds.
    source.Fill(0xFFFFFFFF);
    TestTarget shallow(4, 4, false, PixelFormats::Rgb565);
    EXPECT_TRUE(DrawTransformed(&source.surface, shallow.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(), &params));
    EXPECT_TRUE(ChangedPixels(shallow.Colour()).empty());
}

// A 4 x 4 source scaled by 2 covers columns 0 to 8 (the last repeating the
// source's last column) and rows 0 to 7.
TEST(DrawTransformedScaled, NineColumnExample)
{
    TestSource source(4, 4);
    source.FillGradient();
    TestTarget target(12, 10);
    target.Fill(Background);
    DrawParams params = Params();
    params.scale = C_Vector2D(2, 2);
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &params));
    ExpectPixels(target, [](int x, int y) {
        if (x > 8 || y > 7)
            return Background;
        return TestSource::Gradient(std::min(x / 2, 3), y / 2);
    });
}

TEST(DrawTransformedScaled, MirroredAndClippedRowsStepBackwards)
{
    TestSource source(4, 2);
    source.FillGradient();
    TestTarget target(6, 4);
    target.Fill(Background);
    DrawParams params = Params();
    params.scale = C_Vector2D(2, 2);
    params.mirrorX = 1;
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &params));
    // u = 4 - x / 2: 4 clamps to the last column; the target ends at column 5.
    const int columns[6] = {3, 3, 3, 2, 2, 1};
    ExpectPixels(target, [&](int x, int y) { return TestSource::Gradient(columns[x], y / 2); });
}

// A 90-degree turn of a 4 x 2 source at (10, 5): the source's top edge
// runs down column 10, its rows to the left; rows 5 .. 9, columns 8 .. 10.
TEST(DrawTransformedRotated, NinetyDegreeExample)
{
    TestSource source(4, 2);
    source.FillGradient();
    TestTarget target(16, 14);
    target.Fill(Background);
    DrawParams params = Params();
    params.angle = 90;
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(10, 5), &params));
    ExpectPixels(target, [](int x, int y) {
        if (x < 8 || x > 10 || y < 5 || y > 9)
            return Background;
        return TestSource::Gradient(std::min(y - 5, 3), x == 10 ? 0 : 1);
    });
}

// At fractional positions the turned draw's rows run from the first row
// its edges reach to the row holding its lowest corner: that corner's row
// is taken before the walk's half pixel, so a corner in the lower half of
// a pixel adds no row below it.
TEST(DrawTransformedRotated, RowsEndAtTheLowestCornersRow)
{
    struct Case {
        float px, py, angle;
        int firstRow, lastRow;
    };
    const Case cases[] = {
        {10, 10.6f, 0.01f, 11, 14}, // lowest corner y 14.60
        {10.5f, 10.9f, 0.01f, 11, 14}, // 14.90
        {10, 10.3f, 0.01f, 10, 14}, // 14.30: the upper half
        {10.2f, 10.1f, 30, 10, 15}, // corners y 10.1, 12.1, 15.56, 13.56
        {10.2f, 10.1f, -30, 8, 13}, // corners y 10.1, 8.1, 11.56, 13.56
        {12.25f, 10.75f, 90, 11, 14}, // corners y 10.75 and 14.75
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees at " << c.px << ", " << c.py);
        TestSource source(4, 4);
        source.Fill(0xFFFFFFFF);
        TestTarget target(30, 30);
        DrawParams params = Params();
        params.angle = c.angle;
        EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                    C_Vector2D(c.px, c.py), &params));
        std::set<int> rows;
        for (const auto& pixel : ChangedPixels(target.Colour()))
            rows.insert(pixel.second);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(*rows.begin(), c.firstRow);
        EXPECT_EQ(*rows.rbegin(), c.lastRow);
        EXPECT_EQ(int(rows.size()), c.lastRow - c.firstRow + 1);
    }
}

// A turned rectangle fills one unbroken span per row, within a pixel of
// the exact outline, and every pixel centre well inside it.
TEST(DrawTransformedRotated, SpansFillTheTurnedRectangle)
{
    TestSource source(20, 10);
    source.Fill(0xFFFFFFFF);
    TestTarget target(60, 50);
    DrawParams params = Params();
    params.angle = 30;
    const float px = 20.5f, py = 8.25f;
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(px, py), &params));
    const double a = 30 * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    int drawn = 0;
    for (int y = 0; y < 50; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < 60; ++x) {
            // Source-space coordinates of the pixel centre.
            double dx = x + 0.5 - px, dy = y + 0.5 - py;
            double u = dx * c + dy * s, v = dy * c - dx * s;
            bool on = target.At(x, y) != 0;
            if (u > 1 && u < 19 && v > 1 && v < 9) {
                EXPECT_TRUE(on) << x << ", " << y;
            }
            if (on) {
                EXPECT_TRUE(u > -1.5 && u < 21.5 && v > -1.5 && v < 11.5) << x << ", " << y;
                EXPECT_TRUE(last == -1 || last == x - 1) << "gap in row " << y;
                if (first < 0)
                    first = x;
                last = x;
                ++drawn;
            }
        }
    }
    EXPECT_GT(drawn, 200);
}

TEST(DrawTransformedRotated, ClipsToTheBoundsAndSurvivesHugeScales)
{
    TestSource source(4, 4);
    source.Fill(0xFFFFFFFF);
    TestTarget target(10, 10);
    DrawParams params = Params();
    params.angle = 45;
    params.scale = C_Vector2D(100000, 100000);
    const C_Rect clip = AbsoluteRect(2, 2, 8, 8);
    EXPECT_TRUE(DrawTransformed(&source.surface, target.surface, nullptr, nullptr, &clip,
                                C_Vector2D(5, -5), &params));
    // The turned square covers the whole clip box and nothing outside it.
    EXPECT_EQ(ChangedPixels(target.Colour()), BoxPixels(2, 2, 8, 8));
}

} // namespace

namespace {

// A batch of pieces gives the pixels (and coverage values) of the same
// pieces drawn one by one, in order: overlapping pieces, pieces cut by the
// viewport and the clip or missing them, empty and clamped source
// rectangles, scales below and above 1, filtering, opacity 0, between and
// full, source alpha, a coverage image, mirroring, adjustments, and the
// cases drawn piece by piece inside the batch (turned, a source that is
// its own target, a target of unknown format).
TEST(DrawTransformedPieces, MatchesTheSameDrawsOneByOne)
{
    struct Case {
        float scaleX, scaleY, angle, opacity;
        std::uint8_t mirrorX, mirrorY;
        bool filter, adjust, sourceAlpha, coverage, cut, self, unknownTarget;
        const char* what;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 0, 0, false, false, false, false, false, false, false, "direct, opaque"},
        {1, 1, 0, 0.5f, 0, 0, false, false, false, false, true, false, false, "direct, half, cut"},
        {1, 1, 0, 0, 0, 0, false, false, false, false, false, false, false, "opacity 0"},
        {1, 1, 0, 1, 1, 1, false, false, true, true, true, false, false,
         "direct, mirrored, alpha source, coverage, cut"},
        {2.5f, 1.5f, 0, 1, 0, 0, false, false, true, false, true, false, false,
         "scaled up, alpha source, cut"},
        {0.5f, 0.75f, 0, 0.25f, 1, 0, true, false, false, true, false, false, false,
         "scaled down, filtered, mirrored, coverage"},
        {1.5f, 1.5f, 0, 1, 0, 0, true, true, false, false, false, false, false,
         "scaled, filtered, adjusted"},
        {1, 1, 0, 1, 0, 0, false, true, true, false, false, false, false, "direct, adjusted"},
        {1, 1, 25, 1, 0, 0, false, false, false, false, true, false, false, "turned"},
        {1, 1, 0, 1, 0, 0, false, false, false, false, false, true, false, "source is the target"},
        {1.5f, 1, 0, 1, 0, 0, false, false, false, false, false, true, false,
         "scaled, source is the target"},
        {1, 1, 0, 1, 0, 0, false, false, false, false, false, false, true, "unknown target format"},
    };
    // Overlapping, cut, missing, empty and clamped pieces, odd sizes and
    // fractional corners and positions.
    const TransformedPiece pieces[] = {
        {0, 0, 9, 7, 3, 2},          {1, 2, 8, 6, 6.5f, 4.25f},
        {2.5f, 0, 7.5f, 3, 30, 1},   {0, 0, 9, 7, -4, -3},
        {0, 0, 9, 7, 37, 31},        {3, 3, 3, 5, 10, 10},
        {-2, -1, 20, 30, 12.75f, 9}, {0, 0, 9, 7, 90, 90},
        {4, 1, 5, 2, 1, 20},         {0.25f, 0.5f, 6.75f, 6.5f, 20.5f, 15.5f},
    };
    constexpr int Count = int(sizeof pieces / sizeof pieces[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSource source(9, 7, true, c.sourceAlpha);
        source.FillGradient();
        if (c.sourceAlpha)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    SetPixel(*source.alpha, x, y, std::uint32_t((x * 53 + y * 31) % 256));
        DrawParams params = Params();
        params.scale = C_Vector2D(c.scaleX, c.scaleY);
        params.angle = c.angle;
        params.opacity = c.opacity;
        params.mirrorX = c.mirrorX;
        params.mirrorY = c.mirrorY;
        params.filter = c.filter ? 1 : 0;
        if (c.adjust) {
            params.brightnessEnabled = 1;
            params.brightness = C_Color(0.1f, -0.2f, 0.05f, 0);
            params.contrastEnabled = 1;
            params.contrast = C_Color(1.5f, 0.5f, 1, 0);
        }
        const C_Rect viewport = AbsoluteRect(2, 1, 37, 33);
        const C_Rect clip = AbsoluteRect(4, 3, 31, 36);
        const C_Rect* viewportIn = c.cut ? &viewport : nullptr;
        const C_Rect* clipIn = c.cut ? &clip : nullptr;

        TestTarget batched(39, 37, c.coverage);
        TestTarget single(39, 37, c.coverage);
        for (TestTarget* t : {&batched, &single}) {
            for (int y = 0; y < 37; ++y)
                for (int x = 0; x < 39; ++x)
                    SetPixel(t->Colour(), x, y, 0x80000000u | std::uint32_t(x * 5) << 16 | y);
            if (c.coverage)
                for (int y = 0; y < 37; ++y)
                    for (int x = 0; x < 39; ++x)
                        SetPixel(t->Coverage(), x, y, std::uint32_t((x + y) * 7 % 256));
            if (c.unknownTarget)
                t->Colour().format = PixelFormat(0x7777);
        }
        // A self-draw reads the target: its source is the target surface,
        // whose colour image is its own device copy.
        auto sourceFor = [&](TestTarget& t) {
            if (c.self)
                t.surface->FindChannel(ChannelIds::Colour)->deviceCopy = &t.Colour();
            return c.self ? t.surface : &source.surface;
        };
        DrawParams batchParams = params, singleParams = params;
        ErrorState = ErrorRecord();
        const bool batchResult = DrawTransformedPieces(
            sourceFor(batched), batched.surface, viewportIn, clipIn, &batchParams, pieces, Count);
        const int batchError = ErrorState.code;
        ErrorState = ErrorRecord();
        bool singleResult = true;
        for (const TransformedPiece& piece : pieces) {
            const C_Rect rect = AbsoluteRect(piece.left, piece.top, piece.right, piece.bottom);
            if (!DrawTransformed(sourceFor(single), single.surface, &rect, viewportIn, clipIn,
                                 C_Vector2D(piece.x, piece.y, Anchors::Absolute), &singleParams))
                singleResult = false;
        }
        EXPECT_EQ(batchResult, singleResult);
        EXPECT_EQ(batchError, ErrorState.code);
        EXPECT_EQ(batchParams.keyEnabled, singleParams.keyEnabled);
        EXPECT_EQ(batchParams.tintEnabled, singleParams.tintEnabled);
        if (c.unknownTarget) {
            batched.Colour().format = single.Colour().format = PixelFormats::Argb8888;
        }
        if (c.self) {
            batched.surface->FindChannel(ChannelIds::Colour)->deviceCopy = nullptr;
            single.surface->FindChannel(ChannelIds::Colour)->deviceCopy = nullptr;
        }
        ExpectPixels(batched, [&](int x, int y) { return single.At(x, y); });
        if (c.coverage) {
            for (int y = 0; y < 37; ++y)
                for (int x = 0; x < 39; ++x) {
                    ASSERT_EQ(PixelAt(batched.Coverage(), x, y), PixelAt(single.Coverage(), x, y))
                        << x << ", " << y;
                }
        }
        if (c.opacity > 0 && !c.unknownTarget) {
            EXPECT_NE(batched.At(6, 5), 0x80000000u | 30u << 16 | 5u);
        }
    }
}

} // namespace

namespace {

// A draw repeats the last one's set-up when everything that set-up read is
// the same; whatever changed in between, directly in a field or through an
// operation, the second draw gives the pixels of a draw made afresh.
TEST(DrawTransformedRepeat, ADrawAfterAChangeGivesThePixelsOfAFreshDraw)
{
    struct Change {
        const char* name;
        std::function<void(TestSource&, TestTarget&, DrawParams&, C_Rect&)> apply;
    };
    const Change changes[] = {
        {"nothing", [](TestSource&, TestTarget&, DrawParams&, C_Rect&) {}},
        {"opacity", [](TestSource&, TestTarget&, DrawParams& p, C_Rect&) { p.opacity = 0.4f; }},
        {"tint switched on",
         [](TestSource&, TestTarget&, DrawParams& p, C_Rect&) {
             p.tintEnabled = 1;
             p.tintColour = C_Color(0.2f, 0.9f, 0.5f, 1);
         }},
        {"a key colour on the source",
         [](TestSource& s, TestTarget&, DrawParams&, C_Rect&) {
             s.surface.colour = new C_Color(0, 0, 0, 1);
         }},
        {"the alpha copy's pixels written in place",
         [](TestSource& s, TestTarget&, DrawParams&, C_Rect&) {
             for (int x = 0; x < s.alpha->width; ++x)
                 SetPixel(*s.alpha, x, 0, 0x80);
         }},
        {"the alpha copy narrowed in its fields",
         [](TestSource& s, TestTarget&, DrawParams&, C_Rect&) { s.alpha->width = 2; }},
        {"the colour copy's format changed",
         [](TestSource& s, TestTarget&, DrawParams&, C_Rect&) {
             s.colour->format = PixelFormats::Rgba8888;
         }},
        {"the target made bottom-up",
         [](TestSource&, TestTarget& t, DrawParams&, C_Rect&) { t.Colour().bottomUp = 1; }},
        {"a viewport", [](TestSource&, TestTarget&, DrawParams&, C_Rect& v) {
             v = AbsoluteRect(3, 2, 20, 9);
         }},
        {"the wide routines switched off",
         [](TestSource&, TestTarget&, DrawParams&, C_Rect&) { UseWideRoutines = false; }},
        // The target's record is made by a bind, which is compared apart
        // from the words of the other inputs.
        {"another target drawn on",
         [](TestSource&, TestTarget&, DrawParams&, C_Rect&) {
             TestTarget other(6, 6);
             TestSource otherSource(2, 2);
             DrawParams otherParams = Params();
             DrawTransformed(&otherSource.surface, other.surface, nullptr, nullptr, nullptr,
                             C_Vector2D(0, 0), &otherParams);
         }},
        {"the target's record replaced",
         [](TestSource&, TestTarget&, DrawParams&, C_Rect&) { RasterState.target = RasterTarget(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The same draw twice with the change between them, against the
        // changed draw after an unrelated one.
        TestTarget repeated(24, 12), fresh(24, 12);
        std::vector<std::unique_ptr<TestSource>> sources;
        for (TestTarget* target : {&repeated, &fresh}) {
            auto source = std::make_unique<TestSource>(5, 4, true, true);
            std::uint32_t seed = 99;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    SetPixel(*source->colour, x, y, seed | 0xFF000000u);
                    SetPixel(*source->alpha, x, y, (seed >> 24) < 40 ? 0 : seed >> 24);
                }
            target->Fill(0xFF203040u);
            DrawParams params = Params();
            C_Rect viewport = AbsoluteRect(0, 0, 24, 12);
            const C_Rect piece = AbsoluteRect(0, 0, 5, 4);
            auto draw = [&](float x) {
                return DrawTransformed(&source->surface, target->surface, &piece, &viewport,
                                       nullptr, C_Vector2D(x, 1.5f, 0), &params);
            };
            if (target == &repeated) {
                EXPECT_TRUE(draw(1));
                change.apply(*source, *target, params, viewport);
            } else {
                // Changed first, then drawn after another draw's set-up.
                change.apply(*source, *target, params, viewport);
                TestSource other(3, 3);
                DrawParams otherParams = Params();
                DrawTransformed(&other.surface, target->surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &otherParams);
            }
            EXPECT_TRUE(draw(9));
            UseWideRoutines = true;
            sources.push_back(std::move(source));
        }
        // The second draw lands right of column 8, where only it draws.
        ExpectPixels(repeated, [&](int x, int y) { return x < 8 ? repeated.At(x, y) : fresh.At(x, y); });
    }
}

// A draw without a record of its own, or with the program's default record
// handed in, reads that shared record under the lock: a change to it
// between two draws shows in the second as in a draw made afresh.
TEST(DrawTransformedRepeat, DrawsWithTheDefaultRecordFollowItsChanges)
{
    DrawParams& shared = DefaultDrawParams();
    const DrawParams saved = shared;
    for (const bool handedIn : {false, true}) {
        SCOPED_TRACE(handedIn ? "handed in" : "none given");
        TestTarget repeated(24, 12), fresh(24, 12);
        for (TestTarget* target : {&repeated, &fresh}) {
            TestSource source(5, 4, true, true);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    SetPixel(*source.colour, x, y, 0xFF000000u | std::uint32_t(x * 50 + y * 9));
                    SetPixel(*source.alpha, x, y, std::uint32_t(40 + x * 40 + y * 10));
                }
            target->Fill(0xFF203040u);
            const C_Rect piece = AbsoluteRect(0, 0, 5, 4);
            auto draw = [&](float x) {
                return DrawTransformed(&source.surface, target->surface, &piece, nullptr, nullptr,
                                       C_Vector2D(x, 1.5f, 0), handedIn ? &shared : nullptr);
            };
            if (target == &repeated) {
                EXPECT_TRUE(draw(1));
                shared.opacity = 0.4f;
            } else {
                shared.opacity = 0.4f;
                TestSource other(3, 3);
                DrawTransformed(&other.surface, target->surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), nullptr);
            }
            EXPECT_TRUE(draw(9));
            shared = saved;
        }
        ExpectPixels(repeated, [&](int x, int y) { return x < 8 ? repeated.At(x, y) : fresh.At(x, y); });
    }
}

} // namespace
