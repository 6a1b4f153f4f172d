/*
 * Stores and duplicates a mouse zone and tests whether a point falls in it. Contains resolves the
 * zone against the decal frame, orders its corners and narrows it by the clip before comparing;
 * Load and Save carry the rectangle, action and cursor in one shared order.
 */
#include "gui/LayerZone.h"

#include <algorithm>
#include <new>

#include "core/ErrorState.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"

C_Object* C_Layer_Zone::Clone()
{
    auto* copy = new (std::nothrow) C_Layer_Zone();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Layer_Zone::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // A missing marker ends the load with success and the fields unchanged.
    if (!ReadPayloadMarker(stream))
        return true;
    ReadObject(stream, rect);
    ReadField(stream, action);
    ReadField(stream, cursor);
    return true;
}

bool C_Layer_Zone::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    WriteObject(stream, rect);
    WriteField(stream, action);
    WriteField(stream, cursor);
    return true;
}

void C_Layer_Zone::CopyTo(C_Layer_Zone* destination)
{
    if (destination == nullptr || destination == this)
        return;
    destination->rect = rect;
    destination->action = action;
    destination->cursor = cursor;
}

bool C_Layer_Zone::Contains(const DecalFrame& frame, const C_Rect& clip,
                            const C_Vector2D& point) const
{
    const C_Rect none;
    C_Rect zone = rect;
    ResolveRect(&zone, frame, &none, &none);
    float x1 = std::min(zone.x1, zone.x2);
    float x2 = std::max(zone.x1, zone.x2);
    float y1 = std::min(zone.y1, zone.y2);
    float y2 = std::max(zone.y1, zone.y2);
    // The clip's outer row and column of pixels do not count as inside.
    x1 = std::max(x1, clip.x1 + 1);
    y1 = std::max(y1, clip.y1 + 1);
    x2 = std::min(x2, clip.x2 - 1);
    y2 = std::min(y2, clip.y2 - 1);
    // A zone from 0 to 100 with a clip from 0 to 50 accepts 1 to 49. When zone and clip do not
    // overlap, the lower bound exceeds the upper and no point matches.
    return x1 <= point.x && point.x <= x2 && y1 <= point.y && point.y <= y2;
}
