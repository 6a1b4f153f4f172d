// What the gallery's frame shows beneath its widgets, on the right of the
// page: text in every alignment, images drawn every way the image drawing
// allows, framed images, points, lines and circles; and under the widgets
// on the left, both fonts at every size they are rendered at. Every sample is one
// call of a graphics API operation with the arguments it shows; the
// tables in GallerySamples.cpp say which. Frame loop thread only.
#pragma once

#include <cstdint>

#include "core/ValueTypes.h"

class C_GraphicApi;
class C_Surface;

// The page's background.
inline const C_Color PageColour(0.80f, 0.84f, 0.88f, 1.0f);
// The picture the image samples draw, square.
inline constexpr std::int32_t SpriteSize = 48;

// Draws the picture into the surface with the API's own operations (the
// API draws into the surface for a moment instead of its frame) and
// prepares the surface for drawing. The API must be in a frame. False
// when nothing could be drawn (no surface or no frame yet).
bool DrawSprite(C_GraphicApi* api, C_Surface* sprite);
// Draws every sample; the API must be in a frame.
void DrawSamples(C_GraphicApi* api);
