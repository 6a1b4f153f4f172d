#include "gui/WidgetReactions.h"

#include <algorithm>
#include <cmath>

#include "core/Collection.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"

namespace {

// Room a shown scroll bar takes from the text area or content area.
constexpr float BarRoom = -16.0f;
// Extra width a text may have before the horizontal bar appears.
constexpr float TextSlack = 10.0f;
// The vertical page of a text box is two thirds of its box height.
constexpr float TextPageDivisor = 1.5f;
// Steps and pages of a scroll space's bars.
constexpr float SpaceStep = 10.0f;
constexpr float SpacePage = 100.0f;
// Start of the content box before any child widens it.
constexpr float ContentBoxStart = 65536.0f;

C_ScrollBar* AsScrollBar(C_Widget* widget)
{
    if (widget == nullptr ||
        (widget->type != WidgetTypes::HorizontalScrollBar &&
         widget->type != WidgetTypes::VerticalScrollBar))
        return nullptr;
    return dynamic_cast<C_ScrollBar*>(widget);
}

C_ScrollBar* FindBar(C_Widget* owner, std::uint16_t type, std::uint16_t part)
{
    return dynamic_cast<C_ScrollBar*>(owner->FindChild(type, part));
}

bool IsContentArea(const C_Widget* widget)
{
    return widget != nullptr && widget->type == WidgetTypes::Plain &&
        widget->part == WidgetParts::ContentArea;
}

// The first text layer of the widget's first decal (slot 0, as the text
// commands take it): the layer that holds a text box's text, caret and
// scroll position. An empty slot 0 means no text, whatever the other
// slots hold.
C_Layer_Text* TextLayerOf(C_Widget* area)
{
    if (area == nullptr)
        return nullptr;
    const C_Decal* decal = area->decals[0];
    if (decal == nullptr || decal->layers == nullptr)
        return nullptr;
    for (std::uint32_t i = 0; i < decal->layers->count; ++i)
        if (auto* text = dynamic_cast<C_Layer_Text*>(decal->layers->At(i)))
            return text;
    return nullptr;
}

// Keeps a bar's value inside 0 .. maximum and the text's origin with it.
void ClampToText(C_ScrollBar& bar, float& origin)
{
    if (bar.value > bar.maximum) {
        bar.value = bar.maximum;
        origin = -bar.maximum;
    } else if (bar.value < 0) {
        bar.value = 0;
        origin = 0;
    }
}

// Sets the bars' ranges from the text layer's last measure and shows,
// hides and makes room for them.
void FitTextBars(C_Widget* area, C_Layer_Text* text, C_ScrollBar* across, C_ScrollBar* down)
{
    const float size = text->fontType.size;
    const TextLayout& layout = text->layout;
    const float boxWidth = float(layout.boxSize.width);
    const float boxHeight = float(layout.boxSize.height);
    if (across != nullptr) {
        across->value = -text->origin.x;
        across->minimum = 0;
        across->maximum = float(layout.measuredSize.width) + TextSlack - boxWidth;
        // A font size of 0 (a hostile template) would make the page
        // infinite: the page is then the whole box.
        across->page = size > 0 ? boxWidth / size : boxWidth;
        across->step = size;
        across->visible = 1;
        ClampToText(*across, text->origin.x);
    }
    if (down != nullptr) {
        down->value = -text->origin.y;
        down->minimum = 0;
        down->maximum = float(layout.measuredSize.height) - boxHeight;
        down->page = boxHeight / TextPageDivisor;
        down->step = size;
        down->visible = 1;
        ClampToText(*down, text->origin.y);
    }
    if (across != nullptr) {
        const bool showAcross = across->maximum >= 0 && text->format.align == TextAlign::SingleLine;
        const float room = showAcross ? BarRoom : 0.0f;
        if (down != nullptr)
            down->rect.y2 = room;
        area->rect.y2 = room;
        if (!showAcross) {
            across->value = 0;
            text->origin.x = 0;
            across->visible = 0;
        }
    }
    if (down != nullptr) {
        const bool showDown = down->maximum >= 0;
        const float room = showDown ? BarRoom : 0.0f;
        if (across != nullptr)
            across->rect.x2 = room;
        area->rect.x2 = room;
        down->visible = showDown ? 1 : 0;
        if (!showDown) {
            down->value = 0;
            text->origin.y = 0;
        }
    }
}

// Measuring a text box and fitting its bars again when the fit changed the
// room the bars take: the first measure saw the text area with the old
// room, and a bar shown for a box that has since grown would stay.
constexpr int TextBoxFitRounds = 3;

// The shown ones of two bars, one bit each.
int ShownBars(const C_Widget* first, const C_Widget* second)
{
    return (first != nullptr && first->visible == 1 ? 1 : 0) |
        (second != nullptr && second->visible == 1 ? 2 : 0);
}

void UpdateTextBox(C_Desktop* desktop, C_TextBox& box)
{
    C_Widget* area = box.FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
    if (area == nullptr)
        return;
    C_ScrollBar* across =
        FindBar(&box, WidgetTypes::HorizontalScrollBar, WidgetParts::TextHorizontalBar);
    C_ScrollBar* down = FindBar(&box, WidgetTypes::VerticalScrollBar, WidgetParts::TextVerticalBar);
    const bool measure = CanMeasureTextArea(desktop);
    // The bars the last measure saw shown, and whether the fit settled
    // before the rounds ran out (else it moved the area after that measure).
    int shownAtMeasure = 0;
    bool settled = !measure;
    for (int round = 0; round < TextBoxFitRounds; ++round) {
        // Measuring runs the desktop's hit-test walk with the area as its
        // edit widget (text command 6); without a desktop (nor a measure in
        // the link) the update works on the sizes the last paint of the
        // text layer left.
        if (measure) {
            area->command = TextCommands::Measure;
            MeasureTextArea(desktop, area);
            shownAtMeasure = ShownBars(across, down);
        }
        C_Layer_Text* text = TextLayerOf(area);
        if (text == nullptr)
            return;
        // A measure that found no box (nothing could be measured yet) has
        // nothing to fit the bars to, and fitting them to a box of 0 x 0
        // would show both and take their room for good: the box waits for
        // the next position pass.
        box.fitPending =
            measure && text->layout.boxSize.width <= 0 && text->layout.boxSize.height <= 0 ? 1 : 0;
        if (box.fitPending == 1)
            return;
        const float roomAcross = area->rect.x2, roomDown = area->rect.y2;
        FitTextBars(area, text, across, down);
        if (!measure || (area->rect.x2 == roomAcross && area->rect.y2 == roomDown)) {
            settled = true;
            break;
        }
        // The area as the next layout will place it, so that the next
        // measure sees the new room.
        area->working.x2 = area->rect.x2;
        area->working.y2 = area->rect.y2;
    }
    if (desktop != nullptr && (!settled || (ShownBars(across, down) & ~shownAtMeasure) != 0))
        desktop->WalkWholeTreeNext();
    UpdateWidget(desktop, across);
    UpdateWidget(desktop, down);
}

// The smallest box around the placed rectangles of the visible children.
C_Rect ContentBox(const C_Widget& content)
{
    C_Rect box(ContentBoxStart, ContentBoxStart, -ContentBoxStart, -ContentBoxStart, 0, 0,
               C_Vector2D());
    for (std::uint32_t i : PresentEntries(content.children)) {
        const C_Widget* child = content.ChildAt(i);
        if (child == nullptr || child->visible != 1)
            continue;
        box.x1 = std::min(box.x1, child->placed.x1);
        box.y1 = std::min(box.y1, child->placed.y1);
        box.x2 = std::max(box.x2, child->placed.x2);
        box.y2 = std::max(box.y2, child->placed.y2);
    }
    return box;
}

// One axis of a scroll space: shows the bar when the content is larger
// than the view, else hides it and scrolls back to the start. A shown bar
// takes room from the content area and from the bar across.
void FitSpaceAxis(C_ScrollBar* bar, float& acrossRoom, float& contentRoom, float& scroll,
                  float viewLength, float contentLength)
{
    if (viewLength < contentLength) {
        if (bar != nullptr) {
            bar->value = scroll;
            bar->step = SpaceStep;
            bar->page = SpacePage;
            bar->minimum = 0;
            bar->maximum = contentLength - viewLength;
            bar->visible = 1;
        }
        acrossRoom = BarRoom;
        contentRoom = BarRoom;
    } else {
        acrossRoom = 0;
        contentRoom = 0;
        if (bar != nullptr)
            bar->visible = 0;
        scroll = 0;
    }
}

void UpdateScrollSpace(C_Desktop* desktop, C_Widget& space)
{
    C_Widget* content = space.FindChild(WidgetTypes::Plain, WidgetParts::ContentArea);
    if (content == nullptr)
        return;
    C_ScrollBar* across =
        FindBar(&space, WidgetTypes::HorizontalScrollBar, WidgetParts::SpaceHorizontalBar);
    C_ScrollBar* down =
        FindBar(&space, WidgetTypes::VerticalScrollBar, WidgetParts::SpaceVerticalBar);
    const int shownBefore = ShownBars(across, down);
    if (content->ChildCount() > 0) {
        const C_Rect& view = content->placed;
        const C_Rect box = ContentBox(*content);
        // A missing bar takes no room.
        float unused = 0;
        FitSpaceAxis(down, across != nullptr ? across->rect.x2 : unused, content->rect.x2,
                     content->scroll.y, view.y2 - view.y1, box.y2 - box.y1);
        FitSpaceAxis(across, down != nullptr ? down->rect.y2 : unused, content->rect.y2,
                     content->scroll.x, view.x2 - view.x1, box.x2 - box.x1);
        if (across != nullptr && across->value > across->maximum)
            across->value = content->scroll.x = across->maximum;
        if (down != nullptr && down->value > down->maximum)
            down->value = content->scroll.y = down->maximum;
    }
    if (desktop != nullptr && (ShownBars(across, down) & ~shownBefore) != 0)
        desktop->WalkWholeTreeNext();
    UpdateWidget(desktop, across);
    UpdateWidget(desktop, down);
}

} // namespace

void UpdateWidget(C_Desktop* desktop, C_Widget* widget)
{
    if (widget == nullptr)
        return;
    switch (widget->type) {
    case WidgetTypes::HorizontalScrollBar:
    case WidgetTypes::VerticalScrollBar:
        if (auto* bar = dynamic_cast<C_ScrollBar*>(widget))
            bar->PlaceThumb();
        break;
    case WidgetTypes::TextBox:
        if (auto* box = dynamic_cast<C_TextBox*>(widget);
            box != nullptr && box->syncScrollBars == 1)
            UpdateTextBox(desktop, *box);
        break;
    case WidgetTypes::ScrollSpace: UpdateScrollSpace(desktop, *widget); break;
    default: break;
    }
}

void ReactToChild(C_Desktop* desktop, WidgetEvent event, C_Widget* parent, C_Widget* child)
{
    if (parent == nullptr || child == nullptr)
        return;
    const bool thumbOfBar = AsScrollBar(parent) != nullptr && child->part == WidgetParts::Thumb;
    switch (event) {
    case WidgetEvent::Click:
        if (AsScrollBar(parent) != nullptr)
            StepScrollBar(desktop, parent, child->part);
        break;
    case WidgetEvent::MouseUp:
        if (thumbOfBar)
            ThumbToValue(desktop, parent, child, 1);
        break;
    case WidgetEvent::ValueChanged:
    case WidgetEvent::ValueChanging: ValueToScroll(parent, child); break;
    case WidgetEvent::Moving:
        if (thumbOfBar)
            ThumbToValue(desktop, parent, child, 0);
        else if (IsContentArea(parent))
            UpdateWidget(desktop, parent->parent);
        break;
    case WidgetEvent::Moved:
        if (IsContentArea(parent))
            UpdateWidget(desktop, parent->parent);
        break;
    default: break;
    }
}

void StepScrollBar(C_Desktop* desktop, C_Widget* widget, std::uint16_t part)
{
    C_ScrollBar* bar = AsScrollBar(widget);
    if (bar == nullptr)
        return;
    bool stepped = true;
    switch (part) {
    case WidgetParts::StepBack: bar->value = std::max(bar->value - bar->step, bar->minimum); break;
    case WidgetParts::StepForward:
        bar->value = std::min(bar->value + bar->step, bar->maximum);
        break;
    case WidgetParts::PageBack: bar->value = std::max(bar->value - bar->page, bar->minimum); break;
    case WidgetParts::PageForward:
        bar->value = std::min(bar->value + bar->page, bar->maximum);
        break;
    default: stepped = false; break;
    }
    if (stepped)
        RaiseWidgetEvent(desktop, WidgetEvent::ValueChanged, bar);
    UpdateWidget(desktop, bar);
}

void ThumbToValue(C_Desktop* desktop, C_Widget* widget, C_Widget* thumb, std::uint8_t dragEnded)
{
    C_ScrollBar* bar = AsScrollBar(widget);
    if (bar == nullptr || thumb == nullptr)
        return;
    const C_Rect track = bar->Track();
    const bool across = bar->IsHorizontal();
    const float travel =
        across ? (track.x2 - track.x1) - thumb->rect.x2 : (track.y2 - track.y1) - thumb->rect.y2;
    const float moved = across ? thumb->rect.x1 - bar->limits.x1 : thumb->rect.y1 - bar->limits.y1;
    // A thumb as long as its track cannot travel: the value stays at the
    // minimum instead of dividing by zero.
    float value =
        travel != 0 ? bar->minimum + moved * (bar->maximum - bar->minimum) / travel : bar->minimum;
    bar->value = std::isfinite(value) ? value : bar->minimum;
    RaiseWidgetEvent(desktop, dragEnded ? WidgetEvent::ValueChanged : WidgetEvent::ValueChanging,
                     bar);
}

void ValueToScroll(C_Widget* owner, C_Widget* widget)
{
    auto* bar = dynamic_cast<C_ScrollBar*>(widget);
    if (owner == nullptr || bar == nullptr)
        return;
    if (owner->type == WidgetTypes::TextBox) {
        C_Layer_Text* text =
            TextLayerOf(owner->FindChild(WidgetTypes::Plain, WidgetParts::TextArea));
        if (text == nullptr)
            return;
        if (bar->part == WidgetParts::TextHorizontalBar)
            text->origin.x = -bar->value;
        else if (bar->part == WidgetParts::TextVerticalBar)
            text->origin.y = -bar->value;
    } else if (owner->type == WidgetTypes::ScrollSpace) {
        C_Widget* content = owner->FindChild(WidgetTypes::Plain, WidgetParts::ContentArea);
        if (content == nullptr)
            return;
        if (bar->part == WidgetParts::SpaceHorizontalBar)
            content->scroll.x = bar->value;
        else if (bar->part == WidgetParts::SpaceVerticalBar)
            content->scroll.y = bar->value;
    }
}
