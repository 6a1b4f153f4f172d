#include "core/Rect.h"

#include "core/ErrorState.h"
#include "core/Stream.h"

namespace {

// The additions are made in double and stored as floats.
float Offset(float value, double base) { return float(double(value) + base); }

double CentreOf(float low, float high) { return double(low) + (double(high) - double(low)) * 0.5; }

// The x or y of the first corner, by the code's part for that axis.
float ResolveFirst(float value, unsigned code, float low, float high, const float* neighbourEnd)
{
    switch (code) {
    case 0: return Offset(value, low);
    case 1: return Offset(value, high);
    case 2: return Offset(value, CentreOf(low, high));
    case 8: return neighbourEnd ? Offset(value, *neighbourEnd) : value;
    default: return value;
    }
}

// The x or y of the second corner; code 3 measures from the first corner.
float ResolveSecond(float value, unsigned code, float low, float high, float first,
                    const float* neighbourStart)
{
    switch (code) {
    case 0: return Offset(value, low);
    case 1: return Offset(value, high);
    case 2: return Offset(value, CentreOf(low, high));
    case 3: return Offset(value, first);
    case 9: return neighbourStart ? Offset(value, *neighbourStart) : value;
    default: return value;
    }
}

// The hotspot's offset along one axis of an extent running from 0 to
// `length`: the same sums ResolvePoint makes against a reference whose low
// edge is 0, without building that reference.
float HotspotOffset(float value, unsigned code, float length)
{
    switch (code) {
    case 0: return Offset(value, 0.0f);
    case 1: return Offset(value, length);
    case 2: return Offset(value, CentreOf(0.0f, length));
    default: return value;
    }
}

} // namespace

bool C_Rect::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    if (!(ReadValue(stream, x1) && ReadValue(stream, y1) && ReadValue(stream, x2) &&
          ReadValue(stream, y2) && ReadValue(stream, anchor1) && ReadValue(stream, anchor2)))
        return Fail(ErrorCodes::Failed);
    if (!hotspot.Load(stream, 0))
        return Fail(ErrorCodes::Failed);
    return true;
}

bool C_Rect::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WriteValue(stream, x1);
    WriteValue(stream, y1);
    WriteValue(stream, x2);
    WriteValue(stream, y2);
    WriteValue(stream, anchor1);
    WriteValue(stream, anchor2);
    if (!hotspot.Save(stream, 0))
        return Fail(ErrorCodes::Failed);
    return true;
}

C_Rect AbsoluteRect(float x1, float y1, float x2, float y2)
{
    return C_Rect(x1, y1, x2, y2, Anchors::Absolute, Anchors::Absolute,
                  C_Vector2D(0, 0, Anchors::Absolute));
}

void ResolvePoint(C_Vector2D& point, const C_Rect& reference)
{
    switch (point.anchor & 0x0F) {
    case 0: point.x = Offset(point.x, reference.x1); break;
    case 1: point.x = Offset(point.x, reference.x2); break;
    case 2: point.x = Offset(point.x, CentreOf(reference.x1, reference.x2)); break;
    default: break;
    }
    switch (point.anchor & 0xF0) {
    case 0x00: point.y = Offset(point.y, reference.y1); break;
    case 0x10: point.y = Offset(point.y, reference.y2); break;
    case 0x20: point.y = Offset(point.y, CentreOf(reference.y1, reference.y2)); break;
    default: break;
    }
    point.anchor = Anchors::Absolute;
}

void ResolveRect(C_Rect* rect, const C_Rect& reference, const C_Rect* neighbourA,
                 const C_Rect* neighbourB)
{
    if (rect == nullptr || rect->IsResolved())
        return;
    // The reference and the neighbours may be the rectangle itself: every
    // value is read where the resolution reaches it, never ahead.
    const C_Rect& f = reference;
    rect->x1 = ResolveFirst(rect->x1, rect->anchor1 & 0x0F, f.x1, f.x2,
                            neighbourA ? &neighbourA->x2 : nullptr);
    rect->y1 = ResolveFirst(rect->y1, rect->anchor1 >> 4, f.y1, f.y2,
                            neighbourA ? &neighbourA->y2 : nullptr);
    rect->x2 = ResolveSecond(rect->x2, rect->anchor2 & 0x0F, f.x1, f.x2, rect->x1,
                             neighbourB ? &neighbourB->x1 : nullptr);
    rect->y2 = ResolveSecond(rect->y2, rect->anchor2 >> 4, f.y1, f.y2, rect->y1,
                             neighbourB ? &neighbourB->y1 : nullptr);

    // The hotspot is a point within the rectangle's own extent (0, 0) to
    // (width, height), taken off both corners.
    const float width = rect->x2 - rect->x1;
    const float height = rect->y2 - rect->y1;
    const unsigned hotspotAnchor = rect->hotspot.anchor;
    const float hotspotX = HotspotOffset(rect->hotspot.x, hotspotAnchor & 0x0F, width);
    const float hotspotY = HotspotOffset(rect->hotspot.y, (hotspotAnchor & 0xF0) >> 4, height);
    rect->x1 = float(double(rect->x1) - hotspotX);
    rect->x2 = float(double(rect->x2) - hotspotX);
    rect->y1 = float(double(rect->y1) - hotspotY);
    rect->y2 = float(double(rect->y2) - hotspotY);

    rect->anchor1 = rect->anchor2 = Anchors::Absolute;
    rect->hotspot.x = 0;
    rect->hotspot.y = 0;
    rect->hotspot.anchor = Anchors::Absolute;
}
