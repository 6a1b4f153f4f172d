// velmora_gallery: the widget gallery.
//
//   velmora_gallery                      the gallery in a window
//   velmora_gallery --headless [--frames N] [--capture PASS]... [--out DIR]
//                   [input options]...   scripted passes on the in-memory
//                                        backend; DIR/frame-PASS.png
//   velmora_gallery --headless --scene NAME|all [--out DIR]
//                                        a named scene (or every one) as
//                                        DIR/NAME.png
//   velmora_gallery --preview FILE [--headless [--frames N] [--capture PASS]...
//                   [--out DIR] [input options]...]
//                                        one widget template or decal (or
//                                        its JSON) in every state it has,
//                                        reloaded when the file changes
//   velmora_gallery --help               every option and scene
//
// It reads its data files from the working directory (build/demo). On the
// scripted clock every pass lasts 1/60 s; the input options queue what a
// user's mouse and keyboard would produce before a pass takes its message.
// Headless, DIR is created when missing, and a pass named by --capture or
// an input option past --frames lengthens the run to that pass. Numbers
// are whole-string and range checked (StrictNumbers): N from 1 to
// PassLimit, passes below PassLimit. Frames are written whole or not at
// all (AtomicFile). An interrupt, SIGTERM or a hang-up ends the gallery as
// closing its window does (headless, the frame being written is finished
// and no scene after it runs) and says so; so does output that cannot be
// written (StandardOutput), but quietly for a closed pipe. Exit code 0
// after the run (and after --help), 1 when start-up failed, a frame or the
// output could not be written or a signal ended the run, 2 for bad
// arguments.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "gallery/GalleryApp.h"
#include "gallery/GalleryHeadless.h"
#include "gallery/GalleryPreview.h"
#include "gallery/GalleryState.h"
#include "platform/Backend.h"
#include "platform/DataFileSearch.h"
#include "platform/TerminationSignals.h"
#include "platform/memory/MemoryBackend.h"
#include "tools/common/CommandLine.h"
#include "tools/common/InputScript.h"
#include "tools/common/ScriptedClock.h"
#include "tools/common/StandardOutput.h"
#include "tools/common/StrictNumbers.h"

namespace {

constexpr const char* ProgramName = "velmora_gallery";
constexpr int BadArguments = 2;
constexpr int Failed = 1;

struct MainOptions {
    bool headless = false;
    int frames = 1;
    std::set<int> captures;
    std::string scene;
    std::string preview;
    std::string outputDirectory = ".";
    InputScript input;
};

bool TakeFrames(const std::string& value, MainOptions& options, std::string& problem)
{
    if (ParsePassCount(value, options.frames))
        return true;
    problem = "the number of passes is not " + PassCountRangeText();
    return false;
}

bool TakeCapture(const std::string& value, MainOptions& options, std::string& problem)
{
    int pass = 0;
    if (!ParsePass(value, pass)) {
        problem = "the pass is not " + PassRangeText();
        return false;
    }
    options.captures.insert(pass);
    return true;
}

bool TakeScene(const std::string& value, MainOptions& options, std::string& problem)
{
    if (value != "all" && FindGalleryScene(value) == nullptr) {
        problem = "there is no scene of that name (--help lists them)";
        return false;
    }
    options.scene = value;
    return true;
}

std::string SceneList()
{
    constexpr int NameColumn = 13;
    std::string list = "Scenes (--scene NAME):\n";
    for (const GalleryScene& scene : GalleryScenes()) {
        char name[NameColumn + 1];
        std::snprintf(name, sizeof name, "  %-*s", NameColumn - 2, scene.name);
        list += name + WrapText(scene.description, HelpWidth, NameColumn) + "\n";
    }
    return list;
}

void AddOptions(CLI::App& app, MainOptions& options)
{
    app.add_flag("--headless", options.headless,
                 "run on the in-memory backend with the scripted clock instead of a window; "
                 "every other option needs it");
    AddValueOption(app, "--frames", "N",
                   "passes of the frame loop to run (default 1); a pass that --capture or an "
                   "input option names past N lengthens the run to it",
                   [&](const std::string& value, std::string& problem) {
                       return TakeFrames(value, options, problem);
                   });
    AddValueOption(app, "--capture", "PASS",
                   "write pass PASS (from 0) as DIR/frame-PASS.png (default: the last pass)",
                   [&](const std::string& value, std::string& problem) {
                       return TakeCapture(value, options, problem);
                   });
    AddValueOption(app, "--scene", "NAME|all",
                   "run the named scene (or every one) and write its frame as DIR/NAME.png; "
                   "the other options but --out do not apply",
                   [&](const std::string& value, std::string& problem) {
                       return TakeScene(value, options, problem);
                   });
    AddValueOption(app, "--preview", "FILE",
                   "show FILE, a widget template or a decal (an object file, or its JSON as "
                   "velmora_inspect --json writes it, packed as velmora_pack packs it), on a page "
                   "of its own in every state it has (normal, hover, pressed, inactive, selected, "
                   "focused) at 100 % and enlarged, instead of the gallery; FILE and the PNG "
                   "files its JSON names are loaded again when they change, and an error keeps "
                   "the last good picture and shows the error on the page; with --headless the "
                   "passes are captured as usual, not with --scene",
                   [&](const std::string& value, std::string&) {
                       options.preview = value;
                       return true;
                   });
    AddValueOption(app, "--out", "DIR",
                   "where the PNG files go, created when missing (default: the current folder)",
                   [&](const std::string& value, std::string&) {
                       options.outputDirectory = value;
                       return true;
                   });
    // The theme reaches start-up as VELMORA_THEME does, which it replaces.
    AddValueOption(app, "--theme", "NAME",
                   "the look: light (the default) or a theme of the data folders, such as dark; "
                   "the only option that needs no --headless",
                   [](const std::string& value, std::string& problem) {
                       return SetDataTheme(value, problem) &&
                           setenv("VELMORA_THEME", value.c_str(), 1) == 0;
                   });
    options.input.AddCommandLineOptions(app);
    app.footer(SceneList());
}

bool WriteCapture(MemoryBackend& backend, C_Window* window, const std::string& path)
{
    bool written = WriteClientFrame(backend, window, path);
    if (written)
        std::printf("[gallery] %s written\n", path.c_str());
    return written;
}

// Output that cannot be written ends the run: the quit message ends the
// loop as a termination signal's does.
void EndOnLostOutput(PlatformBackend& backend)
{
    if (StandardOutputFailed())
        backend.PostQuitMessage(0);
}

// Says which termination signal cut the run short and how far it got.
int ReportTermination(const std::string& progress)
{
    std::fprintf(stderr, "%s: ended by %s%s\n", ProgramName,
                 TerminationSignalName(ReceivedTerminationSignal()), progress.c_str());
    return Failed;
}

std::string PassesText(int passesRun, int passes)
{
    return " after " + std::to_string(passesRun) + " of " + std::to_string(passes) + " passes";
}

bool RunScene(const GalleryScene& scene, const std::string& directory, int& passesRun)
{
    InputScript script;
    std::string problem;
    if (!SceneScript(scene, script, problem)) {
        std::fprintf(stderr, "%s: scene %s: %s\n", ProgramName, scene.name, problem.c_str());
        return false;
    }
    bool written = false;
    const std::string path = directory + "/" + scene.name + ".png";
    bool started = RunHeadlessGallery(script, scene.capturePass + 1,
                                      [&](int pass, MemoryBackend& backend, C_Window* window) {
                                          passesRun = pass + 1;
                                          if (pass == scene.capturePass)
                                              written = WriteCapture(backend, window, path);
                                          EndOnLostOutput(backend);
                                      });
    return started && written;
}

int RunScenes(const std::string& name, const std::string& directory)
{
    bool all = true;
    for (const GalleryScene& scene : GalleryScenes()) {
        if (name != "all" && name != scene.name)
            continue;
        int passesRun = 0;
        all = RunScene(scene, directory, passesRun) && all;
        if (ReceivedTerminationSignal() != 0)
            return ReportTermination(" in scene " + std::string(scene.name) +
                                     PassesText(passesRun, scene.capturePass + 1));
        if (StandardOutputFailed())
            return Failed;
    }
    return all ? 0 : Failed;
}

int RunHeadless(const CLI::App& app, MainOptions& options)
{
    std::error_code error;
    std::filesystem::create_directories(options.outputDirectory, error);
    if (error)
        return RefuseArguments(
            app, "cannot create " + options.outputDirectory + ": " + error.message(), BadArguments);
    InstallTerminationSignals();
    if (!options.scene.empty())
        return RunScenes(options.scene, options.outputDirectory);
    if (options.captures.empty())
        options.captures.insert(options.frames - 1);
    int passes =
        std::max({options.frames, *options.captures.rbegin() + 1, options.input.LastPass() + 1});
    bool failed = false;
    int passesRun = 0;
    bool started = RunHeadlessGallery(
        options.input, passes, [&](int pass, MemoryBackend& backend, C_Window* window) {
            passesRun = pass + 1;
            if (options.captures.count(pass) &&
                !WriteCapture(backend, window,
                              options.outputDirectory + "/frame-" + std::to_string(pass) + ".png"))
                failed = true;
            EndOnLostOutput(backend);
        });
    if (ReceivedTerminationSignal() != 0)
        return ReportTermination(PassesText(passesRun, passes));
    return started && !failed ? 0 : Failed;
}

// The gallery in a window, until it is closed, Escape is released or a
// termination signal arrives.
int RunInWindow()
{
    InstallTerminationSignals();
    if (!StartGallery())
        return Failed;
    GalleryLoopHooks hooks;
    hooks.afterFrame = [](int) { EndOnLostOutput(GetBackend()); };
    RunGalleryLoop(hooks);
    StopGallery();
    if (ReceivedTerminationSignal() != 0)
        return ReportTermination("");
    return 0;
}

int ParseAndRun(int argc, char** argv)
{
    MainOptions options;
    CLI::App app("The widget gallery: every widget kind of the GUI data and every drawing "
                 "feature of the graphics API on one page, in a window or headless. Exit code "
                 "0 after the run, 1 when start-up failed, a frame or the output could not be "
                 "written or a signal ended the run, 2 for bad arguments.",
                 ProgramName);
    AddOptions(app, options);
    int exitCode = 0;
    if (!ParseCommandLine(app, argc, argv, BadArguments, exitCode))
        return exitCode;
    std::size_t headlessOptions = 0; // the options that need --headless
    for (const CLI::Option* option : app.get_options())
        if (option->get_name() != "--preview" && option->get_name() != "--headless" &&
            option->get_name() != "--theme")
            headlessOptions += option->count();
    if (!options.headless && headlessOptions > 0)
        return RefuseArguments(app, "the options need --headless", BadArguments);
    if (!options.preview.empty() && !options.scene.empty())
        return RefuseArguments(app, "--preview does not go with --scene", BadArguments);
    std::unique_ptr<GalleryPreview> preview;
    if (!options.preview.empty()) {
        preview = std::make_unique<GalleryPreview>(options.preview);
        Gallery.preview = preview.get();
    }
    const int result = options.headless ? RunHeadless(app, options) : RunInWindow();
    Gallery.preview = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareStandardStreams();
    return FinishStandardOutput(ProgramName, ParseAndRun(argc, argv));
}
