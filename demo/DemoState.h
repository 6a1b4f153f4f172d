// The demonstration's process-wide state, owned by AppMain: created in its
// start-up, used by the frame loop and RenderFrame, deleted at shutdown.
// The surfaces only borrow their images.
#pragma once

#include <cstdint>

class C_Collection;
class C_Desktop;
class C_GraphicApi;
class C_Image;
class C_Surface;
class C_Window;

namespace Precisions {
inline constexpr std::int32_t Low = 0; // 8-bit height samples
inline constexpr std::int32_t High = 1; // 16-bit height samples
} // namespace Precisions

// The names of the two option buttons on the desktop's page.
namespace OptionNames {
inline constexpr const char* Low = "Option1";
inline constexpr const char* High = "Option2";
} // namespace OptionNames

struct DemoState {
    C_Window* mainWindow = nullptr;
    C_GraphicApi* graphicApi = nullptr;
    C_Collection* fontCollection = nullptr; // C_Font entries loaded from "fonts.pak"
    C_Collection* guiGraphics = nullptr; // "guigfx.pak", handed to (and owned by) the desktop
    C_Desktop* desktop = nullptr;
    C_Image* heightImage = nullptr;
    C_Image* normalImage = nullptr;
    C_Image* litImage = nullptr;
    C_Surface* normalSurface = nullptr;
    C_Surface* litSurface = nullptr;
    std::int32_t precision = Precisions::Low;
    std::int32_t builtPrecision = -1; // the first pass always builds
    double elapsedTime = 0; // seconds since the frame loop began
    float framesPerSecond = 0; // of the last pass
};

extern DemoState Demo;
