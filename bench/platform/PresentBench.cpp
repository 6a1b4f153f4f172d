// Presentation of an 800 x 600 bottom-up frame into an 800 x 600 client
// area of the in-memory backend (the copy that every frame ends with), for
// each depth a window presents, beside memcpy of the client area's bytes in
// the same run. A case's label names its peers ("peers: ..."), which the
// results table reads. Items are pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image/Image.h"
#include "platform/Backend.h"
#include "platform/BitmapCopy.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;

void Present(benchmark::State& state, PixelFormat format, bool wide)
{
    InstallBackend(std::make_unique<MemoryBackend>());
    C_Window window;
    window.geometry = C_Rect(0, 0, FrameWidth, FrameHeight, 0, 0, C_Vector2D());
    window.Open();
    C_Image frame;
    CreateImage(&frame, FrameWidth, FrameHeight, format, PixelFormats::None);
    frame.bottomUp = 1;
    for (std::uint32_t i = 0; i < frame.pixelBytes; ++i)
        frame.pixels[i] = std::uint8_t(i * 7 + (i >> 9));
    const bool saved = UseWideBitmapRows;
    UseWideBitmapRows = UseWideBitmapRows && wide;
    for (auto _ : state) {
        PresentImage(&frame, &window, C_Vector2D(0, 0));
        benchmark::ClobberMemory();
    }
    UseWideBitmapRows = saved;
    window.Close();
    state.SetItemsProcessed(state.iterations() * FrameWidth * FrameHeight);
    state.SetLabel("peers: BM_Present_Memcpy");
}

void BM_Present_Format24(benchmark::State& state) { Present(state, PixelFormats::Argb8888, true); }
BENCHMARK(BM_Present_Format24);

void BM_Present_Format24_Plain(benchmark::State& state)
{
    Present(state, PixelFormats::Argb8888, false);
}
BENCHMARK(BM_Present_Format24_Plain);

void BM_Present_Format21(benchmark::State& state) { Present(state, PixelFormats::Rgb888, true); }
BENCHMARK(BM_Present_Format21);

void BM_Present_Format14(benchmark::State& state) { Present(state, PixelFormats::Rgb565, true); }
BENCHMARK(BM_Present_Format14);

void BM_Present_Format14_Plain(benchmark::State& state)
{
    Present(state, PixelFormats::Rgb565, false);
}
BENCHMARK(BM_Present_Format14_Plain);

// The limit: the client area's bytes copied once.
void BM_Present_Memcpy(benchmark::State& state)
{
    std::vector<std::uint32_t> frame(FrameWidth * FrameHeight, 1), client(FrameWidth * FrameHeight);
    for (auto _ : state) {
        std::memcpy(client.data(), frame.data(), frame.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FrameWidth * FrameHeight);
}
BENCHMARK(BM_Present_Memcpy);

} // namespace
