/*
 * Paints an image from the desktop's graphics collection into a rectangle placed within a decal's
 * frame, with its own fill mode for each axis. Load, Save and CopyTo handle the same set of
 * fields, and Draw works from those fields without changing them, so a layer can be painted again
 * in a different frame.
 */
#include "gui/LayerBrush.h"

#include <new>

#include "core/ErrorState.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiStream.h"
#include "gui/LayerImageParams.h"
#include "gui/PayloadMarker.h"
#include "gui/Widget.h"
#include "render/GraphicApi.h"

C_Object* C_Layer_Brush::Clone()
{
    auto* copy = new (std::nothrow) C_Layer_Brush();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Layer_Brush::Load(C_Stream* stream, std::uint32_t)
{
    // A wrong class id fails the load before any field is touched.
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // A missing marker still counts as loaded, and the fields keep their present values.
    if (!ReadPayloadMarker(stream))
        return true;
    ReadObject(stream, rect);
    ReadObject(stream, source);
    ReadField(stream, imageIndex);
    ReadObject(stream, imageName);
    ReadObject(stream, extra1);
    ReadField(stream, angle);
    ReadField(stream, opacity);
    ReadObject(stream, extra2);
    ReadField(stream, mirrorY);
    ReadField(stream, mirrorX);
    ReadField(stream, fillModeX);
    ReadField(stream, fillModeY);
    ReadObject(stream, extra3);
    ReadField(stream, extra4);
    ReadObject(stream, color);
    ReadField(stream, colorSource);
    ReadField(stream, extra5);
    return true;
}

bool C_Layer_Brush::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    // The order is the stored format and must match Load step for step, mirrorY ahead of mirrorX
    // included; a field added to one needs the same place in the other.
    WriteObject(stream, rect);
    WriteObject(stream, source);
    WriteField(stream, imageIndex);
    WriteObject(stream, imageName);
    WriteObject(stream, extra1);
    WriteField(stream, angle);
    WriteField(stream, opacity);
    WriteObject(stream, extra2);
    WriteField(stream, mirrorY);
    WriteField(stream, mirrorX);
    WriteField(stream, fillModeX);
    WriteField(stream, fillModeY);
    WriteObject(stream, extra3);
    WriteField(stream, extra4);
    WriteObject(stream, color);
    WriteField(stream, colorSource);
    WriteField(stream, extra5);
    return true;
}

void C_Layer_Brush::CopyTo(C_Layer_Brush* destination)
{
    if (destination == nullptr || destination == this)
        return;
    // Clone relies on this list: a field left out would keep its default in the clone.
    destination->rect = rect;
    destination->source = source;
    destination->imageIndex = imageIndex;
    imageName.CopyTo(&destination->imageName);
    destination->extra1 = extra1;
    destination->angle = angle;
    destination->opacity = opacity;
    destination->extra2 = extra2;
    destination->mirrorY = mirrorY;
    destination->mirrorX = mirrorX;
    destination->fillModeX = fillModeX;
    destination->fillModeY = fillModeY;
    destination->extra3 = extra3;
    destination->extra4 = extra4;
    destination->color = color;
    destination->colorSource = colorSource;
    destination->extra5 = extra5;
}

void C_Layer_Brush::Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
                         const C_Widget* widget)
{
    if (api == nullptr)
        return;
    // Opacities multiply: a layer at 0.5 in a widget at 0.5 is drawn at 0.25, and without a widget
    // the layer's own value stands.
    const float widgetOpacity = widget != nullptr ? widget->opacity : 1.0f;
    DrawParams params = LayerDrawParams(angle, opacity * widgetOpacity, mirrorX, mirrorY);
    // Set after LayerDrawParams so that it replaces whatever hotspot that returned.
    params.hotspot = C_Vector2D(0, 0, 0);
    params.fillModeX = fillModeX;
    params.fillModeY = fillModeY;
    const C_Rect none;
    // Resolved in a copy, because rect must keep its anchored offsets for the next paint. The
    // empty rectangles stand for neighbours, which a layer does not have here.
    C_Rect placed = rect;
    ResolveRect(&placed, frame, &none, &none);
    C_Surface* image = LayerImageAt(context.graphics, imageIndex);
    // The image is looked up by imageIndex at each paint, and without one nothing is drawn.
    if (image == nullptr)
        return;
    api->DrawDecal(image, &source, &placed, C_Vector2D(0, 0), 0.0f, &params);
}
