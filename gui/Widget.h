// C_Widget: the node of the GUI tree: a named, typed rectangle placed in
// its parent by anchor rules, with up to ten decals (one per visual state),
// an ordered list of child widgets, a colour its children's layers can
// inherit, an opacity, a caption, and the run-time state that layout,
// painting and input keep on it. A widget owns its decals, its children
// and extra objects (each collection with its entries), its docked list
// (not the forms in it) and its own graphics API; it does not own its
// attachment, parent, siblings or active child. Templates are loaded from
// ".wgt" files and cloned. Used on the frame loop's thread only.
#pragma once

#include <cstdint>

#include "core/Collection.h"
#include "core/Object.h"
#include "core/Rect.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "gui/ColorSource.h"
#include "gui/WidgetCodes.h"
#include "platform/RenderTarget.h"

class C_Decal;
class C_GraphicApi;

// Called for every widget that Activate opens or Deactivate closes.
using WidgetHook = void (*)(C_Widget* widget);

class C_Widget : public C_Object {
public:
    // Every member at its default, then the reset.
    C_Widget();
    // Releases what Free releases and the widget's own graphics API.
    ~C_Widget() override;
    C_Widget(const C_Widget&) = delete;
    C_Widget& operator=(const C_Widget&) = delete;

    // The reset: every run-time pointer and flag cleared, and opacity,
    // pageIndex, the ten decals, children, extraObjects, minWidth,
    // minHeight, caption, limits, selected, raiseOnClick, focusable and
    // activeMode to their defaults, without freeing anything. The other
    // stored members keep their values.
    void Init() override;
    // Destroys children, decals and extra objects with their entries and
    // deletes the docked list (not its forms). Pointers stay; Init clears.
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Widget; }
    using C_Object::CopyTo;
    // Copies the template: every serialised member but opacity, clones of
    // decals, children (then linked), extra objects and attachment, and the
    // parent pointer and extraValue.
    virtual void CopyTo(C_Widget* destination);
    // Opens the widget and its subtree once: hook, children, working := rect.
    virtual void Activate(WidgetHook hook);
    virtual void Deactivate(WidgetHook hook);

    // The first widget below this one (pre-order, depth first when
    // `recursive` is 1) whose name equals `name` byte for byte and whose id
    // and type match; none when there is none.
    C_Widget* FindByName(const char* name, std::uint32_t findId, std::uint16_t findType,
                         std::uint8_t recursive);
    // The first direct child of that type and part, or none.
    C_Widget* FindChild(std::uint16_t findType, std::uint16_t findPart);
    // Child i of `children`, or none (also when the entry is not a widget).
    // Inline: every walk of the tree reads them for every widget.
    C_Widget* ChildAt(std::uint32_t index) const;
    std::uint32_t ChildCount() const { return children != nullptr ? children->count : 0; }
    // Appends a child (see the routing rules in Widget.cpp); sets no parent.
    void AddChild(C_Widget* child);
    // Gives every child in the subtree its parent, siblings and index.
    void LinkChildren();
    // Sets the caption, and for forms and text boxes their carrier parts'.
    // No text leaves every caption as it was.
    void SetCaption(const char* text);

    // Serialised, in stored order but for limits and contentRect, which
    // wait at the end with the other members the walks seldom read.
    C_String name;
    std::uint32_t id = 0;
    std::uint16_t type = WidgetTypes::Plain;
    std::uint16_t part = WidgetParts::None;
    C_Rect rect;
    C_Rect clientRect;
    C_Color color1;
    ColorSource source1 = 0;
    C_Color childColor;
    ColorSource childSource = 0;
    C_String caption;
    std::uint8_t flag1 = 0;
    std::uint8_t visible = 0;
    std::uint8_t flag2 = 0;
    std::uint8_t selected = 0;
    std::uint8_t movable = 0;
    std::int32_t pageIndex = -1;
    float minWidth = 0;
    float minHeight = 0;
    float opacity = 1.0f;
    std::uint8_t resizable = 0;
    std::uint8_t raiseOnClick = 0;
    std::uint8_t focusable = 1;
    std::uint16_t activeMode = 0;
    C_Collection* extraObjects = nullptr;
    C_Collection* children = nullptr;
    C_Decal* decals[DecalSlotCount] = {};

    // Run-time, never stored. The fields that every walk of the tree reads
    // come first, next to each other, so that a walk touches few cache
    // lines of each widget; the render targets, which only the layout pass
    // fills, come after them.
    C_Widget* parent = nullptr;
    C_Collection* siblings = nullptr;
    std::int32_t indexInParent = 0;
    std::int32_t state = WidgetStates::Normal;
    C_GraphicApi* api = nullptr; // owned
    C_Widget* activeChild = nullptr;
    std::uint8_t inactive = 0;
    std::uint8_t opened = 0;
    std::uint8_t drawnOver = 0;
    std::int32_t underMouse = 0;
    // The desktop link pass that last linked the widget: each pass has a
    // number of its own, so a widget met twice in one pass is told at once.
    std::uint64_t linkPass = 0;
    C_Rect working;
    C_Rect placed;
    C_Rect reported;
    C_Vector2D scroll;
    C_Collection* docked = nullptr; // owned table, entries not owned
    RenderTarget clientTarget;
    RenderTarget frameTarget;

    // Seldom read by the walks: serialised ones, then run-time ones.
    C_Rect limits; // default (-65535, -65535, 65535, 65535), anchors 0 and 0x11
    C_Rect contentRect;
    C_Object* attachment = nullptr; // cloned by CopyTo, released by nobody
    std::int32_t command = TextCommands::None;
    std::uint32_t extraValue = 0;
    C_Rect restoreRect;

protected:
    // The widget payload after the class id (marker, decals, members,
    // extra objects, children), for the subclasses that append to it.
    // False when the marker is not 100 (nothing more was read).
    bool LoadWidgetPayload(C_Stream* stream);
    void SaveWidgetPayload(C_Stream* stream);
};

// The object as a widget, or none when it is not one. The classes of the
// toolkit's widgets are told by their class id, which spares the walks a
// dynamic_cast per child; any other class is asked by dynamic_cast.
inline C_Widget* AsWidget(C_Object* object)
{
    if (object == nullptr)
        return nullptr;
    switch (object->GetClassId()) {
    case ClassIds::Widget:
    case ClassIds::Form:
    case ClassIds::ScrollBar:
    case ClassIds::TextBox: return static_cast<C_Widget*>(object);
    default: return dynamic_cast<C_Widget*>(object);
    }
}

// A hostile template may list objects of other classes among the children:
// they are there, but they are not widgets.
inline C_Widget* C_Widget::ChildAt(std::uint32_t index) const
{
    return children != nullptr ? AsWidget(children->At(index)) : nullptr;
}

// The page-style set-up: name, id 0, rect and clientRect, type and part 0,
// flag1 1, visible 1, the other flags 0.
void InitWidget(C_Widget* widget, const char* name, const C_Rect& rect, const C_Rect& clientRect);
// Appends the form to the widget's docked list, creating the list.
void AddDocked(C_Widget* widget, C_Widget* form);
// Removes every entry equal to the form.
void RemoveDocked(C_Widget* widget, C_Widget* form);
