#include <gtest/gtest.h>

#include "core/Rect.h"
#include "render/draw/Blit.h"
#include "render/draw/DrawTestSupport.h"
#include "render/draw/FramedImage.h"

namespace {

bool Frame(TestSource& source, TestTarget& target, const C_Rect& dest, DrawParams* params,
           const C_Rect* sourceRect = nullptr, C_Vector2D position = C_Vector2D())
{
    return DrawFramedImage(&source.surface, target.surface, sourceRect, nullptr, nullptr, position,
                           0, params, &dest);
}

// A 16 x 16 source into a 64 x 32 rectangle: scale (4, 2), the rectangle
// covered exactly; the caller's record keeps its scale.
TEST(DrawFramedImage, StretchScalesToTheRectangle)
{
    TestSource source(16, 16);
    source.FillGradient();
    TestTarget target(64, 40);
    DrawParams params = Params();
    EXPECT_TRUE(Frame(source, target, AbsoluteRect(0, 0, 64, 32), &params));
    EXPECT_EQ(params.scale.x, 1.0f);
    ExpectPixels(target,
                 [](int x, int y) { return y < 32 ? TestSource::Gradient(x / 4, y / 2) : 0u; });
}

TEST(DrawFramedImage, StretchPlacesByHotspotAndPosition)
{
    TestSource source(2, 2);
    source.Fill(0xFFFFFFFF);
    TestTarget target(30, 30);
    DrawParams params = Params();
    // Hotspot anchored at the rectangle's centre: the 8 x 6 box centred on (15, 12).
    params.hotspot = C_Vector2D(0, 0, 0x22);
    EXPECT_TRUE(
        Frame(source, target, AbsoluteRect(0, 0, 8, 6), &params, nullptr, C_Vector2D(15, 12)));
    PixelSet changed = ChangedPixels(target.Colour());
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(*changed.begin(), std::make_pair(11, 9));
    EXPECT_EQ(changed.count({11, 14}), 1u);
    EXPECT_EQ(changed.count({11, 15}), 0u);
}

// Tiling 10 x 10 into 25 x 10: two full tiles and a 5-wide remainder.
TEST(TileFramedImage, TilesWithRemainder)
{
    TestSource source(10, 10);
    source.FillGradient();
    TestTarget target(40, 20);
    DrawParams params = Params();
    params.fillModeX = 1;
    params.fillModeY = 1;
    EXPECT_TRUE(Frame(source, target, AbsoluteRect(0, 0, 25, 10), &params));
    ExpectPixels(target, [](int x, int y) {
        return x < 25 && y < 10 ? TestSource::Gradient(x % 10, y) : 0u;
    });
}

// The phase shifts the grid; the first pixels take the source's last
// columns (and rows). A negative offset wraps: -3 is a phase of 7.
TEST(TileFramedImage, PhaseShiftsTheGrid)
{
    struct Case {
        float offsetX, offsetY;
        int phaseX, phaseY;
    };
    const Case cases[] = {{3, 0, 3, 0}, {-3, 0, 7, 0}, {0, 4, 0, 4}, {3, 4, 3, 4}, {13, -1, 3, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offsetX << ", " << c.offsetY);
        TestSource source(10, 10);
        source.FillGradient();
        TestTarget target(30, 24);
        DrawParams params = Params();
        params.fillModeX = 1;
        params.fillModeY = 1;
        params.tileOffset = C_Vector2D(c.offsetX, c.offsetY);
        EXPECT_TRUE(Frame(source, target, AbsoluteRect(0, 0, 25, 17), &params));
        ExpectPixels(target, [&](int x, int y) {
            if (x >= 25 || y >= 17)
                return 0u;
            return TestSource::Gradient((x - c.phaseX + 10) % 10, (y - c.phaseY + 10) % 10);
        });
    }
}

TEST(TileFramedImage, MirroredTilesLandOnTheirGridPoints)
{
    TestSource source(10, 4);
    source.FillGradient();
    TestTarget target(24, 6);
    DrawParams params = Params();
    params.fillModeX = 1;
    params.fillModeY = 1;
    params.mirrorX = 1;
    EXPECT_TRUE(Frame(source, target, AbsoluteRect(0, 0, 20, 4), &params));
    ExpectPixels(target, [](int x, int y) {
        return x < 20 && y < 4 ? TestSource::Gradient(9 - x % 10, y) : 0u;
    });
}

// Mode (0, 1) with a destination narrower than a source pixel still
// scales horizontally by 1 / source width: a one-pixel column of tiles.
TEST(TileFramedImage, NarrowStretchKeepsAtLeastOnePixel)
{
    TestSource source(10, 10);
    source.Fill(0xFFFFFFFF);
    TestTarget target(12, 12);
    DrawParams params = Params();
    params.fillModeY = 1;
    EXPECT_TRUE(Frame(source, target, AbsoluteRect(5, 0, 5.5f, 10), &params));
    EXPECT_EQ(ChangedPixels(target.Colour()), BoxPixels(5, 0, 6, 10));
}

// Mode (1, 0): 28 source rows stretched to 19. The scale 19 / 28 is not
// exact in float, but the tile height formed from it in float is 19, so the
// stretched tile covers every row and no remainder row repeats the top of
// the source at the bottom.
TEST(TileFramedImage, StretchedDirectionCoversTheWholeRectangle)
{
    TestSource source(4, 28);
    source.FillGradient();
    TestTarget target(8, 24);
    DrawParams params = Params();
    params.fillModeX = 1;
    EXPECT_TRUE(Frame(source, target, AbsoluteRect(0, 0, 4, 19), &params));
    // The scaled draw also writes the column right of the tile (the scaled
    // path's rule); what matters is that no row below the rectangle is touched.
    for (const auto& [x, y] : ChangedPixels(target.Colour()))
        EXPECT_LT(y, 19) << x;
    const std::uint32_t bottom = target.At(0, 18);
    EXPECT_TRUE(bottom == TestSource::Gradient(0, 26) || bottom == TestSource::Gradient(0, 27))
        << std::hex << bottom;
}

// A tile narrower or lower than one pixel after scaling lays no grid: the
// call succeeds and draws nothing, in either repeated direction.
TEST(TileFramedImage, TileSizeZeroDrawsNothing)
{
    struct Case {
        std::uint8_t fillModeX, fillModeY;
        float scaleX, scaleY;
        C_Rect part; // the source rectangle
        const char* what;
    };
    const Case cases[] = {
        {1, 1, 0.05f, 1, AbsoluteRect(0, 0, 10, 10), "width 0.5 after scaling"},
        {1, 1, 1, 0.05f, AbsoluteRect(0, 0, 10, 10), "height 0.5 after scaling"},
        {1, 1, 1, 1, AbsoluteRect(2, 0, 2.5f, 10), "half-pixel source rectangle"},
        {1, 0, 0.09f, 1, AbsoluteRect(0, 0, 10, 10), "tiled across, stretched down"},
        {0, 1, 1, 0.09f, AbsoluteRect(0, 0, 10, 10), "stretched across, tiled down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSource source(10, 10);
        source.Fill(0xFFFFFFFF);
        TestTarget target(30, 30);
        DrawParams params = Params();
        params.fillModeX = c.fillModeX;
        params.fillModeY = c.fillModeY;
        params.scale = C_Vector2D(c.scaleX, c.scaleY);
        EXPECT_TRUE(Frame(source, target, AbsoluteRect(0, 0, 25, 25), &params, &c.part));
        EXPECT_TRUE(ChangedPixels(target.Colour()).empty());
    }
}

// A grid of a million by a million one-pixel tiles: only the tiles that
// can reach the target are drawn, turned or not, and the target is covered.
TEST(TileFramedImage, HugeGridOfTinyTilesDrawsOnlyWhatShows)
{
    for (float angle : {0.0f, 45.0f}) {
        SCOPED_TRACE(angle);
        TestSource source(1, 1);
        source.Fill(0xFFFFFFFF);
        TestTarget target(8, 8);
        DrawParams params = Params();
        params.fillModeX = 1;
        params.fillModeY = 1;
        params.angle = angle;
        // The hotspot, the pattern's centre, lands on the target's corner.
        params.hotspot = C_Vector2D(0, 0, 0x22);
        EXPECT_TRUE(Frame(source, target, AbsoluteRect(-5.0e5f, -5.0e5f, 5.0e5f, 5.0e5f), &params,
                          nullptr, C_Vector2D(5.0e5f, 5.0e5f)));
        EXPECT_EQ(ChangedPixels(target.Colour()), BoxPixels(0, 0, 8, 8));
    }
}

// The plain road for the comparison below: a draw handler is handed every
// piece of the grid, the empty ones too, and draws it as the image blit
// would, into the target of the current case.
C_Surface* PlainTarget = nullptr;
int PlainPieces = 0;
int PlainEmptyPieces = 0;

bool DrawEveryPiece(C_Surface* source, const C_Rect* sourceRect, const C_Rect* viewport,
                    const C_Rect* clip, const C_Vector2D& position, float, DrawParams* params)
{
    ++PlainPieces;
    if (sourceRect != nullptr &&
        !(sourceRect->x1 < sourceRect->x2 && sourceRect->y1 < sourceRect->y2))
        ++PlainEmptyPieces;
    return BlitSurface(source, PlainTarget, sourceRect, viewport, clip, position, params);
}

// Grids are drawn without their empty pieces (phase strips at phase 0,
// remainders of grids that fit): the pixels are those of the grid drawn
// piece by piece, over fill modes, phases with their anchors, scales below
// and above 1, mirroring, turning, wrap copies, viewports and clips that
// cut the grid, opacity 0, between and full, alpha sources and a target of
// another format, on odd sizes.
TEST(TileFramedImage, LeavingOutEmptyPiecesChangesNoPixel)
{
    struct Case {
        std::uint8_t fillX, fillY;
        C_Rect dest;
        C_Vector2D tileOffset;
        float scaleX, scaleY;
        float angle;
        std::uint8_t mirrorX, mirrorY, wrap;
        float opacity;
        bool cut; // a viewport and a clip that cut the grid
        bool alphaSource;
        PixelFormat format; // a target of another format also has a coverage image
        const char* what;
    };
    const C_Rect fits = AbsoluteRect(1, 2, 22, 16);
    const C_Rect odd = AbsoluteRect(0.5f, 1.25f, 28.75f, 30.5f);
    const Case cases[] = {
        {1, 1, AbsoluteRect(0, 0, 7, 5), C_Vector2D(), 1, 1, 0, 0, 0, 0, 1, false, false,
         PixelFormats::Argb8888, "one tile exactly"},
        {1, 1, fits, C_Vector2D(), 1, 1, 0, 0, 0, 0, 1, false, false, PixelFormats::Argb8888,
         "tiles that fit, no phase"},
        {1, 1, odd, C_Vector2D(3, 2), 1, 1, 0, 0, 0, 0, 1, false, false, PixelFormats::Argb8888,
         "remainders and a phase"},
        {1, 1, odd, C_Vector2D(-2, 0, 0x22), 1, 1, 0, 0, 0, 0, 0.5f, false, false,
         PixelFormats::Argb8888, "centred phase, half opacity"},
        {1, 1, odd, C_Vector2D(0, 0, 0x11), 0.5f, 2.5f, 0, 0, 0, 0, 1, false, false,
         PixelFormats::Argb8888, "right-bottom phase, scales 0.5 and 2.5"},
        {1, 1, odd, C_Vector2D(1, 1), 1, 1, 0, 1, 1, 0, 1, true, false, PixelFormats::Argb8888,
         "mirrored both ways, cut"},
        {1, 1, odd, C_Vector2D(), 1, 1, 30, 0, 0, 0, 1, false, false, PixelFormats::Argb8888,
         "turned"},
        {1, 1, fits, C_Vector2D(2, 0), 1, 1, 0, 0, 0, 1, 1, true, false, PixelFormats::Argb8888,
         "wrap copies, cut"},
        {1, 1, fits, C_Vector2D(), 1, 1, 0, 0, 0, 0, 0, false, false, PixelFormats::Argb8888,
         "opacity 0"},
        {1, 0, odd, C_Vector2D(), 1, 1, 0, 0, 0, 0, 1, true, false, PixelFormats::Argb8888,
         "tiled across, stretched down"},
        {0, 1, odd, C_Vector2D(0, 3), 1, 1, 0, 0, 0, 0, 1, false, false, PixelFormats::Argb8888,
         "stretched across, tiled down"},
        {1, 1, odd, C_Vector2D(4, 1), 1, 1, 0, 0, 0, 0, 0.75f, false, true, PixelFormats::Argb8888,
         "alpha source"},
        {1, 1, odd, C_Vector2D(2, 2), 1, 1, 0, 0, 0, 0, 1, true, false, PixelFormats::Rgba8888,
         "other byte order, coverage image"},
        {1, 1, odd, C_Vector2D(1, 0), 0.3f, 0.25f, 0, 0, 0, 0, 0.5f, true, true,
         PixelFormats::Argb8888, "hundreds of tiny tiles, drawn in several batches"},
    };
    int emptyPiecesSeen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSource source(7, 5, true, c.alphaSource);
        source.FillGradient();
        if (c.alphaSource)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    SetPixel(*source.alpha, x, y, std::uint32_t(x * 40 + y * 7));
        DrawParams params = Params();
        params.fillModeX = c.fillX;
        params.fillModeY = c.fillY;
        params.tileOffset = c.tileOffset;
        params.scale = C_Vector2D(c.scaleX, c.scaleY);
        params.angle = c.angle;
        params.mirrorX = c.mirrorX;
        params.mirrorY = c.mirrorY;
        params.wrapX = c.wrap;
        params.opacity = c.opacity;
        const C_Rect viewport = AbsoluteRect(2, 1, 29, 27);
        const C_Rect clip = AbsoluteRect(3, 4, 25, 31);
        const C_Rect* viewportIn = c.cut ? &viewport : nullptr;
        const C_Rect* clipIn = c.cut ? &clip : nullptr;
        const C_Rect part = AbsoluteRect(0, 0, 7, 5);

        const bool coverage = c.format != PixelFormats::Argb8888;
        TestTarget grid(33, 35, coverage, c.format);
        TestTarget plain(33, 35, coverage, c.format);
        grid.Fill(0x80402010);
        plain.Fill(0x80402010);
        const std::uint32_t background = grid.At(0, 0);
        EXPECT_TRUE(DrawFramedImage(&source.surface, grid.surface, &part, viewportIn, clipIn,
                                    C_Vector2D(), 0, &params, &c.dest));
        source.surface.drawHandler = DrawEveryPiece;
        PlainTarget = plain.surface;
        PlainPieces = PlainEmptyPieces = 0;
        EXPECT_TRUE(DrawFramedImage(&source.surface, plain.surface, &part, viewportIn, clipIn,
                                    C_Vector2D(), 0, &params, &c.dest));
        source.surface.drawHandler = nullptr;
        PlainTarget = nullptr;
        emptyPiecesSeen += PlainEmptyPieces;
        EXPECT_GT(PlainPieces, 0);
        ExpectPixels(grid, [&](int x, int y) { return plain.At(x, y); });
        if (coverage) {
            EXPECT_EQ(ChangedPixels(grid.Coverage()), ChangedPixels(plain.Coverage()));
        }
        if (c.opacity > 0 && c.fillX == 1 && c.fillY == 1) {
            EXPECT_FALSE(ChangedPixels(grid.Colour(), background).empty());
        }
    }
    // The table reaches grids with empty pieces, which are what is left out.
    EXPECT_GT(emptyPiecesSeen, 0);
}

TEST(DrawFramedImage, FailuresAndOtherFillModes)
{
    TestSource source(4, 4);
    source.Fill(0xFFFFFFFF);
    TestTarget target(8, 8);
    DrawParams params = Params();
    EXPECT_FALSE(Frame(source, target, AbsoluteRect(4, 0, 4, 4), &params)); // empty, stretched
    params.fillModeX = 2;
    EXPECT_TRUE(Frame(source, target, AbsoluteRect(0, 0, 4, 4), &params));
    EXPECT_TRUE(ChangedPixels(target.Colour()).empty());
    C_Surface noImages;
    EXPECT_FALSE(DrawFramedImage(&noImages, target.surface, nullptr, nullptr, nullptr, C_Vector2D(),
                                 0, nullptr, nullptr));
    const C_Rect dest = AbsoluteRect(0, 0, 4, 4);
    EXPECT_FALSE(DrawFramedImage(&source.surface, &noImages, nullptr, nullptr, nullptr,
                                 C_Vector2D(), 0, nullptr, &dest));
    // Without a record: the defaults, stretched.
    EXPECT_TRUE(DrawFramedImage(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(), 0, nullptr, &dest));
    EXPECT_EQ(ChangedPixels(target.Colour()), BoxPixels(0, 0, 4, 4));
}

} // namespace
