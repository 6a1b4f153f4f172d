/*
 * Passes widget events and text measuring to the given desktop, or without one to the hooks in a
 * process-wide link, read afresh on each call.
 */
#include "gui/WidgetEvents.h"

#include "gui/Desktop.h"
#include "gui/Widget.h"
#include "gui/WidgetReactions.h"

DesktopLink& GetDesktopLink()
{
    // Being local to the function, it is ready even for callers that run during static
    // initialisation.
    static DesktopLink link;
    return link;
}

void RaiseWidgetEvent(C_Desktop* desktop, WidgetEvent event, C_Widget* widget)
{
    if (widget == nullptr)
        return;
    if (desktop != nullptr) {
        desktop->RaiseEvent(event, widget);
        return;
    }
    // A router replaces the reaction below, so it must call ReactToChild itself if the parent is
    // to react.
    if (WidgetEventRouter router = GetDesktopLink().router) {
        router(nullptr, event, widget);
        return;
    }
    if (widget->parent != nullptr)
        ReactToChild(nullptr, event, widget->parent, widget);
}

bool CanMeasureTextArea(const C_Desktop* desktop)
{
    return desktop != nullptr || GetDesktopLink().measureText != nullptr;
}

void MeasureTextArea(C_Desktop* desktop, C_Widget* textArea)
{
    if (desktop != nullptr)
        desktop->MeasureTextArea(textArea);
    else if (TextMeasureHook measure = GetDesktopLink().measureText)
        measure(nullptr, textArea);
}
