// Private to gui/: the DrawParams record image and brush layers draw with,
// and the lookup of their image in the desktop's graphics collection.
#pragma once

#include <cstdint>

#include "core/Collection.h"
#include "render/DrawParams.h"
#include "render/Surface.h"

// A record with its defaults and the settings every layer image shares:
// scale 1, no wrapping, no tile offset, no filter, key, tint, brightness
// or contrast (their colours set, their switches off).
inline DrawParams LayerDrawParams(float angle, float opacity, std::uint8_t mirrorX,
                                  std::uint8_t mirrorY)
{
    DrawParams params;
    params.scale = C_Vector2D(1, 1);
    params.angle = angle;
    params.tileOffset = C_Vector2D(0, 0, 0);
    params.mirrorX = mirrorX;
    params.mirrorY = mirrorY;
    params.wrapX = 0;
    params.wrapY = 0;
    params.fillModeX = 0;
    params.fillModeY = 0;
    params.opacity = opacity;
    params.filter = 0;
    params.keyColour = C_Color(1.0f, 0.0f, 1.0f, 1.0f);
    params.keyEnabled = 0;
    params.tintColour = C_Color(1.0f, 0.0f, 0.0f, 1.0f);
    params.tintEnabled = 0;
    params.brightnessEnabled = 0;
    params.contrastEnabled = 0;
    return params;
}

// Entry `index` of the graphics collection when it is a surface; none for
// an index out of range, an empty entry or an object of another class.
inline C_Surface* LayerImageAt(const C_Collection* graphics, std::uint32_t index)
{
    if (graphics == nullptr)
        return nullptr;
    return ObjectAs<C_Surface>(graphics->At(index));
}
