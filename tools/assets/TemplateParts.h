// Private to the template builders: the parts several widget templates
// share (the colours of text, the faces of the four visual states, push-
// button looks, scroll bars) and saving a finished template. Widgets
// returned are new and owned by the caller until appended to a parent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/ValueTypes.h"
#include "gui/Widget.h"
#include "tools/assets/GuiLooks.h"

class C_ScrollBar;
struct AssetOptions;

struct Theme;

// Scroll bars are as thick as this, and text boxes and scroll spaces make
// this much room for them.
inline constexpr float ScrollBarThickness = 16;

// How a bevelled widget looks in one visual state: the face it is drawn
// on, how far its content moves (a pressed face pushes it in), and the
// ink of its text and symbols.
struct FaceLook {
    std::int32_t slot; // WidgetStates
    std::uint32_t face; // GuiImages
    float shift;
    std::uint32_t textInk;
    float inkOpacity;
};

// Normal, inactive, pressed and hover: the four looks of a bevelled widget.
using FaceLooks = std::array<FaceLook, 4>;
// The looks on the button faces, in the theme's inks.
FaceLooks ButtonFaceLooks(const Theme& theme);

// A widget of class W with its kind, role and place; it fills its own
// rectangle with its client area, is visible, takes part in the focus
// chain unless told otherwise, and looks inactive when its parent does.
template <typename W = C_Widget>
W* NewPart(std::uint16_t type, std::uint16_t part, const char* name, const C_Rect& rect,
           std::uint8_t focusable = 1)
{
    auto* widget = new W();
    widget->name.Assign(name);
    widget->type = type;
    widget->part = part;
    widget->rect = rect;
    widget->clientRect = WholeFrame();
    widget->flag1 = 1;
    widget->visible = 1;
    widget->focusable = focusable;
    widget->activeMode = 1;
    return widget;
}

// Appends the child to the parent's own children (not through AddChild,
// which hands children of a scroll space to its content area).
C_Widget* Append(C_Widget* parent, C_Widget* child);

// The four face decals of a bevelled widget: each draws its face in nine
// pieces, then what `content` adds for that look; the normal decal ends
// with a zone over the whole widget with `action` and the arrow cursor.
using FaceContent = std::function<void(LayerList& layers, const FaceLook& look)>;
void AddFaceLooks(C_Widget* widget, const FaceLooks& looks, const FaceContent& content,
                  std::uint8_t action);
// Face content: one symbol (a GuiImages entry) in the middle of the face,
// pushed in with a pressed face and faded with an inactive one.
FaceContent Symbol(std::uint32_t image);

// A scroll bar of type 16 (horizontal) or 17 with its five parts: step
// buttons at both ends, the thumb, and the page areas between them, which
// find their ends through their neighbours. Its track (limits) runs
// between the step buttons, over their inner edge lines.
enum class Orientation { Horizontal, Vertical };
C_ScrollBar* MakeScrollBar(const Theme& theme, Orientation orientation, std::uint16_t part,
                           const char* name, const C_Rect& rect, std::uint8_t visible);

// Saves the template to its file and deletes it.
bool SaveTemplate(C_Widget* widget, const AssetOptions& options, const char* fileName);
