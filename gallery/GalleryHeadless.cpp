#include "gallery/GalleryHeadless.h"

#include <memory>

#include "gallery/GalleryApp.h"
#include "gallery/GalleryState.h"
#include "platform/Backend.h"
#include "platform/TerminationSignals.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "tools/common/ScriptedClock.h"

namespace {

// Where the widgets are on the page as built, in client pixels:
//   the controls panel's content starts at (13, 13): "Hold to repeat"
//     (21, 51) to (131, 74), "Green" (21, 109) to (141, 129);
//   the editor form spans (330, 10) to (620, 280): its title bar is
//     y 14 to 32, Minimise x 580 to 596 and Maximise x 598 to 614 at
//     y 16 to 30, the single-line box (342, 41) to (606, 83), the notes
//     box (342, 121) to (606, 267) with its step-down button at
//     (588, 233) to (604, 249);
//   the second form spans (420, 220) to (640, 370): Collapse x 582 to 598,
//     Maximise x 618 to 634 at y 226 to 240, its bottom-right corner zone
//     the last 8 pixels; maximised, its Restore button is x 1002 to 1018
//     at y 6 to 20;
//   the scroll space spans (10, 320) to (310, 520).
std::vector<GalleryScene> MakeScenes()
{
    return {
        {"start", "the page as it opens", {}, 3},
        {"minimised",
         "the editor form minimised into the dock at the bottom, the second form collapsed "
         "to its title bar",
         {{"--click", "1=588,23"}, {"--click", "6=590,233"}},
         12},
        {"maximised",
         "the second form maximised over the page, restored, and maximised again",
         {{"--click", "1=626,233"}, {"--click", "6=1010,13"}, {"--click", "11=626,233"}},
         16},
        {"dragged",
         "the editor form dragged by its title bar, the second form resized by its corner",
         {{"--move", "1=450,22"},
          {"--press", "2=450,22"},
          {"--move", "4=420,62"},
          {"--release", "6=420,62"},
          {"--move", "9=637,367"},
          {"--press", "10=637,367"},
          {"--move", "12=697,427"},
          {"--release", "14=697,427"}},
         20},
        {"typed",
         "the single-line box after typing past its end, the notes box scrolled down",
         {{"--click", "1=600,62"},
          {"--key", "5=end"},
          {"--type", "6= and then some more, until the line scrolls"},
          {"--click", "200=596,241"},
          {"--click", "204=596,241"},
          {"--click", "208=596,241"}},
         216},
        {"scrolled",
         "the scroll space paged down and right",
         {{"--click", "1=300,470"}, {"--click", "5=250,510"}},
         10},
        {"option",
         "the option group after a click on its second option",
         {{"--click", "1=81,119"}},
         6},
        {"held",
         "the repeating button held for one second",
         {{"--move", "1=76,62"}, {"--press", "2=76,62"}, {"--release", "63=76,62"}},
         62},
    };
}

} // namespace

const std::vector<GalleryScene>& GalleryScenes()
{
    static const std::vector<GalleryScene> scenes = MakeScenes();
    return scenes;
}

const GalleryScene* FindGalleryScene(const std::string& name)
{
    for (const GalleryScene& scene : GalleryScenes())
        if (name == scene.name)
            return &scene;
    return nullptr;
}

bool SceneScript(const GalleryScene& scene, InputScript& script, std::string& problem)
{
    for (const ScriptOption& option : scene.input)
        if (script.AddOption(option.option, option.value, problem) != InputScript::Parse::Taken) {
            problem = std::string(option.option) + " " + option.value + ": " +
                (problem.empty() ? "not an input option" : problem);
            return false;
        }
    return true;
}

bool RunHeadlessGallery(const InputScript& script, int passes, const GalleryFrameSink& sink)
{
    auto owned = std::make_unique<MemoryBackend>();
    MemoryBackend& backend = *owned;
    InstallBackend(std::move(owned));
    ScriptedClock clock(backend);

    if (!StartGallery())
        return false;
    // The window has the keyboard focus, as a window just opened by a user
    // has: text boxes show their caret.
    backend.InjectFocus(Gallery.window->platform.window, true);
    GalleryLoopHooks hooks;
    hooks.beforePass = [&](int pass) {
        // After a termination signal no more input is queued before the
        // quit message that ends the loop.
        if (Gallery.window != nullptr && ReceivedTerminationSignal() == 0)
            script.Deliver(backend, Gallery.window->platform.window, pass);
    };
    hooks.afterFrame = [&](int pass) {
        clock.EndPass();
        if (sink)
            sink(pass, backend, Gallery.window);
        // After the last pass the user lets go of Escape, which ends the loop.
        if (pass + 1 == passes)
            backend.InjectKeyStroke(VirtualKeys::Escape);
    };
    RunGalleryLoop(hooks);
    StopGallery();
    return true;
}
