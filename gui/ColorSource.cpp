#include "gui/ColorSource.h"

#include "gui/Widget.h"
#include "platform/SystemColors.h"

namespace {

const C_Color Black(0.0f, 0.0f, 0.0f, 1.0f);
const C_Color Transparent(0.0f, 0.0f, 0.0f, 0.0f);

} // namespace

C_Color SystemRoleColor(ColorSource role)
{
    C_Color color = Black;
    GetSystemColor(role, color);
    return color;
}

C_Color ResolveColor(const C_Color& stored, ColorSource source, const C_Widget* widget)
{
    if (source == ColorOwn)
        return stored;
    if (source != ColorParent)
        return SystemRoleColor(source);
    if (widget == nullptr || widget->parent == nullptr)
        return Transparent;
    // One level only: a parent whose own child colour comes from its parent
    // again gives black rather than walking further up.
    const C_Widget& parent = *widget->parent;
    if (parent.childSource == ColorOwn)
        return parent.childColor;
    return SystemRoleColor(parent.childSource);
}
