// C_Layer_Image: a layer that draws an image of the desktop's graphics
// collection, or a part of it, at an anchored point of the decal frame.
// It names the image by index and owns only its own fields. Owned by its
// decal's layer collection; drawing thread only.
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

class C_Layer_Image : public C_Object {
public:
    C_Layer_Image() = default;
    C_Layer_Image(const C_Layer_Image&) = delete;
    C_Layer_Image& operator=(const C_Layer_Image&) = delete;

    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::LayerImage; }
    using C_Object::CopyTo;
    // Copies every field into the destination.
    virtual void CopyTo(C_Layer_Image* destination);

    // Draws entry imageIndex of the graphics collection; an index out of
    // range or an entry that is not a surface draws nothing.
    void Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
              const C_Widget* widget);

    C_Vector2D position; // its anchor places it in the frame
    C_Rect source; // in image pixels
    std::uint32_t imageIndex = 0; // the image's index in the desktop's graphics
    C_String imageName; // stored and copied, read by no drawing
    C_Vector2D extra1; // stored and copied, read by no drawing
    float angle = 0; // degrees
    float opacity = 0; // times the widget opacity
    std::uint8_t mirrorY = 0; // 1: drawn upside down
    std::uint8_t mirrorX = 0; // 1: drawn mirrored left to right
    C_Vector2D hotspot; // the image's point that lands on the position
    std::uint8_t extra2 = 0; // stored and copied, read by no drawing
    C_Color color; // stored and copied, read by no drawing
    ColorSource colorSource = 0; // stored and copied, read by no drawing
    std::uint8_t extra3 = 0; // stored and copied, read by no drawing
};
