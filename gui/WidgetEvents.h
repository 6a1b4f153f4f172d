// The bubbling events of the widget tree and the link through which widget
// behaviour raises them. An event at a widget runs its parent's reaction
// (ReactToChild) and then the application's hook; the desktop owns the
// hooks, so it installs a router that does both. Without a router (no
// desktop yet, or a program without one) a raised event runs the parent's
// reaction alone. Frame loop thread only.
#pragma once

class C_Desktop;
class C_Widget;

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
// then the hook). Installed by the desktop.
using WidgetEventRouter = void (*)(C_Desktop* desktop, WidgetEvent event, C_Widget* widget);
// Brings the measured and box sizes of the text area's text layers up to
// date (text command 6 through a hit-test walk with the area as the edit
// widget). Installed by the desktop; the text box update needs it.
using TextMeasureHook = void (*)(C_Desktop* desktop, C_Widget* textArea);

struct DesktopLink {
    WidgetEventRouter router = nullptr;
    TextMeasureHook measureText = nullptr;
};

// The process's link; the desktop fills it once at start-up.
DesktopLink& GetDesktopLink();

// The event at the widget: through the router when one is installed,
// otherwise the parent's reaction alone (when the widget has a parent).
void RaiseWidgetEvent(C_Desktop* desktop, WidgetEvent event, C_Widget* widget);
