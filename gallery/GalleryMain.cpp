// velmora_gallery: the widget gallery.
//
//   velmora_gallery                      the gallery in a window
//   velmora_gallery --headless [--frames N] [--capture PASS]... [--out DIR]
//                   [input options]...   scripted passes on the in-memory
//                                        backend; DIR/frame-PASS.png
//   velmora_gallery --headless --scene NAME|all [--out DIR]
//                                        a named scene (or every one) as
//                                        DIR/NAME.png
//
// It reads its data files from the working directory (build/demo). On the
// scripted clock every pass lasts 1/60 s; the input options queue what a
// user's mouse and keyboard would produce before a pass takes its message.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "gallery/GalleryApp.h"
#include "gallery/GalleryHeadless.h"
#include "tools/common/InputScript.h"
#include "tools/common/ScriptedClock.h"

namespace {

struct MainOptions {
    bool headless = false;
    int frames = 1;
    std::set<int> captures;
    std::string scene;
    std::string outputDirectory = ".";
    InputScript input;
};

int Usage(const char* message)
{
    std::fprintf(stderr, "velmora_gallery: %s\n", message);
    std::fprintf(stderr,
                 "usage: velmora_gallery [--headless [--frames N] [--capture PASS]... "
                 "[--scene NAME|all] [--out DIR] [input options]...]\n"
                 "input options, each at a pass of the frame loop:\n%s",
                 InputScript::Usage());
    std::fprintf(stderr, "scenes:\n");
    for (const GalleryScene& scene : GalleryScenes())
        std::fprintf(stderr, "  %-9s %s\n", scene.name, scene.description);
    return 2;
}

bool ParseOptions(int argc, char** argv, MainOptions& options, std::string& problem)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--headless") {
            options.headless = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        if (value == nullptr) {
            problem = option + " is missing its value";
            return false;
        }
        InputScript::Parse input = options.input.AddOption(option, value, problem);
        if (input == InputScript::Parse::Bad)
            return false;
        if (input == InputScript::Parse::Taken)
            continue;
        if (option == "--frames") {
            options.frames = std::atoi(value);
        } else if (option == "--capture") {
            options.captures.insert(std::atoi(value));
        } else if (option == "--scene") {
            options.scene = value;
        } else if (option == "--out") {
            options.outputDirectory = value;
        } else {
            problem = "unknown option " + option;
            return false;
        }
    }
    if (!options.headless && (argc > 1)) {
        problem = "the options need --headless";
        return false;
    }
    if (options.frames < 1) {
        problem = "--frames needs a positive count";
        return false;
    }
    if (!options.scene.empty() && options.scene != "all" &&
        FindGalleryScene(options.scene) == nullptr) {
        problem = "no scene named " + options.scene;
        return false;
    }
    return true;
}

bool WriteCapture(MemoryBackend& backend, C_Window* window, const std::string& path)
{
    bool written = WriteClientFrame(backend, window, path);
    if (written)
        std::printf("[gallery] %s written\n", path.c_str());
    return written;
}

bool RunScene(const GalleryScene& scene, const std::string& directory)
{
    InputScript script;
    std::string problem;
    if (!SceneScript(scene, script, problem)) {
        std::fprintf(stderr, "velmora_gallery: scene %s: %s\n", scene.name, problem.c_str());
        return false;
    }
    bool written = false;
    const std::string path = directory + "/" + scene.name + ".png";
    bool started = RunHeadlessGallery(script, scene.capturePass + 1,
                                      [&](int pass, MemoryBackend& backend, C_Window* window) {
                                          if (pass == scene.capturePass)
                                              written = WriteCapture(backend, window, path);
                                      });
    return started && written;
}

int RunHeadless(MainOptions& options)
{
    std::error_code error;
    std::filesystem::create_directories(options.outputDirectory, error);
    if (error)
        return Usage(("cannot create " + options.outputDirectory).c_str());
    if (!options.scene.empty()) {
        bool all = true;
        for (const GalleryScene& scene : GalleryScenes())
            if (options.scene == "all" || options.scene == scene.name)
                all = RunScene(scene, options.outputDirectory) && all;
        return all ? 0 : 1;
    }
    if (options.captures.empty())
        options.captures.insert(options.frames - 1);
    int passes =
        std::max({options.frames, *options.captures.rbegin() + 1, options.input.LastPass() + 1});
    bool failed = false;
    bool started = RunHeadlessGallery(
        options.input, passes, [&](int pass, MemoryBackend& backend, C_Window* window) {
            if (options.captures.count(pass) &&
                !WriteCapture(backend, window,
                              options.outputDirectory + "/frame-" + std::to_string(pass) + ".png"))
                failed = true;
        });
    return started && !failed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    MainOptions options;
    std::string problem;
    if (!ParseOptions(argc, argv, options, problem))
        return Usage(problem.c_str());
    if (options.headless)
        return RunHeadless(options);
    if (!StartGallery())
        return 1;
    RunGalleryLoop(GalleryLoopHooks());
    StopGallery();
    return 0;
}
