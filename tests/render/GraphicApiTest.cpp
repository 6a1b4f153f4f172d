/*
 * Drives the drawing API on an in-memory backend and checks its states, its pixels and the
 * rectangles it keeps. A root API goes through SetMode, SetPlacement, Attach and Start, draws
 * between BeginFrame and EndFrame, and then hands its frame to the window with Present. The
 * fixture holds the backend, an open window and one API, and the tests read results from the API's
 * surface, where image 1 is colour and image 2 is coverage. Child APIs on regions own no surface:
 * they draw through their root, and share its viewport and clip while they do so. The last tests
 * cover device copies of images, redirection to another surface, and resetting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "core/Circle.h"
#include "core/Rect.h"
#include "image/ImageFill.h"
#include "platform/RenderTarget.h"
#include "platform/Window.h"
#include "platform/WindowProcedure.h"
#include "platform/memory/MemoryBackend.h"
#include "render/GraphicApi.h"
#include "render/RenderTestSupport.h"

namespace {

// A root API on an open 800 x 600 window of the in-memory backend, and
// helpers to run it into a frame.
class GraphicApiTest : public ::testing::Test {
protected:
    // The backend is installed first, because opening the window already needs it. The API is not
    // attached here, so a test can still choose its mode and placement.
    void SetUp() override
    {
        backend = &InstallMemoryBackend(1280, 1024);
        window = std::make_unique<C_Window>();
        window->geometry = C_Rect(0, 0, 800, 600, 0, 0, C_Vector2D());
        window->Open();
    }
    // The API goes before the window, because it keeps a pointer to the window's target.
    void TearDown() override
    {
        api.reset();
        window.reset();
    }

    // SetMode, SetPlacement, Attach and Start for a root API.
    void StartRoot(std::uint32_t w = 512, std::uint32_t h = 512, std::uint8_t secondary = 0,
                   std::uint32_t follow = 0, std::uint8_t aspect = 0,
                   std::uint8_t windowAnchor = 0x22, std::uint8_t imageAnchor = 0x22)
    {
        // The order matters: SetMode and SetPlacement are ignored once the API is attached, and
        // Start does nothing before Attach.
        api->SetMode(w, h, 32, secondary, follow, aspect);
        api->SetPlacement(windowAnchor, imageAnchor, 0);
        api->Attach(&window->target);
        api->Start();
    }

    // Frame pixel (x, y) of a root API: its image is stored bottom-up.
    std::uint32_t FramePixel(C_GraphicApi& root, int x, int y)
    {
        // The flip turns screen rows into stored rows: in a frame 512 high, y = 100 reads stored
        // row 411.
        C_Image& image = *root.GetSurface()->FindImage(1);
        return PixelAt(image, x, image.height - 1 - y);
    }

    // Runs queued messages until the queue is empty or PumpMessage returns false, and returns how
    // many were handled. The queue count is tested first, so PumpMessage is not called on an empty
    // queue.
    int PumpAll()
    {
        int count = 0;
        while (backend->QueuedMessageCount() > 0 && PumpMessage())
            ++count;
        return count;
    }

    // Points at the object InstallMemoryBackend returned; the fixture does not delete it.
    MemoryBackend* backend = nullptr;
    std::unique_ptr<C_Window> window;
    // Exists in state Created before SetUp runs. Tests that need several placements or modes
    // replace it, since those are fixed by Attach.
    std::unique_ptr<C_GraphicApi> api = std::make_unique<C_GraphicApi>();
};

// Far edges are exclusive, so this covers the single pixel (0, 0).
const C_Rect Unit = AbsoluteRect(0, 0, 1, 1);

// Takes one API up through Created, Attached, Started and InFrame and back down, making calls out
// of turn on the way. A call in the wrong state has to leave both the state and the settings as
// they were.
TEST_F(GraphicApiTest, StateMachineIgnoresCallsInTheWrongState)
{
    EXPECT_EQ(api->GetState(), ApiStates::Created);
    api->Start(); // not attached: nothing
    EXPECT_EQ(api->GetState(), ApiStates::Created);
    EXPECT_EQ(api->GetSurface(), nullptr);
    EXPECT_EQ(api->HasFocus(), 0);
    EXPECT_EQ(api->GetPixelFormat(), -1);

    api->SetMode(64, 32, 32, 0, 0, 0);
    api->Attach(&window->target);
    EXPECT_EQ(api->GetState(), ApiStates::Attached);
    // Attach links both ways: the window learns its API, and the target gets the hooks through
    // which resizing and painting reach it.
    EXPECT_EQ(window->api, api.get());
    EXPECT_EQ(window->target.resizeHook, &ResizeApiTarget);
    EXPECT_EQ(window->target.paintHook, &PaintApiTarget);
    api->SetMode(8, 8, 32, 1, 0, 0); // ignored after Attach
    api->SetPlacement(0, 0, 1);
    RenderTarget other;
    api->Attach(&other);
    EXPECT_EQ(api->target, &window->target);
    // SetPlacement was called only after Attach, so this is still the default anchor and not the 0
    // passed there.
    EXPECT_EQ(api->windowAnchor, 0x22);
    api->BeginFrame(); // not started
    EXPECT_EQ(api->GetState(), ApiStates::Attached);

    api->Start();
    EXPECT_EQ(api->GetState(), ApiStates::Started);
    ASSERT_NE(api->GetSurface(), nullptr);
    C_Image* frame = api->GetSurface()->FindImage(1);
    ASSERT_NE(frame, nullptr);
    // The size comes from the SetMode call before Attach; the later 8 x 8 left no trace.
    EXPECT_EQ(frame->width, 64);
    EXPECT_EQ(frame->height, 32);
    EXPECT_EQ(frame->format, PixelFormats::Argb8888);
    EXPECT_EQ(frame->bottomUp, 1);
    EXPECT_EQ(PixelAt(*frame, 3, 3), 0xFF000000u);
    // The ignored SetMode also asked for a secondary image, so finding none here shows that none
    // of its arguments were taken.
    EXPECT_EQ(api->GetSurface()->FindImage(2), nullptr);
    EXPECT_EQ(api->GetPixelFormat(), PixelFormats::Argb8888);

    // Draw operations act only in a frame.
    EXPECT_FALSE(api->FillRect(Unit, White, 1, 1.0f, 0));
    // The false result means that there is no frame to draw in. A point that is merely outside the
    // bounds still returns true, as the viewport test shows.
    EXPECT_FALSE(api->DrawPoint(C_Vector2D(0, 0), White, 0));
    EXPECT_EQ(FramePixel(*api, 0, 0), 0xFF000000u);
    api->BeginFrame();
    EXPECT_EQ(api->GetState(), ApiStates::InFrame);
    EXPECT_TRUE(api->FillRect(Unit, White, 1, 1.0f, 0));
    EXPECT_EQ(FramePixel(*api, 0, 0), 0xFFFFFFFFu);
    api->BeginFrame(); // already in a frame
    EXPECT_EQ(api->GetState(), ApiStates::InFrame);
    api->EndFrame();
    EXPECT_EQ(api->GetState(), ApiStates::Started);

    // Stop drops the surface but keeps the target and mode, so Start can follow directly. Release
    // goes all the way back to Created and forgets the target as well.
    api->Stop();
    EXPECT_EQ(api->GetState(), ApiStates::Attached);
    EXPECT_EQ(api->GetSurface(), nullptr);
    api->Start();
    EXPECT_NE(api->GetSurface(), nullptr);
    api->Release();
    EXPECT_EQ(api->GetState(), ApiStates::Created);
    EXPECT_EQ(api->GetSurface(), nullptr);
    EXPECT_EQ(api->target, nullptr);
}

TEST_F(GraphicApiTest, SecondaryImageIsAnEmptyCoverageImage)
{
    StartRoot(16, 8, 1);
    C_Image* alpha = api->GetSurface()->FindImage(2);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->format, PixelFormats::Grey8);
    EXPECT_EQ(alpha->width, 16);
    EXPECT_EQ(alpha->bottomUp, 1);
    EXPECT_TRUE(ChangedPixels(*alpha).empty());
}

// Shared by CountFrame and its test, because the callback receives nothing but the API. The test
// sets it to zero before use.
int frames = 0;
std::int32_t CountFrame(C_GraphicApi* rendered)
{
    // Counted before the nested Render, so if that call did run the callback again, it would
    // recurse without end instead of giving the exact counts the test expects.
    ++frames;
    // Render inside the frame does nothing: the API is InFrame.
    rendered->BeginFrame();
    rendered->Render();
    rendered->EndFrame();
    return 0;
}

TEST_F(GraphicApiTest, RenderRunsTheFrameCallbackOnlyWhenStarted)
{
    api->frameCallback = CountFrame;
    frames = 0;
    api->Render();
    EXPECT_EQ(frames, 0);
    api->SetMode(32, 32, 32, 0, 0, 0);
    api->Attach(&window->target);
    // Attached is not enough for rendering; the count must stay 0 until Start.
    api->Render();
    EXPECT_EQ(frames, 0);
    api->Start(); // the resize handler renders once
    EXPECT_EQ(frames, 1);
    api->Render();
    EXPECT_EQ(frames, 2);
    // The paint hook renders a frame too, which takes the count from 2 to 3.
    PaintApiTarget(&window->target);
    EXPECT_EQ(frames, 3);
}

// The offset is the window's anchor point minus the image's, with the low four bits of an anchor
// for x and the high four for y. For a 512 x 512 frame in 800 x 600, a 2 takes the middle: 400 -
// 256 = 144 and 300 - 256 = 44. A 1 takes the far edge: 800 - 512 = 288 and 600 - 512 = 88.
TEST_F(GraphicApiTest, PresentPlacesTheFrameByTheAnchors)
{
    struct Case {
        std::uint8_t windowAnchor, imageAnchor;
        float x, y;
    };
    // In the last case a window anchor of 3 counts as 0 on both axes, and the image anchor 0x02
    // takes half the width but none of the height, giving (-256, 0).
    const Case cases[] = {
        {0x22, 0x22, 144, 44},  {0x00, 0x00, 0, 0},       {0x11, 0x11, 288, 88},
        {0x11, 0x00, 800, 600}, {0x00, 0x11, -512, -512}, {0x33, 0x02, -256, 0},
    };
    for (const Case& c : cases) {
        // A new API is needed for each case because the placement cannot change after Attach. The
        // assignment destroys the old one before StartRoot attaches the new one to the same
        // target.
        api = std::make_unique<C_GraphicApi>();
        StartRoot(512, 512, 0, 0, 0, c.windowAnchor, c.imageAnchor);
        const C_Rect& area = window->target.area;
        // The expected offsets hold only for an 800 x 600 client area, so a different size ends
        // the test here.
        ASSERT_EQ(area.x2 - area.x1, 800);
        ASSERT_EQ(area.y2 - area.y1, 600);
        api->Present();
        EXPECT_EQ(window->presentOffset.x, c.x) << int(c.windowAnchor) << " " << int(c.imageAnchor);
        EXPECT_EQ(window->presentOffset.y, c.y) << int(c.windowAnchor) << " " << int(c.imageAnchor);
    }
    // Only when Started.
    window->presentOffset = C_Vector2D(1, 1);
    // In a frame Present must do nothing, so the marker (1, 1) has to survive the call.
    api->BeginFrame();
    api->Present();
    EXPECT_EQ(window->presentOffset.x, 1);
}

TEST_F(GraphicApiTest, PresentedFrameReachesTheClientArea)
{
    // Anchors of 0 put the frame's top-left corner at the client's, so frame and client
    // coordinates are the same below.
    StartRoot(100, 50, 0, 0, 0, 0x00, 0x00);
    api->BeginFrame();
    EXPECT_TRUE(api->Clear(C_Color(0.0f, 0.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(api->FillRect(AbsoluteRect(10, 5, 12, 6), Red, 1, 1.0f, 0));
    api->EndFrame();
    api->Present();
    // This also checks that the bottom-up frame arrives the right way up: shown upside down, row 5
    // of 50 would appear at row 44.
    EXPECT_EQ(backend->ClientPixel(window->platform.window, 10, 5), 0xFF0000u);
    EXPECT_EQ(backend->ClientPixel(window->platform.window, 11, 5), 0xFF0000u);
    EXPECT_EQ(backend->ClientPixel(window->platform.window, 12, 5), 0x0000FFu);
    EXPECT_EQ(backend->ClientPixel(window->platform.window, 10, 6), 0x0000FFu);
}

TEST_F(GraphicApiTest, ResizeFollowsTheWindowAndKeepsTheAspect)
{
    struct Case {
        std::uint8_t keepAspect;
        int clientWidth, clientHeight, width, height;
    };
    // The mode is 800 x 400, a ratio of 2 to 1. Keeping it, a 1000 x 400 client is limited by its
    // height, giving 400 * 2 = 800 wide, and a 600 x 400 client by its width, giving 600 / 2 = 300
    // high. Without it the frame takes the client size as it is.
    const Case cases[] = {
        {1, 1000, 400, 800, 400},
        {1, 600, 400, 600, 300},
        {0, 600, 400, 600, 400},
        {0, 1000, 300, 1000, 300},
    };
    for (const Case& c : cases) {
        api = std::make_unique<C_GraphicApi>();
        StartRoot(800, 400, 1, 1, c.keepAspect);
        backend->InjectResize(window->platform.window, c.clientWidth, c.clientHeight);
        // The queue is emptied so that the window has handled the resize before the target's area
        // and the images are read.
        PumpAll();
        ASSERT_EQ(window->target.area.x2 - window->target.area.x1, float(c.clientWidth));
        C_Surface* surface = api->GetSurface();
        EXPECT_EQ(surface->FindImage(1)->width, c.width)
            << c.clientWidth << " " << int(c.keepAspect);
        EXPECT_EQ(surface->FindImage(1)->height, c.height);
        // Besides the new size, the resized frame must keep its bottom-up order, or later drawing
        // would appear upside down.
        EXPECT_EQ(surface->FindImage(1)->bottomUp, 1);
        EXPECT_EQ(surface->FindImage(2)->width, c.width);
        EXPECT_EQ(surface->width, c.width);
        EXPECT_EQ(surface->height, c.height);
        EXPECT_EQ(api->GetState(), ApiStates::Started);
    }
    // Without follow-window-size the frame keeps its size.
    api = std::make_unique<C_GraphicApi>();
    StartRoot(800, 400);
    backend->InjectResize(window->platform.window, 300, 200);
    PumpAll();
    EXPECT_EQ(api->GetSurface()->FindImage(1)->width, 800);
}

TEST_F(GraphicApiTest, WindowViewportAndClip)
{
    StartRoot(512, 512);
    C_Rect rect;
    // With no clip set the result is the whole frame, and the pointer returned is the rectangle
    // passed in.
    EXPECT_EQ(api->GetClip(&rect), &rect);
    EXPECT_EQ(rect.x2, 512);
    EXPECT_EQ(rect.y2, 512);
    api->BeginFrame();
    EXPECT_EQ(api->effectiveViewport.x2, 512);
    EXPECT_EQ(api->effectiveClip.y2, 512);

    api->SetViewport(C_Rect(10, 20, 110, 120, 0x11, 0, C_Vector2D()));
    EXPECT_EQ(api->effectiveViewport.x1, 10);
    EXPECT_EQ(api->effectiveViewport.anchor1, 0x11); // a copy of every field
    EXPECT_EQ(api->effectiveClip.x1, 0); // a viewport change leaves the clip
    api->SetClip(AbsoluteRect(0, 0, 50, 60));
    EXPECT_EQ(api->effectiveClip.x2, 50);
    api->GetViewport(&rect);
    EXPECT_EQ(rect.y2, 120);
    api->ResetClip();
    api->ResetViewport();
    EXPECT_EQ(api->effectiveClip.x2, 512);
    EXPECT_EQ(api->effectiveViewport.x1, 0);

    // The viewport moves rectangles but only bounds points.
    api->SetViewport(AbsoluteRect(100, 100, 200, 200));
    EXPECT_TRUE(api->FillRect(C_Rect(0, 0, 1, 1, 0, 0, C_Vector2D()), White, 1, 1.0f, 0));
    EXPECT_EQ(FramePixel(*api, 100, 100), 0xFFFFFFFFu);
    EXPECT_TRUE(api->DrawPoint(C_Vector2D(150, 150), White, 0));
    EXPECT_EQ(FramePixel(*api, 150, 150), 0xFFFFFFFFu);
    // A point outside the viewport is a success that writes nothing, so the return value does not
    // tell whether a pixel changed.
    EXPECT_TRUE(api->DrawPoint(C_Vector2D(50, 50), White, 0));
    EXPECT_EQ(FramePixel(*api, 50, 50), 0xFF000000u);
    EXPECT_TRUE(api->DrawCircle(C_Circle(C_Vector2D(150, 150), 3), White, 1, 0, 0));
    // The centre is taken in root coordinates, like a point: radius 3 around (150, 150) has its
    // lowest pixel at y = 153.
    EXPECT_EQ(FramePixel(*api, 150, 153), 0xFFFFFFFFu);
    EXPECT_TRUE(api->DrawLine(C_Vector2D(120, 110), C_Vector2D(130, 110), White, 0, 0));
    EXPECT_EQ(FramePixel(*api, 125, 110), 0xFFFFFFFFu);
}

// A region of the window: the GUI keeps a RenderTarget for it.
struct Region {
    // Declared before api so that it is destroyed after it; the API is attached to this target.
    RenderTarget target;
    C_GraphicApi api;
    Region(C_GraphicApi* parent, float x1, float y1, float x2, float y2)
    {
        // Parent and area are filled in before Attach and Start, so the API can find its root
        // through the parent. A null parent leaves it without one.
        target.parent = parent;
        target.area = AbsoluteRect(x1, y1, x2, y2);
        api.Attach(&target);
        api.Start();
    }
};

// Nests two regions and follows their rectangles into root coordinates. The outer region covers
// (100, 50) to (300, 250), and the inner one, given relative to it, (110, 70) to (250, 170).
TEST_F(GraphicApiTest, RegionViewportsAndClipsNest)
{
    StartRoot(512, 512);
    Region outer(api.get(), 100, 50, 300, 250);
    EXPECT_EQ(outer.api.root, api.get());
    EXPECT_EQ(outer.target.attachedApi, &outer.api);
    EXPECT_EQ(outer.api.GetState(), ApiStates::Started);
    EXPECT_EQ(outer.api.GetSurface(), nullptr);
    api->BeginFrame();
    // Set before the outer frame begins, so that the child's effective clip is computed with it:
    // its right edge drops from 300 to 200.
    api->SetClip(AbsoluteRect(0, 0, 200, 512));
    outer.api.BeginFrame();
    EXPECT_EQ(outer.api.effectiveViewport.x1, 100);
    EXPECT_EQ(outer.api.effectiveViewport.y2, 250);
    EXPECT_EQ(outer.api.effectiveClip.x2, 200); // narrowed by the parent's clip
    EXPECT_EQ(outer.api.effectiveClip.y1, 50);

    Region inner(&outer.api, 10, 20, 150, 120);
    EXPECT_EQ(inner.api.root, api.get());
    inner.api.SetViewport(AbsoluteRect(5, 5, 30, 40));
    inner.api.BeginFrame();
    // The viewport is relative to the inner region: 5 + 110 = 115 and 5 + 70 = 75, up to 30 + 110
    // = 140 and 40 + 70 = 110.
    EXPECT_EQ(inner.api.effectiveViewport.x1, 115);
    EXPECT_EQ(inner.api.effectiveViewport.y1, 75);
    EXPECT_EQ(inner.api.effectiveViewport.x2, 140);
    EXPECT_EQ(inner.api.effectiveViewport.y2, 110);
    // Without a clip: the area in root coordinates, narrowed by the viewport
    // and the parent's clip.
    EXPECT_EQ(inner.api.effectiveClip.x1, 115);
    EXPECT_EQ(inner.api.effectiveClip.x2, 140);
    // A clip is given in the parent's coordinates, like the area.
    inner.api.SetClip(AbsoluteRect(0, 0, 60, 60));
    // In root coordinates the clip is (100, 50) to (160, 110); cut by the inner area it starts at
    // (110, 70). A clip that is set is not narrowed by the viewport, or its left edge would be
    // 115.
    EXPECT_EQ(inner.api.effectiveClip.x1, 110);
    EXPECT_EQ(inner.api.effectiveClip.y1, 70);
    EXPECT_EQ(inner.api.effectiveClip.x2, 160);
    EXPECT_EQ(inner.api.effectiveClip.y2, 110);
    inner.api.EndFrame();
    outer.api.EndFrame();
    api->EndFrame();
}

TEST_F(GraphicApiTest, ChildDrawsThroughItsRootAndLeavesItWithoutViewportOrClip)
{
    StartRoot(512, 512);
    Region region(api.get(), 100, 50, 140, 70);
    // A child can enter its own frame while the root has none, but drawing also needs the root to
    // be in a frame.
    region.api.BeginFrame();
    // The root is not in a frame: nothing is drawn.
    EXPECT_FALSE(region.api.FillRect(AbsoluteRect(0, 0, 512, 512), White, 1, 1.0f, 0));
    region.api.EndFrame();

    api->BeginFrame();
    region.api.BeginFrame();
    // Whatever the root had in force is replaced for the call and then gone.
    api->SetViewport(AbsoluteRect(1, 1, 2, 2));
    // Left in force, these one-pixel rectangles would cut away the whole fill, so the pixels below
    // show that the region's own were used.
    api->SetClip(AbsoluteRect(1, 1, 2, 2));
    // Relative to the region, cut at its clip.
    EXPECT_TRUE(region.api.FillRect(C_Rect(0, 0, 100, 100, 0, 0, C_Vector2D()), White, 1, 1.0f, 0));
    EXPECT_EQ(api->viewport, nullptr);
    EXPECT_EQ(api->clip, nullptr);
    C_Image& frame = *api->GetSurface()->FindImage(1);
    PixelSet expected;
    // The 100 x 100 fill is cut to the region's 40 x 20. The box is in screen rows and the frame
    // is stored bottom-up, so y = 50 is looked for in row 461.
    for (const auto& [x, y] : BoxPixels(100, 50, 140, 70))
        expected.insert({x, frame.height - 1 - y});
    EXPECT_EQ(ChangedPixels(frame, 0xFF000000u), expected);

    // Points take root coordinates, bounded by the region.
    EXPECT_TRUE(region.api.DrawPoint(C_Vector2D(120, 60), Red, 0));
    EXPECT_EQ(FramePixel(*api, 120, 60), 0xFFFF0000u);
    // This is inside the root's frame but outside the region, so the call succeeds and the pixel
    // stays black.
    EXPECT_TRUE(region.api.DrawPoint(C_Vector2D(10, 10), Red, 0));
    EXPECT_EQ(FramePixel(*api, 10, 10), 0xFF000000u);

    api->SetViewport(AbsoluteRect(1, 1, 2, 2));
    region.api.EndFrame(); // resets the root's viewport and clip
    EXPECT_EQ(api->viewport, nullptr);
    EXPECT_EQ(region.api.GetState(), ApiStates::Started);
    api->EndFrame();

    // A region without a parent has no root and draws nothing.
    Region orphan(nullptr, 0, 0, 10, 10);
    orphan.api.BeginFrame();
    EXPECT_FALSE(orphan.api.FillRect(Unit, White, 1, 1.0f, 0));
}

// After every kind of delegated draw the root is left exactly as its own
// reset of viewport and clip leaves it: no rectangles, the whole surface
// as effective viewport and clip, the spare rectangles kept for the next
// draw; and the draw saw the region's rectangles.
TEST_F(GraphicApiTest, DelegatedDrawsLeaveTheRootAsItsOwnResetDoes)
{
    // The inner region lies at (10 + 4, 5 + 3) = (14, 8) and ends at (40, 25) in root coordinates.
    StartRoot(64, 48);
    Region outer(api.get(), 10, 5, 50, 40);
    Region inner(&outer.api, 4, 3, 30, 20);
    using Draw = std::function<bool(C_GraphicApi&)>;
    const struct {
        const char* name;
        Draw draw;
    } draws[] = {
        {"fill",
         [](C_GraphicApi& a) { return a.FillRect(AbsoluteRect(0, 0, 99, 99), White, 1, 1.0f, 0); }},
        {"point", [](C_GraphicApi& a) { return a.DrawPoint(C_Vector2D(15, 9), Red, 0); }},
        {"line",
         [](C_GraphicApi& a) {
             return a.DrawLine(C_Vector2D(0, 0), C_Vector2D(60, 40), Red, 0, 0);
         }},
        {"circle", [](C_GraphicApi& a) { return a.DrawCircle(C_Circle(), Red, 1, 0, 0); }},
    };
    for (const auto& [name, draw] : draws) {
        // Runs each draw with the root's rectangles unset and then set, since the root must end up
        // in the same state either way.
        for (bool rootRectsSet : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (rootRectsSet ? " over set rects" : ""));
            api->BeginFrame();
            outer.api.BeginFrame();
            inner.api.BeginFrame();
            if (rootRectsSet) {
                api->SetViewport(AbsoluteRect(1, 2, 3, 4));
                api->SetClip(AbsoluteRect(2, 3, 4, 5));
            }
            const C_Rect seenViewport = inner.api.effectiveViewport;
            EXPECT_EQ(seenViewport.x1, 14);
            EXPECT_EQ(seenViewport.y1, 8);
            EXPECT_TRUE(draw(inner.api));
            // Copied before the resets below, which overwrite the effective rectangles; the copies
            // are then compared with what a reset produces.
            const C_Rect viewport = api->effectiveViewport;
            const C_Rect clip = api->effectiveClip;
            EXPECT_EQ(api->viewport, nullptr);
            EXPECT_EQ(api->clip, nullptr);
            // The pointers in force are null but the spare ones are not: the rectangles are set
            // aside for reuse.
            EXPECT_NE(api->spareViewport, nullptr);
            EXPECT_NE(api->spareClip, nullptr);
            api->ResetViewport();
            api->ResetClip();
            for (const auto& [got, want] : {std::pair{viewport, api->effectiveViewport},
                                            std::pair{clip, api->effectiveClip}}) {
                EXPECT_EQ(got.x1, want.x1);
                EXPECT_EQ(got.y1, want.y1);
                EXPECT_EQ(got.x2, want.x2);
                EXPECT_EQ(got.y2, want.y2);
                EXPECT_EQ(got.anchor1, want.anchor1);
                EXPECT_EQ(got.anchor2, want.anchor2);
            }
            EXPECT_EQ(viewport.x2, 64);
            EXPECT_EQ(viewport.y2, 48);
            inner.api.EndFrame();
            outer.api.EndFrame();
            api->EndFrame();
        }
    }
    // Only the inner region was drawn into.
    C_Image& frame = *api->GetSurface()->FindImage(1);
    // These points lie just outside the inner box, which covers columns 14 to 39 and rows 8 to 24.
    for (const auto& [x, y] :
         std::initializer_list<std::pair<int, int>>{{13, 7}, {40, 7}, {13, 23}})
        EXPECT_EQ(PixelAt(frame, x, frame.height - 1 - y), 0xFF000000u) << x << "," << y;
    // The fill ran in the first two frames and six more followed, so these pixels also show that
    // BeginFrame does not clear the frame.
    EXPECT_EQ(FramePixel(*api, 14, 8), 0xFFFFFFFFu);
    EXPECT_EQ(FramePixel(*api, 39, 22), 0xFFFFFFFFu);
}

TEST_F(GraphicApiTest, DeviceCopiesAreMadeRefreshedAndReleased)
{
    // This API is never attached or started; device copies do not need it to be.
    C_GraphicApi& drawer = *api;
    auto surface = std::make_unique<C_Surface>();
    C_Image* colour = NewImage(3, 2, PixelFormats::Rgb888);
    colour->pixels[0] = 0x56; // blue, green, red of pixel (0, 0)
    colour->pixels[1] = 0x34;
    colour->pixels[2] = 0x12;
    surface->SetChannelImage(colour, 1);
    surface->SetChannelImage(NewImage(3, 2, PixelFormats::Grey8), 2);
    surface->SetChannelImage(NewImage(1, 1), 3);
    std::unique_ptr<ResourceBinding> binding(drawer.CreateBinding());
    EXPECT_EQ(binding->owner, &drawer);
    EXPECT_EQ(binding->spareHookA, nullptr);
    ASSERT_TRUE(surface->Bind(binding.get()));
    ASSERT_TRUE(surface->Prepare());

    C_Image* copy1 = surface->FindChannel(1)->deviceCopy;
    C_Image* copy2 = surface->FindChannel(2)->deviceCopy;
    C_Image* copy3 = surface->FindChannel(3)->deviceCopy;
    ASSERT_NE(copy1, nullptr);
    ASSERT_NE(copy2, nullptr);
    ASSERT_NE(copy3, nullptr);
    EXPECT_EQ(copy1->format, PixelFormats::Argb8888);
    EXPECT_EQ(copy1->width, 3);
    // The bytes 0x56, 0x34, 0x12 are blue, green and red, which read as 0x123456. The mask leaves
    // alpha out of the comparison.
    EXPECT_EQ(PixelAt(*copy1, 0, 0) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(copy2->format, PixelFormats::Grey8);
    EXPECT_EQ(copy3->pixels, nullptr); // other ids get an empty copy

    // Preparing again converts into the same copies.
    colour->pixels[2] = 0x99;
    EXPECT_TRUE(drawer.PrepareResource(surface.get(), 1));
    EXPECT_EQ(surface->FindChannel(1)->deviceCopy, copy1);
    EXPECT_EQ(PixelAt(*copy1, 0, 0) & 0xFFFFFF, 0x993456u);

    EXPECT_TRUE(drawer.ReleaseResource(surface.get(), 1)); // only all channels release
    EXPECT_EQ(surface->FindChannel(1)->deviceCopy, copy1);
    EXPECT_TRUE(drawer.ReleaseResource(surface.get(), AllChannels));
    EXPECT_EQ(surface->FindChannel(1)->deviceCopy, nullptr);
    EXPECT_EQ(surface->FindChannel(3)->deviceCopy, nullptr);

    // Destroying a prepared surface drops its copies through the hook.
    EXPECT_TRUE(surface->Prepare());
    // The surface is destroyed while the binding still exists. As the later local, the binding
    // would otherwise go first.
    surface.reset();
    C_Surface unprepared;
    // A surface that is not bound and has no images counts as prepared, not as a failure.
    EXPECT_TRUE(drawer.PrepareResource(&unprepared, AllChannels));
}

// An image re-created at another size gets a device copy of its new size
// and content, larger or smaller; one of the same size is converted into.
TEST_F(GraphicApiTest, DeviceCopyFollowsAChangeOfImageSize)
{
    C_GraphicApi& drawer = *api;
    auto surface = std::make_unique<C_Surface>();
    C_Image* colour = NewImage(3, 2, PixelFormats::Rgb888);
    C_Image* alpha = NewImage(3, 2, PixelFormats::Grey8);
    surface->SetChannelImage(colour, ChannelIds::Colour);
    surface->SetChannelImage(alpha, ChannelIds::Alpha);
    std::unique_ptr<ResourceBinding> binding(drawer.CreateBinding());
    ASSERT_TRUE(surface->Bind(binding.get()));
    ASSERT_TRUE(surface->Prepare());

    // Colour grows to 5 x 4, alpha shrinks to 2 x 1.
    ASSERT_TRUE(CreateImage(colour, 5, 4, PixelFormats::Rgb888, PixelFormats::None));
    std::memset(colour->pixels, 0, colour->pixelBytes);
    // Row 3 times the pitch plus column 4 times 3 bytes per pixel; the pitch is used because a row
    // may be longer than its pixels.
    std::uint8_t* last = colour->pixels + 3 * colour->pitch + 4 * 3; // pixel (4, 3)
    last[0] = 0x56;
    last[1] = 0x34;
    last[2] = 0x12;
    ASSERT_TRUE(CreateImage(alpha, 2, 1, PixelFormats::Grey8, PixelFormats::None));
    alpha->pixels[0] = 0x11;
    alpha->pixels[1] = 0x22;
    EXPECT_TRUE(surface->Prepare());

    // The copies are looked up again after Prepare, because a change of size may replace the copy
    // image.
    const C_Image* copy1 = surface->FindChannel(ChannelIds::Colour)->deviceCopy;
    const C_Image* copy2 = surface->FindChannel(ChannelIds::Alpha)->deviceCopy;
    ASSERT_NE(copy1, nullptr);
    ASSERT_NE(copy2, nullptr);
    EXPECT_EQ(copy1->format, PixelFormats::Argb8888);
    EXPECT_EQ(copy1->width, 5);
    EXPECT_EQ(copy1->height, 4);
    EXPECT_EQ(PixelAt(*copy1, 4, 3) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(PixelAt(*copy1, 0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(copy2->format, PixelFormats::Grey8);
    EXPECT_EQ(copy2->width, 2);
    EXPECT_EQ(copy2->height, 1);
    EXPECT_EQ(PixelAt(*copy2, 0, 0), 0x11u);
    EXPECT_EQ(PixelAt(*copy2, 1, 0), 0x22u);
}

TEST_F(GraphicApiTest, ClearAndClearToValueFillTheFrame)
{
    // Without a surface both clears report failure.
    EXPECT_FALSE(api->Clear(White));
    EXPECT_FALSE(api->ClearToValue(1.0f));
    StartRoot(4, 4);
    EXPECT_TRUE(api->Clear(White)); // works outside a frame too
    EXPECT_EQ(FramePixel(*api, 3, 3), 0xFFFFFFFFu);
    EXPECT_TRUE(api->ClearToValue(1.0f));
    // The value goes to the red channel alone: 1.0 becomes 255 there, with green and blue 0 and
    // alpha full.
    EXPECT_EQ(FramePixel(*api, 0, 0), 0xFFFF0000u);
}

TEST_F(GraphicApiTest, RedirectSurfaceDrawsElsewhereAndComesBack)
{
    StartRoot(8, 8);
    C_Surface* own = api->GetSurface();
    api->RedirectSurface(nullptr); // nothing set aside: unchanged
    EXPECT_EQ(api->GetSurface(), own);

    std::unique_ptr<C_Surface> other(NewTargetSurface(8, 8));
    std::unique_ptr<C_Surface> third(NewTargetSurface(8, 8));
    api->RedirectSurface(other.get());
    EXPECT_EQ(api->GetSurface(), other.get());
    api->BeginFrame();
    EXPECT_TRUE(api->FillRect(Unit, White, 1, 1.0f, 0));
    // Read without the flip FramePixel makes, because this surface is stored top row first.
    EXPECT_EQ(PixelAt(*other->FindImage(1), 0, 0), 0xFFFFFFFFu);
    api->RedirectSurface(third.get());
    api->RedirectSurface(nullptr);
    EXPECT_EQ(api->GetSurface(), own); // the own surface survives a second redirection

    // Stopping while redirected deletes only the API's own surface.
    api->RedirectSurface(other.get());
    api->EndFrame();
    api->Stop();
    // Reading the width shows that Stop left the redirected surface alive; its unique_ptr still
    // owns it.
    EXPECT_EQ(other->width, 8);
}

TEST_F(GraphicApiTest, FocusAndSpareSlots)
{
    StartRoot(8, 8);
    window->SetFocusFlag(1);
    EXPECT_EQ(api->HasFocus(), 1);
    window->SetFocusFlag(0);
    EXPECT_EQ(api->HasFocus(), 0);
    EXPECT_EQ(api->Spare17(), 0);
    EXPECT_FALSE(api->Spare30(1, 2));
    EXPECT_FALSE(api->Spare35(1));
    EXPECT_EQ(api->GetAuxObject(), nullptr);
    C_GraphicApi fresh;
    fresh.SetMode(8, 8, 32, 1, 0, 0);
    fresh.SetPlacement(0, 0, 0);
    fresh.Attach(&window->target);
    // Reset undoes the settings as well as the attachment: the anchor returns to 0x22 and the
    // request for a secondary image is dropped.
    EXPECT_EQ(fresh.Reset(), 0); // frees nothing: fresh owns nothing yet
    EXPECT_EQ(fresh.GetState(), ApiStates::Created);
    EXPECT_EQ(fresh.windowAnchor, 0x22);
    EXPECT_EQ(fresh.secondaryImage, 0);
    EXPECT_EQ(fresh.target, nullptr);
    // Attaching fresh made it the window's API. The pointer is put back before fresh goes out of
    // scope, so the window is not left pointing at a destroyed object.
    window->api = api.get();
}

} // namespace
