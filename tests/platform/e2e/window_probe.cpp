// window_probe: opens a 320 x 240 window titled "Velmora window probe" on
// the installed backend, presents a 200 x 100 image at (60, 70) whose upper
// half is red and lower half blue, with margins in system colour 11, and
// prints the keys that reach the application's callbacks. Releasing Escape
// or closing the window ends it. Used by the end-to-end test.
//
// With --region 1 the window is shaped by a 280 x 200 mask placed at
// (20, 20): all of it but its bottom-right quarter, so client pixels with
// x in 20..299 and y in 20..219 belong to the window except those with
// x >= 160 and y >= 120. The window opens shaped at 200 x 150 in the
// top-left corner of the screen, and is then moved to (40, 30) and grown
// to 320 x 240, so that the shape has to follow the new size and place.
// The probe prints "region set" when the region is in force on the window
// (its handle is not 0), else "region refused" and the reason.
//
//   window_probe [--format 24|21|14] [--seconds N] [--region 0|1]
//
// Exit codes: 0 after a normal end, 2 when the time ran out, 3 when the
// window could not be opened.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/Image.h"
#include "platform/Timer.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/WindowProcedure.h"

namespace {

constexpr std::int32_t ImageWidth = 200;
constexpr std::int32_t ImageHeight = 100;
constexpr std::int32_t MaskWidth = 280;
constexpr std::int32_t MaskHeight = 200;
constexpr float MaskOffset = 20;
constexpr float ShapedFirstWidth = 200;
constexpr float ShapedFirstHeight = 150;
constexpr float ShapedLeft = 40;
constexpr float ShapedTop = 30;
constexpr float ClientWidth = 320;
constexpr float ClientHeight = 240;
constexpr std::uint8_t MaskInside = 255;

void Report(const char* what, std::int32_t character, std::int32_t virtualKey)
{
    std::printf("key %s %d %d\n", what, character, virtualKey);
    std::fflush(stdout);
}

void EndProgram(C_Window* window)
{
    window->Close();
    GetBackend().PostQuitMessage(0);
}

void OnKeyDown(C_Window*, std::int32_t character, std::int32_t virtualKey)
{
    Report("down", character, virtualKey);
}

void OnKeyUp(C_Window* window, std::int32_t character, std::int32_t virtualKey)
{
    Report("up", character, virtualKey);
    if (virtualKey == VirtualKeys::Escape)
        EndProgram(window);
}

void OnClose(C_Window* window) { EndProgram(window); }

// Writes one pixel of red, green and blue bytes in the format.
void PutPixel(std::uint8_t* at, PixelFormat format, std::uint32_t red, std::uint32_t green,
              std::uint32_t blue)
{
    if (format == PixelFormats::Rgb565) {
        std::uint16_t value = std::uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
        std::memcpy(at, &value, 2);
    } else if (format == PixelFormats::Rgb888) {
        at[0] = std::uint8_t(blue);
        at[1] = std::uint8_t(green);
        at[2] = std::uint8_t(red);
    } else {
        std::uint32_t value = 0xFF000000u | (red << 16) | (green << 8) | blue;
        std::memcpy(at, &value, 4);
    }
}

// Rows are bottom-up: the first rows in memory are the lowest on screen.
bool BuildImage(C_Image& image, PixelFormat format)
{
    if (!CreateImage(&image, ImageWidth, ImageHeight, format, PixelFormats::None))
        return false;
    image.bottomUp = 1;
    std::uint32_t bytes = image.bitsPerPixel / 8;
    for (std::int32_t row = 0; row < ImageHeight; ++row) {
        bool upperHalf = row >= ImageHeight / 2;
        for (std::int32_t column = 0; column < ImageWidth; ++column)
            PutPixel(image.pixels + row * image.pitch + column * bytes, format, upperHalf ? 255 : 0,
                     0, upperHalf ? 0 : 255);
    }
    return true;
}

// The mask: inside everywhere but in its bottom-right quarter.
bool BuildMask(C_Image& mask)
{
    if (!CreateImage(&mask, MaskWidth, MaskHeight, PixelFormats::Grey8, PixelFormats::None))
        return false;
    for (std::int32_t row = 0; row < MaskHeight; ++row)
        for (std::int32_t column = 0; column < MaskWidth; ++column) {
            bool cutAway = column >= MaskWidth / 2 && row >= MaskHeight / 2;
            mask.pixels[row * mask.pitch + column] = cutAway ? 0 : MaskInside;
        }
    return true;
}

void ReportRegion(C_Window& window)
{
    PlatformBackend& backend = GetBackend();
    if (backend.GetWindowProperty(window.platform.window, "region") != nullptr)
        std::printf("region set\n");
    else
        std::printf("region refused: %s\n", backend.LastFailure());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    PixelFormat format = PixelFormats::Argb8888;
    double seconds = 30;
    bool shaped = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--format") == 0)
            format = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--region") == 0)
            shaped = std::atoi(argv[i + 1]) != 0;
    }
    if (format != PixelFormats::Argb8888 && format != PixelFormats::Rgb888 &&
        format != PixelFormats::Rgb565) {
        std::printf("unsupported format %d\n", format);
        return 1;
    }

    C_Image image, mask;
    if (!BuildImage(image, format) || (shaped && !BuildMask(mask)))
        return 1;

    auto* window = new C_Window();
    window->title.Assign("Velmora window probe");
    window->geometry = shaped
        ? C_Rect(0, 0, ShapedFirstWidth, ShapedFirstHeight, 0, 0, C_Vector2D())
        : C_Rect(0, 0, ClientWidth, ClientHeight, 0, 0, C_Vector2D());
    window->background = 11;
    window->callbacks.application.OnKeyDown = OnKeyDown;
    window->callbacks.application.OnKeyUp = OnKeyUp;
    window->callbacks.application.OnClose = OnClose;
    if (shaped) {
        window->regionMask = &mask;
        window->regionRect = C_Rect(MaskOffset, MaskOffset, 0, 0, 0, 0, C_Vector2D());
    }
    window->Open();
    if (!window->open) {
        delete window;
        return 3;
    }
    if (shaped) {
        ReportRegion(*window);
        window->geometry = C_Rect(ShapedLeft, ShapedTop, ShapedLeft + ClientWidth,
                                  ShapedTop + ClientHeight, 0, 0, C_Vector2D());
        window->Update(UpdateCodes::Geometry);
    }

    InitTimer();
    const double start = GetTimeSeconds();
    double lastPresent = -1;
    bool reported = false;
    int exitCode = 0;
    while (PumpMessage()) {
        double now = GetTimeSeconds();
        if (now - start > seconds) {
            std::printf("timeout\n");
            exitCode = 2;
            break;
        }
        if (window->open && now - lastPresent > 0.01) {
            PresentImage(&image, window, C_Vector2D(60, 70));
            lastPresent = now;
            if (!reported) {
                PlatformRect client = GetBackend().GetClientRect(window->platform.window);
                std::printf("ready %dx%d\n", client.right, client.bottom);
                std::fflush(stdout);
                reported = true;
            }
        }
        GetBackend().Sleep(1);
    }
    window->Close();
    delete window;
    std::fflush(stdout);
    return exitCode;
}
