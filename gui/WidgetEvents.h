// The bubbling events of the widget tree and how widget behaviour raises
// them. An event at a widget runs its parent's reaction (ReactToChild) and
// then the application's hook; the desktop owns the hooks, so an event
// raised with a desktop goes through that desktop's notification, which
// does both. Without a desktop (widget behaviour used on its own) a raised
// event goes through the link's router when one is set, and otherwise runs
// the parent's reaction alone. Nothing here is shared between desktops, so
// desktops on different threads raise their events side by side.
#pragma once

class C_Desktop;
class C_Widget;

// The events that bubble from a widget to its parent's reaction and the application's hooks
// (DesktopHooks has one per event).
enum class WidgetEvent {
    Click,
    Release,
    MouseDown,
    MouseMove,
    MouseUp,
    ValueChanged,
    ValueChanging,
    Moving,
    Moved,
};

// Runs the notification of `event` at `widget` (the parent's reaction,
// then the hook).
using WidgetEventRouter = void (*)(C_Desktop* desktop, WidgetEvent event, C_Widget* widget);
// Brings the measured and box sizes of the text area's text layers up to
// date (text command 6 through a hit-test walk with the area as the edit
// widget); the text box update needs it.
using TextMeasureHook = void (*)(C_Desktop* desktop, C_Widget* textArea);

// How widget behaviour reaches a desktop it was not given.
struct DesktopLink {
    WidgetEventRouter router = nullptr; // runs raised events, or none
    TextMeasureHook measureText = nullptr; // measures text areas, or none
};

// The link for events raised and text areas measured without a desktop:
// empty unless a program fills it (a test standing in for a desktop, say).
// It is the process's, so it is filled before other threads use widgets.
DesktopLink& GetDesktopLink();

// The event at the widget: with a desktop, through its notification;
// without one, through the link's router when one is set, otherwise the
// parent's reaction alone (when the widget has a parent).
void RaiseWidgetEvent(C_Desktop* desktop, WidgetEvent event, C_Widget* widget);

// Whether MeasureTextArea can measure: with a desktop, or with the link's
// measureText set.
bool CanMeasureTextArea(const C_Desktop* desktop);
// Measures the text area's text layers with the desktop's hit-test walk,
// or without a desktop through the link's measureText when it is set.
void MeasureTextArea(C_Desktop* desktop, C_Widget* textArea);
