// The keyboard focus beyond presses: Tab and Shift+Tab move it through the
// widgets of the active form that take input, in tree order, as a press on
// each would; Space or Return on a focused button, option or check box
// acts as a click on it. Keys that the text editing takes (Tab in a
// multi-line box) stay with it.
#include <vector>

#include "core/Collection.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/DesktopTree.h"
#include "gui/Form.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/Widget.h"
#include "platform/Backend.h"
#include "platform/VirtualKeys.h"

using namespace DesktopTree;

namespace {

bool KeyHeld(std::int32_t virtualKey)
{
    return (GetBackend().GetKeyState(virtualKey) & 0x8000) != 0;
}

// A widget takes input when its normal look has a zone that clicks or
// places the caret.
bool TakesInput(const C_Widget& widget)
{
    const C_Decal* decal = widget.decals[0];
    if (decal == nullptr || decal->layers == nullptr)
        return false;
    for (std::uint32_t i = 0; i < decal->layers->count; ++i)
        if (auto* zone = dynamic_cast<const C_Layer_Zone*>(decal->layers->At(i)))
            if (zone->action == ZoneActions::Button || zone->action == ZoneActions::PlaceCaret)
                return true;
    return false;
}

bool ActsOnClick(const C_Widget& widget)
{
    return widget.type == WidgetTypes::Button || widget.type == WidgetTypes::Option ||
        widget.type == WidgetTypes::CheckBox;
}

} // namespace

void C_Desktop::FocusKeys(std::int32_t character, std::int32_t virtualKey, bool edited)
{
    if (KeyHeld(VirtualKeys::Control) || KeyHeld(VirtualKeys::Menu))
        return;
    if (virtualKey == VirtualKeys::Tab) {
        const bool typedTab = edited && character == VirtualKeys::Tab && editLayer != nullptr &&
            editLayer->multiLine == 1;
        if (!typedTab)
            MoveFocus(KeyHeld(VirtualKeys::Shift));
        return;
    }
    if (!edited && focus != nullptr && ActsOnClick(*focus) &&
        (virtualKey == VirtualKeys::Space || virtualKey == VirtualKeys::Return))
        ClickByKeyboard(focus);
}

void C_Desktop::MoveFocus(bool backwards)
{
    if (page == nullptr)
        return;
    std::vector<C_Widget*> stops;
    CollectFocusStops(ActiveForm(), stops, 0);
    if (stops.empty())
        return;
    std::size_t next = backwards ? stops.size() - 1 : 0;
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == focus) {
            next = backwards ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
            break;
        }
    FocusWidget(stops[next]);
}

C_Widget* C_Desktop::ActiveForm() const
{
    // The outermost form around the focus: the window the user works in.
    C_Widget* form = page;
    int steps = 0;
    for (C_Widget* widget = focus; widget != nullptr && widget != page && steps <= MaxTreeDepth;
         widget = widget->parent, ++steps)
        if (dynamic_cast<C_Form*>(widget) != nullptr)
            form = widget;
    return form;
}

void C_Desktop::CollectFocusStops(C_Widget* widget, std::vector<C_Widget*>& stops, int depth)
{
    if (widget->visible != 1 || depth >= MaxTreeDepth)
        return;
    if (widget != page && TakesInput(*widget) && FocusChainReaches(widget))
        stops.push_back(widget);
    ForEachShownChild(widget, [&](C_Widget* child) { CollectFocusStops(child, stops, depth + 1); });
}

bool C_Desktop::FocusChainReaches(const C_Widget* widget) const
{
    // A press makes a widget its parent's active child only when it is
    // focusable, so the chain from the page reaches the widget only when
    // everything between them is.
    int steps = 0;
    const C_Widget* at = widget;
    for (; at != nullptr && at != page && steps <= MaxTreeDepth; at = StepUp(at), ++steps)
        if (at->focusable != 1)
            return false;
    return at == page;
}

void C_Desktop::FocusWidget(C_Widget* widget)
{
    int steps = 0;
    for (C_Widget* at = widget; at != nullptr && steps <= MaxTreeDepth; ++steps) {
        C_Widget* up = StepUp(at);
        if (up != nullptr && at->focusable == 1)
            up->activeChild = at;
        at = up;
    }
    C_Widget* end = page;
    for (int chain = 0; end != nullptr && end->activeChild != nullptr && chain <= MaxTreeDepth;
         ++chain)
        end = end->activeChild;
    focus = end;
}

void C_Desktop::ClickByKeyboard(C_Widget* widget)
{
    NotifyClick(widget);
    ReleaseButton(widget);
    NotifyRelease(widget);
}
