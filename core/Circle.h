// C_Circle: a centre point and a radius.
#pragma once

#include "core/Object.h"
#include "core/ValueTypes.h"

class C_Circle : public C_Object {
public:
    C_Circle() = default;
    C_Circle(const C_Circle&) = default;
    C_Circle& operator=(const C_Circle&) = default;
    // The circle about the point; the centre's anchor is kept but not read by the circle drawing.
    C_Circle(const C_Vector2D& centre, float radius)
        : centre(centre)
        , radius(radius)
    {
    }

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Circle(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Circle; }

    // In pixels.
    C_Vector2D centre;
    // In pixels.
    float radius = 0;
};
