#include "demo/RenderFrame.h"

#include <memory>

#include "core/Collection.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "demo/DemoState.h"
#include "gui/Desktop.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"
#include "text/Font.h"
#include "text/FontType.h"

namespace {

// The first entry of the font collection when it is a font; the read-out
// is drawn with no font (which draws nothing) otherwise.
C_Font* FirstFont()
{
    C_Collection* fonts = Demo.fontCollection;
    if (fonts == nullptr || fonts->count == 0 || fonts->At(0) == nullptr ||
        fonts->At(0)->GetClassId() != ClassIds::Font)
        return nullptr;
    return static_cast<C_Font*>(fonts->At(0));
}

// "Fps: " and the rate with six decimals, dark red, 100 pixels left of the
// viewport's right edge and 7 below its top.
void DrawRateReadout(C_GraphicApi* api)
{
    C_FontType type("Arial", 10);
    std::unique_ptr<C_String> text(
        C_String::Concat(C_String("Fps: "), C_String(Demo.framesPerSecond)));
    api->DrawText(text.get(), FirstFont(), &type, C_Color(128.0f / 255.0f, 0.0f, 0.0f, 1.0f),
                  C_Color(0.0f, 0.0f, 0.0f, 1.0f), 1, C_Vector2D(-100, 7, Anchors::Right), 0, 0, 0,
                  0);
}

} // namespace

std::int32_t RenderFrame(C_GraphicApi* api)
{
    // The image's top edge, at its horizontal centre, is placed on the point.
    DrawParams params;
    params.hotspot.anchor = Anchors::CentreX | Anchors::Top;
    params.filter = 0;

    api->BeginFrame();
    api->Clear(C_Color(BackgroundRed, BackgroundGreen, BackgroundBlue, 1.0f));
    if (Demo.litSurface != nullptr)
        api->DrawImage(Demo.litSurface, nullptr, C_Vector2D(0, 30, Anchors::CentreX | Anchors::Top),
                       0, &params);
    DrawRateReadout(api);
    api->EndFrame();
    if (C_Desktop* desktop = Demo.desktop) {
        if (desktop->state == DesktopStates::Running) {
            desktop->Layout();
            desktop->PositionPass(desktop->page);
        }
        // The desktop brackets its drawing with frames of its own.
        desktop->Paint();
    }
    api->Present();
    return 0; // presenting reports nothing; nobody reads the callback's result
}
