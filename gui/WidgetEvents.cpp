/*
 * Sends a raised event through the shared link's router, or straight to the parent's reaction.
 */
#include "gui/WidgetEvents.h"

#include "gui/Widget.h"
#include "gui/WidgetReactions.h"

DesktopLink& GetDesktopLink()
{
    static DesktopLink link;
    return link;
}

void RaiseWidgetEvent(C_Desktop* desktop, WidgetEvent event, C_Widget* widget)
{
    if (widget == nullptr)
        return;
    if (WidgetEventRouter router = GetDesktopLink().router) {
        router(desktop, event, widget);
        // The router runs the parent's reaction itself; falling through would repeat it.
        return;
    }
    if (widget->parent != nullptr)
        ReactToChild(desktop, event, widget->parent, widget);
}
