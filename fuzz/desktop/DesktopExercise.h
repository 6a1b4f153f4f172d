// How the desktop target runs a widget tree, shared with the data file
// sweeps: one window of the in-memory backend with a started root API for
// the whole process, and a running desktop whose page gets the trees and
// is laid out, painted, hit-tested, pressed, dragged and typed into, as
// the frame loop and the input handlers do. Frame loop thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Collection.h"
#include "gui/Desktop.h"
#include "gui/Widget.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/GraphicApi.h"

// One window and root API for every run.
struct DesktopScreen {
    static constexpr std::int32_t Width = 160;
    static constexpr std::int32_t Height = 120;

    DesktopScreen()
    {
        backend = &InstallMemoryBackend(640, 480);
        window.borderless = 1;
        window.geometry = C_Rect(0, 0, Width, Height, 0, 0, C_Vector2D());
        window.Open();
        window.target.window = &window;
        api.SetMode(Width, Height, 32, 0, 1, 0);
        api.SetPlacement(0, 0, 0);
        api.Attach(&window.target);
        api.Start();
    }
    MemoryBackend* backend = nullptr;
    C_Window window;
    C_GraphicApi api;
};

inline DesktopScreen& TheDesktopScreen()
{
    static DesktopScreen screen;
    return screen;
}

// Puts the trees (taken over by the page) on the page of a new desktop on
// the screen, with the GUI graphics and the fonts borrowed for the run,
// and runs two frames of passes and input over them. The graphics' entries
// should be bound to the screen's API, as the program binds them.
inline void ExerciseOnPage(const std::vector<C_Widget*>& trees, C_Collection* graphics = nullptr,
                           C_Collection* fonts = nullptr)
{
    DesktopScreen& screen = TheDesktopScreen();
    C_Desktop desktop;
    desktop.Install(&screen.api);
    desktop.graphics = graphics;
    desktop.fonts = fonts;
    desktop.CreatePage();
    desktop.Start();
    for (C_Widget* tree : trees)
        desktop.page->AddChild(tree);
    desktop.OpenPage();
    const ButtonStates left{1, 0, 0};
    const ButtonStates none;
    for (int pass = 0; pass < 2; ++pass) {
        desktop.Layout();
        desktop.PositionPass(desktop.page);
        desktop.Paint();
        const std::int32_t x = 10 + 40 * pass, y = 10 + 30 * pass;
        desktop.OnMouseMove(none, x, y);
        desktop.OnButtonDown(left, x, y);
        desktop.OnMouseMove(left, x + 7, y + 5);
        desktop.OnTimer(x + 7, y + 5);
        desktop.OnButtonUp(left, x + 7, y + 5);
        desktop.OnKeyDown('a', 'A');
        desktop.OnKeyDown(0, 37); // left
        desktop.OnKeyDown(0, 38); // up
        desktop.OnKeyDown(8, 8); // back space
    }
    desktop.ClosePage();
    desktop.graphics = nullptr; // borrowed: the desktop would destroy it
}
