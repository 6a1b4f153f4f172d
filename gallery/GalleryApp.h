// The widget gallery: a program on the framework that shows every widget
// kind of the GUI data and every drawing feature of the graphics API on
// one page of a 1024 x 768 window. Start-up, the frame loop and the
// shutdown; GalleryPage builds the widgets, GallerySamples chooses what
// the frame shows beneath them, GalleryHooks are the application's hooks.
#pragma once

#include <cstdint>
#include <functional>

class C_GraphicApi;

namespace GalleryWindow {
inline constexpr std::int32_t Width = 1024;
inline constexpr std::int32_t Height = 768;
inline constexpr const char* Title = "Velmora widget gallery";
} // namespace GalleryWindow

// What a headless run may add to the frame loop.
struct GalleryLoopHooks {
    // Before the pass takes its message (to queue scripted input).
    std::function<void(int pass)> beforePass;
    // After the pass has rendered and presented its frame.
    std::function<void(int pass)> afterFrame;
};

// Opens the window, loads the data files from the working directory and
// builds the page; false (after a console line) when the window cannot
// open or a data file cannot be loaded, with everything made so far
// released.
bool StartGallery();
// Runs the frame loop until the window is closed or Escape is released.
void RunGalleryLoop(const GalleryLoopHooks& hooks);
// Closes the page and the window and deletes everything start-up made.
void StopGallery();
// Loads "guigfx.pak" from the working directory again and, when it loads,
// puts it in place of the desktop's GUI graphics, bound and prepared as at
// start-up; false, with the graphics as they were, when it does not. For
// the preview, between passes.
bool ReloadGuiGraphics();

// The graphics API's frame callback: the samples, then the desktop's
// layout and painting over them, then presentation.
std::int32_t RenderGalleryFrame(C_GraphicApi* api);
