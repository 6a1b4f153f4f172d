// Test helpers for the image drawing: source surfaces whose images serve
// as their own device copies, and pixel-by-pixel expectations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "render/DrawParams.h"
#include "render/RenderTestSupport.h"

// A source surface with channel images and device copies of the same
// size. The tests fill the device copies (what the drawing reads); the
// surface owns and deletes both, as it drops device copies with their
// channels.
struct TestSource {
    C_Image* colour = nullptr; // device copy of channel 1
    C_Image* alpha = nullptr; // device copy of channel 2
    C_Surface surface;

    TestSource(int width, int height, bool withColour = true, bool withAlpha = false)
    {
        if (withColour) {
            colour = NewImage(width, height);
            surface.SetChannelImage(NewImage(width, height), ChannelIds::Colour);
            surface.FindChannel(ChannelIds::Colour)->deviceCopy = colour;
        }
        if (withAlpha) {
            alpha = NewImage(width, height, PixelFormats::Grey8);
            surface.SetChannelImage(NewImage(width, height, PixelFormats::Grey8),
                                    ChannelIds::Alpha);
            surface.FindChannel(ChannelIds::Alpha)->deviceCopy = alpha;
        }
    }
    TestSource(const TestSource&) = delete;
    TestSource& operator=(const TestSource&) = delete;

    // A distinct opaque value per pixel: 0xFF, then x and y.
    static std::uint32_t Gradient(int x, int y)
    {
        return 0xFF000000u | std::uint32_t(x) << 8 | std::uint32_t(y);
    }
    void FillGradient()
    {
        for (int y = 0; y < colour->height; ++y)
            for (int x = 0; x < colour->width; ++x)
                SetPixel(*colour, x, y, Gradient(x, y));
    }
    void Fill(std::uint32_t value)
    {
        for (int y = 0; y < colour->height; ++y)
            for (int x = 0; x < colour->width; ++x)
                SetPixel(*colour, x, y, value);
    }
    void FillAlpha(std::uint8_t value)
    {
        for (int y = 0; y < alpha->height; ++y)
            for (int x = 0; x < alpha->width; ++x)
                SetPixel(*alpha, x, y, value);
    }
};

// A target surface that deletes itself.
struct TestTarget {
    C_Surface* surface;
    explicit TestTarget(int width, int height, bool withAlpha = false,
                        PixelFormat format = PixelFormats::Argb8888)
        : surface(NewTargetSurface(width, height, format, withAlpha))
    {
    }
    ~TestTarget() { delete surface; }
    TestTarget(const TestTarget&) = delete;
    TestTarget& operator=(const TestTarget&) = delete;

    C_Image& Colour() const { return *surface->FindImage(ChannelIds::Colour); }
    C_Image& Coverage() const { return *surface->FindImage(ChannelIds::Alpha); }
    std::uint32_t At(int x, int y) const { return PixelAt(Colour(), x, y); }
    void Fill(std::uint32_t value) const
    {
        for (int y = 0; y < Colour().height; ++y)
            for (int x = 0; x < Colour().width; ++x)
                SetPixel(Colour(), x, y, value);
    }
    // The colour pixels, then the coverage when the target has it.
    std::vector<std::uint32_t> Pixels() const
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < Colour().height; ++y)
            for (int x = 0; x < Colour().width; ++x)
                pixels.push_back(At(x, y));
        if (surface->FindImage(ChannelIds::Alpha) != nullptr)
            for (int y = 0; y < Coverage().height; ++y)
                for (int x = 0; x < Coverage().width; ++x)
                    pixels.push_back(PixelAt(Coverage(), x, y));
        return pixels;
    }
};

// Checks every pixel of the target against expect(x, y); stops at the
// first few mismatches.
inline void ExpectPixels(const TestTarget& target,
                         const std::function<std::uint32_t(int, int)>& expect)
{
    int failures = 0;
    for (int y = 0; y < target.Colour().height && failures < 5; ++y)
        for (int x = 0; x < target.Colour().width && failures < 5; ++x)
            if (target.At(x, y) != expect(x, y)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                              << target.At(x, y) << ", expected 0x" << expect(x, y);
                ++failures;
            }
}

// A record in the "initialised for use" state.
inline DrawParams Params() { return DrawParams(); }
