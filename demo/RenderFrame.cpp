#include "demo/RenderFrame.h"

#include "core/ValueTypes.h"
#include "demo/DemoState.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"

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
    // FIXME: the "Fps: " read-out is drawn here, with the first font of the
    // font collection, once fonts and text drawing exist.
    api->EndFrame();
    // FIXME: the desktop lays out and paints its page here once the GUI exists.
    api->Present();
    return 0; // presenting reports nothing; nobody reads the callback's result
}
