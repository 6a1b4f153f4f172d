/*
 * Builds a spherical height field, turns differences of neighbouring heights into a normal map,
 * and lights that map with two moving lights. Each public step reads what the one before left in
 * its image, so heights come before normals and normals before relighting. Relighting needs only
 * the normal map and a time, so it can be repeated without rebuilding the rest. The per-pixel
 * lighting runs in a row routine picked for the format and lights.
 */
#include "demo/BumpMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ValueTypes.h"
#include "demo/RelightRows.h"
#include "image/Image.h"
#include "image/PixelFormat.h"

namespace {

constexpr int LensCentre = 256;

// Height of the cap at (dx, dy) from the centre, before quantisation.
float CapHeight(int dx, int dy)
{
    float d = float(std::sqrt(float(float(dy * dy) + float(dx * dx))));
    float r = float(d * 1.1f);
    // Beyond about 231.8 pixels from the centre r stays at 255, leaving a flat rim of height
    // sqrt(65536 - 65025), about 22.6. Without the cap r would pass 256 and fabs would make the
    // surface rise again.
    if (r > 255)
        r = 255;
    float below = float(65536.0 - double(r) * double(r));
    return float(std::sqrt(float(std::fabs(below))));
}

bool DescribeImage(const C_Image* image, PixelFormatInfo* info)
{
    return image != nullptr && image->pixels != nullptr && GetPixelFormatInfo(image->format, info);
}

const std::uint8_t* RowOf(const C_Image* image, int row)
{
    return image->pixels + std::ptrdiff_t(row) * image->pitch;
}

std::uint8_t* RowOf(C_Image* image, int row)
{
    return image->pixels + std::ptrdiff_t(row) * image->pitch;
}

// One channel of a normal: trunc(abs(float(c * n * 128 + 127))).
std::uint32_t NormalChannel(float c, float n)
{
    // c * n lies within -1 to 1, so the result fits 0 to 255 and a zero component gives 127. For
    // gx 3 and gy 0, n is about 0.316 and the channels become 248, 127 and 167.
    return std::uint32_t(std::fabs(float(double(c) * n * 128.0 + 127.0)));
}

// The normal-map pixel for height differences gx and gy.
std::uint32_t NormalPixel(float gx, float gy, const PixelFormatInfo& info)
{
    float lengthSquared = float(1.0 + double(gx) * gx + double(gy) * gy);
    float n = float(1.0 / float(std::sqrt(lengthSquared)));
    return NormalChannel(gx, n) << info.shift[RedChannel] |
        NormalChannel(gy, n) << info.shift[GreenChannel] |
        NormalChannel(1.0f, n) << info.shift[BlueChannel];
}

template <typename Sample> Sample HeightAt(const C_Image* image, int row, int column)
{
    Sample value;
    // Copied bytewise, so the row needs no particular alignment for Sample.
    std::memcpy(&value, RowOf(image, row) + column * sizeof(Sample), sizeof value);
    return value;
}

void WriteNormals8(const C_Image* height, C_Image* normal, const PixelFormatInfo& info)
{
    for (int y = 1; y < height->height - 1; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(RowOf(normal, y - 1));
        const std::uint8_t* above = RowOf(height, y - 1);
        const std::uint8_t* here = RowOf(height, y);
        const std::uint8_t* below = RowOf(height, y + 1);
        for (int x = 1; x < height->width - 1; ++x) {
            // Left minus right and above minus below: a surface falling to the right gives a
            // positive gx, so normals lean downhill.
            float gx = float(int(here[x - 1]) - int(here[x + 1]));
            float gy = float(int(above[x]) - int(below[x]));
            out[x - 1] = NormalPixel(gx, gy, info);
        }
    }
}

void WriteNormals16(const C_Image* height, C_Image* normal, const PixelFormatInfo& info)
{
    // Each sample is scaled by 1/256 before the difference; both steps are exact.
    auto scaled = [&](int row, int column) {
        return double(HeightAt<std::uint16_t>(height, row, column)) / 256.0;
    };
    for (int y = 1; y < height->height - 1; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(RowOf(normal, y - 1));
        for (int x = 1; x < height->width - 1; ++x) {
            float gx = float(scaled(y, x - 1) - scaled(y, x + 1));
            float gy = float(scaled(y - 1, x) - scaled(y + 1, x));
            out[x - 1] = NormalPixel(gx, gy, info);
        }
    }
}

void IntegerLight(C_Vector3D light, int out[3])
{
    // z is 1 in both callers, so the length is never zero, and normalising keeps each scaled
    // component within -256 to 256, the range the narrow row routines require. At time 0 both
    // lights are (1, 0, 1), which becomes (181, 0, 181).
    light.Normalize();
    out[0] = int(256 * light.x);
    out[1] = int(256 * light.y);
    out[2] = int(256 * light.z);
}

} // namespace

void BuildHeightMap(C_Image* heightImage)
{
    PixelFormatInfo info;
    if (!DescribeImage(heightImage, &info) || (info.bitsPerPixel != 8 && info.bitsPerPixel != 16))
        return;
    for (int y = 0; y < heightImage->height; ++y) {
        std::uint8_t* row = RowOf(heightImage, y);
        for (int x = 0; x < heightImage->width; ++x) {
            float s = CapHeight(x - LensCentre, y - LensCentre);
            if (info.bitsPerPixel == 8) {
                // The centre height is exactly 256, which would wrap to 0 in a byte; the clamp
                // stores 255.
                row[x] = std::uint8_t(std::min(int(s), 255));
            } else {
                // At the centre s * 256 is 65536, one more than the sample holds.
                auto v = std::uint16_t(std::min(int(s * 256), 65535));
                std::memcpy(row + 2 * x, &v, sizeof v);
            }
        }
    }
}

void BuildNormalMap(const C_Image* heightImage, C_Image* normalImage)
{
    PixelFormatInfo heightInfo, normalInfo;
    if (!DescribeImage(heightImage, &heightInfo) || !DescribeImage(normalImage, &normalInfo))
        return;
    if (normalInfo.bitsPerPixel != 32 || normalImage->width < heightImage->width ||
        normalImage->height < heightImage->height)
        return;
    if (heightInfo.bitsPerPixel == 8)
        WriteNormals8(heightImage, normalImage, normalInfo);
    else if (heightInfo.bitsPerPixel == 16)
        WriteNormals16(heightImage, normalImage, normalInfo);
}

LightVectors LightsAt(double t)
{
    LightVectors lights;
    // x repeats every 4 seconds for the first light and every 8 for the second; y repeats after
    // about 6.7 and 3.4 seconds.
    IntegerLight(C_Vector3D(float(std::cos(t * 1.5707963267948966)),
                            float(std::sin(t * (0.3f * 3.141592653589793))), 1),
                 lights.light1);
    IntegerLight(C_Vector3D(float(std::cos(t * 0.7853981633974483)),
                            float(std::sin(t * (0.59f * 3.141592653589793))), 1),
                 lights.light2);
    return lights;
}

void Relight(const C_Image* normalImage, C_Image* litImage, double elapsedTime)
{
    PixelFormatInfo normalInfo, litInfo;
    if (!DescribeImage(normalImage, &normalInfo) || litImage == nullptr)
        return;
    // Sharing the format lets normalInfo describe both the pixels the row routine reads and those
    // it writes.
    if (!CreateImage(litImage, normalImage->width, normalImage->height, normalImage->format,
                     normalImage->paletteFormat) ||
        !DescribeImage(litImage, &litInfo) || normalInfo.bitsPerPixel != 32)
        return;
    LightVectors lights = LightsAt(elapsedTime);
    // Chosen once per call; every routine gives the same pixels.
    const LightRows lightRows = ChooseLightRows(normalInfo, lights);
    MapRows rows;
    rows.normals = normalImage->pixels;
    rows.normalPitch = normalImage->pitch;
    rows.lit = litImage->pixels;
    rows.litPitch = litImage->pitch;
    rows.width = normalImage->width;
    rows.height = normalImage->height;
    lightRows(rows, lights, normalInfo);
}
