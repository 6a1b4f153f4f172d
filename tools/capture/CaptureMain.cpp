// velmora_capture: runs the demo's real start-up and frame loop on the
// in-memory platform backend, with a scripted clock, and writes chosen
// frames of the presented client area as PNG files. Prints what the demo
// prints.
//
//   velmora_capture [--frames N] [--at PASS=SECONDS]... [--precision low|high]
//                   [--out DIR] [input options]...   (--help lists them all)
//
// Passes count from 0. A pass named by --at gets exactly that elapsed time
// and is written as DIR/frame-PASS.png (DIR is created when missing); the
// other passes step at 60 Hz. The input options (InputScript) queue mouse
// and keyboard input before a pass takes its message; the loop handles one
// message a pass, as the real window does. A pass named by --at or an
// input option past --frames lengthens the run to that pass. --precision
// selects the option button of that precision at start-up, as a click
// would, and the buttons choose from then on as they do for a user.
// Every pass lasts exactly 1/60 s on the scripted clock, so the rate
// read-out of every pass after the first shows "Fps: 60.000000".
// After the last pass Escape is pressed and released, which ends the demo
// as a user would.
//
// Numbers are whole-string and range checked (StrictNumbers): N from 1 to
// PassLimit, passes below PassLimit, SECONDS finite from 0 to
// LargestSeconds. Frames are written whole or not at all (AtomicFile). An
// interrupt, SIGTERM or a hang-up ends the run as it ends the demo (the
// frame being written is finished, the peak memory line printed) and says
// so; so does output that cannot be written (StandardOutput), but quietly
// for a closed pipe. Exit code 0 after the run (and after --help), 1 when
// the demo failed, a frame or the output could not be written or a signal
// ended the run, 2 for bad arguments.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "demo/AppMain.h"
#include "demo/DemoState.h"
#include "platform/Backend.h"
#include "platform/TerminationSignals.h"
#include "platform/Thread.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "tools/common/CommandLine.h"
#include "tools/common/InputScript.h"
#include "tools/common/ScriptedClock.h"
#include "tools/common/StandardOutput.h"
#include "tools/common/StrictNumbers.h"

namespace {

constexpr const char* ProgramName = "velmora_capture";
constexpr int BadArguments = 2;
constexpr int Failed = 1;
constexpr int NoPrecision = -1;

struct CaptureOptions {
    int frames = 1;
    std::map<int, double> captures; // pass -> elapsed time
    int precision = NoPrecision;
    std::string outputDirectory = ".";
    InputScript input;
};

bool TakeFrames(const std::string& value, CaptureOptions& options, std::string& problem)
{
    if (ParsePassCount(value, options.frames))
        return true;
    problem = "the number of passes is not " + PassCountRangeText();
    return false;
}

// PASS=SECONDS; a later --at of the same pass replaces the time.
bool TakeCapture(const std::string& value, CaptureOptions& options, std::string& problem)
{
    const std::size_t equals = value.find('=');
    int pass = 0;
    double seconds = 0;
    if (equals == std::string::npos)
        problem = "the value is not PASS=SECONDS";
    else if (!ParsePass(std::string_view(value).substr(0, equals), pass))
        problem = "the pass is not " + PassRangeText();
    else if (!ParseSeconds(std::string_view(value).substr(equals + 1), seconds))
        problem = "the time is not " + SecondsRangeText();
    else
        options.captures[pass] = seconds;
    return problem.empty();
}

bool TakePrecision(const std::string& value, CaptureOptions& options, std::string& problem)
{
    if (value == "low" || value == "high") {
        options.precision = value == "high" ? Precisions::High : Precisions::Low;
        return true;
    }
    problem = "the precision is low or high";
    return false;
}

void AddOptions(CLI::App& app, CaptureOptions& options)
{
    AddValueOption(app, "--frames", "N",
                   "passes of the frame loop to run (default 1); a pass that --at or an "
                   "input option names past N lengthens the run to it",
                   [&](const std::string& value, std::string& problem) {
                       return TakeFrames(value, options, problem);
                   });
    AddValueOption(app, "--at", "PASS=SECONDS",
                   "capture pass PASS (from 0), given exactly this elapsed time, as "
                   "DIR/frame-PASS.png; other passes step at 60 Hz (default: pass 0 at 0 s)",
                   [&](const std::string& value, std::string& problem) {
                       return TakeCapture(value, options, problem);
                   });
    AddValueOption(app, "--precision", "low|high",
                   "the height-map precision to start with: its option button (\"Low Velmora\" "
                   "or \"High Velmora\") is selected at start-up as a click on it would, so "
                   "the frames show the option they draw; clicks then change it as usual",
                   [&](const std::string& value, std::string& problem) {
                       return TakePrecision(value, options, problem);
                   });
    AddValueOption(app, "--out", "DIR",
                   "where the PNG files go, created when missing (default: the current folder)",
                   [&](const std::string& value, std::string&) {
                       options.outputDirectory = value;
                       return true;
                   });
    options.input.AddCommandLineOptions(app);
}

// Every pass named runs: the last capture and the last input lengthen the
// run. All stay below PassLimit, so the run does too.
void LengthenToNamedPasses(CaptureOptions& options)
{
    if (options.captures.empty())
        options.captures[0] = 0;
    if (options.captures.rbegin()->first >= options.frames)
        options.frames = options.captures.rbegin()->first + 1;
    if (options.input.LastPass() >= options.frames)
        options.frames = options.input.LastPass() + 1;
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

// Runs the demo with the options' passes, captures and input; the exit
// code of the run.
int RunCapture(CaptureOptions& options)
{
    auto owned = std::make_unique<MemoryBackend>();
    MemoryBackend& backend = *owned;
    InstallBackend(std::move(owned));
    ScriptedClock clock(backend);
    InstallTerminationSignals();

    bool failed = false;
    // Set when the output is lost: the quit message then ends the loop, as
    // a termination signal's does, and no more input is queued before it.
    bool ending = false;
    int passesRun = 0;
    FrameLoopHooks hooks;
    hooks.startPrecision = options.precision;
    hooks.beforePass = [&](int pass) {
        if (Demo.mainWindow != nullptr && !ending && ReceivedTerminationSignal() == 0)
            options.input.Deliver(backend, Demo.mainWindow->platform.window, pass);
    };
    hooks.elapsedTime = [&](int pass) {
        auto capture = options.captures.find(pass);
        return capture != options.captures.end() ? capture->second : ScriptedClock::PassTime(pass);
    };
    hooks.afterFrame = [&](int pass) {
        clock.EndPass();
        passesRun = pass + 1;
        if (options.captures.count(pass) && !WriteFrame(backend, pass, options.outputDirectory))
            failed = true;
        if (!ending && StandardOutputFailed()) {
            ending = true;
            backend.PostQuitMessage(0);
        }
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
    if (const int signal = ReceivedTerminationSignal()) {
        std::fprintf(stderr, "%s: ended by %s after %d of %d passes\n", ProgramName,
                     TerminationSignalName(signal), passesRun, options.frames);
        return Failed;
    }
    return result != 1 || failed ? Failed : 0;
}

int ParseAndRun(int argc, char** argv)
{
    CaptureOptions options;
    CLI::App app("Runs the demo's start-up and frame loop on the in-memory backend with a "
                 "scripted clock (every pass 1/60 s) and writes chosen frames as PNG files. "
                 "After the last pass Escape is pressed and released. Exit code 0 after the "
                 "run, 1 when the demo failed, a frame or the output could not be written or "
                 "a signal ended the run, 2 for bad arguments.",
                 ProgramName);
    AddOptions(app, options);
    int exitCode = 0;
    if (!ParseCommandLine(app, argc, argv, BadArguments, exitCode))
        return exitCode;
    LengthenToNamedPasses(options);
    std::error_code error;
    std::filesystem::create_directories(options.outputDirectory, error);
    if (error)
        return RefuseArguments(
            app, "cannot create " + options.outputDirectory + ": " + error.message(), BadArguments);
    return RunCapture(options);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareStandardStreams();
    return FinishStandardOutput(ProgramName, ParseAndRun(argc, argv));
}
