/*
 * Turns window messages into calls of a C_Window's callbacks and keeps the window's capture,
 * button, focus and target state in step with them. PumpMessage takes one message and gives it to
 * the backend to dispatch; WindowProcedure finds the C_Window through the window property and
 * picks a handler by message id. Except for Close, messages then go on to the backend's default
 * procedure. The mouse handlers share the capture flag: a button press sets it, and releases, as
 * well as moves with a button down, are reported only while it is set.
 */
#include "platform/WindowProcedure.h"

#include "platform/VirtualKeys.h"
#include "platform/Window.h"

namespace {

// The three button states, left, middle, right: 1 while down.
struct ButtonStates {
    std::int32_t left;
    std::int32_t middle;
    std::int32_t right;
};

ButtonStates ReadButtonStates(PlatformBackend& backend)
{
    auto down = [&backend](std::int32_t key) {
        // Bit 0x8000 of a key state means the key is down now; the mask drops the other bits, so
        // callbacks get plain 0 or 1.
        return (backend.GetKeyState(key) & 0x8000) ? 1 : 0;
    };
    return {down(VirtualKeys::LeftButton), down(VirtualKeys::MiddleButton),
            down(VirtualKeys::RightButton)};
}

bool ShiftHeld(PlatformBackend& backend)
{
    return (backend.GetKeyState(VirtualKeys::Shift) & 0x8000) != 0;
}

// Calls an entry of both banks, the desktop's first.
template <typename Callback, typename... Arguments>
void CallBoth(C_Window* window, Callback WindowCallbackBank::*entry, Arguments... arguments)
{
    // The application's entry is read only after the desktop's callback has returned, so a change
    // the desktop's callback makes to it counts for the same event. The window must still exist by
    // then.
    if (Callback callback = window->callbacks.desktop.*entry)
        callback(window, arguments...);
    if (Callback callback = window->callbacks.application.*entry)
        callback(window, arguments...);
}

// The character of a key message: the translated byte (0 when the key gives
// none), lowered by 32 with Shift held for the keys 0x61 to 0x7A; a key
// release keeps whatever the translation left in the buffer, and its 'q'
// counts only when it comes from the Q key. A key without a character keeps
// 0 under Shift, so that Shift with F1 to F11 types nothing.
std::int32_t KeyCharacter(PlatformBackend& backend, const WindowMessage& message, bool release)
{
    char buffer[2] = {0, 0};
    std::int32_t count = backend.TranslateKey(message.virtualKey, message.keyData, buffer);
    // The byte is widened with its sign, so 0xE4 reaches the callback as -28. A press with no
    // translated character gives 0.
    std::int32_t character = (count > 0 || release) ? std::int32_t(std::int8_t(buffer[0])) : 0;
    // The range tests the key code, not the character. Letter keys are 0x41 to 0x5A and pass
    // unchanged, while a '1' (49) from key 0x61 becomes 17 with Shift held.
    if (character != 0 && ShiftHeld(backend) && message.virtualKey >= 0x61 &&
        message.virtualKey <= 0x7A)
        character -= 32;
    if (release && character == 'q' && message.virtualKey != VirtualKeys::Q)
        character = 0;
    return character;
}

void HandleKey(PlatformBackend& backend, C_Window* window, const WindowMessage& message)
{
    bool release = message.id == MessageId::KeyUp;
    WindowKeyCallback WindowCallbackBank::*entry =
        release ? &WindowCallbackBank::OnKeyUp : &WindowCallbackBank::OnKeyDown;
    // Each bank translates on its own: the desktop's callback may change the
    // key state the application's translation sees.
    for (WindowCallbackBank* bank : {&window->callbacks.desktop, &window->callbacks.application}) {
        WindowKeyCallback callback = bank->*entry;
        if (callback != nullptr)
            callback(window, KeyCharacter(backend, message, release), message.virtualKey);
    }
}

void HandleMouseMove(PlatformBackend& backend, C_Window* window, const WindowMessage& message)
{
    ButtonStates states = ReadButtonStates(backend);
    // Moves without a button are reported with three zeros. With a button down they are reported
    // only if this window saw the press and holds the capture, so a drag begun elsewhere stays
    // silent. The stored buttons and the cursor shape are updated either way.
    if (states.left == 0 && states.middle == 0 && states.right == 0)
        CallBoth(window, &WindowCallbackBank::OnMouseMove, 0, 0, 0, message.x, message.y);
    else if (window->capture == 1.0f)
        CallBoth(window, &WindowCallbackBank::OnMouseMove, states.left, states.middle, states.right,
                 message.x, message.y);
    window->buttons[0] = float(states.left);
    window->buttons[1] = float(states.middle);
    window->buttons[2] = float(states.right);
    SetCursorShape(window->cursor);
}

void HandleButtonDown(PlatformBackend& backend, C_Window* window, const WindowMessage& message)
{
    ButtonStates states = ReadButtonStates(backend);
    // The states are those of all three buttons, not just the one pressed. The callbacks run
    // before the capture flag is set and so still see its earlier value.
    CallBoth(window, &WindowCallbackBank::OnButtonDown, states.left, states.middle, states.right,
             message.x, message.y);
    backend.SetCapture(message.window);
    window->capture = 1.0f;
}

void HandleButtonUp(PlatformBackend& backend, C_Window* window, const WindowMessage& message)
{
    // A release counts only after a press this window captured.
    if (window->capture != 1.0f)
        return;
    // Unlike a press, a release names just the button that went up: the right one gives 0, 0, 1
    // even while the left is still held.
    std::int32_t left = message.button == 1, middle = message.button == 2,
                 right = message.button == 3;
    CallBoth(window, &WindowCallbackBank::OnButtonUp, left, middle, right, message.x, message.y);
    CallBoth(window, &WindowCallbackBank::OnButtonNumberUp, message.button);
    ButtonStates states = ReadButtonStates(backend);
    // The capture lasts until the last button is up. With left and right pressed, releasing left
    // keeps it, so the right button's release still arrives here.
    if (states.left == 0 && states.middle == 0 && states.right == 0) {
        window->capture = 0.0f;
        backend.ReleaseCapture();
    }
}

void HandleTimer(PlatformBackend& backend, C_Window* window, const WindowMessage& message)
{
    // The pointer is asked for at the tick and converted to client pixels, as the message's own
    // position is not used.
    PlatformPoint point = backend.ScreenToClient(message.window, backend.GetCursorPos());
    ButtonStates states = ReadButtonStates(backend);
    CallBoth(window, &WindowCallbackBank::OnTimer, states.left, states.middle, states.right,
             point.x, point.y);
}

void HandleSize(C_Window* window)
{
    // The target's area is read first, so that the callbacks and hooks after it work with the new
    // size. The resize hook runs before the paint hook, which can then draw at that size.
    window->Update(UpdateCodes::ReadClientArea);
    CallBoth(window, &WindowCallbackBank::OnSizeEarly);
    if (window->target.resizeHook != nullptr)
        window->target.resizeHook(&window->target);
    CallBoth(window, &WindowCallbackBank::OnSizeLate);
    if (window->target.paintHook != nullptr)
        window->target.paintHook(&window->target);
}

void HandleMoving(C_Window* window, WindowMessage& message)
{
    if (window->movable != 0)
        return;
    // An immovable window gets its own screen rectangle written back into the message. The change
    // must be made in the message itself, because MemoryBackend moves the window to that rectangle
    // in AfterDispatch.
    message.rect = {std::int32_t(window->screenRect.x1), std::int32_t(window->screenRect.y1),
                    std::int32_t(window->screenRect.x2), std::int32_t(window->screenRect.y2)};
}

CursorShape ShapeOfNumber(std::int32_t number)
{
    // Number 64 maps to shape 0, 65 to 1 and so on up to 77, so CursorShape must list its shapes
    // in the order of CursorNumbers.
    return CursorShape(number - CursorNumbers::AppStarting);
}

} // namespace

std::intptr_t WindowProcedure(WindowMessage& message)
{
    PlatformBackend& backend = GetBackend();
    auto* window =
        static_cast<C_Window*>(backend.GetWindowProperty(message.window, WindowProperty));
    if (window == nullptr)
        return backend.DefaultProcedure(message);

    switch (message.id) {
    case MessageId::Create: CallBoth(window, &WindowCallbackBank::OnCreate); break;
    case MessageId::Destroy: CallBoth(window, &WindowCallbackBank::OnDestroy); break;
    case MessageId::Size: HandleSize(window); break;
    case MessageId::Activate:
        // Values other than 1 and 0 call neither callback.
        if (message.value == 1)
            CallBoth(window, &WindowCallbackBank::OnActivate);
        else if (message.value == 0)
            CallBoth(window, &WindowCallbackBank::OnDeactivate);
        break;
    case MessageId::SetFocus:
        // The callbacks run before the flag changes, here and on KillFocus, so they still see the
        // previous focus state.
        CallBoth(window, &WindowCallbackBank::OnFocus);
        window->SetFocusFlag(1);
        break;
    case MessageId::KillFocus:
        CallBoth(window, &WindowCallbackBank::OnFocusLost);
        window->SetFocusFlag(0);
        break;
    case MessageId::Close:
        // The window stays: closing it is the application's decision.
        CallBoth(window, &WindowCallbackBank::OnClose);
        return 0;
    case MessageId::KeyDown:
    case MessageId::KeyUp: HandleKey(backend, window, message); break;
    case MessageId::Timer: HandleTimer(backend, window, message); break;
    case MessageId::MouseMove: HandleMouseMove(backend, window, message); break;
    case MessageId::ButtonDown: HandleButtonDown(backend, window, message); break;
    case MessageId::ButtonUp: HandleButtonUp(backend, window, message); break;
    case MessageId::DoubleClick:
        CallBoth(window, &WindowCallbackBank::OnDoubleClick, message.button);
        break;
    case MessageId::Moving: HandleMoving(window, message); break;
    case MessageId::MouseWheel:
        // Both wheel pointers are copied before the first call, so an application callback
        // replaced by the desktop's takes effect with the next wheel message.
        for (WindowWheelCallback callback :
             {window->callbacks.desktopWheel, window->callbacks.applicationWheel})
            if (callback != nullptr)
                callback(window, message.value, message.x, message.y);
        break;
    default: break;
    }
    return backend.DefaultProcedure(message);
}

bool PumpMessage()
{
    PlatformBackend& backend = GetBackend();
    WindowMessage message;
    if (!backend.PeekMessage(message))
        return true;
    if (message.id == MessageId::Quit)
        return false;
    backend.DispatchMessage(message);
    return true;
}

PlatformRect ClientRectOnScreen(WindowHandle window)
{
    PlatformBackend& backend = GetBackend();
    PlatformRect client = backend.GetClientRect(window);
    PlatformPoint topLeft = backend.ClientToScreen(window, {client.left, client.top});
    PlatformPoint bottomRight = backend.ClientToScreen(window, {client.right, client.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void SetCursorShape(std::int32_t number)
{
    // A window's cursor member can hold any 16-bit number; this check keeps the conversion within
    // 64 to 77.
    if (number < CursorNumbers::AppStarting || number > CursorNumbers::Wait)
        return;
    GetBackend().SetCursor(ShapeOfNumber(number));
}
