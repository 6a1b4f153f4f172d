// draw_to_png: drawing without a window. The graphics API draws into a
// frame in memory (on the in-memory backend, which shows nothing):
// rectangles, lines, circles, and a small picture drawn plain, scaled and
// rotated; the frame is then saved as draw_to_png.png with the PNG
// component. Run: ./draw_to_png
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/Circle.h"
#include "core/Rect.h"
#include "image/Image.h"
#include "platform/Backend.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "png/PngFile.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 200;
// SetMode: a 32-bit frame of a fixed size, with no alpha image.
constexpr std::uint32_t FrameBits = 32;
constexpr std::uint8_t NoAlphaImage = 0;
constexpr std::uint32_t FixedSize = 0; // 1 would follow the window's size
constexpr std::uint8_t KeepAspect = 0;
constexpr std::uint8_t TopLeft = Anchors::Left | Anchors::Top;
constexpr std::uint8_t Centred = Anchors::CentreX | Anchors::CentreY;
constexpr std::uint8_t Filled = 1;
constexpr std::uint8_t Outline = 0;
constexpr float Opaque = 1.0f;
constexpr float HalfOpacity = 0.5f;
constexpr int PictureSize = 32;
constexpr std::uint32_t Bilinear = 1; // DrawParams::filter: 0 takes the nearest pixel

const C_Color Paper(0.97f, 0.96f, 0.92f, 1.0f);
const C_Color Navy(0.12f, 0.18f, 0.40f, 1.0f);
const C_Color Teal(0.10f, 0.60f, 0.60f, 1.0f);
const C_Color Red(0.85f, 0.20f, 0.20f, 1.0f);

// A 32 x 32 picture made pixel by pixel: a red-to-blue gradient with a
// white frame. Format 24 holds 0xAARRGGBB in one 32-bit word.
void PaintPicture(C_Image& picture)
{
    CreateImage(&picture, PictureSize, PictureSize, PixelFormats::Argb8888, PixelFormats::None);
    for (int y = 0; y < PictureSize; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(picture.pixels + y * picture.pitch);
        for (int x = 0; x < PictureSize; ++x) {
            const bool frame = x < 2 || y < 2 || x >= PictureSize - 2 || y >= PictureSize - 2;
            const std::uint32_t red = 255u * std::uint32_t(PictureSize - 1 - x) / (PictureSize - 1);
            const std::uint32_t blue = 255u * std::uint32_t(y) / (PictureSize - 1);
            row[x] = frame ? 0xFFFFFFFFu : 0xFF000000u | red << 16 | 0x40u << 8 | blue;
        }
    }
}

} // namespace

int main()
{
    // The API draws for a window; an in-memory one is never shown.
    InstallBackend(std::make_unique<MemoryBackend>());
    C_Window window;
    window.geometry = C_Rect(0, 0, Width, Height, TopLeft, TopLeft, C_Vector2D());
    window.Open();
    C_GraphicApi api;
    api.SetMode(Width, Height, FrameBits, NoAlphaImage, FixedSize, KeepAspect);
    window.target.window = &window;
    api.Attach(&window.target);
    api.Start();

    // The picture is drawn through a surface over it, bound to the API.
    C_Image picture;
    PaintPicture(picture);
    C_Surface pictureSurface(&picture);
    std::unique_ptr<ResourceBinding> binding(api.CreateBinding());
    pictureSurface.Bind(binding.get());
    pictureSurface.Prepare();

    api.BeginFrame();
    api.Clear(Paper);
    api.FillRect(AbsoluteRect(10, 10, 110, 60), Teal, Filled, Opaque, 0);
    api.FillRect(AbsoluteRect(60, 35, 160, 85), Red, Filled, HalfOpacity, 0);
    api.FillRect(AbsoluteRect(10, 100, 160, 190), Navy, Outline, Opaque, 0);
    for (int i = 0; i < 8; ++i)
        api.DrawLine(C_Vector2D(20, 110), C_Vector2D(150, 110 + 10.0f * float(i)), Navy, 0, 0);
    api.DrawCircle(C_Circle(C_Vector2D(220, 50), 35), Teal, Filled, 0, 0);
    api.DrawCircle(C_Circle(C_Vector2D(220, 50), 42), Navy, Outline, 0, 0);

    DrawParams plain;
    plain.hotspot = C_Vector2D(0, 0, Centred); // the position is the picture's centre
    api.DrawImage(&pictureSurface, nullptr, C_Vector2D(200, 145), 0, &plain);
    DrawParams scaledAndTurned = plain;
    scaledAndTurned.scale = C_Vector2D(1.5f, 1.5f);
    scaledAndTurned.angle = 30; // degrees, clockwise
    scaledAndTurned.filter = Bilinear;
    api.DrawImage(&pictureSurface, nullptr, C_Vector2D(270, 145), 0, &scaledAndTurned);
    api.EndFrame();

    const bool saved = WritePng(*api.GetSurface(), "draw_to_png.png");
    if (saved)
        std::printf("saved draw_to_png.png (%d x %d)\n", Width, Height);
    api.Stop();
    window.Close();
    return saved ? 0 : 1;
}
