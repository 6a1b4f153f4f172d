// C_Layer_Brush: a layer that fills a rectangle of the decal frame with a
// region of an image of the desktop's graphics collection, stretched or
// tiled per axis (a framed image). Owned by its decal's layer collection;
// drawing thread only.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Rect.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "gui/ColorSource.h"
#include "gui/DecalFrame.h"

class C_GraphicApi;
class C_Widget;
struct GuiDrawContext;

class C_Layer_Brush : public C_Object {
public:
    C_Layer_Brush() = default;
    C_Layer_Brush(const C_Layer_Brush&) = delete;
    C_Layer_Brush& operator=(const C_Layer_Brush&) = delete;

    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::LayerBrush; }
    using C_Object::CopyTo;
    virtual void CopyTo(C_Layer_Brush* destination);

    // Draws entry imageIndex of the graphics collection into the resolved
    // rectangle; an index out of range or a non-surface entry draws nothing.
    void Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
              const C_Widget* widget);

    C_Rect rect;
    C_Rect source;
    std::uint32_t imageIndex = 0;
    C_String imageName;
    C_Vector2D extra1;
    float angle = 0;
    float opacity = 0;
    C_Vector2D extra2;
    std::uint8_t mirrorY = 0;
    std::uint8_t mirrorX = 0;
    std::uint8_t fillModeX = 0; // 0 stretch, 1 tile
    std::uint8_t fillModeY = 0;
    C_Vector2D extra3;
    std::uint8_t extra4 = 0;
    C_Color color;
    ColorSource colorSource = 0;
    std::uint8_t extra5 = 0;
};
