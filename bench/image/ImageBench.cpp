// The image layer's innermost loops against their peers in the same run:
// FillImage against pixman_fill and memset, ConvertImage against a pixman
// SRC composite between the matching formats, and the same-format copy
// against memcpy of the same bytes. Items are pixels. A case's label names
// its peers ("peers: ..."), which the results table reads.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>

#include "core/ValueTypes.h"
#include "image/ConvertImage.h"
#include "image/ConvertPlan.h"
#include "image/Image.h"
#include "image/ImageFill.h"

namespace {

constexpr int FillWidth = 800;
constexpr int FillHeight = 600;
constexpr int ConvertSize = 512;

void CountPixels(benchmark::State& state, int width, int height)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(width) * height);
}

void FillPattern(C_Image& image)
{
    for (std::uint32_t i = 0; i < image.pixelBytes; ++i)
        image.pixels[i] = std::uint8_t(i * 7 + (i >> 9));
}

// ---- Fills of the 800 x 600 frame: PixelFormat 24 (four bytes a pixel,
// the demo's background, whose bytes all differ) and 21 (three bytes).

// One frame image per format, shared by a fill and its peers, so that all
// of them write the very same memory.
C_Image& FrameOf(PixelFormat format)
{
    static C_Image frames[2];
    C_Image& frame = frames[format == PixelFormats::Rgb888 ? 1 : 0];
    if (frame.pixels == nullptr)
        CreateImage(&frame, FillWidth, FillHeight, format, PixelFormats::None);
    return frame;
}

void FillBench(benchmark::State& state, PixelFormat format, const char* peers)
{
    C_Image& frame = FrameOf(format);
    const C_Color colour(176, 196, 222);
    for (auto _ : state) {
        FillImage(colour, &frame);
        benchmark::DoNotOptimize(frame.pixels);
        benchmark::ClobberMemory();
    }
    CountPixels(state, FillWidth, FillHeight);
    state.SetLabel(peers);
}

void BM_FillImage_Format24(benchmark::State& state)
{
    FillBench(state, PixelFormats::Argb8888, "peers: BM_PixmanFill_a8r8g8b8 BM_Memset_800x600x4");
}
BENCHMARK(BM_FillImage_Format24);

void BM_FillImage_Format21(benchmark::State& state)
{
    FillBench(state, PixelFormats::Rgb888, "peers: BM_Memset_800x600x3");
}
BENCHMARK(BM_FillImage_Format21);

void BM_PixmanFill_a8r8g8b8(benchmark::State& state)
{
    C_Image& frame = FrameOf(PixelFormats::Argb8888);
    auto* bits = reinterpret_cast<std::uint32_t*>(frame.pixels);
    for (auto _ : state) {
        pixman_fill(bits, FillWidth, 32, 0, 0, FillWidth, FillHeight, 0xFFB0C4DEu);
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }
    CountPixels(state, FillWidth, FillHeight);
}
BENCHMARK(BM_PixmanFill_a8r8g8b8);

void MemsetBench(benchmark::State& state, PixelFormat format)
{
    C_Image& frame = FrameOf(format);
    for (auto _ : state) {
        std::memset(frame.pixels, 0xB0, frame.pixelBytes);
        benchmark::DoNotOptimize(frame.pixels);
        benchmark::ClobberMemory();
    }
    CountPixels(state, FillWidth, FillHeight);
}

void BM_Memset_800x600x4(benchmark::State& state) { MemsetBench(state, PixelFormats::Argb8888); }
BENCHMARK(BM_Memset_800x600x4);

void BM_Memset_800x600x3(benchmark::State& state) { MemsetBench(state, PixelFormats::Rgb888); }
BENCHMARK(BM_Memset_800x600x3);

// ---- Conversion of a 512 x 512 image.

void ConvertBench(benchmark::State& state, PixelFormat from, PixelFormat to, const char* peers,
                  ConvertRoute route = ConvertRoute::Fastest)
{
    C_Image source, destination;
    CreateImage(&source, ConvertSize, ConvertSize, from, PixelFormats::None);
    CreateImage(&destination, ConvertSize, ConvertSize, to, PixelFormats::None);
    FillPattern(source);
    for (auto _ : state) {
        ConvertImageVia(&destination, &source, route);
        benchmark::DoNotOptimize(destination.pixels);
        benchmark::ClobberMemory();
    }
    CountPixels(state, ConvertSize, ConvertSize);
    state.SetLabel(peers);
}

void PixmanSrcBench(benchmark::State& state, pixman_format_code_t from, int fromBytes,
                    pixman_format_code_t to)
{
    // The same buffers as the conversion benchmarks: images of the formats
    // pixman is given.
    C_Image sourceImage, destinationImage;
    CreateImage(&sourceImage, ConvertSize, ConvertSize,
                fromBytes == 2 ? PixelFormats::Rgb565 : PixelFormats::Rgba8888, PixelFormats::None);
    CreateImage(&destinationImage, ConvertSize, ConvertSize, PixelFormats::Argb8888,
                PixelFormats::None);
    FillPattern(sourceImage);
    auto* sourceBits = reinterpret_cast<std::uint32_t*>(sourceImage.pixels);
    auto* destinationBits = reinterpret_cast<std::uint32_t*>(destinationImage.pixels);
    pixman_image_t* source = pixman_image_create_bits(from, ConvertSize, ConvertSize, sourceBits,
                                                      ConvertSize * fromBytes);
    pixman_image_t* destination =
        pixman_image_create_bits(to, ConvertSize, ConvertSize, destinationBits, ConvertSize * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0,
                                 ConvertSize, ConvertSize);
        benchmark::DoNotOptimize(destinationBits);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(source);
    pixman_image_unref(destination);
    CountPixels(state, ConvertSize, ConvertSize);
}

void BM_ConvertImage_23to24(benchmark::State& state)
{
    ConvertBench(state, PixelFormats::Rgba8888, PixelFormats::Argb8888,
                 "peers: BM_PixmanSrc_r8g8b8a8_to_a8r8g8b8 BM_Memcpy_512x512x4");
}
BENCHMARK(BM_ConvertImage_23to24);

void BM_PixmanSrc_r8g8b8a8_to_a8r8g8b8(benchmark::State& state)
{
    PixmanSrcBench(state, PIXMAN_r8g8b8a8, 4, PIXMAN_a8r8g8b8);
}
BENCHMARK(BM_PixmanSrc_r8g8b8a8_to_a8r8g8b8);

void BM_ConvertImage_14to24(benchmark::State& state)
{
    ConvertBench(state, PixelFormats::Rgb565, PixelFormats::Argb8888,
                 "peers: BM_PixmanSrc_r5g6b5_to_a8r8g8b8");
}
BENCHMARK(BM_ConvertImage_14to24);

// The same with the rows built for the baseline instruction set, as on a
// processor without 256-bit vectors.
void BM_ConvertImage_14to24_Baseline(benchmark::State& state)
{
    ConvertBench(state, PixelFormats::Rgb565, PixelFormats::Argb8888,
                 "peers: BM_PixmanSrc_r5g6b5_to_a8r8g8b8", ConvertRoute::Baseline);
}
BENCHMARK(BM_ConvertImage_14to24_Baseline);

void BM_PixmanSrc_r5g6b5_to_a8r8g8b8(benchmark::State& state)
{
    PixmanSrcBench(state, PIXMAN_r5g6b5, 2, PIXMAN_a8r8g8b8);
}
BENCHMARK(BM_PixmanSrc_r5g6b5_to_a8r8g8b8);

// ---- Same-format copy of a 512 x 512 image in PixelFormat 24.

void BM_ConvertImage_24to24(benchmark::State& state)
{
    ConvertBench(state, PixelFormats::Argb8888, PixelFormats::Argb8888,
                 "peers: BM_Memcpy_512x512x4");
}
BENCHMARK(BM_ConvertImage_24to24);

void BM_Memcpy_512x512x4(benchmark::State& state)
{
    C_Image source, destination;
    CreateImage(&source, ConvertSize, ConvertSize, PixelFormats::Argb8888, PixelFormats::None);
    CreateImage(&destination, ConvertSize, ConvertSize, PixelFormats::Argb8888, PixelFormats::None);
    FillPattern(source);
    for (auto _ : state) {
        std::memcpy(destination.pixels, source.pixels, source.pixelBytes);
        benchmark::DoNotOptimize(destination.pixels);
        benchmark::ClobberMemory();
    }
    CountPixels(state, ConvertSize, ConvertSize);
}
BENCHMARK(BM_Memcpy_512x512x4);

} // namespace
