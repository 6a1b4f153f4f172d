// Painting: every visible widget draws the decal of its visual state
// through its parent's graphics API, then its children through its own,
// so that everything a widget holds is placed in and clipped to its client
// area. Later children are drawn over earlier ones.
#include <cstddef>

#include "core/Collection.h"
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

// The list of layers painting draws for the widget: none without a decal.
const C_Collection* DrawnLayers(const C_Widget& widget)
{
    const C_Decal* decal = ChooseDecal(widget);
    if (decal == nullptr || decal->layers == nullptr)
        return nullptr;
    return widget.selected != 0 ? decal->selectedLayers : decal->layers;
}

// The bytes at the start of a widget that painting reads first.
constexpr std::size_t WidgetHeadBytes = 448;
static_assert(WidgetHeadBytes <= sizeof(C_Widget));

void PrefetchBytes(const void* start, std::size_t bytes)
{
    const char* at = static_cast<const char*>(start);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(at + offset);
}

// The widgets, decals, layer lists and layers of a page lie all over the
// heap, each reached through the one before. While a widget paints, the
// siblings after it are fetched a step each: the widget four ahead (the
// walk itself fetches the whole of the next one), the
// decal and API of the one three ahead (its widget came in a widget ago),
// the layer list two ahead, its table one ahead, so that each step reads
// only what an earlier one brought in. Hints only: nothing changes, and a
// sibling painted out of this order (a paged widget's) merely misses.
void PrefetchLaterSiblings(const C_Widget& widget)
{
    const C_Collection* siblings = widget.siblings;
    if (siblings == nullptr || widget.indexInParent < 0)
        return;
    const auto index = std::uint32_t(widget.indexInParent);
    // Of the widget only its first lines, which hold its class and the
    // fields the next steps read (visibility, selection, decals, state and
    // API); the entry may be of another class, so no field is named.
    if (const C_Object* fourth = siblings->At(index + 4))
        PrefetchBytes(fourth, WidgetHeadBytes);
    if (const C_Widget* third = AsWidget(siblings->At(index + 3))) {
        if (const C_Decal* decal = ChooseDecal(*third))
            PrefetchBytes(decal, sizeof(C_Decal));
        if (third->api != nullptr)
            PrefetchBytes(third->api, 256);
    }
    if (const C_Widget* second = AsWidget(siblings->At(index + 2)))
        if (const C_Collection* list = DrawnLayers(*second))
            PrefetchBytes(list, sizeof(C_Collection));
    if (const C_Widget* first = AsWidget(siblings->At(index + 1)))
        if (const C_Collection* list = DrawnLayers(*first))
            if (list->entries != nullptr)
                PrefetchBytes(list->entries, std::size_t(list->count) * sizeof(C_Object*));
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
    PrefetchLaterSiblings(*widget);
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
