// Painting: every visible widget draws the decal of its visual state
// through its parent's graphics API, then its children through its own,
// so that everything a widget holds is placed in and clipped to its client
// area. Later children are drawn over earlier ones.
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/DesktopTree.h"
#include "gui/GuiDrawContext.h"
#include "gui/Widget.h"
#include "render/GraphicApi.h"

using namespace DesktopTree;

namespace {

// The decal for the widget's state: the inactive look for an inactive
// widget in the normal state when it has one, and the normal look when the
// slot of the state is empty.
C_Decal* ChooseDecal(const C_Widget& widget)
{
    std::int32_t slot = widget.state;
    if (slot == WidgetStates::Normal && widget.inactive == 1 &&
        widget.decals[WidgetStates::Inactive] != nullptr)
        slot = WidgetStates::Inactive;
    if (slot < 0 || slot >= DecalSlotCount || widget.decals[slot] == nullptr)
        slot = WidgetStates::Normal;
    return widget.decals[slot];
}

} // namespace

bool C_Desktop::Paint()
{
    if (api == nullptr || page == nullptr)
        return false;
    SpinLockGuard guard(walkLock);
    siblingScan_.Restart();
    api->BeginFrame();
    PaintWidget(api, page, 0);
    api->EndFrame();
    return true;
}

void C_Desktop::PaintWidget(C_GraphicApi* parentApi, C_Widget* widget, int depth)
{
    if (widget == nullptr || widget->visible != 1 || depth >= MaxTreeDepth)
        return;
    const C_Rect windowRect = WindowRect(siblingScan_, parentApi, *widget);
    drawing = widget;
    if (C_Decal* decal = ChooseDecal(*widget)) {
        GuiDrawContext context;
        context.graphics = graphics;
        context.fonts = fonts;
        context.focus = focus;
        context.desktopApi = api;
        decal->Draw(context, parentApi, windowRect, widget->selected, widget);
    }
    C_GraphicApi* own = widget->api;
    if (own == nullptr)
        return;
    own->BeginFrame();
    if (C_GraphicApi* attached = widget->frameTarget.attachedApi)
        attached->Render();
    ForEachShownChild(widget, [&](C_Widget* child) { PaintWidget(own, child, depth + 1); });
    own->EndFrame();
}
