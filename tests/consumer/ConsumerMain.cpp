// A program that uses the installed framework as another project would:
// every class the framework registers can be created (the archive was
// linked whole), and a window on the in-memory backend shows what its
// graphics API draws, saved as consumer.png through the PNG component and
// read back. Prints "consumer: ok" and exits 0 on success.
#include <cstdio>
#include <memory>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "platform/Backend.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "png/PngFile.h"
#include "render/GraphicApi.h"

int main()
{
    // Classes from every layer, each registered by its own module.
    const ClassId wanted[] = {ClassIds::Collection, ClassIds::Surface, ClassIds::Font,
                              ClassIds::Widget, ClassIds::TextBox};
    for (ClassId id : wanted) {
        std::unique_ptr<C_Object> object(CreateObject(id));
        if (object == nullptr) {
            std::printf("consumer: class %d is not registered\n", int(id));
            return 1;
        }
    }

    auto owned = std::make_unique<MemoryBackend>();
    MemoryBackend& backend = *owned;
    InstallBackend(std::move(owned));
    C_Window window;
    window.geometry = C_Rect(0, 0, 64, 48, 0, 0, C_Vector2D());
    window.Open();
    C_GraphicApi api;
    api.SetMode(64, 48, 32, 0, 1, 0);
    api.SetPlacement(0, 0, 0);
    window.target.window = &window;
    api.Attach(&window.target);
    api.Start();
    api.BeginFrame();
    api.Clear(C_Color(0, 0, 0, 1.0f));
    api.FillRect(C_Rect(8, 8, 16, 16, 0, 0, C_Vector2D()), C_Color(1.0f, 0, 0, 1.0f), 1, 1.0f, 0);
    api.EndFrame();
    api.Present();
    std::int32_t width = 0, height = 0;
    const std::uint32_t* pixels = backend.ClientPixels(window.platform.window, &width, &height);
    const bool red =
        pixels != nullptr && width == 64 && (pixels[10 * width + 10] & 0xFFFFFF) == 0xFF0000;
    RgbPicture saved;
    const bool savedRed = WritePng(*api.GetSurface(), "consumer.png") &&
        ReadPng("consumer.png", saved) && saved.width == 64 && saved.pixels[10 * 64 + 10] == 0xFF0000;
    api.Stop();
    window.Close();
    if (!red) {
        std::printf("consumer: the filled rectangle is not in the window\n");
        return 1;
    }
    if (!savedRed) {
        std::printf("consumer: the saved frame does not show the rectangle\n");
        return 1;
    }
    std::printf("consumer: ok\n");
    return 0;
}
