// WindowCallbacks: the two banks of event callbacks a C_Window holds. The
// window procedure calls, for every event, the desktop's entry first and
// the application's second, each only when it is set. Callbacks run on the
// thread that pumps the window's messages.
#pragma once

#include <cstdint>

class C_Window;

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
    WindowEventCallback OnActivate = nullptr;
    WindowEventCallback OnDeactivate = nullptr;
    WindowButtonCallback OnButtonNumberUp = nullptr;
    WindowButtonCallback OnDoubleClick = nullptr;
    WindowEventCallback OnFocus = nullptr;
    WindowEventCallback OnFocusLost = nullptr;
    WindowKeyCallback OnKeyDown = nullptr;
    WindowKeyCallback OnKeyUp = nullptr;
    WindowEventCallback OnCreate = nullptr;
    WindowEventCallback OnDestroy = nullptr;
    WindowMouseCallback OnButtonDown = nullptr;
    WindowMouseCallback OnMouseMove = nullptr;
    WindowMouseCallback OnButtonUp = nullptr;
    WindowMouseCallback OnTimer = nullptr;
    WindowEventCallback OnSizeLate = nullptr;
    WindowEventCallback OnSizeEarly = nullptr;
    WindowEventCallback OnClose = nullptr;
};

// The application's bank is stored first, the desktop's after it; the
// desktop's is called first.
struct WindowCallbacks {
    WindowCallbackBank application;
    WindowCallbackBank desktop;
    // The mouse wheel, which the banks have no entry for; called in the same
    // order, the desktop's first.
    WindowWheelCallback applicationWheel = nullptr;
    WindowWheelCallback desktopWheel = nullptr;
};
