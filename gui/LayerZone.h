// C_Layer_Zone: an invisible mouse zone of the decal frame with the action
// a press on it starts and the cursor shown over it. Zones are taken from
// a widget's first decal by the desktop's hit test. Owned by its decal's
// layer collection.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "gui/DecalFrame.h"

class C_GraphicApi;

class C_Layer_Zone : public C_Object {
public:
    C_Layer_Zone() = default;
    C_Layer_Zone(const C_Layer_Zone&) = delete;
    C_Layer_Zone& operator=(const C_Layer_Zone&) = delete;

    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::LayerZone; }
    using C_Object::CopyTo;
    // Copies every field into the destination.
    virtual void CopyTo(C_Layer_Zone* destination);

    // True when the point lies in the zone's rectangle resolved in the
    // frame, corners ordered, and clamped to the inside of the clip
    // rectangle (clip x1 + 1, y1 + 1, x2 - 1, y2 - 1); edges count.
    bool Contains(const DecalFrame& frame, const C_Rect& clip, const C_Vector2D& point) const;

    C_Rect rect; // the hit rectangle in the decal frame
    std::uint8_t action = 0; // ZoneActions
    std::uint8_t cursor = 0; // ZoneCursors
};
