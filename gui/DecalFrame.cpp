/*
 * Near edges move out by subtraction, far edges by addition: x1 10, margin 4 gives 6.
 */
#include "gui/DecalFrame.h"

DecalFrame ComputeDecalFrame(const C_Rect& widgetRect, const C_Rect& margins)
{
    return AbsoluteRect(widgetRect.x1 - margins.x1, widgetRect.y1 - margins.y1,
                        widgetRect.x2 + margins.x2, widgetRect.y2 + margins.y2);
}
