// Rasteriser speed against pixman doing the same work on the same sizes,
// the opaque fills against memset of the same bytes and the half-opacity
// fill against memcpy of them. Every fill case fills a 400 x 300 rectangle
// inside an 800 x 600 frame of PixelFormat 24 (pixman: a8r8g8b8 /
// x8r8g8b8, the same memory layout), all drawing into the very same
// buffers; the frame-sized fill covers the whole frame. A case's label
// names its peers ("peers: ..."), which the results table reads.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/Circle.h"
#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "render/raster/CircleRaster.h"
#include "render/raster/LineRaster.h"
#include "render/raster/RectRaster.h"

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;
constexpr int BoxX = 200, BoxY = 150, BoxWidth = 400, BoxHeight = 300;
constexpr int CircleRadius = 200;
constexpr int LineCount = 1000;

const C_Color Colour(0.2f, 0.6f, 0.9f, 1.0f);

// One colour buffer and one coverage buffer, drawn into by Velmora and by
// pixman alike, so that both meet the same memory and caches.
std::vector<std::uint32_t>& FramePixels()
{
    static std::vector<std::uint32_t> pixels(FrameWidth * FrameHeight);
    return pixels;
}

std::vector<std::uint8_t>& FrameCoverage()
{
    static std::vector<std::uint8_t> coverage(FrameWidth * FrameHeight);
    return coverage;
}

// Resets both buffers to the same starting contents.
void ResetFrame()
{
    std::fill(FramePixels().begin(), FramePixels().end(), 0x40404040u);
    std::vector<std::uint8_t>& coverage = FrameCoverage();
    for (std::size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = std::uint8_t(i * 7);
}

// A surface over the shared buffers; the application (this file) owns them.
struct VelmoraFrame {
    C_Image colour;
    C_Image alpha;
    std::unique_ptr<C_Surface> surface;

    explicit VelmoraFrame(bool withCoverage)
    {
        ResetFrame();
        WrapImageMemory(&colour, FrameWidth, FrameWidth * 4, FrameHeight, PixelFormats::Argb8888,
                        PixelFormats::None, FramePixels().data());
        surface = std::make_unique<C_Surface>(&colour);
        if (withCoverage) {
            WrapImageMemory(&alpha, FrameWidth, FrameWidth, FrameHeight, PixelFormats::Grey8,
                            PixelFormats::None, FrameCoverage().data());
            surface->SetChannelImage(&alpha, ChannelIds::Alpha);
        }
    }
};

void CountPixels(benchmark::State& state, std::int64_t pixelsPerIteration)
{
    // Reported as items per second: pixels written.
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
}

void RunFill(benchmark::State& state, float opacity, bool withCoverage, const char* peers,
             int x0 = BoxX, int y0 = BoxY, int width = BoxWidth, int height = BoxHeight)
{
    VelmoraFrame frame(withCoverage);
    const C_Rect box = AbsoluteRect(float(x0), float(y0), float(x0 + width), float(y0 + height));
    for (auto _ : state) {
        RasterFillRect(frame.surface.get(), box, Colour, nullptr, nullptr, 1, opacity);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(width) * height);
    state.SetLabel(peers);
}

// pixman images over the shared buffers.
struct PixmanFrame {
    pixman_image_t* colour = nullptr;
    pixman_image_t* alpha = nullptr;

    explicit PixmanFrame(pixman_format_code_t format)
    {
        ResetFrame();
        colour = pixman_image_create_bits(format, FrameWidth, FrameHeight, FramePixels().data(),
                                          FrameWidth * 4);
        alpha = pixman_image_create_bits(PIXMAN_a8, FrameWidth, FrameHeight,
                                         reinterpret_cast<std::uint32_t*>(FrameCoverage().data()),
                                         FrameWidth);
    }
    ~PixmanFrame()
    {
        pixman_image_unref(colour);
        pixman_image_unref(alpha);
    }
};

pixman_color_t PixmanColour(double alpha)
{
    // Premultiplied, 16 bits per channel.
    auto channel = [&](double value) { return std::uint16_t(value * alpha * 65535.0 + 0.5); };
    return pixman_color_t{channel(Colour.red), channel(Colour.green), channel(Colour.blue),
                          std::uint16_t(alpha * 65535.0 + 0.5)};
}

void BM_FillOpaque(benchmark::State& state)
{
    RunFill(state, 1.0f, false, "peers: BM_FillOpaque_Pixman BM_FillOpaque_Memset");
}

// The store limit of the same box: memset of its rows.
void BM_FillOpaque_Memset(benchmark::State& state)
{
    ResetFrame();
    std::uint32_t* first = FramePixels().data() + BoxY * FrameWidth + BoxX;
    for (auto _ : state) {
        for (int row = 0; row < BoxHeight; ++row)
            std::memset(first + row * FrameWidth, 0x80, BoxWidth * 4);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(BoxWidth) * BoxHeight);
}

// An opaque rectangle over the whole frame, and memset of the frame.
void BM_FillOpaqueFrame(benchmark::State& state)
{
    RunFill(state, 1.0f, false, "peers: BM_FillOpaqueFrame_Memset", 0, 0, FrameWidth, FrameHeight);
}

void BM_FillOpaqueFrame_Memset(benchmark::State& state)
{
    ResetFrame();
    for (auto _ : state) {
        std::memset(FramePixels().data(), 0x80, std::size_t(FrameWidth) * FrameHeight * 4);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(FrameWidth) * FrameHeight);
}

void BM_FillOpaque_Pixman(benchmark::State& state)
{
    PixmanFrame frame(PIXMAN_a8r8g8b8);
    const pixman_color_t colour = PixmanColour(1.0);
    const pixman_box32_t box{BoxX, BoxY, BoxX + BoxWidth, BoxY + BoxHeight};
    for (auto _ : state) {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, frame.colour, &colour, 1, &box);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(BoxWidth) * BoxHeight);
}

void BM_FillHalf(benchmark::State& state)
{
    RunFill(state, 0.5f, false, "peers: BM_FillHalf_Pixman BM_FillHalf_Memcpy");
}

// The memory traffic of a blend that reads and writes every pixel of the
// box once: memcpy of the box's rows from a second frame of the same layout.
void BM_FillHalf_Memcpy(benchmark::State& state)
{
    ResetFrame();
    static std::vector<std::uint32_t> source(std::size_t(FrameWidth) * FrameHeight, 0x20202020u);
    std::uint32_t* first = FramePixels().data() + BoxY * FrameWidth + BoxX;
    const std::uint32_t* from = source.data() + BoxY * FrameWidth + BoxX;
    for (auto _ : state) {
        for (int row = 0; row < BoxHeight; ++row)
            std::memcpy(first + row * FrameWidth, from + row * FrameWidth, BoxWidth * 4);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(BoxWidth) * BoxHeight);
}

// A solid source of alpha 0.5 OVER an x8r8g8b8 frame: the same per-pixel
// blend of colour into destination by one weight.
void BM_FillHalf_Pixman(benchmark::State& state)
{
    PixmanFrame frame(PIXMAN_x8r8g8b8);
    const pixman_color_t colour = PixmanColour(0.5);
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, frame.colour, 0, 0, 0, 0, BoxX,
                                 BoxY, BoxWidth, BoxHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    CountPixels(state, std::int64_t(BoxWidth) * BoxHeight);
}

void BM_FillHalfCoverage(benchmark::State& state)
{
    RunFill(state, 0.5f, true, "peers: BM_FillHalfCoverage_Pixman");
}

// The nearest pixman work to a blend that also keeps an 8-bit coverage
// image: the opaque colour through a solid 0.5 mask OVER the x8r8g8b8
// frame, plus the same OVER into an a8 coverage image, per iteration.
void BM_FillHalfCoverage_Pixman(benchmark::State& state)
{
    PixmanFrame frame(PIXMAN_x8r8g8b8);
    const pixman_color_t colour = PixmanColour(1.0);
    const pixman_color_t half{0, 0, 0, 0x8000};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, frame.colour, 0, 0, 0, 0, BoxX, BoxY,
                                 BoxWidth, BoxHeight);
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, frame.alpha, 0, 0, 0, 0, BoxX, BoxY,
                                 BoxWidth, BoxHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    pixman_image_unref(mask);
    CountPixels(state, std::int64_t(BoxWidth) * BoxHeight);
}

void BM_FilledCircle(benchmark::State& state)
{
    VelmoraFrame frame(false);
    C_Surface* surface = frame.surface.get();
    const C_Circle circle(C_Vector2D(FrameWidth / 2, FrameHeight / 2), CircleRadius);
    for (auto _ : state) {
        RasterCircle(surface, circle, Colour, nullptr, nullptr, 1);
        benchmark::ClobberMemory();
    }
    // About pi r^2 pixels per circle.
    CountPixels(state, std::int64_t(3.14159265 * CircleRadius * CircleRadius));
}

void BM_RandomLines(benchmark::State& state)
{
    VelmoraFrame frame(false);
    C_Surface* surface = frame.surface.get();
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(0.0f, float(FrameWidth));
    std::uniform_real_distribution<float> y(0.0f, float(FrameHeight));
    std::vector<C_Vector2D> ends;
    for (int i = 0; i < 2 * LineCount; ++i)
        ends.emplace_back(x(random), y(random));
    for (auto _ : state) {
        for (int i = 0; i < LineCount; ++i)
            RasterLine(ends[2 * i], surface, ends[2 * i + 1], Colour, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
}

} // namespace

BENCHMARK(BM_FillOpaque);
BENCHMARK(BM_FillOpaque_Pixman);
BENCHMARK(BM_FillOpaque_Memset);
BENCHMARK(BM_FillOpaqueFrame);
BENCHMARK(BM_FillOpaqueFrame_Memset);
BENCHMARK(BM_FillHalf);
BENCHMARK(BM_FillHalf_Pixman);
BENCHMARK(BM_FillHalf_Memcpy);
BENCHMARK(BM_FillHalfCoverage);
BENCHMARK(BM_FillHalfCoverage_Pixman);
BENCHMARK(BM_FilledCircle);
BENCHMARK(BM_RandomLines);
