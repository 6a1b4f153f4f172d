// WindowCallbacks: the two banks of event callbacks a C_Window holds. The
// window procedure calls, for every event, the desktop's entry first and
// the application's second, each only when it is set. Callbacks run on the
// thread that pumps the window's messages.
#pragma once

#include <cstdint>

class C_Window;

// An event that carries nothing but the window.
using WindowEventCallback = void (*)(C_Window* window);
// button: 1 left, 2 middle, 3 right.
using WindowButtonCallback = void (*)(C_Window* window, std::int32_t button);
// character: the translated byte, signed, widened; virtualKey: the key code.
using WindowKeyCallback = void (*)(C_Window* window, std::int32_t character,
                                   std::int32_t virtualKey);
// notches: positive turned away from the user, negative towards; x, y: the
// pointer in client pixels.
using WindowWheelCallback = void (*)(C_Window* window, std::int32_t notches, std::int32_t x,
                                     std::int32_t y);
// left, middle, right: 0 or 1 each; x, y: client pixels.
using WindowMouseCallback = void (*)(C_Window* window, std::int32_t left, std::int32_t middle,
                                     std::int32_t right, std::int32_t x, std::int32_t y);

// One bank of the 17 events, in their fixed order.
struct WindowCallbackBank {
    WindowEventCallback OnActivate = nullptr; // activated (not by a click)
    WindowEventCallback OnDeactivate = nullptr; // deactivated
    WindowButtonCallback OnButtonNumberUp = nullptr; // a button released, after OnButtonUp
    WindowButtonCallback OnDoubleClick = nullptr; // never called: no double clicks
    WindowEventCallback OnFocus = nullptr; // keyboard focus gained
    WindowEventCallback OnFocusLost = nullptr; // keyboard focus lost
    WindowKeyCallback OnKeyDown = nullptr; // a key pressed
    WindowKeyCallback OnKeyUp = nullptr; // a key released
    WindowEventCallback OnCreate = nullptr; // the window-system window created
    WindowEventCallback OnDestroy = nullptr; // the window-system window destroyed
    WindowMouseCallback OnButtonDown = nullptr; // a button pressed
    WindowMouseCallback OnMouseMove = nullptr; // the mouse moved
    WindowMouseCallback OnButtonUp = nullptr; // a button released while captured
    WindowMouseCallback OnTimer = nullptr; // a tick of the window's timer
    WindowEventCallback OnSizeLate = nullptr; // resized: after the target's hooks
    WindowEventCallback OnSizeEarly = nullptr; // resized: before the target's hooks
    WindowEventCallback OnClose = nullptr; // the user asks to close the window
};

// The application's bank is stored first, the desktop's after it; the
// desktop's is called first.
struct WindowCallbacks {
    WindowCallbackBank application; // called second
    WindowCallbackBank desktop; // called first
    // The mouse wheel, which the banks have no entry for; called in the same
    // order, the desktop's first.
    WindowWheelCallback applicationWheel = nullptr;
    WindowWheelCallback desktopWheel = nullptr; // called first
};
