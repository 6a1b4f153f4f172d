// The graphics API's built-in image drawing: DrawImage through the source's
// draw handler or the image blit, DrawDecal through the framed-image drawing.
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "render/draw/Blit.h"
#include "render/draw/FramedImage.h"

bool DrawImageBuiltIn(C_Surface* target, C_Surface* source, const C_Rect* sourceRect,
                      const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                      float value, DrawParams* params)
{
    return DrawSurface(source, target, sourceRect, viewport, clip, position, value, params);
}

bool DrawDecalBuiltIn(C_Surface* target, C_Surface* source, const C_Rect* sourceRect,
                      const C_Rect* destRect, const C_Rect* viewport, const C_Rect* clip,
                      const C_Vector2D& position, float value, DrawParams* params)
{
    return DrawFramedImage(source, target, sourceRect, viewport, clip, position, value, params,
                           destRect);
}
