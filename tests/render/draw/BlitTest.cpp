/*
 * Checks where a blit puts its pixels and which drawing route it takes, by drawing small sources
 * on zeroed targets and comparing the changed pixels. BlitSurface turns the hotspot, anchor,
 * scale, mirroring and angle in DrawParams into an offset from the given position, then draws once
 * or as wrapped copies. DrawSurface comes before that and lets a handler on the source take over.
 * The last test runs the whole path through the graphics API, which needs a backend, an opened
 * window, a started API and a prepared source, in that order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Rect.h"
#include "platform/RenderTarget.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/GraphicApi.h"
#include "render/draw/Blit.h"
#include "render/draw/DrawTestSupport.h"
#include "render/draw/DrawTransformed.h"

namespace {

// The top-left corner of what a blit of a gradient source drew.
std::pair<int, int> DrawnCorner(const TestTarget& target)
{
    PixelSet changed = ChangedPixels(target.Colour());
    // Far outside the targets used here, so a blit that drew nothing cannot match an expected
    // corner.
    if (changed.empty())
        return {-1000, -1000};
    // The set is sorted by x first, so its first element has the smallest x but not always the
    // smallest y; hence the scan.
    int x = changed.begin()->first, y = changed.begin()->second;
    for (auto [px, py] : changed) {
        x = std::min(x, px);
        y = std::min(y, py);
    }
    return {x, y};
}

TEST(BlitSurface, PlacementByHotspotAnchorAndMirroring)
{
    struct Case {
        float hx, hy;
        std::uint8_t anchor, mirrorX;
        float scale;
        int x, y; // expected top-left corner of a 4 x 4 source blitted at (20, 15)
        const char* what;
    };
    // Each corner is the position minus the offset. Anchor 0x22 takes half of 4 from both axes:
    // (20 - 2, 15 - 2). Hotspot (2, 1) at scale 2 takes (4, 2), giving (16, 13). With mirrorX the
    // image lies left of the position, from 16, and hotspot x 1 shifts it back by 1 to 17.
    const Case cases[] = {
        {0, 0, 0x00, 0, 1, 20, 15, "default record: top-left on the position"},
        {0, 0, 0x22, 0, 1, 18, 13, "0x22 centres"},
        {0, 0, 0x11, 0, 1, 16, 11, "0x11 puts the bottom-right corner there"},
        {1, 2, 0x00, 0, 1, 19, 13, "hotspot offset"},
        {0, 0, 0x00, 1, 1, 16, 15, "mirrorX: the right edge on the position"},
        {1, 0, 0x00, 1, 1, 17, 15, "mirrorX keeps the hotspot at its mirrored place"},
        {2, 1, 0x00, 0, 2, 16, 13, "scale doubles the offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Source and target are new for each case, because the corner is found from all changed
        // pixels and leftovers would move it.
        TestSource source(4, 4);
        source.Fill(0xFFFFFFFF);
        TestTarget target(40, 30);
        DrawParams params = Params();
        params.hotspot = C_Vector2D(c.hx, c.hy, c.anchor);
        params.mirrorX = c.mirrorX;
        params.scale = C_Vector2D(c.scale, c.scale);
        EXPECT_TRUE(BlitSurface(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(20, 15), &params));
        EXPECT_EQ(DrawnCorner(target), std::make_pair(c.x, c.y));
    }
}

TEST(BlitSurface, ScaledHotspotMovesTheBasePosition)
{
    // Hotspot (10, 0) at scale 2 and position (100, 50): base (80, 50).
    TestSource source(1, 1);
    source.Fill(0xFFFFFFFF);
    TestTarget target(120, 60);
    DrawParams params = Params();
    params.hotspot = C_Vector2D(10, 0);
    params.scale = C_Vector2D(2, 2);
    EXPECT_TRUE(BlitSurface(&source.surface, target.surface, nullptr, nullptr, nullptr,
                            C_Vector2D(100, 50), &params));
    EXPECT_EQ(DrawnCorner(target), std::make_pair(80, 50));
}

TEST(BlitSurface, TheOffsetTurnsWithTheImage)
{
    // Angle 90, hotspot (10, 0): offset (about 0, -10), so the blit at
    // (20, 20) draws what a plain draw at (20, 10) draws.
    TestSource source(5, 3);
    // A gradient and unequal sides make a wrong turn visible, which a solid square would hide.
    source.FillGradient();
    TestTarget blitted(40, 40), direct(40, 40);
    DrawParams params = Params();
    params.hotspot = C_Vector2D(10, 0);
    params.angle = 90;
    // Copied before the blit receives a pointer to params, so the direct draw starts from the
    // values set here.
    DrawParams plain = params;
    EXPECT_TRUE(BlitSurface(&source.surface, blitted.surface, nullptr, nullptr, nullptr,
                            C_Vector2D(20, 20), &params));
    EXPECT_TRUE(DrawTransformed(&source.surface, direct.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(20, 10), &plain));
    // Two blank targets would be equal as well, so the reference must have drawn something.
    EXPECT_FALSE(ChangedPixels(direct.Colour()).empty());
    ExpectPixels(blitted, [&](int x, int y) { return direct.At(x, y); });
}

// The hotspot is aligned on the clamped source rectangle, while the
// transformed drawing gets the caller's.
TEST(BlitSurface, SourceRectangleIsClampedForTheHotspotOnly)
{
    TestSource source(4, 4);
    source.FillGradient();
    TestTarget target(20, 10);
    target.Fill(0);
    DrawParams params = Params();
    // Anchor 0x01 puts the right edge of the source rectangle on the position. Clamped to the
    // 4-wide image, columns 2 .. 10 become 2 .. 4, so the blit starts at 10 - 2 = 8. The unclamped
    // width of 8 would start it at 2.
    params.hotspot = C_Vector2D(0, 0, 0x01);
    const C_Rect part = AbsoluteRect(2, 0, 10, 4);
    EXPECT_TRUE(BlitSurface(&source.surface, target.surface, &part, nullptr, nullptr,
                            C_Vector2D(10, 0), &params));
    EXPECT_EQ(ChangedPixels(target.Colour()), BoxPixels(8, 0, 10, 4));
    // Target column 8 shows source column 2, so the part and not the whole image was drawn.
    EXPECT_EQ(target.At(8, 0), TestSource::Gradient(2, 0));
}

// Wrap copies: an image larger than the clip area is hit by every copy, so
// a faint white accumulates once per draw.
TEST(BlitSurface, WrapCopiesDrawNineOrThreeTimes)
{
    struct Case {
        std::uint8_t wrapX, wrapY;
        std::uint32_t value; // after n draws of white at weight 25 over black
    };
    // 24, 46, 66, ...: d + ((255 - d) * 25 >> 8) per draw.
    const Case cases[] = {{1, 1, 151}, {1, 0, 66}, {0, 1, 66}, {2, 0, 24}, {2, 1, 66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.wrapX) << ", " << int(c.wrapY));
        TestSource source(12, 12);
        source.Fill(0xFFFFFFFF);
        TestTarget target(4, 4);
        DrawParams params = Params();
        params.opacity = 0.1f;
        params.wrapX = c.wrapX;
        params.wrapY = c.wrapY;
        // Moves the 12 x 12 image to -4 .. 7 on both axes. Displaced by the clip size of 4 it
        // spans -8 .. 3 or 0 .. 11, so each copy still covers the whole 4 x 4 target and all
        // pixels get the same number of draws.
        params.hotspot = C_Vector2D(4, 4);
        EXPECT_TRUE(BlitSurface(&source.surface, target.surface, nullptr, nullptr, nullptr,
                                C_Vector2D(0, 0), &params));
        const std::uint32_t v = c.value;
        ExpectPixels(target, [&](int, int) { return v << 16 | v << 8 | v; });
    }
}

// The copies are displaced by the clip area's size, not the image's.
TEST(BlitSurface, WrapDisplacementIsTheClipArea)
{
    TestSource source(2, 2);
    source.Fill(0xFFFFFFFF);
    TestTarget target(20, 20);
    DrawParams params = Params();
    params.wrapX = 1;
    const C_Rect viewport = AbsoluteRect(2, 0, 12, 20); // 10 wide
    // Base at viewport x 9: the box 11 .. 12 leaves at column 12, the copy
    // 10 to the left enters at column 1 .. 2, cut to the viewport at 2.
    EXPECT_TRUE(BlitSurface(&source.surface, target.surface, nullptr, &viewport, nullptr,
                            C_Vector2D(9, 3), &params));
    // One column of the 2-wide box remains on each side, in rows 3 and 4. Displacing by the
    // image's width of 2 would put the copy at column 9 instead.
    PixelSet expected = BoxPixels(11, 3, 12, 5);
    expected.merge(BoxPixels(2, 3, 3, 5));
    EXPECT_EQ(ChangedPixels(target.Colour()), expected);
}

TEST(BlitSurface, MissingImagesFailOnlyOnTheFullRoad)
{
    TestSource source(2, 2);
    C_Surface noColour;
    DrawParams params = Params();
    // With default parameters, or none, a target without a colour image counts as success with
    // nothing drawn.
    EXPECT_TRUE(
        BlitSurface(&source.surface, &noColour, nullptr, nullptr, nullptr, C_Vector2D(), &params));
    EXPECT_TRUE(
        BlitSurface(&source.surface, &noColour, nullptr, nullptr, nullptr, C_Vector2D(), nullptr));
    // Mirroring forces the full road, which reports the missing target image as a failure. The
    // setting stays on for the missing source image below.
    params.mirrorX = 1;
    EXPECT_FALSE(
        BlitSurface(&source.surface, &noColour, nullptr, nullptr, nullptr, C_Vector2D(), &params));
    TestTarget target(4, 4);
    C_Surface empty;
    EXPECT_FALSE(
        BlitSurface(&empty, target.surface, nullptr, nullptr, nullptr, C_Vector2D(), &params));
}

// The handler is a plain function, so it leaves its call count and last value here for the test to
// read.
int handlerCalls = 0;
float handlerValue = 0;
bool CountingHandler(C_Surface*, const C_Rect*, const C_Rect*, const C_Rect*, const C_Vector2D&,
                     float value, DrawParams*)
{
    ++handlerCalls;
    handlerValue = value;
    // False is the opposite of what DrawSurface returns when it draws by itself, so the test can
    // see whose result came back.
    return false;
}

TEST(DrawSurface, HandsTheDrawToTheSourceHandler)
{
    TestSource source(2, 2);
    source.Fill(0xFFFFFFFF);
    TestTarget target(4, 4);
    source.surface.drawHandler = &CountingHandler;
    handlerCalls = 0;
    EXPECT_FALSE(DrawSurface(&source.surface, target.surface, nullptr, nullptr, nullptr,
                             C_Vector2D(), 2.5f, nullptr));
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(handlerValue, 2.5f);
    // The handler drew nothing, so a blank target proves that DrawSurface did not draw in addition
    // to calling it.
    EXPECT_TRUE(ChangedPixels(target.Colour()).empty());
    // Without a handler the same call draws the 2 x 2 source itself.
    source.surface.drawHandler = nullptr;
    EXPECT_TRUE(DrawSurface(&source.surface, target.surface, nullptr, nullptr, nullptr,
                            C_Vector2D(), 2.5f, nullptr));
    EXPECT_EQ(ChangedPixels(target.Colour()), BoxPixels(0, 0, 2, 2));
}

// The graphics API's DrawImage draws through the blit, with the device
// copies its own PrepareResource made.
TEST(GraphicApiImages, DrawImageUsesTheDeviceCopies)
{
    // The backend has to be in place before the window opens, and the window must be open before
    // its target is attached and the API started.
    InstallMemoryBackend(1280, 1024);
    auto window = std::make_unique<C_Window>();
    window->geometry = C_Rect(0, 0, 800, 600, 0, 0, C_Vector2D());
    window->Open();
    auto api = std::make_unique<C_GraphicApi>();
    api->SetMode(64, 32, 32, 0, 0, 0);
    api->SetPlacement(0x22, 0x22, 0);
    api->Attach(&window->target);
    api->Start();

    // Red in the top byte: the device copy converts it.
    C_Image* image = NewImage(3, 2, PixelFormats::Rgba8888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetPixel(*image, x, y, 0x123456FF);
    {
        // The inner block ends the surface and the binding while the API still exists and before
        // the image is deleted.
        C_Surface source(image);
        std::unique_ptr<ResourceBinding> binding(api->CreateBinding());
        ASSERT_TRUE(source.Bind(binding.get()));
        ASSERT_TRUE(source.Prepare());
        C_Image* copy = source.FindChannel(ChannelIds::Colour)->deviceCopy;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->format, PixelFormats::Argb8888);
        // 0x123456FF holds red, green, blue, alpha from the top byte down. In the copy the colour
        // sits in the low 24 bits, and the mask leaves alpha out of the comparison.
        EXPECT_EQ(PixelAt(*copy, 0, 0) & 0xFFFFFF, 0x123456u);
        EXPECT_FALSE(
            api->DrawImage(&source, nullptr, C_Vector2D(5, 6), 0, nullptr)); // not in a frame
        api->BeginFrame();
        DrawParams params = Params();
        EXPECT_TRUE(api->DrawImage(&source, nullptr, C_Vector2D(5, 6), 0, &params));
        // The area is 6 x 4, twice the image each way, so filling it takes more than one plain 3 x
        // 2 draw.
        const C_Rect dest = AbsoluteRect(10, 10, 16, 14);
        EXPECT_TRUE(api->DrawDecal(&source, nullptr, &dest, C_Vector2D(0, 0), 0, &params));
        api->EndFrame();
        C_Image& frame = *api->GetSurface()->FindImage(ChannelIds::Colour);
        // The frame's rows are stored bottom-up, so y counted from the top is turned into a stored
        // row: y 0 is row height - 1.
        auto at = [&](int x, int y) { return PixelAt(frame, x, frame.height - 1 - y) & 0xFFFFFF; };
        EXPECT_EQ(at(5, 6), 0x123456u);
        EXPECT_EQ(at(7, 7), 0x123456u);
        // The image covers x 5 .. 7 and y 6 .. 7, so x 8 is the first column past it. In the same
        // way y 14 is the first row below the decal.
        EXPECT_EQ(at(8, 6), 0u);
        EXPECT_EQ(at(10, 10), 0x123456u);
        EXPECT_EQ(at(15, 13), 0x123456u);
        EXPECT_EQ(at(10, 14), 0u);
        api->Stop();
    }
    // The surface was built over this image and does not own it, so the test deletes it.
    delete image;
}

} // namespace
