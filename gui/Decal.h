// C_Decal: one complete look of a widget: a list of layers drawn back to
// front, a second list drawn instead while the widget is selected, and the
// four margins by which the look reaches beyond the widget's rectangle.
// The decal owns both collections and their layers; its widget owns the
// decal. Drawing thread only.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Rect.h"

class C_Collection;
class C_GraphicApi;
class C_Widget;
struct GuiDrawContext;

class C_Decal : public C_Object {
public:
    C_Decal() = default;
    // Deletes both lists with their layers.
    ~C_Decal() override;
    C_Decal(const C_Decal&) = delete;
    C_Decal& operator=(const C_Decal&) = delete;

    // Both list pointers none, without freeing.
    void Init() override;
    // Deletes both lists with their layers; the pointers stay, Init clears them.
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Decal; }
    using C_Object::CopyTo;
    // Clones the lists the source has (a list it lacks leaves the
    // destination's as it was), then copies the margins whole.
    virtual void CopyTo(C_Decal* destination);

    // Draws the selected list when `selected` is nonzero, else the normal
    // one, in the frame of the widget rectangle grown by the margins. A
    // decal without `layers` draws nothing, selected or not; a selected
    // widget whose decal has no `selectedLayers` draws nothing either.
    void Draw(const GuiDrawContext& context, C_GraphicApi* api, const C_Rect& widgetRect,
              std::uint8_t selected, const C_Widget* widget);

    C_Collection* layers = nullptr; // owned, with its layers: drawn when not selected
    C_Collection* selectedLayers = nullptr; // owned, with its layers: drawn when selected
    C_Rect margins; // x1 left, y1 top, x2 right, y2 bottom
};
