// The demo's per-frame cost: Relight over 512 x 512, and one whole frame
// (relight, prepare the device copy, clear, draw, present into the
// in-memory backend), each beside the plain memory traffic of the same
// bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "demo/AppMain.h"
#include "demo/BumpMap.h"
#include "demo/DemoState.h"
#include "gui/Desktop.h"
#include "image/Image.h"
#include "platform/Backend.h"
#include "platform/memory/MemoryBackend.h"

namespace {

constexpr int MapSize = 512;
constexpr std::size_t MapBytes = std::size_t(MapSize) * MapSize * 4;
constexpr std::size_t FrameBytes = std::size_t(800) * 600 * 4;

void BM_Relight(benchmark::State& state)
{
    C_Image height, normal, lit;
    CreateImage(&height, MapSize, MapSize, PixelFormats::Grey8, PixelFormats::None);
    CreateImage(&normal, MapSize, MapSize, PixelFormats::Rgba8888, PixelFormats::None);
    BuildHeightMap(&height);
    BuildNormalMap(&height, &normal);
    double t = 0;
    for (auto _ : state) {
        Relight(&normal, &lit, t);
        benchmark::DoNotOptimize(lit.pixels);
        t += 1.0 / 60;
    }
    state.SetItemsProcessed(state.iterations() * MapSize * MapSize);
}
BENCHMARK(BM_Relight);

// The limit for Relight: read the normal map once, write the lit map once.
void BM_RelightTraffic(benchmark::State& state)
{
    std::vector<std::uint8_t> in(MapBytes, 1), out(MapBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), MapBytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * MapSize * MapSize);
}
BENCHMARK(BM_RelightTraffic);

// One whole frame of the demo, with its GUI (`withGui` 1: the desktop lays
// out and paints the two option buttons) or without it (the desktop is
// set aside for the measured frames). Start-up reads the built data files
// from the demo's folder.
void RunWholeFrame(benchmark::State& state, bool withGui)
{
    InstallBackend(std::make_unique<MemoryBackend>());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DEMO_DIR);
    // The demo's banner would mix with the report: send it elsewhere.
    std::fflush(stdout);
    int report = dup(STDOUT_FILENO);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    bool started = StartDemo();
    std::fflush(stdout);
    dup2(report, STDOUT_FILENO);
    close(quiet);
    close(report);
    std::filesystem::current_path(previous);
    if (!started) {
        state.SkipWithError("the demo did not start");
        return;
    }
    RunDemoPass(0); // builds the maps once, as the first pass does
    C_Desktop* desktop = Demo.desktop;
    if (!withGui)
        Demo.desktop = nullptr;
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        RunDemoPass(t);
    }
    Demo.desktop = desktop;
    StopDemo();
    state.SetItemsProcessed(state.iterations());
}

void BM_WholeFrame(benchmark::State& state) { RunWholeFrame(state, true); }
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

void BM_WholeFrameWithoutGui(benchmark::State& state) { RunWholeFrame(state, false); }
BENCHMARK(BM_WholeFrameWithoutGui)->Unit(benchmark::kMicrosecond);

// The same frame as plain memory traffic: relight (1 MB in, 1 MB out),
// the device copy (1 MB in, 1 MB out), the clear (1.92 MB set), the opaque
// draw (1 MB in, 1 MB out) and the presentation (1.92 MB in, 1.92 MB out).
void BM_WholeFrameTraffic(benchmark::State& state)
{
    std::vector<std::uint8_t> normal(MapBytes, 1), lit(MapBytes), device(MapBytes),
        frame(FrameBytes), client(FrameBytes);
    for (auto _ : state) {
        std::memcpy(lit.data(), normal.data(), MapBytes);
        std::memcpy(device.data(), lit.data(), MapBytes);
        std::memset(frame.data(), 0x80, FrameBytes);
        for (int row = 0; row < MapSize; ++row)
            std::memcpy(frame.data() + (row + 30) * 3200 + 144 * 4, device.data() + row * 2048,
                        2048);
        std::memcpy(client.data(), frame.data(), FrameBytes);
        benchmark::DoNotOptimize(client.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeFrameTraffic)->Unit(benchmark::kMicrosecond);

} // namespace
