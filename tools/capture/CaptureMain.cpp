// velmora_capture: runs the demo's real start-up and frame loop on the
// in-memory platform backend, with a scripted clock, and writes chosen
// frames of the presented client area as PNG files. Prints what the demo
// prints.
//
//   velmora_capture [--frames N] [--at PASS=SECONDS]... [--precision low|high]
//                   [--out DIR] [input options]...
//
// Passes count from 0. A pass named by --at gets exactly that elapsed time
// and is written as DIR/frame-PASS.png (DIR is created when missing); the
// other passes step at 60 Hz. The input options (InputScript) queue mouse
// and keyboard input before a pass takes its message; the loop handles one
// message a pass, as the real window does.
// Every pass lasts exactly 1/60 s on the scripted clock, so the rate
// read-out of every pass after the first shows "Fps: 60.000000".
// After the last pass Escape is pressed and released, which ends the demo
// as a user would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "demo/AppMain.h"
#include "demo/DemoState.h"
#include "platform/Backend.h"
#include "platform/Thread.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "tools/common/InputScript.h"
#include "tools/common/ScriptedClock.h"

namespace {

struct CaptureOptions {
    int frames = 1;
    std::map<int, double> captures; // pass -> elapsed time
    int precision = -1;
    std::string outputDirectory = ".";
    InputScript input;
};

int Usage(const char* message)
{
    std::fprintf(stderr, "velmora_capture: %s\n", message);
    std::fprintf(stderr,
                 "usage: velmora_capture [--frames N] [--at PASS=SECONDS]... "
                 "[--precision low|high] [--out DIR] [input options]...\n"
                 "input options, each at a pass of the frame loop:\n%s",
                 InputScript::Usage());
    return 2;
}

bool ParseCapture(const char* text, CaptureOptions& options)
{
    char* end = nullptr;
    long pass = std::strtol(text, &end, 10);
    if (end == text || *end != '=' || pass < 0)
        return false;
    const char* time = end + 1;
    double seconds = std::strtod(time, &end);
    if (end == time || *end != '\0')
        return false;
    options.captures[int(pass)] = seconds;
    return true;
}

bool ParseOptions(int argc, char** argv, CaptureOptions& options, std::string& problem)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) {
            problem = "an option is missing its value";
            return false;
        }
        ++i;
        InputScript::Parse input = options.input.AddOption(option, value, problem);
        if (input == InputScript::Parse::Bad)
            return false;
        if (input == InputScript::Parse::Taken)
            continue;
        if (option == "--frames") {
            options.frames = std::atoi(value);
            if (options.frames < 1) {
                problem = "--frames needs a positive count";
                return false;
            }
        } else if (option == "--at") {
            if (!ParseCapture(value, options)) {
                problem = "--at takes PASS=SECONDS";
                return false;
            }
        } else if (option == "--precision") {
            options.precision = std::strcmp(value, "high") == 0 ? 1
                : std::strcmp(value, "low") == 0                ? 0
                                                                : -2;
            if (options.precision == -2) {
                problem = "--precision is low or high";
                return false;
            }
        } else if (option == "--out") {
            options.outputDirectory = value;
        } else {
            problem = "unknown option";
            return false;
        }
    }
    if (options.captures.empty())
        options.captures[0] = 0;
    if (options.captures.rbegin()->first >= options.frames)
        options.frames = options.captures.rbegin()->first + 1;
    if (options.input.LastPass() >= options.frames)
        options.frames = options.input.LastPass() + 1;
    return true;
}

// The presented client area of the window, written as DIR/frame-PASS.png.
bool WriteFrame(MemoryBackend& backend, int pass, const std::string& directory)
{
    std::string path = directory + "/frame-" + std::to_string(pass) + ".png";
    bool written = WriteClientFrame(backend, Demo.mainWindow, path);
    if (written)
        std::printf("\n[capture] pass %d written to %s", pass, path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    std::string problem;
    if (!ParseOptions(argc, argv, options, problem))
        return Usage(problem.c_str());
    std::error_code error;
    std::filesystem::create_directories(options.outputDirectory, error);
    if (error)
        return Usage(("cannot create " + options.outputDirectory).c_str());

    auto owned = std::make_unique<MemoryBackend>();
    MemoryBackend& backend = *owned;
    InstallBackend(std::move(owned));
    ScriptedClock clock(backend);

    bool failed = false;
    FrameLoopHooks hooks;
    hooks.forcedPrecision = options.precision;
    hooks.beforePass = [&](int pass) {
        if (Demo.mainWindow != nullptr)
            options.input.Deliver(backend, Demo.mainWindow->platform.window, pass);
    };
    hooks.elapsedTime = [&](int pass) {
        auto capture = options.captures.find(pass);
        return capture != options.captures.end() ? capture->second : ScriptedClock::PassTime(pass);
    };
    hooks.afterFrame = [&](int pass) {
        clock.EndPass();
        if (options.captures.count(pass) && !WriteFrame(backend, pass, options.outputDirectory))
            failed = true;
        if (pass + 1 == options.frames)
            backend.InjectKeyStroke(VirtualKeys::Escape);
    };
    SetFrameLoopHooks(&hooks);

    RegisterThread(AppMain);
    StartThreads();
    std::int32_t result = GetThreadExitCode(0);
    ClearThreadTable();
    SetFrameLoopHooks(nullptr);
    std::printf("\n");
    if (result != 1)
        return 1;
    return failed ? 1 : 0;
}
