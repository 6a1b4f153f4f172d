// C_Layer_Line: a line between two points of the decal frame. Nothing
// draws or tests it: it is data that loads, saves, copies and clones like
// the other layers. Owned by its decal's layer collection.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/ValueTypes.h"
#include "gui/ColorSource.h"

class C_Layer_Line : public C_Object {
public:
    C_Layer_Line() = default;
    C_Layer_Line(const C_Layer_Line&) = delete;
    C_Layer_Line& operator=(const C_Layer_Line&) = delete;

    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::LayerLine; }
    using C_Object::CopyTo;
    // Copies every field into the destination.
    virtual void CopyTo(C_Layer_Line* destination);

    C_Vector2D start; // the first end, in the decal frame
    C_Vector2D end; // the second end
    C_Color color; // the line's colour
    ColorSource colorSource = 0; // where the colour comes from
    std::uint8_t extra1 = 0; // stored and copied, read by no drawing
    std::uint32_t extra2 = 0; // stored and copied, read by no drawing
    std::uint32_t extra3 = 0; // stored and copied, read by no drawing
};
