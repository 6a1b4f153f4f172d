// C_Rect: the layout rectangle. Each corner may be given relative to an
// edge or the centre of a reference rectangle (its anchor code), and a
// hotspot point shifts the whole rectangle; ResolveRect turns that into
// absolute left, top, right, bottom, marked by anchors 0x44.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/ValueTypes.h"

class C_Rect : public C_Object {
public:
    C_Rect() = default;
    C_Rect(const C_Rect&) = default;
    C_Rect& operator=(const C_Rect&) = default;
    // The corners as given, with the anchor code of each (see the fields).
    C_Rect(float x1, float y1, float x2, float y2, std::uint8_t anchor1, std::uint8_t anchor2,
           const C_Vector2D& hotspot)
        : x1(x1)
        , y1(y1)
        , x2(x2)
        , y2(y2)
        , anchor1(anchor1)
        , anchor2(anchor2)
        , hotspot(hotspot)
    {
    }

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Rect(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Rect; }

    // True when both anchors are Anchors::Absolute: the corners are then left, top, right and
    // bottom in pixels.
    bool IsResolved() const { return anchor1 == Anchors::Absolute && anchor2 == Anchors::Absolute; }

    // The first corner's x, relative to the reference anchor1 chooses.
    float x1 = 0;
    // The first corner's y, relative to the reference anchor1 chooses.
    float y1 = 0;
    // The second corner's x, relative to the reference anchor2 chooses (a width with
    // Anchors::SizeX).
    float x2 = 0;
    // The second corner's y, relative to the reference anchor2 chooses (a height with
    // Anchors::SizeY).
    float y2 = 0;
    // How x1 and y1 are given: an Anchors code, x in the low four bits, y in the high four.
    // Anchors::Left, Anchors::Right and Anchors::CentreX add the reference's left edge, right edge
    // or centre to x1 (Top, Bottom, CentreY likewise to y1); Anchors::NeighbourAX and NeighbourAY
    // place the corner after neighbourA's second corner; other values add nothing.
    std::uint8_t anchor1 = 0;
    // How x2 and y2 are given: as anchor1, and also Anchors::SizeX and SizeY (x2 and y2 are a width
    // and a height from the first corner) and Anchors::NeighbourBX and NeighbourBY (before
    // neighbourB's first corner).
    std::uint8_t anchor2 = 0;
    // A point of the rectangle, in pixels from its first corner, moved onto the position the
    // corners give: its anchor adds the rectangle's width or half of it (low four bits 1 or 2) and
    // its height or half of it (high four bits 0x10 or 0x20) to it, so 0x22 centres the rectangle
    // on its first corner.
    C_Vector2D hotspot;
};

// An absolute rectangle (both anchors 0x44, hotspot at the origin).
C_Rect AbsoluteRect(float x1, float y1, float x2, float y2);

// Resolves the rectangle in place against the reference; neighbourA and
// neighbourB may be none when no anchor code refers to them.
void ResolveRect(C_Rect* rect, const C_Rect& reference, const C_Rect* neighbourA,
                 const C_Rect* neighbourB);
// Resolves the point in place against the reference.
void ResolvePoint(C_Vector2D& point, const C_Rect& reference);
