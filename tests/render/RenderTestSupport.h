// Test helpers for the render layer: small images and surfaces, and the
// set of pixels that differ from a background.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"

using PixelSet = std::set<std::pair<int, int>>; // (x, y)

// A new image of the size and format, every byte zero.
inline C_Image* NewImage(int width, int height, PixelFormat format = PixelFormats::Argb8888)
{
    auto* image = new C_Image();
    CreateImage(image, width, height, format, PixelFormats::None);
    if (image->pixels != nullptr)
        std::memset(image->pixels, 0, image->pixelBytes);
    return image;
}

// Pixel (x, y) of an image by stored row (top-down unless noted).
inline std::uint32_t PixelAt(const C_Image& image, int x, int y)
{
    const std::uint8_t* row = image.pixels + std::ptrdiff_t(y) * image.pitch;
    switch (image.bitsPerPixel) {
    case 8: return row[x];
    case 16: return reinterpret_cast<const std::uint16_t*>(row)[x];
    case 32: return reinterpret_cast<const std::uint32_t*>(row)[x];
    default: return 0;
    }
}

inline void SetPixel(C_Image& image, int x, int y, std::uint32_t value)
{
    std::uint8_t* row = image.pixels + std::ptrdiff_t(y) * image.pitch;
    switch (image.bitsPerPixel) {
    case 8: row[x] = std::uint8_t(value); break;
    case 16: reinterpret_cast<std::uint16_t*>(row)[x] = std::uint16_t(value); break;
    case 32: reinterpret_cast<std::uint32_t*>(row)[x] = value; break;
    default: break;
    }
}

// Every pixel whose value is not `background`.
inline PixelSet ChangedPixels(const C_Image& image, std::uint32_t background = 0)
{
    PixelSet set;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (PixelAt(image, x, y) != background)
                set.insert({x, y});
    return set;
}

// Every pixel of the box x0 .. x1 - 1, y0 .. y1 - 1.
inline PixelSet BoxPixels(int x0, int y0, int x1, int y1)
{
    PixelSet set;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            set.insert({x, y});
    return set;
}

// An empty surface that owns a w x h colour image (and, when asked, an
// 8-bit coverage image), all zero.
inline C_Surface* NewTargetSurface(int width, int height,
                                   PixelFormat format = PixelFormats::Argb8888,
                                   bool withAlpha = false)
{
    auto* surface = new C_Surface();
    surface->SetChannelImage(NewImage(width, height, format), ChannelIds::Colour);
    if (withAlpha)
        surface->SetChannelImage(NewImage(width, height, PixelFormats::Grey8), ChannelIds::Alpha);
    return surface;
}

// A surface over a small colour image whose pixels lie at the start of a
// larger buffer: writes past the image's last pixel land in guard rows
// that the test can inspect, in every build.
struct GuardedTarget {
    static constexpr int GuardRows = 64;
    int width, height;
    std::vector<std::uint32_t> buffer; // the image's rows, then the guard rows
    C_Surface surface;

    GuardedTarget(int w, int h)
        : width(w)
        , height(h)
        , buffer(std::size_t(w) * std::size_t(h + GuardRows), 0)
    {
        auto* image = new C_Image();
        WrapImageMemory(image, w, w * 4, h, PixelFormats::Argb8888, PixelFormats::None,
                        buffer.data());
        surface.SetChannelImage(image, ChannelIds::Colour);
    }
    GuardedTarget(const GuardedTarget&) = delete;
    GuardedTarget& operator=(const GuardedTarget&) = delete;

    C_Image& Colour() { return *surface.FindImage(ChannelIds::Colour); }
    // The number of guard pixels that are no longer 0.
    int GuardWrites() const
    {
        int count = 0;
        for (std::size_t i = std::size_t(width) * std::size_t(height); i < buffer.size(); ++i)
            count += buffer[i] != 0;
        return count;
    }
};

inline const C_Color White{1.0f, 1.0f, 1.0f, 1.0f};
inline const C_Color Red{1.0f, 0.0f, 0.0f, 1.0f};
