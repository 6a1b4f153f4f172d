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
    // Copies every field into the destination.
    virtual void CopyTo(C_Layer_Brush* destination);

    // Draws entry imageIndex of the graphics collection into the resolved
    // rectangle; an index out of range or a non-surface entry draws nothing.
    void Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
              const C_Widget* widget);

    C_Rect rect; // the destination rectangle in the decal frame
    C_Rect source; // the region of the image, in its pixels
    std::uint32_t imageIndex = 0; // the image's index in the desktop's graphics
    C_String imageName; // stored and copied, read by no drawing
    C_Vector2D extra1; // stored and copied, read by no drawing
    float angle = 0; // rotation in degrees, clockwise on screen
    float opacity = 0; // times the widget's opacity: 0 to 1
    C_Vector2D extra2; // stored and copied, read by no drawing
    std::uint8_t mirrorY = 0; // 1: the region drawn upside down
    std::uint8_t mirrorX = 0; // 1: the region drawn mirrored left to right
    std::uint8_t fillModeX = 0; // 0 stretch, 1 tile
    std::uint8_t fillModeY = 0; // 0 stretch, 1 tile, vertically
    C_Vector2D extra3; // stored and copied, read by no drawing
    std::uint8_t extra4 = 0; // stored and copied, read by no drawing
    C_Color color; // stored and copied, read by no drawing
    ColorSource colorSource = 0; // stored and copied, read by no drawing
    std::uint8_t extra5 = 0; // stored and copied, read by no drawing
};
