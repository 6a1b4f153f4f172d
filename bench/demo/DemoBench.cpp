// The demo's costs: Relight over 512 x 512 and one whole frame (relight,
// prepare the device copy, clear, draw, present into the in-memory
// backend), each beside the plain memory traffic of the same bytes in the
// same run; and the start-up, as the capture tool runs it, up to the first
// presented frame. A case's label names the peers it is compared with
// ("peers: ..."), which the results table reads.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "demo/AppMain.h"
#include "demo/BumpMap.h"
#include "demo/DemoState.h"
#include "demo/RelightRows.h"
#include "gui/Desktop.h"
#include "image/Image.h"
#include "platform/Backend.h"
#include "platform/Thread.h"
#include "platform/VirtualKeys.h"
#include "platform/memory/MemoryBackend.h"

namespace {

constexpr int MapSize = 512;
constexpr std::size_t MapBytes = std::size_t(MapSize) * MapSize * 4;
constexpr std::size_t FrameBytes = std::size_t(800) * 600 * 4;

// Sends standard output elsewhere while it lives: the demo's console lines
// would mix with the report.
class QuietOutput {
public:
    QuietOutput()
    {
        std::fflush(stdout);
        report_ = dup(STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        close(quiet);
    }
    ~QuietOutput()
    {
        std::fflush(stdout);
        dup2(report_, STDOUT_FILENO);
        close(report_);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int report_ = -1;
};

void LightMaps(benchmark::State& state)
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
    state.SetLabel("peers: BM_RelightTraffic");
}

// The rows the processor runs: 512-bit ones where it has AVX-512.
void BM_Relight(benchmark::State& state) { LightMaps(state); }
BENCHMARK(BM_Relight);

// The 256-bit rows, as on processors with AVX2 but without AVX-512.
void BM_Relight256(benchmark::State& state)
{
    const bool saved = UseAvx512LightRows;
    UseAvx512LightRows = false;
    LightMaps(state);
    UseAvx512LightRows = saved;
}
BENCHMARK(BM_Relight256);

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
    bool started = false;
    {
        QuietOutput quiet; // the demo's banner would mix with the report
        started = StartDemo();
    }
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
    state.SetLabel("peers: BM_WholeFrameTraffic");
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

// Where the demo's data files are looked for: VELMORA_DATA_DIR when set,
// else the folder the demo program is built and run in.
std::filesystem::path DataDirectory()
{
    const char* asked = std::getenv("VELMORA_DATA_DIR");
    return asked != nullptr && *asked != 0 ? asked : VELMORA_DEMO_DIR;
}

// Start-up to the first presented frame, as the capture tool runs the
// demo on the in-memory backend without writing a picture: the thread
// table, AppMain's start-up (every data file the demo loads, from the
// data directory), the first pass with its map builds, up to the moment
// the frame has been presented. The shutdown that follows is not timed.
void BM_StartUp(benchmark::State& state)
{
    std::error_code error;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(DataDirectory(), error);
    if (error) {
        state.SkipWithError("the data directory cannot be entered");
        return;
    }
    for (auto _ : state) {
        auto owned = std::make_unique<MemoryBackend>();
        MemoryBackend& backend = *owned;
        InstallBackend(std::move(owned));
        std::chrono::steady_clock::time_point presented;
        FrameLoopHooks hooks;
        hooks.elapsedTime = [](int) { return 0.0; };
        hooks.afterFrame = [&](int) {
            presented = std::chrono::steady_clock::now();
            backend.InjectKeyStroke(VirtualKeys::Escape);
        };
        SetFrameLoopHooks(&hooks);
        std::int32_t result = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            QuietOutput quiet;
            RegisterThread(AppMain);
            StartThreads();
            result = GetThreadExitCode(0);
        }
        ClearThreadTable();
        SetFrameLoopHooks(nullptr);
        if (result != 1) {
            state.SkipWithError("the demo did not start");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(presented - start).count());
    }
    std::filesystem::current_path(before, error);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
