#include "demo/BumpMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ValueTypes.h"
#include "image/Image.h"
#include "image/PixelFormat.h"

namespace {

constexpr int LensCentre = 256;

// Height of the cap at (dx, dy) from the centre, before quantisation.
float CapHeight(int dx, int dy)
{
    float d = float(std::sqrt(float(float(dy * dy) + float(dx * dx))));
    float r = float(d * 1.1f);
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
    light.Normalize();
    out[0] = int(256 * light.x);
    out[1] = int(256 * light.y);
    out[2] = int(256 * light.z);
}

// The per-pixel loop: six products, six arithmetic shifts, two clamps.
// The shifts are the same for every pixel of a call, which lets the
// compiler keep the loop in vector registers. The 32-bit products and
// clamps need more than the baseline instruction set to vectorise well, so
// the loop is also built for newer processors and picked at load time;
// the integer arithmetic gives the same pixels on every path.
__attribute__((target_clones("avx2", "sse4.1", "default"))) void
LightRow(const std::uint32_t* in, std::uint32_t* out, int width, const LightVectors& l,
         const PixelFormatInfo& info)
{
    const std::uint32_t rs = info.shift[RedChannel], gs = info.shift[GreenChannel],
                        bs = info.shift[BlueChannel];
    const std::uint32_t rm = info.mask[RedChannel], gm = info.mask[GreenChannel],
                        bm = info.mask[BlueChannel];
    const int l1x = l.light1[0], l1y = l.light1[1], l1z = l.light1[2];
    const int l2x = l.light2[0], l2y = l.light2[1], l2z = l.light2[2];
    for (int x = 0; x < width; ++x) {
        std::uint32_t p = in[x];
        int nx = 2 * int((p & rm) >> rs) - 256;
        int ny = 2 * int((p & gm) >> gs) - 256;
        int nz = 2 * int((p & bm) >> bs) - 256;
        int i1 = ((nz * l1z) >> 8) + ((ny * l1y) >> 8) + ((nx * l1x) >> 8);
        int i2 = ((nz * l2z) >> 8) + ((ny * l2y) >> 8) + ((nx * l2x) >> 8);
        i1 = std::clamp(i1, 0, 255);
        i2 = std::clamp(i2, 0, 255);
        out[x] = std::uint32_t(i2 >> 6) << bs | std::uint32_t(i2) << gs | std::uint32_t(i1) << rs;
    }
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
                row[x] = std::uint8_t(std::min(int(s), 255));
            } else {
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
    if (!CreateImage(litImage, normalImage->width, normalImage->height, normalImage->format,
                     normalImage->paletteFormat) ||
        !DescribeImage(litImage, &litInfo) || normalInfo.bitsPerPixel != 32)
        return;
    LightVectors lights = LightsAt(elapsedTime);
    for (int y = 0; y < normalImage->height; ++y)
        LightRow(reinterpret_cast<const std::uint32_t*>(RowOf(normalImage, y)),
                 reinterpret_cast<std::uint32_t*>(RowOf(litImage, y)), normalImage->width, lights,
                 normalInfo);
}
