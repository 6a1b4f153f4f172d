// C_Window on the in-memory backend: defaults, placement, open and close,
// presentation with its margins, regions from a mask, system colours.
#include <gtest/gtest.h>

#include <cstring>

#include "PlatformFixture.h"
#include "core/ErrorState.h"
#include "platform/SystemColors.h"

namespace {

// Opens C_Window objects on the in-memory backend and compares the window's own fields with what
// the backend holds: rectangles, style, title, focus and the pixels of the client area. The plain
// window tests set fields, open the window and read the result back, and call Update for values
// changed while it is open. The PresentTest cases draw images into an 800 x 600 window, and the
// RegionTest cases turn masks into window shapes. Expected colours are computed by truncation, as
// in the presentation itself.
C_Rect Rect(float x1, float y1, float x2, float y2, std::uint8_t a1 = 0, std::uint8_t a2 = 0)
{
    return C_Rect(x1, y1, x2, y2, a1, a2, C_Vector2D());
}

// The colour as the margins show it: each component trunc(component x 255).
std::uint32_t Rgb32(const C_Color& color)
{
    // The conversion cuts off and does not round: 0.5 gives 127, not 128. Rounding here would make
    // margin comparisons fail by one.
    auto byte = [](float c) { return std::uint32_t(c * 255.0f); };
    return (byte(color.red) << 16) | (byte(color.green) << 8) | byte(color.blue);
}

using WindowTest = PlatformTest;

TEST_F(WindowTest, InitGivesTheDefaults)
{
    C_Window window;
    EXPECT_STREQ(window.name.c_str(), "No name");
    EXPECT_STREQ(window.title.c_str(), "Form window");
    EXPECT_EQ(window.geometry.x2, 640);
    EXPECT_EQ(window.geometry.y2, 480);
    EXPECT_EQ(window.background, 2u);
    // The flags are 0 or 1, so a sum of 4 means that all four are set; the sum of 0 below means
    // that none of its three is.
    EXPECT_EQ(window.movable + window.resizable + window.enabled + window.visible, 4);
    EXPECT_EQ(window.borderless + window.topmost + window.popupChild, 0);
    EXPECT_EQ(window.cursor, 65);
    EXPECT_EQ(window.regionMask, nullptr);
    EXPECT_EQ(window.presentation.format, PixelFormats::None);
    EXPECT_EQ(window.callbacks.application.OnClose, nullptr);
    EXPECT_EQ(window.callbacks.desktop.OnKeyDown, nullptr);
    EXPECT_EQ(window.open, 0);
    EXPECT_EQ(window.target.window, &window);
    EXPECT_EQ(window.focus, 0);
    EXPECT_EQ(window.GetClassId(), 26);
}

// An anchored geometry and the corners expected in screenRect once the anchors are resolved.
struct PlacementCase {
    C_Rect geometry;
    float x1, y1, x2, y2;
};

// The first code places the first corner and the second code the second corner; the low digit is
// for x and the high digit for y. Digit 0 keeps the value, 1 measures back from the right or
// bottom edge (1280 - 10 = 1270), 2 adds the screen's centre (640 + 10 = 650), and 3 adds the
// first corner, which makes the value a size. The centred case gives x1 = 640 - 320 = 320 and x2 =
// 320 + 640 = 960.
TEST_F(WindowTest, ComputeScreenRectPlacesByTheAnchorsOnTheScreen)
{
    // The screen is 1280 x 1024.
    const PlacementCase cases[] = {
        {Rect(-320, -240, 640, 480, 0x22, 0x33), 320, 272, 960, 752}, // centred
        {Rect(0, 0, 640, 480, 0x22, 0x33), 640, 512, 1280, 992}, // corner at the centre
        {Rect(0, 0, 800, 600), 0, 0, 800, 600},
        {Rect(10, 20, 30, 40, 0x11, 0x11), 1270, 1004, 1250, 984}, // measured inwards
        {Rect(10, 20, 5, 6, 0x02, 0x20), 650, 20, 5, 518},
        {Rect(10, 20, 30, 40, 0x44, 0x44), 10, 20, 30, 40}, // other codes keep the values
    };
    for (const PlacementCase& c : cases) {
        C_Window window;
        window.geometry = c.geometry;
        // Needs no open window: the geometry and the size of the backend's screen are enough.
        window.ComputeScreenRect();
        EXPECT_EQ(window.screenRect.x1, c.x1);
        EXPECT_EQ(window.screenRect.y1, c.y1);
        EXPECT_EQ(window.screenRect.x2, c.x2);
        EXPECT_EQ(window.screenRect.y2, c.y2);
    }
}

TEST_F(WindowTest, AFramedWindowGetsAClientAreaOfExactlyTheRequestedSize)
{
    C_Window window;
    window.title.Assign("High Velmora demo (by Orvandel)");
    // The requested 800 x 600 is the client area, and the frame is added around it: 800 + 2 x 8 =
    // 816 wide and 600 + 23 + 2 x 8 = 639 high. screenRect takes the outer size, while the
    // target's area is the client area in screen coordinates, from (8, 31) to (808, 631).
    OpenWindow(window, 800, 600);
    WindowHandle handle = window.platform.window;
    ASSERT_EQ(window.open, 1);
    EXPECT_EQ(backend->GetClientRect(handle), (PlatformRect{0, 0, 800, 600}));
    EXPECT_EQ(backend->GetWindowRect(handle), (PlatformRect{0, 0, 816, 639}));
    EXPECT_EQ(window.screenRect.x2, 816);
    EXPECT_EQ(window.screenRect.y2, 639);
    EXPECT_EQ(backend->WindowTitle(handle), "High Velmora demo (by Orvandel)");
    EXPECT_TRUE(backend->IsVisible(handle));
    EXPECT_EQ(backend->GetFocus(), handle);
    EXPECT_EQ(window.focus, 1);
    EXPECT_EQ(window.target.focus, 1);
    EXPECT_EQ(window.target.area.x1, 8);
    EXPECT_EQ(window.target.area.y1, 31);
    EXPECT_EQ(window.target.area.x2, 808);
    EXPECT_EQ(window.target.area.y2, 631);
    EXPECT_EQ(backend->GetWindowStyle(handle), 0x06CF0000u);
}

TEST_F(WindowTest, StyleFlagsReachTheWindow)
{
    C_Window window;
    window.resizable = 0;
    window.borderless = 1;
    window.topmost = 1;
    window.enabled = 0;
    OpenWindow(window, 200, 100);
    WindowHandle handle = window.platform.window;
    EXPECT_EQ(backend->GetWindowStyle(handle), 0x86000000u); // pop-up, no frame
    // Without a frame nothing is added, so the client area has just the size asked for.
    EXPECT_EQ(backend->GetClientRect(handle), (PlatformRect{0, 0, 200, 100}));
    EXPECT_TRUE(backend->IsTopmost(handle));
    EXPECT_FALSE(backend->IsEnabled(handle));
    // A borderless window's target follows its client area too.
    EXPECT_EQ(window.target.area.x2 - window.target.area.x1, 200);

    window.visible = 0;
    // Visibility can be changed while the window is open; Update with this code carries the field
    // to the backend.
    window.Update(UpdateCodes::Visible);
    EXPECT_FALSE(backend->IsVisible(handle));
}

TEST_F(WindowTest, UpdateBeforeOpenDoesNothingAndOpenAppliesTheLatestValues)
{
    C_Window window;
    window.title.Assign("first");
    // There is no window handle yet, so neither call creates or changes anything. Open reads the
    // fields as they are at that time, so the title "first" never reaches the backend.
    window.Update(UpdateCodes::Title);
    window.Update(UpdateCodes::All);
    EXPECT_EQ(window.platform.window, 0u);
    window.title.Assign("second");
    OpenWindow(window);
    EXPECT_EQ(backend->WindowTitle(window.platform.window), "second");

    window.title.Assign("third");
    // A changed field waits for an Update with its own code: after this call the backend still has
    // "second".
    window.Update(99); // unknown codes do nothing
    EXPECT_EQ(backend->WindowTitle(window.platform.window), "second");
    window.Update(UpdateCodes::Title);
    EXPECT_EQ(backend->WindowTitle(window.platform.window), "third");
}

TEST_F(WindowTest, CloseIsHarmlessWhenClosedAndDeletingClosesTheWindow)
{
    C_Window closed;
    closed.Close();
    EXPECT_EQ(closed.open, 0);

    WindowHandle handle = 0;
    {
        C_Window window;
        OpenWindow(window);
        handle = window.platform.window;
        window.Close();
        EXPECT_FALSE(backend->IsWindow(handle));
        window.Close();
        // A closed C_Window can be opened again. The handle is read anew, because the one from the
        // first opening is no longer a window.
        window.Open();
        handle = window.platform.window;
        EXPECT_TRUE(backend->IsWindow(handle));
    }
    // The end of the block destroyed the object while its window was open, and that alone must
    // close it.
    EXPECT_FALSE(backend->IsWindow(handle));
}

// A backend on which no window can be created, as without a display.
class NoDisplayBackend : public MemoryBackend {
public:
    // Fails in creation only, so the rest of Open meets a backend that works as usual. The 0
    // returned stands for no window, and the failure text is what the window prints after its own
    // title.
    WindowHandle CreateWindow(const WindowCreateParams&) override
    {
        SetFailure("no display");
        return 0;
    }
};

TEST_F(WindowTest, AWindowThatCannotOpenSaysSoAndEndsTheFrameLoop)
{
    auto failing = std::make_unique<NoDisplayBackend>();
    // The new backend replaces the one from SetUp, so from here on the test goes through
    // GetBackend() and no longer uses the fixture's pointer.
    InstallBackend(std::move(failing));
    C_Window window;
    window.title.Assign("probe");
    testing::internal::CaptureStdout();
    window.Open();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "\nThe window < probe > cannot be opened: no display\n");
    EXPECT_EQ(window.open, 0);
    // After the failed opening this must do nothing, just as before any opening.
    window.Update(UpdateCodes::All);
    EXPECT_FALSE(PumpMessage()) << "the quit message ends the loop";
    // Registering the same class name succeeds only if the failed Open has unregistered it, so a
    // later attempt to open is not blocked by a leftover class.
    EXPECT_TRUE(GetBackend().RegisterWindowClass(window.className.c_str(), WindowProcedure))
        << "the class was given back";
}

// A 600 x 400 frame at (100, 100) in an 800 x 600 client area.
class PresentTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        OpenWindow(window, 800, 600);
        handle = window.platform.window;
        // Fetches the colour behind the window's background number, which is what the margins
        // around an image are painted with.
        GetSystemColor(window.background, background);
    }

    // Reads one pixel by its place in the client area, as 0x00RRGGBB.
    std::uint32_t Pixel(std::int32_t x, std::int32_t y)
    {
        return backend->ClientPixel(handle, x, y);
    }

    C_Window window;
    WindowHandle handle = 0;
    C_Color background;
};

TEST_F(PresentTest, TheImageGoesAtTheOffsetBottomUpAndTheMarginsTakeTheBackground)
{
    C_Image image;
    ASSERT_TRUE(CreateImage(&image, 600, 400, PixelFormats::Argb8888, PixelFormats::None));
    image.bottomUp = 1;
    // Memory row r holds blue r % 256 and green r / 256; red marks column 0.
    for (std::int32_t r = 0; r < 400; ++r)
        for (std::int32_t c = 0; c < 600; ++c) {
            // The 400 rows do not fit into one byte, so the row number is split over blue and
            // green. Each row then has a colour of its own, and an image that is shifted, flipped
            // or short of a row gives wrong pixels.
            std::uint32_t value =
                0xFF000000u | (c == 0 ? 0xFF0000u : 0u) | ((r / 256) << 8) | (r % 256);
            std::memcpy(image.pixels + r * image.pitch + c * 4, &value, 4);
        }
    PresentImage(&image, &window, C_Vector2D(100, 100));
    EXPECT_EQ(backend->PresentCount(handle), 1u);
    // The window keeps the image's own pointer and makes no copy, and the flag marks the pixels as
    // borrowed. The image must therefore stay alive for as long as the window may present it
    // again.
    EXPECT_EQ(window.presentation.pixels, image.pixels);
    EXPECT_EQ(window.presentation.borrowed, 1);

    const std::uint32_t margin = Rgb32(background);
    std::int32_t width = 0, height = 0;
    const std::uint32_t* pixels = backend->ClientPixels(handle, &width, &height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    // Counts the mismatches, so that a wrong picture gives one failure and not up to 480000 of
    // them.
    int wrong = 0;
    for (std::int32_t y = 0; y < 600; ++y)
        for (std::int32_t x = 0; x < 800; ++x) {
            std::uint32_t expected = margin;
            if (x >= 100 && x < 700 && y >= 100 && y < 500) {
                // Screen row 100 shows memory row 399 and screen row 499 shows memory row 0.
                std::int32_t r = 399 - (y - 100); // the lowest screen row is memory row 0
                expected = (x == 100 ? 0xFF0000u : 0u) | ((r / 256) << 8) | (r % 256);
            }
            wrong += pixels[y * 800 + x] != expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PresentTest, AnImageLargerThanTheClientAreaIsClippedAndNegativeOffsetsWork)
{
    C_Image image;
    ASSERT_TRUE(CreateImage(&image, 1000, 700, PixelFormats::Argb8888, PixelFormats::None));
    // Every byte is the same, so all components are 0x40 whatever their order in memory.
    std::memset(image.pixels, 0x40, image.pixelBytes);
    // The image spans x from -100 to 900 and y from -50 to 650, past the client area on every
    // side. Both opposite corners must show the image, and no margin is left.
    PresentImage(&image, &window, C_Vector2D(-100, -50));
    EXPECT_EQ(Pixel(0, 0), 0x404040u);
    EXPECT_EQ(Pixel(799, 599), 0x404040u);
}

// The bytes are in memory order; formats with fewer than four bytes a pixel leave the rest at 0.
struct FormatCase {
    PixelFormat format;
    std::uint8_t bytes[4]; // one pixel as stored
    std::uint32_t shown; // 0x00RRGGBB on the screen
};

TEST_F(PresentTest, SixteenTwentyFourAndThirtyTwoBitImagesShowTheirColours)
{
    // A 16-bit pixel is stored low byte first, so 00 F8 is 0xF800: all five red bits set, which
    // must widen to a full 255 and not stop at 248.
    const FormatCase cases[] = {
        {PixelFormats::Rgb565, {0x00, 0xF8}, 0xFF0000}, // red 31
        {PixelFormats::Rgb565, {0xE0, 0x07}, 0x00FF00}, // green 63
        {13, {0x1F, 0x00}, 0x0000FF}, // x5-5-5 blue
        {PixelFormats::Rgb888, {0x30, 0x20, 0x10}, 0x102030}, // blue, green, red bytes
        {36, {0x30, 0x20, 0x10}, 0x302010}, // red, green, blue bytes
        {PixelFormats::Argb8888, {0x03, 0x02, 0x01, 0x00}, 0x010203},
        {PixelFormats::Rgba8888, {0x00, 0x03, 0x02, 0x01}, 0x010203},
    };
    for (const FormatCase& c : cases) {
        // An odd width: rows of three-byte pixels are not 4-byte aligned.
        C_Image image;
        ASSERT_TRUE(CreateImage(&image, 3, 2, c.format, PixelFormats::None));
        // Writes the six pixels one after another without using the pitch, which relies on the
        // rows being packed with no padding between them.
        for (std::int32_t i = 0; i < 6; ++i)
            std::memcpy(image.pixels + i * (image.bitsPerPixel / 8), c.bytes,
                        image.bitsPerPixel / 8);
        PresentImage(&image, &window, C_Vector2D(10, 10));
        // The 3 x 2 image at (10, 10) ends with pixel (12, 11), so the checks take its first
        // pixel, its last one and the margin just right of it. A wrong row length would show in
        // the second row.
        EXPECT_EQ(Pixel(10, 10), c.shown) << "format " << c.format;
        EXPECT_EQ(Pixel(12, 11), c.shown) << "format " << c.format;
        EXPECT_EQ(Pixel(13, 11), Rgb32(background)) << "format " << c.format;
    }
}

TEST_F(PresentTest, OtherDepthsShowOnlyTheMarginsAndUnknownFormatsNothing)
{
    C_Image grey;
    ASSERT_TRUE(CreateImage(&grey, 4, 4, PixelFormats::Grey8, PixelFormats::None));
    std::memset(grey.pixels, 0x77, grey.pixelBytes);
    // The margins are painted around the 4 x 4 image, so (5, 5) has the background, while the
    // place of the image itself is left untouched at 0.
    PresentImage(&grey, &window, C_Vector2D(0, 0));
    EXPECT_EQ(Pixel(0, 0), 0u) << "the 8-bit image is not shown";
    EXPECT_EQ(Pixel(5, 5), Rgb32(background));
    const std::uint32_t presents = backend->PresentCount(handle);

    // An unknown format stops the presentation before anything is drawn, margins included, so the
    // count of presents stays the same.
    window.presentation.format = 99;
    window.Update(UpdateCodes::Present);
    EXPECT_EQ(backend->PresentCount(handle), presents);
}

TEST_F(PresentTest, AnEmptyImageDropsTheEarlierFramesPixels)
{
    // Created with new so that it can be deleted while the window still holds the pointer to its
    // pixels.
    auto* image = new C_Image();
    ASSERT_TRUE(CreateImage(image, 4, 4, PixelFormats::Argb8888, PixelFormats::None));
    std::memset(image->pixels, 0x11, image->pixelBytes);
    PresentImage(image, &window, C_Vector2D(0, 0));
    delete image;

    C_Image empty;
    // Presenting an image without pixels replaces the stored pointer with null. The next Update
    // then has only the background to paint, also where the 4 x 4 image used to be.
    PresentImage(&empty, &window, C_Vector2D(0, 0));
    EXPECT_EQ(window.presentation.pixels, nullptr);
    window.Update(UpdateCodes::Present); // must not read the deleted pixels
    EXPECT_EQ(Pixel(0, 0), Rgb32(background));
}

TEST_F(PresentTest, FillRectangleGdiTruncatesTheCornersAndPacksTheColour)
{
    DeviceContext context = backend->GetDeviceContext(handle);
    // The corners become (1, 2) and (4, 5), with the right and bottom edges left out, so 3 x 3
    // pixels are filled. Green 0.5 becomes 127, or 0x7F.
    FillRectangleGdi(context, Rect(1.7f, 2.2f, 4.9f, 5.1f), C_Color(1.0f, 0.5f, 0.0f, 1.0f));
    backend->ReleaseDeviceContext(context);
    for (std::int32_t y = 0; y < 7; ++y)
        for (std::int32_t x = 0; x < 7; ++x) {
            bool inside = x >= 1 && x < 4 && y >= 2 && y < 5;
            EXPECT_EQ(Pixel(x, y), inside ? 0xFF7F00u : 0u) << x << "," << y;
        }
}

class RegionTest : public PlatformTest {
protected:
    // An 8-pixel-wide mask whose rows are given as text, '#' for 255.
    void MakeMask(std::initializer_list<const char*> rows, PixelFormat format = PixelFormats::Grey8)
    {
        ASSERT_TRUE(CreateImage(&mask, 8, std::int32_t(rows.size()), format, PixelFormats::None));
        std::memset(mask.pixels, 0, mask.pixelBytes);
        std::int32_t r = 0;
        for (const char* row : rows) {
            // '+' stores 254, one below fully opaque, to prove that nothing less than 255 counts
            // as part of the shape. A row of text shorter than eight leaves the rest of its pixels
            // at 0.
            for (std::int32_t c = 0; c < 8 && row[c]; ++c)
                mask.pixels[r * mask.pitch + c] = row[c] == '#' ? 255 : row[c] == '+' ? 254 : 0;
            ++r;
        }
    }

    // A member of the fixture, so that it outlives the C_Window of each test, which holds only a
    // pointer to it.
    C_Image mask;
};

TEST_F(RegionTest, RunsOfOpaquePixelsBecomeRectanglesOffsetByTheRegionRect)
{
    MakeMask({"##..#+##", "........", "...#####"});
    C_Window window;
    window.regionMask = &mask;
    // The offset is truncated to (5, 7). In row 0 the columns 0-1, 4 and 6-7 become x 5 to 7, 9 to
    // 10 and 11 to 13, with the 254 at column 5 splitting the run. Row 1 has no opaque pixel and
    // adds no rectangle, and row 2 becomes x 8 to 13 at y 9.
    window.regionRect = Rect(5.9f, 7.2f, 0, 0);
    OpenWindow(window);
    const std::vector<PlatformRect>* region = backend->WindowRegion(window.platform.window);
    ASSERT_NE(region, nullptr);
    // Rows ending in 255 reach the row's right end.
    EXPECT_EQ(
        *region,
        (std::vector<PlatformRect>{{5, 7, 7, 8}, {9, 7, 10, 8}, {11, 7, 13, 8}, {8, 9, 13, 10}}));
    EXPECT_NE(backend->GetWindowProperty(window.platform.window, "region"), nullptr);
}

TEST_F(RegionTest, AnUnknownMaskFormatRecordsTheErrorAndShapesNothing)
{
    MakeMask({"########"});
    // Changed after the pixels were made, so the mask is intact but for its format, and the format
    // alone must be the reason to turn it down.
    mask.format = 0;
    C_Window window;
    window.regionMask = &mask;
    // The error state is shared by the whole program, so it is cleared first; otherwise a -1 left
    // by something earlier would pass the check.
    ErrorState = {};
    OpenWindow(window);
    EXPECT_EQ(backend->WindowRegion(window.platform.window), nullptr);
    EXPECT_EQ(ErrorState.code, -1);
}

TEST_F(RegionTest, AMaskWithShortRowsIsNeverReadPastItsBuffer)
{
    // A 1-bit image has a pitch of one byte for eight pixels.
    ASSERT_TRUE(CreateImage(&mask, 8, 2, 5, PixelFormats::None));
    // The mask is read one byte a pixel, but its two rows of one byte make a buffer of two bytes.
    // Row 0 starts at byte 0 and finds two opaque bytes before the end, row 1 starts at byte 1 and
    // finds one, hence widths of 2 and 1. Going by the width of 8 alone would read far past the
    // buffer.
    mask.pixels[0] = 255;
    mask.pixels[1] = 255;
    C_Window window;
    window.regionMask = &mask;
    OpenWindow(window);
    const std::vector<PlatformRect>* region = backend->WindowRegion(window.platform.window);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(*region, (std::vector<PlatformRect>{{0, 0, 2, 1}, {0, 1, 1, 2}}));
}

TEST(SystemColor, NumbersMapToTheSystemColourTableAndOthersToBlack)
{
    struct Case {
        std::uint32_t number;
        int index; // -1: black
    };
    const Case cases[] = {{0, SystemColorIndices::DarkShadow3D},
                          {2, SystemColorIndices::Face3D},
                          {6, SystemColorIndices::Highlight3D},
                          {13, SystemColorIndices::Background},
                          {23, SystemColorIndices::InfoBackground},
                          {24, SystemColorIndices::InfoText},
                          {27, SystemColorIndices::ScrollBar},
                          {28, -1},
                          {29, -1},
                          {32, SystemColorIndices::WindowText},
                          {33, -1},
                          {0xFFFFFFFF, -1}};
    for (const Case& c : cases) {
        // Starts as grey with alpha 0, so a component that is not written shows up, also for the
        // numbers that give black.
        C_Color color(0.5f, 0.5f, 0.5f, 0.0f);
        // True for unknown numbers as well: they give opaque black and are not reported as a
        // failure.
        EXPECT_TRUE(GetSystemColor(c.number, color));
        std::uint32_t value = c.index < 0 ? 0 : GetSysColor(c.index);
        // A system colour holds red in its lowest byte, then green, then blue, the reverse of the
        // 0x00RRGGBB used for pixels above.
        EXPECT_FLOAT_EQ(color.red, float(value & 0xFF) / 255.0f) << c.number;
        EXPECT_FLOAT_EQ(color.green, float((value >> 8) & 0xFF) / 255.0f) << c.number;
        EXPECT_FLOAT_EQ(color.blue, float((value >> 16) & 0xFF) / 255.0f) << c.number;
        EXPECT_EQ(color.alpha, 1.0f);
    }
}

} // namespace
