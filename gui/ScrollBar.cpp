/*
 * Keeps a scroll bar's value, limits, page and step, and sizes and places its thumb button from
 * them. PlaceThumb takes the track from the widget's resolved limits, turns page and range into a
 * thumb length and the value into an offset, and writes both to the child's rectangle. It works
 * from the values at the time of the call, so it has to run again after they change.
 */
#include "gui/ScrollBar.h"

#include <cmath>
#include <new>

#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"
#include "render/GraphicApi.h"

namespace {

constexpr float DefaultMaximum = 300.0f;
constexpr float DefaultPage = 50.0f;
constexpr float DefaultStep = 1.0f;
constexpr float MinimumThumbLength = 16.0f;

} // namespace

C_ScrollBar::C_ScrollBar() { C_ScrollBar::Init(); }

void C_ScrollBar::Init()
{
    C_Widget::Init();
    value = 0;
    minimum = 0;
    maximum = DefaultMaximum;
    page = DefaultPage;
    step = DefaultStep;
}

C_Object* C_ScrollBar::Clone()
{
    auto* copy = new (std::nothrow) C_ScrollBar();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_ScrollBar::Load(C_Stream* stream, std::uint32_t option)
{
    // The widget part comes first in the stream, as Save writes it; a failure there ends the load.
    if (!C_Widget::Load(stream, option))
        return false;
    // Only the marker is stored: the values keep their defaults.
    ReadPayloadMarker(stream);
    return true;
}

bool C_ScrollBar::Save(C_Stream* stream, std::uint32_t option)
{
    bool saved = C_Widget::Save(stream, option);
    WritePayloadMarker(stream);
    return saved;
}

void C_ScrollBar::Activate(WidgetHook) { }

void C_ScrollBar::CopyTo(C_ScrollBar* destination)
{
    if (destination == nullptr || destination == this)
        return;
    C_Widget::CopyTo(destination);
    destination->value = value;
    destination->minimum = minimum;
    destination->maximum = maximum;
    destination->page = page;
    destination->step = step;
}

C_Rect C_ScrollBar::Track() const
{
    if (api == nullptr)
        return C_Rect();
    const C_Rect none;
    C_Rect track = limits;
    ResolveRect(&track, api->effectiveViewport, &none, &none);
    return track;
}

void C_ScrollBar::PlaceThumb()
{
    if (!IsHorizontal() && !IsVertical())
        return;
    C_Widget* thumb = FindChild(WidgetTypes::Button, WidgetParts::Thumb);
    if (thumb == nullptr)
        return;
    const C_Rect track = Track();
    const float trackLength = IsHorizontal() ? track.x2 - track.x1 : track.y2 - track.y1;
    const float range = maximum - minimum;
    // With no range and no page the thumb fills the track.
    const float shown = range + page;
    // With a track of 200, range 300 and page 50 this is 200 * 50 / 350, cut to 28. A value 150
    // above the minimum then gives an offset of 150 * 172 / 300 = 86.
    float length = shown != 0 ? std::trunc(trackLength * page / shown) : trackLength;
    if (!std::isfinite(length) || length < MinimumThumbLength)
        length = MinimumThumbLength;
    // With no range there is nowhere to move: the thumb rests at the start.
    float offset = range != 0 ? (value - minimum) * (trackLength - length) / range : 0.0f;
    if (!std::isfinite(offset))
        offset = 0;
    if (IsHorizontal()) {
        // Here x2 receives the length, not a right edge; x1 alone carries the position.
        thumb->rect.x2 = length;
        thumb->rect.x1 = offset + limits.x1;
    } else {
        thumb->rect.y2 = length;
        thumb->rect.y1 = offset + limits.y1;
    }
}
