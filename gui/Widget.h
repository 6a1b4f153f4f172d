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
    // Closes the widget and its subtree: hook, then children.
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
    // Slots of children, empty ones included.
    std::uint32_t ChildCount() const { return children != nullptr ? children->count : 0; }
    // Appends a child (see the routing rules in Widget.cpp); sets no parent.
    void AddChild(C_Widget* child);
    // Gives every child in the subtree its parent, siblings and index.
    void LinkChildren();
    // Sets the caption, and for forms and text boxes their carrier parts'.
    // No text leaves every caption as it was.
    void SetCaption(const char* text);

    // The members are ordered by use, not as they are stored (Load and
    // Save name each field): the fields that the link, layout and position
    // passes read for every widget come first, next to each other, so that
    // each walk touches as few cache lines of a widget as it can. First
    // what every walk reads: the links, the child list, and the rectangles
    // the position pass compares; then the rest of what the layout pass
    // fills; then what painting reads; then what the walks seldom read.

    C_Widget* parent = nullptr; // set by LinkChildren; not owned
    C_Collection* siblings = nullptr; // the collection that lists the widget
    C_Collection* children = nullptr; // owned: the child widgets in drawing order
    C_GraphicApi* api = nullptr; // owned: the widget's own API, drawing its children
    C_Widget* activeChild = nullptr; // the child last pressed or added
    // The desktop link pass that last linked the widget: each pass has a
    // number of its own, so a widget met twice in one pass is told at once.
    std::uint64_t linkPass = 0;
    std::int32_t indexInParent = 0; // its index in siblings (run-time)
    std::int32_t pageIndex = -1; // -1: all children; else child 0 and child pageIndex + 1
    std::uint16_t type = WidgetTypes::Plain; // the kind: a WidgetTypes code
    std::uint16_t part = WidgetParts::None; // the role in the parent: a WidgetParts code
    // How the inactive look is decided: 0 inactive unless it is its parent's active child, 1
    // inactive when its parent is.
    std::uint16_t activeMode = 0;
    std::uint8_t visible = 0; // 1: laid out, painted and hit-tested
    std::uint8_t inactive = 0; // 1: drawn inactive (the activity pass; run-time)
    // The position of the widget in the desktop's last link pass, in pre-order (run-time): the
    // walks use it to ask ahead for the memory of the widgets that follow it.
    std::uint32_t walkIndex = 0;
    C_Rect working; // the copy of rect that layout resolves (run-time)
    C_Rect reported; // last rectangle given to the move hook (run-time)
    // The placement in the parent's client area: corners and hotspot with their anchor codes (see
    // C_Rect), resolved at layout.
    C_Rect rect;
    C_Collection* docked = nullptr; // owned table of docked forms, entries not owned
    // The resolved rectangle: in the parent's client coordinates after layout, in window
    // coordinates after painting and hit tests (run-time).
    C_Rect placed;
    C_Rect clientRect; // where the children go, resolved against rect
    RenderTarget clientTarget; // the area of the widget's own API (run-time)
    RenderTarget frameTarget; // the area of the resolved rectangle (run-time)

    // Read by painting and hit testing.

    std::int32_t state = WidgetStates::Normal; // the visual state: a WidgetStates code (run-time)
    std::int32_t underMouse = 0; // 1 after a hit test found the widget (run-time)
    std::uint8_t selected = 0; // 1: the decals' selected layers are drawn
    std::uint8_t drawnOver = 0; // painting's mark (run-time)
    std::uint8_t opened = 0; // 1 from Activate to Deactivate (run-time)
    std::uint8_t movable = 0; // 1: its move zones move their target
    std::uint8_t resizable = 0; // 1: its resize zones resize their target
    std::uint8_t raiseOnClick = 0; // 1: a press moves it on top of its siblings
    std::uint8_t focusable = 1; // 1: a press makes it its parent's active child
    std::uint8_t flag1 = 0; // stored and copied, read by nobody
    std::uint8_t flag2 = 0; // stored and copied, read by nobody
    float opacity = 1.0f; // multiplies the alpha of its layers
    // Owned: the decal drawn for each visual state (WidgetStates), none for a state without one.
    C_Decal* decals[DecalSlotCount] = {};
    C_Color childColor; // used by the children's ColorParent layers
    ColorSource childSource = 0; // where childColor comes from
    C_String caption; // shown by useCaption text layers
    C_Vector2D scroll; // a content area's scroll of its children (run-time)

    // Seldom read by the walks.

    C_String name; // lookup key, with id and type
    std::uint32_t id = 0; // lookup key; the application uses 0
    float minWidth = 0; // smallest width a resize drag leaves
    float minHeight = 0; // smallest height a resize drag leaves
    C_Color color1; // stored and copied, read by nobody
    ColorSource source1 = 0; // stored and copied, read by nobody
    C_Collection* extraObjects = nullptr; // owned, with its entries; read by nobody
    C_Rect limits; // default (-65535, -65535, 65535, 65535), anchors 0 and 0x11
    C_Rect contentRect; // a page's placement of the parent's child 0
    C_Object* attachment = nullptr; // cloned by CopyTo, released by nobody (run-time)
    std::int32_t command = TextCommands::None; // a text area's pending TextCommands code (run-time)
    std::uint32_t extraValue = 0; // copied by CopyTo; 0 after Init (run-time)
    C_Rect restoreRect; // where a form returns when restored (run-time)

protected:
    // The widget payload after the class id (marker, decals, members,
    // extra objects, children), for the subclasses that append to it.
    // False when the marker is not 100 (nothing more was read).
    bool LoadWidgetPayload(C_Stream* stream);
    // Writes what LoadWidgetPayload reads.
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
