/*
 * Readies the shared RasterState for single-colour drawing; binding comes first because packing
 * the colour reads the bound target's format.
 */
#include "render/raster/SolidRaster.h"

#include "image/ImageFill.h"

bool SetUpSolidRaster(C_Surface* target, const C_Color& colour, const C_Rect* viewport,
                      const C_Rect* clip)
{
    if (!BindRasterTarget(target))
        return false;
    ComputeRasterBounds(viewport, clip);
    RasterState.packed = PackColor(RasterState.target.format.format, colour);
    return true;
}

void SplitPackedColour()
{
    const PixelFormatInfo& format = RasterState.target.format;
    const std::uint32_t packed = RasterState.packed;
    // Channels keep the target's depth: mask 0xF800 with shift 11 turns packed 0xF800 into 31, not
    // 255.
    RasterState.red = std::int32_t((packed & format.mask[RedChannel]) >> format.shift[RedChannel]);
    RasterState.green =
        std::int32_t((packed & format.mask[GreenChannel]) >> format.shift[GreenChannel]);
    RasterState.blue =
        std::int32_t((packed & format.mask[BlueChannel]) >> format.shift[BlueChannel]);
}
