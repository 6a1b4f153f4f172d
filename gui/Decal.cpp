#include "gui/Decal.h"

#include <new>

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "gui/DecalFrame.h"
#include "gui/GuiOwnership.h"
#include "gui/GuiStream.h"
#include "gui/LayerDrawing.h"
#include "gui/PayloadMarker.h"

namespace {

constexpr std::uint8_t ListPresent = 1;
constexpr std::uint8_t ListAbsent = 0;

void DestroyLayerList(C_Collection*& list)
{
    DestroyOwnedCollection(list);
    list = nullptr;
}

// A presence byte of 1 is followed by a collection of layers; any other
// value means the list is absent.
C_Collection* LoadLayerList(C_Stream* stream)
{
    std::uint8_t present = ListAbsent;
    if (!ReadValue(stream, present) || present != ListPresent)
        return nullptr;
    auto* list = new (std::nothrow) C_Collection();
    if (list != nullptr)
        list->Load(stream, 0);
    return list;
}

void SaveLayerList(C_Stream* stream, C_Collection* list)
{
    WriteField(stream, list != nullptr ? ListPresent : ListAbsent);
    if (list != nullptr)
        list->Save(stream, 0);
}

// The destination's list is replaced by a clone of the source's; its old
// layers are destroyed first so that nothing is left unowned.
void CloneLayerList(C_Collection* source, C_Collection*& destination)
{
    if (source == nullptr)
        return;
    auto* copy = dynamic_cast<C_Collection*>(source->Clone());
    if (copy == nullptr)
        return;
    DestroyLayerList(destination);
    destination = copy;
}

// The index of the layer after `index`, the count when there is none. The
// count and the table are read afresh, as a drawn layer may change the
// list; the entry right after is taken at once, as in nearly every list,
// and only a gap is passed to the collection's skip over empty slots.
std::uint32_t NextLayerIndex(const C_Collection& list, std::uint32_t index)
{
    const std::uint32_t after = index + 1;
    return list.At(after) != nullptr ? after : list.NextPresent(after);
}

} // namespace

C_Decal::~C_Decal() { Free(); }

void C_Decal::Init()
{
    layers = nullptr;
    selectedLayers = nullptr;
}

void C_Decal::Free()
{
    DestroyOwnedCollection(layers);
    DestroyOwnedCollection(selectedLayers);
}

C_Object* C_Decal::Clone()
{
    auto* copy = new (std::nothrow) C_Decal();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Decal::Load(C_Stream* stream, std::uint32_t option)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    DestroyLayerList(layers);
    DestroyLayerList(selectedLayers);
    if (!ReadPayloadMarker(stream))
        return true;
    layers = LoadLayerList(stream);
    selectedLayers = LoadLayerList(stream);
    margins.Load(stream, option);
    return true;
}

bool C_Decal::Save(C_Stream* stream, std::uint32_t option)
{
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    SaveLayerList(stream, layers);
    SaveLayerList(stream, selectedLayers);
    margins.Save(stream, option);
    return true;
}

void C_Decal::CopyTo(C_Decal* destination)
{
    if (destination == nullptr || destination == this)
        return;
    CloneLayerList(layers, destination->layers);
    CloneLayerList(selectedLayers, destination->selectedLayers);
    destination->margins = margins;
}

void C_Decal::Draw(const GuiDrawContext& context, C_GraphicApi* api, const C_Rect& widgetRect,
                   std::uint8_t selected, const C_Widget* widget)
{
    if (api == nullptr || layers == nullptr)
        return;
    C_Collection* list = selected != 0 ? selectedLayers : layers;
    if (list == nullptr)
        return;
    const DecalFrame frame = ComputeDecalFrame(widgetRect, margins);
    for (std::uint32_t i = list->NextPresent(0); i < list->count; i = NextLayerIndex(*list, i)) {
        // The next layer's fields are fetched while this one draws: the
        // layers of a tree's decals lie all over the heap.
        if (const C_Object* next = list->At(i + 1))
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 64 * line);
        DrawLayer(context, api, list->At(i), frame, widget);
    }
}
