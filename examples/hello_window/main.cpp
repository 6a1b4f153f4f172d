// hello_window: the smallest program with a window and a frame loop. It
// opens a window, draws a text and a filled rectangle into every frame and
// ends when Escape is released or the window is closed. Without a display
// it says so, draws one frame on the in-memory backend and saves it as
// hello_window.png. Run: ./hello_window
#include <cstdio>
#include <memory>

#include "core/Collection.h"
#include "core/DataFolder.h"
#include "core/Stream.h"
#include "platform/Backend.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/WindowProcedure.h"
#include "platform/memory/MemoryBackend.h"
#include "png/PngFile.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "render/TextShortcuts.h"
#include "text/Font.h"
#include "text/FontType.h"

namespace {

constexpr int Width = 400;
constexpr int Height = 200;
// SetMode: a 32-bit frame, no alpha image, following the window's size
// without keeping the aspect ratio.
constexpr std::uint32_t FrameBits = 32;
constexpr std::uint8_t NoAlphaImage = 0;
constexpr std::uint32_t FollowWindowSize = 1;
constexpr std::uint8_t KeepAspect = 0;
constexpr std::uint8_t TopLeft = Anchors::Left | Anchors::Top;
constexpr std::uint8_t NotFullScreen = 0;
constexpr std::uint8_t Filled = 1;
constexpr float Opaque = 1.0f;

const C_Color Background(0.85f, 0.90f, 0.96f, 1.0f);
const C_Color Ink(0.10f, 0.12f, 0.20f, 1.0f);
const C_Color Orange(0.95f, 0.55f, 0.15f, 1.0f);

C_Font* textFont = nullptr;
C_FontType textType("Arial", 20);

void CloseAndQuit(C_Window* window)
{
    window->Close();
    GetBackend().PostQuitMessage(0);
}

void OnKeyUp(C_Window* window, std::int32_t, std::int32_t virtualKey)
{
    if (virtualKey == VirtualKeys::Escape)
        CloseAndQuit(window);
}

// Runs once a frame, from the API's Render.
std::int32_t DrawFrame(C_GraphicApi* api)
{
    api->BeginFrame();
    api->Clear(Background);
    // A rectangle is left, top, right, bottom unless its anchors say else.
    api->FillRect(AbsoluteRect(40, 110, 360, 160), Orange, Filled, Opaque, 0);
    DrawTextAt(api, "Hello, Velmora!", textFont, &textType, Ink, C_Vector2D(40, 50));
    api->EndFrame();
    api->Present();
    return 0;
}

} // namespace

int main()
{
    C_Window window;
    window.title.Assign("Hello, Velmora");
    window.geometry = C_Rect(0, 0, Width, Height, TopLeft, TopLeft, C_Vector2D());
    window.callbacks.application.OnClose = CloseAndQuit;
    window.callbacks.application.OnKeyUp = OnKeyUp;
    window.Open();
    const bool headless = window.open == 0;
    if (headless) {
        std::printf("no window (%s): drawing into memory instead\n", GetBackend().LastFailure());
        InstallBackend(std::make_unique<MemoryBackend>());
        window.Open();
    }

    C_GraphicApi api;
    api.SetMode(Width, Height, FrameBits, NoAlphaImage, FollowWindowSize, KeepAspect);
    api.SetPlacement(TopLeft, TopLeft, NotFullScreen);
    window.target.window = &window;
    api.Attach(&window.target);
    api.frameCallback = DrawFrame;

    // The fonts are drawn through device copies that the API makes.
    C_Collection fonts;
    if (!LoadObjectFromFile(&fonts, VelmoraDataFile("fonts.pak").c_str())) {
        std::printf("cannot load %s\n", VelmoraDataFile("fonts.pak").c_str());
        return 1;
    }
    std::unique_ptr<ResourceBinding> binding(api.CreateBinding());
    textFont = dynamic_cast<C_Font*>(fonts.At(std::uint32_t(fonts.IndexOfName("Arial"))));
    if (textFont != nullptr) {
        textFont->Bind(binding.get());
        textFont->Prepare();
    }
    api.Start();

    if (headless) {
        api.Render();
        if (WritePng(*api.GetSurface(), "hello_window.png"))
            std::printf("saved hello_window.png\n");
    } else {
        while (PumpMessage())
            api.Render();
    }
    api.Stop();
    window.Close();
    fonts.DestroyAll();
    return 0;
}
