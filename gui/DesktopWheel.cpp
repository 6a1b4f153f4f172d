// The mouse wheel: a notch scrolls what lies under the pointer, the scroll
// bar, text box or scroll space there, or else the nearest of its
// ancestors that can scroll, through its scroll bar as a step press would.
// A wheel turn never presses, releases or focuses anything.
#include <algorithm>

#include "core/Collection.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/Widget.h"
#include "gui/WidgetReactions.h"

namespace {

// A text box scrolls this many lines a notch.
constexpr float TextLinesPerNotch = 3;

// The height of a line of the font type: its size and half again, and one.
float LineHeight(const C_FontType& type) { return type.size + 0.5f * type.size + 1; }

// A bar that shows and has somewhere to go.
C_ScrollBar* ScrollableBar(C_Widget* bar)
{
    auto* scrollBar = dynamic_cast<C_ScrollBar*>(bar);
    if (scrollBar == nullptr || scrollBar->visible != 1 ||
        !(scrollBar->maximum > scrollBar->minimum))
        return nullptr;
    return scrollBar;
}

// The first text layer of the text area's normal look, which the box scrolls.
const C_Layer_Text* TextOfBox(C_Widget* box)
{
    C_Widget* area = box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
    if (area == nullptr || area->decals[0] == nullptr || area->decals[0]->layers == nullptr)
        return nullptr;
    C_Collection& layers = *area->decals[0]->layers;
    for (std::uint32_t i = 0; i < layers.count; ++i)
        if (auto* text = dynamic_cast<const C_Layer_Text*>(layers.At(i)))
            return text;
    return nullptr;
}

} // namespace

void C_Desktop::OnWheel(std::int32_t notches, std::int32_t x, std::int32_t y)
{
    if (state != DesktopStates::Running || notches == 0)
        return;
    const HitResult hit = HitTest(C_Vector2D(float(x), float(y)));
    if (hit.widget == nullptr)
        return;
    // The widget whose zone was hit, not the form a page stands for.
    int steps = 0;
    for (C_Widget* widget = hovered; widget != nullptr && steps <= MaxTreeDepth;
         widget = widget->parent, ++steps)
        if (ScrollByWheel(widget, notches))
            return;
}

bool C_Desktop::ScrollByWheel(C_Widget* widget, std::int32_t notches)
{
    C_ScrollBar* bar = nullptr;
    float distance = 0;
    switch (widget->type) {
    case WidgetTypes::HorizontalScrollBar:
    case WidgetTypes::VerticalScrollBar:
        bar = ScrollableBar(widget);
        distance = bar != nullptr ? bar->step : 0;
        break;
    case WidgetTypes::TextBox: {
        bar = ScrollableBar(
            widget->FindChild(WidgetTypes::VerticalScrollBar, WidgetParts::TextVerticalBar));
        if (bar == nullptr)
            bar = ScrollableBar(widget->FindChild(WidgetTypes::HorizontalScrollBar,
                                                  WidgetParts::TextHorizontalBar));
        const C_Layer_Text* text = TextOfBox(widget);
        distance = text != nullptr ? TextLinesPerNotch * LineHeight(text->fontType) : 0;
        break;
    }
    case WidgetTypes::ScrollSpace:
        bar = ScrollableBar(
            widget->FindChild(WidgetTypes::VerticalScrollBar, WidgetParts::SpaceVerticalBar));
        if (bar == nullptr)
            bar = ScrollableBar(widget->FindChild(WidgetTypes::HorizontalScrollBar,
                                                  WidgetParts::SpaceHorizontalBar));
        distance = bar != nullptr ? bar->step : 0;
        break;
    default: return false;
    }
    if (bar == nullptr)
        return false;
    // A notch away from the user goes back (up, or left).
    const float value =
        std::clamp(bar->value - float(notches) * distance, bar->minimum, bar->maximum);
    if (value != bar->value) {
        bar->value = value;
        NotifyValueChanged(bar);
        UpdateWidget(this, bar);
    }
    return true;
}
