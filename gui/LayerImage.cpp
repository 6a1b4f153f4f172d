/*
 * Implements an image layer that is stored in a stream, duplicated and drawn with the settings it
 * carries. Save and Load walk the same fields in the same order, and Clone relies on CopyTo, so a
 * new stored field has to be added to Load, Save and CopyTo alike. Draw combines the layer's
 * settings with the widget's opacity, resolves the position against the decal frame and hands the
 * image found by index to the graphics api.
 */
#include "gui/LayerImage.h"

#include <new>

#include "core/ErrorState.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiStream.h"
#include "gui/LayerImageParams.h"
#include "gui/PayloadMarker.h"
#include "gui/Widget.h"
#include "render/GraphicApi.h"

C_Object* C_Layer_Image::Clone()
{
    auto* copy = new (std::nothrow) C_Layer_Image();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Layer_Image::Load(C_Stream* stream, std::uint32_t)
{
    // Only a failed class id check makes this false; a payload without the marker returns true and
    // leaves the fields as they were.
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    if (!ReadPayloadMarker(stream))
        return true;
    ReadObject(stream, position);
    ReadObject(stream, source);
    ReadField(stream, imageIndex);
    ReadObject(stream, imageName);
    ReadObject(stream, extra1);
    ReadField(stream, angle);
    ReadField(stream, opacity);
    ReadField(stream, mirrorY);
    ReadField(stream, mirrorX);
    ReadObject(stream, hotspot);
    ReadField(stream, extra2);
    ReadObject(stream, color);
    ReadField(stream, colorSource);
    ReadField(stream, extra3);
    return true;
}

bool C_Layer_Image::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    WriteObject(stream, position);
    WriteObject(stream, source);
    WriteField(stream, imageIndex);
    WriteObject(stream, imageName);
    WriteObject(stream, extra1);
    WriteField(stream, angle);
    WriteField(stream, opacity);
    WriteField(stream, mirrorY);
    WriteField(stream, mirrorX);
    WriteObject(stream, hotspot);
    WriteField(stream, extra2);
    WriteObject(stream, color);
    WriteField(stream, colorSource);
    WriteField(stream, extra3);
    return true;
}

void C_Layer_Image::CopyTo(C_Layer_Image* destination)
{
    if (destination == nullptr || destination == this)
        return;
    destination->position = position;
    destination->source = source;
    destination->imageIndex = imageIndex;
    imageName.CopyTo(&destination->imageName);
    destination->extra1 = extra1;
    destination->angle = angle;
    destination->opacity = opacity;
    destination->mirrorY = mirrorY;
    destination->mirrorX = mirrorX;
    destination->hotspot = hotspot;
    destination->extra2 = extra2;
    destination->color = color;
    destination->colorSource = colorSource;
    destination->extra3 = extra3;
}

void C_Layer_Image::Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
                         const C_Widget* widget)
{
    if (api == nullptr)
        return;
    const float widgetOpacity = widget != nullptr ? widget->opacity : 1.0f;
    // A layer at 0.5 on a widget at 0.5 draws at 0.25. The call takes mirrorX first, whereas the
    // stream holds mirrorY first.
    DrawParams params = LayerDrawParams(angle, opacity * widgetOpacity, mirrorX, mirrorY);
    params.hotspot = hotspot;
    // Resolving a copy keeps the stored position anchored, so it can be resolved afresh on the
    // next draw.
    C_Vector2D placed = position;
    ResolvePoint(placed, frame);
    C_Surface* image = LayerImageAt(context.graphics, imageIndex);
    if (image == nullptr)
        return;
    api->DrawImage(image, &source, placed, 0.0f, &params);
}
