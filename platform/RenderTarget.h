// RenderTarget: the record a graphics API attaches to. A window carries one
// (window set: a window target whose area follows the client area); the GUI
// keeps one per region of the screen (window none: a region target, its
// area in the parent's coordinates). The owner of the record owns none of
// the pointers in it.
#pragma once

#include <cstdint>

#include "core/Rect.h"

class C_Window;
class C_GraphicApi;
class C_Desktop;
struct RenderTarget;

// A hook the window calls with its target (on a resize, and to repaint).
using RenderTargetHook = void (*)(RenderTarget* target);

struct RenderTarget {
    C_Window* window = nullptr; // the window drawn into, or none for a GUI region
    C_Rect area; // client area (left, top, right, bottom) or region
    std::uint8_t viewFlag = 0; // GUI: the region shows a view rectangle
    std::uint8_t focus = 0; // window target: the window has the keyboard focus
    C_Rect viewRect; // GUI: the view rectangle
    C_GraphicApi* parent = nullptr; // region target: the enclosing API
    RenderTargetHook paintHook = nullptr; // called after a size change, after the resize hook
    RenderTargetHook resizeHook = nullptr; // called on a size change
    C_GraphicApi* attachedApi = nullptr; // region target: the API attached to it
    C_Desktop* desktop = nullptr; // main window's target: the desktop installed in it
};
