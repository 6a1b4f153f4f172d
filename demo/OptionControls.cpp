#include "demo/OptionControls.h"

#include "core/Rect.h"
#include "core/String.h"
#include "demo/DemoState.h"
#include "gui/Widget.h"

namespace {

// Both buttons are 200 x 36, 9 pixels above the bottom of the page; the
// first starts 37 pixels from its left edge, the second 37 pixels right of
// the first (x1 after neighbour A's right edge).
constexpr float OptionLeft = 37;
// With the bottom-left hotspot the box spans from 45 to 9 pixels above the page's bottom edge.
constexpr float OptionAboveBottom = -9;
constexpr float OptionWidth = 200;
constexpr float OptionHeight = 36;
constexpr std::uint8_t FirstCorner = Anchors::Left | Anchors::Bottom;
constexpr std::uint8_t AfterNeighbour = Anchors::NeighbourAX | Anchors::Bottom;
constexpr std::uint8_t SizeCorner = Anchors::SizeX | Anchors::SizeY;
// The hotspot at the box's bottom-left corner lifts it by its height.
const C_Vector2D BottomLeftHotspot(0, 0, Anchors::Left | Anchors::Bottom);

C_Widget* CloneOf(C_Widget* widget)
{
    // Null also results when the clone is not a C_Widget; AddOptionButtons then leaves that button
    // out.
    return widget != nullptr ? dynamic_cast<C_Widget*>(widget->Clone()) : nullptr;
}

bool IsSelected(C_Widget* page, const char* name)
{
    C_Widget* option = page->FindByName(name, 0, WidgetTypes::Option, 1);
    // A button that is not on the page counts as unselected, so ReadPrecision can keep the current
    // value.
    return option != nullptr && option->selected == 1;
}

} // namespace

void BuildOptionButton(const C_Rect& rect, C_Widget* widget, const C_String& name,
                       const C_String& label)
{
    if (widget == nullptr)
        return;
    widget->name.Assign(name.c_str());
    widget->SetCaption(label.c_str());
    widget->id = 0;
    widget->rect = rect;
    widget->flag1 = 1;
    widget->visible = 1;
    widget->movable = 0;
    widget->resizable = 0;
}

void AddOptionButtons(C_Widget* page, C_Widget* optionTemplate)
{
    if (page == nullptr || optionTemplate == nullptr)
        return;
    if (C_Widget* low = CloneOf(optionTemplate)) {
        BuildOptionButton(C_Rect(OptionLeft, OptionAboveBottom, OptionWidth, OptionHeight,
                                 FirstCorner, SizeCorner, BottomLeftHotspot),
                          low, C_String(OptionNames::Low), C_String("Low Velmora"));
        // Set on this button only; the other keeps the selected state its clone brought.
        low->selected = 1;
        page->AddChild(low);
    }
    if (C_Widget* high = CloneOf(optionTemplate)) {
        // The same left offset of 37 counts from the first button's right edge here, so this one
        // starts 37 + 200 + 37 = 274 pixels from the page's left.
        BuildOptionButton(C_Rect(OptionLeft, OptionAboveBottom, OptionWidth, OptionHeight,
                                 AfterNeighbour, SizeCorner, BottomLeftHotspot),
                          high, C_String(OptionNames::High), C_String("High Velmora"));
        page->AddChild(high);
    }
}

std::int32_t ReadPrecision(C_Widget* page, std::int32_t current)
{
    if (page == nullptr)
        return current;
    std::int32_t precision = current;
    if (IsSelected(page, OptionNames::Low))
        precision = Precisions::Low;
    if (IsSelected(page, OptionNames::High))
        precision = Precisions::High;
    return precision;
}

void SelectPrecision(C_Widget* page, std::int32_t precision)
{
    if (page == nullptr || (precision != Precisions::Low && precision != Precisions::High))
        return;
    // The buttons are the page's own children, so its children are the group
    // a click would clear; the page need not be linked yet.
    const char* name = precision == Precisions::High ? OptionNames::High : OptionNames::Low;
    C_Widget* chosen = page->FindByName(name, 0, WidgetTypes::Option, 0);
    if (chosen == nullptr || chosen->selected == 1)
        return;
    for (std::uint32_t i = 0; i < page->ChildCount(); ++i)
        if (C_Widget* sibling = page->ChildAt(i);
            sibling != nullptr && sibling->type == WidgetTypes::Option)
            sibling->selected = 0;
    chosen->selected = 1;
}
