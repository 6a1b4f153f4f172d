// The gallery's headless mode: its start-up and frame loop on the
// in-memory backend with the scripted clock (one pass = 1/60 s) and
// scripted input, so that a run is the same frame for frame every time.
// The scenes are the named scripts the golden-image tests and the README
// use. Runs on the calling thread; installs the backend it uses.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/common/InputScript.h"

class C_Window;
class MemoryBackend;

// One input option of a script, as on the command line.
struct ScriptOption {
    const char* option;
    const char* value;
};

// A named script and the pass whose frame shows its result.
struct GalleryScene {
    const char* name;
    const char* description;
    std::vector<ScriptOption> input;
    int capturePass;
};

// The scenes, in the order the tests and `--scene all` run them.
const std::vector<GalleryScene>& GalleryScenes();
const GalleryScene* FindGalleryScene(const std::string& name);

// Called after each pass has presented its frame.
using GalleryFrameSink = std::function<void(int pass, MemoryBackend& backend, C_Window* window)>;

// Runs the gallery for `passes` passes with the script on a new in-memory
// backend, then releases Escape. False when start-up failed.
bool RunHeadlessGallery(const InputScript& script, int passes, const GalleryFrameSink& sink);

// The script of a scene; false when an option is wrong, with the option,
// its value and what is wrong with it in `problem`.
bool SceneScript(const GalleryScene& scene, InputScript& script, std::string& problem);
