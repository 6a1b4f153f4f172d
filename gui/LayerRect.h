// C_Layer_Rect: a layer that fills a rectangle of the decal frame and
// outlines it with a one-pixel border. Held by a decal's layer collection,
// which owns it; used on the drawing thread only.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "gui/ColorSource.h"
#include "gui/DecalFrame.h"

class C_GraphicApi;
class C_Widget;
struct GuiDrawContext;

class C_Layer_Rect : public C_Object {
public:
    C_Layer_Rect() = default;
    C_Layer_Rect(const C_Layer_Rect&) = delete;
    C_Layer_Rect& operator=(const C_Layer_Rect&) = delete;

    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::LayerRect; }
    using C_Object::CopyTo;
    // Copies every stored field; none does nothing.
    virtual void CopyTo(C_Layer_Rect* destination);

    // Fills the rectangle shrunk by one on each side, then outlines the
    // whole rectangle, both at the colour's alpha times the widget opacity.
    void Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
              const C_Widget* widget);

    C_Rect rect; // placement in the decal frame
    C_Color fillColor; // the inner fill
    ColorSource fillSource = 0; // where fillColor comes from
    C_Color borderColor; // the one-pixel outline
    ColorSource borderSource = 0; // where borderColor comes from
    std::uint8_t fillFlag = 0; // handed to both fills as their last word
    std::uint32_t extra1 = 0; // stored and copied, read by no drawing
    std::uint8_t extra2 = 0; // stored and copied, read by no drawing
};
