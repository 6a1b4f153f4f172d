#include "gui/LayerDrawing.h"

#include "gui/LayerBrush.h"
#include "gui/LayerImage.h"
#include "gui/LayerRect.h"
#include "gui/LayerText.h"

void DrawLayer(const GuiDrawContext& context, C_GraphicApi* api, C_Object* layer,
               const DecalFrame& frame, const C_Widget* widget)
{
    if (layer == nullptr)
        return;
    // The class id names the kind; the casts guard against an object of
    // another class answering a layer's id.
    switch (layer->GetClassId()) {
    case ClassIds::LayerRect:
        if (auto* rect = ObjectAs<C_Layer_Rect>(layer))
            rect->Draw(context, api, frame, widget);
        break;
    case ClassIds::LayerText:
        if (auto* text = ObjectAs<C_Layer_Text>(layer))
            text->Draw(context, api, frame, widget);
        break;
    case ClassIds::LayerImage:
        if (auto* image = ObjectAs<C_Layer_Image>(layer))
            image->Draw(context, api, frame, widget);
        break;
    case ClassIds::LayerBrush:
        if (auto* brush = ObjectAs<C_Layer_Brush>(layer))
            brush->Draw(context, api, frame, widget);
        break;
    default: break; // lines, zones and other objects draw nothing
    }
}
