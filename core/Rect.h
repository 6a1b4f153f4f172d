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

    bool IsResolved() const { return anchor1 == Anchors::Absolute && anchor2 == Anchors::Absolute; }

    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    std::uint8_t anchor1 = 0;
    std::uint8_t anchor2 = 0;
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
