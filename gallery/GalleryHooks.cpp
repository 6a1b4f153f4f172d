/*
 * Turns desktop callbacks into label text. The handlers recognise a widget by its pointer in
 * Gallery.widgets or, for options, by its type, and rewrite the caption of the matching label. The
 * click counters live in that same record, so they carry over from call to call.
 */
#include "gallery/GalleryHooks.h"

#include <cmath>
#include <string>

#include "gallery/GalleryState.h"
#include "gui/Desktop.h"
#include "gui/ScrollBar.h"
#include "gui/Widget.h"
#include "gui/WidgetCodes.h"

namespace {

void ShowCount(C_Widget* label, const char* what, std::int32_t count)
{
    // A missing label is skipped, but the caller has already raised its counter.
    if (label != nullptr)
        label->SetCaption((std::string(what) + std::to_string(count)).c_str());
}

std::int32_t OnClick(C_Widget* widget, std::int32_t)
{
    GalleryWidgets& w = Gallery.widgets;
    if (widget == w.clickButton)
        ShowCount(w.clickLabel, "Clicks: ", ++w.clicks);
    else if (widget == w.repeatButton)
        ShowCount(w.repeatLabel, "Repeats: ", ++w.repeats);
    return 0;
}

// An option released over itself is the chosen one by now.
std::int32_t OnRelease(C_Widget* widget, std::int32_t)
{
    if (widget != nullptr && widget->type == WidgetTypes::Option && widget->selected == 1 &&
        Gallery.widgets.choiceLabel != nullptr)
        Gallery.widgets.choiceLabel->SetCaption(
            (std::string("Choice: ") + widget->caption.c_str()).c_str());
    return 0;
}

// Both while the thumb is dragged and when the value has settled.
void OnValue(C_Widget* widget)
{
    GalleryWidgets& w = Gallery.widgets;
    // Anything that is not a scroll bar, null included, fails the cast and is ignored.
    auto* bar = dynamic_cast<C_ScrollBar*>(widget);
    if (bar == nullptr)
        return;
    // Rounds to the nearest whole number, halves away from zero: 12.5 shows as 13.
    const auto value = std::int32_t(std::lround(bar->value));
    if (widget == w.horizontalBar)
        ShowCount(w.horizontalLabel, "Horizontal: ", value);
    else if (widget == w.verticalBar)
        ShowCount(w.verticalLabel, "Vertical: ", value);
}

} // namespace

void InstallGalleryHooks(DesktopHooks& hooks)
{
    hooks.onClick = OnClick;
    hooks.onRelease = OnRelease;
    hooks.onValueChanged = OnValue;
    hooks.onValueChanging = OnValue;
}
