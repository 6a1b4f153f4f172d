// The desktop's notifications: an event at a widget first runs the
// reaction of the widget's parent to it (scroll bars step and follow their
// thumbs, text boxes and scroll spaces follow their bars, scroll spaces
// follow their content), then the application's hook. The event travels
// no further up.
#include "gui/Desktop.h"
#include "gui/Widget.h"
#include "gui/WidgetReactions.h"

namespace {

// Only the direct parent gets to react, and a widget without one, such as the root of a tree, is
// skipped. The desktop may be null here, because RouteEvent passes null when there is none.
void ReactOfParent(C_Desktop* desktop, WidgetEvent event, C_Widget* widget)
{
    if (widget->parent != nullptr)
        ReactToChild(desktop, event, widget->parent, widget);
}

} // namespace

void C_Desktop::NotifyClick(C_Widget* widget)
{
    if (widget == nullptr)
        return;
    ReactOfParent(this, WidgetEvent::Click, widget);
    if (hooks.onClick != nullptr) {
        hooks.onClick(widget, 0);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyRelease(C_Widget* widget)
{
    if (widget == nullptr)
        return;
    if (hooks.onRelease != nullptr) {
        hooks.onRelease(widget, 0);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyMouseDown(C_Widget* widget, const ButtonStates& buttons, std::int32_t x,
                                std::int32_t y)
{
    if (widget != nullptr && hooks.onMouseDown != nullptr) {
        hooks.onMouseDown(widget, buttons.left, buttons.middle, buttons.right, x, y);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyMouseMove(C_Widget* widget, const ButtonStates& buttons, std::int32_t x,
                                std::int32_t y)
{
    if (widget != nullptr && hooks.onMouseMove != nullptr) {
        hooks.onMouseMove(widget, buttons.left, buttons.middle, buttons.right, x, y);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyMouseUp(C_Widget* widget, const ButtonStates& buttons, std::int32_t x,
                              std::int32_t y)
{
    if (widget == nullptr)
        return;
    ReactOfParent(this, WidgetEvent::MouseUp, widget);
    if (hooks.onMouseUp != nullptr) {
        hooks.onMouseUp(widget, buttons.left, buttons.middle, buttons.right, x, y);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyValueChanged(C_Widget* widget)
{
    if (widget == nullptr)
        return;
    ReactOfParent(this, WidgetEvent::ValueChanged, widget);
    if (hooks.onValueChanged != nullptr) {
        hooks.onValueChanged(widget);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyValueChanging(C_Widget* widget)
{
    if (widget == nullptr)
        return;
    ReactOfParent(this, WidgetEvent::ValueChanging, widget);
    if (hooks.onValueChanging != nullptr) {
        hooks.onValueChanging(widget);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyMoving(C_Widget* widget, const C_Rect& rect)
{
    if (widget == nullptr)
        return;
    ReactOfParent(this, WidgetEvent::Moving, widget);
    if (hooks.onMoving != nullptr) {
        hooks.onMoving(widget, rect);
        WalkWholeTreeNext();
    }
}

void C_Desktop::NotifyMoved(C_Widget* widget, const C_Rect& rect)
{
    if (widget == nullptr)
        return;
    ReactOfParent(this, WidgetEvent::Moved, widget);
    if (hooks.onMoved != nullptr) {
        hooks.onMoved(widget, rect);
        WalkWholeTreeNext();
    }
}

// The widget must not be null: the Moving and Moved cases read its fields before the called method
// can check it.
void C_Desktop::RaiseEvent(WidgetEvent event, C_Widget* widget)
{
    // An event raised by code carries no mouse data, so the mouse hooks get default button states
    // and the point 0, 0.
    const ButtonStates none;
    switch (event) {
    case WidgetEvent::Click: NotifyClick(widget); break;
    case WidgetEvent::Release: NotifyRelease(widget); break;
    case WidgetEvent::MouseDown: NotifyMouseDown(widget, none, 0, 0); break;
    case WidgetEvent::MouseMove: NotifyMouseMove(widget, none, 0, 0); break;
    case WidgetEvent::MouseUp: NotifyMouseUp(widget, none, 0, 0); break;
    case WidgetEvent::ValueChanged: NotifyValueChanged(widget); break;
    case WidgetEvent::ValueChanging: NotifyValueChanging(widget); break;
    case WidgetEvent::Moving: NotifyMoving(widget, widget->rect); break;
    case WidgetEvent::Moved: NotifyMoved(widget, widget->reported); break;
    }
}
