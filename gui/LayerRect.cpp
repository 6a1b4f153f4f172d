/*
 * Stores, duplicates and draws a rectangle with separate fill and border colours. Draw resolves
 * the rectangle against the decal frame, picks both colours with the widget's help, then issues
 * one filled and one outlined call. Load and Save share one field order, and Clone goes through
 * CopyTo, so a new stored field belongs in Load, Save and CopyTo.
 */
#include "gui/LayerRect.h"

#include <new>

#include "core/ErrorState.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"
#include "gui/Widget.h"
#include "render/GraphicApi.h"

namespace {

constexpr std::uint8_t Filled = 1;
constexpr std::uint8_t Outline = 0;

} // namespace

C_Object* C_Layer_Rect::Clone()
{
    auto* copy = new (std::nothrow) C_Layer_Rect();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Layer_Rect::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // Without the marker nothing more is read: the fields stay unchanged and the load still counts
    // as a success.
    if (!ReadPayloadMarker(stream))
        return true;
    ReadObject(stream, rect);
    ReadObject(stream, fillColor);
    ReadField(stream, fillSource);
    ReadObject(stream, borderColor);
    ReadField(stream, borderSource);
    ReadField(stream, fillFlag);
    ReadField(stream, extra1);
    ReadField(stream, extra2);
    return true;
}

bool C_Layer_Rect::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    WriteObject(stream, rect);
    WriteObject(stream, fillColor);
    WriteField(stream, fillSource);
    WriteObject(stream, borderColor);
    WriteField(stream, borderSource);
    WriteField(stream, fillFlag);
    WriteField(stream, extra1);
    WriteField(stream, extra2);
    return true;
}

void C_Layer_Rect::CopyTo(C_Layer_Rect* destination)
{
    if (destination == nullptr || destination == this)
        return;
    destination->rect = rect;
    destination->fillColor = fillColor;
    destination->fillSource = fillSource;
    destination->borderColor = borderColor;
    destination->borderSource = borderSource;
    destination->fillFlag = fillFlag;
    destination->extra1 = extra1;
    destination->extra2 = extra2;
}

void C_Layer_Rect::Draw(const GuiDrawContext&, C_GraphicApi* api, const DecalFrame& frame,
                        const C_Widget* widget)
{
    if (api == nullptr)
        return;
    const C_Rect none;
    // The copy takes the resolved corners, so the stored rectangle can be resolved again against
    // another frame.
    C_Rect placed = rect;
    ResolveRect(&placed, frame, &none, &none);
    const C_Color border = ResolveColor(borderColor, borderSource, widget);
    const C_Color fill = ResolveColor(fillColor, fillSource, widget);
    const float opacity = widget != nullptr ? widget->opacity : 1.0f;
    // The fill stays inside the outline; a rectangle two units wide or less
    // leaves it empty or inverted and only the outline shows.
    const C_Rect inner = AbsoluteRect(placed.x1 + 1, placed.y1 + 1, placed.x2 - 1, placed.y2 - 1);
    // A rectangle from 10, 10 to 50, 30 is filled from 11, 11 to 49, 29. A fill alpha of 0.5 on a
    // widget at 0.5 gives 0.25.
    api->FillRect(inner, fill, Filled, fill.alpha * opacity, fillFlag);
    api->FillRect(placed, border, Outline, border.alpha * opacity, fillFlag);
}
