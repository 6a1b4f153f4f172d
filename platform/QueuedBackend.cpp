/*
 * Carries input from a backend to the window procedures. PostInput queues messages, PeekMessage
 * hands them out one at a time, and DispatchMessage runs the procedure of the window a message
 * names, while SendMessage passes the queue by and runs it at once. The key state table changes
 * when a message is taken off the queue, not when it is put in, so a procedure sees the keys as
 * they stood at its message. A procedure may call back in here and remove windows, so a record
 * found before such a call has to be looked up again after it.
 */
#include "platform/QueuedBackend.h"

#include <algorithm>

#include "platform/TerminationSignals.h"
#include "platform/VirtualKeys.h"

namespace {

// The top bit makes the 16-bit state negative, so a key that is down can also be told by a state
// below zero.
constexpr std::int16_t KeyDownBit = std::int16_t(0x8000);
constexpr std::int16_t KeyToggledBit = 0x0001;

bool IsMouseMessage(MessageId id)
{
    return id == MessageId::MouseMove || id == MessageId::ButtonDown || id == MessageId::ButtonUp ||
        id == MessageId::DoubleClick || id == MessageId::MouseWheel;
}

// Changes the top bit alone, so the toggle bit outlives a release: 0x8001 becomes 0x0001.
void SetKeyDown(std::int16_t& state, bool down)
{
    if (down)
        state = std::int16_t(state | KeyDownBit);
    else
        state = std::int16_t(state & ~KeyDownBit);
}

} // namespace

bool QueuedBackend::RegisterWindowClass(const char* name, WindowProcedureFunction procedure)
{
    if (name == nullptr || procedure == nullptr || classes_.count(name) != 0)
        return false;
    classes_[name] = procedure;
    return true;
}

bool QueuedBackend::UnregisterWindowClass(const char* name)
{
    if (name == nullptr || classes_.count(name) == 0)
        return false;
    // A class stays registered as long as a window uses it.
    for (const auto& [handle, record] : windows_)
        if (record->className == name)
            return false;
    classes_.erase(name);
    return true;
}

void QueuedBackend::SetWindowProperty(WindowHandle window, const char* name, void* value)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || name == nullptr)
        return;
    // Names are compared by their text, and a name occurs at most once per window, so setting it
    // again replaces the value.
    for (auto& property : record->properties)
        if (property.first == name) {
            property.second = value;
            return;
        }
    record->properties.emplace_back(name, value);
}

void* QueuedBackend::GetWindowProperty(WindowHandle window, const char* name)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || name == nullptr)
        return nullptr;
    for (auto& property : record->properties)
        if (property.first == name)
            return property.second;
    return nullptr;
}

void QueuedBackend::RemoveWindowProperty(WindowHandle window, const char* name)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || name == nullptr)
        return;
    std::erase_if(record->properties,
                  [name](const auto& property) { return property.first == name; });
}

void QueuedBackend::StartTimer(WindowHandle window, std::int32_t id, std::uint32_t period)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr)
        return;
    // Starting an id that already runs restarts it; without this the window would get two timers
    // with the same id.
    StopTimer(window, id);
    // A period of 0 becomes 1, since a timer with period 0 would be due at every look. The first
    // tick comes one period after the start.
    record->timers.push_back({id, std::max<std::uint32_t>(period, 1), Milliseconds()});
}

void QueuedBackend::StopTimer(WindowHandle window, std::int32_t id)
{
    WindowRecord* record = FindWindow(window);
    if (record != nullptr)
        std::erase_if(record->timers, [id](const Timer& timer) { return timer.id == id; });
}

bool QueuedBackend::PeekMessage(WindowMessage& message)
{
    CollectEvents();
    // A termination signal ends the program as a closed window does.
    if (TakeTerminationRequest())
        PostQuitMessage(0);
    // Queued messages go first, then the quit, then timers, so a timer that is due waits until the
    // queue is empty.
    if (!queue_.empty()) {
        message = queue_.front();
        queue_.pop_front();
        TakeInputState(message);
        return true;
    }
    // The flag is cleared as the quit is handed out, so one post gives one Quit message.
    if (quitPosted_) {
        quitPosted_ = false;
        message = WindowMessage{};
        message.id = MessageId::Quit;
        message.value = quitCode_;
        return true;
    }
    return TakeTimerMessage(message);
}

std::intptr_t QueuedBackend::DispatchMessage(WindowMessage& message)
{
    WindowRecord* record = FindWindow(message.window);
    if (record == nullptr || record->procedure == nullptr)
        return 0;
    std::intptr_t result = record->procedure(message);
    // The procedure may have removed its own window; the backend then has nothing left to apply
    // the message to.
    if (FindWindow(message.window) != nullptr)
        AfterDispatch(message);
    return result;
}

std::intptr_t QueuedBackend::DefaultProcedure(WindowMessage& message)
{
    return message.id == MessageId::Moving ? 1 : 0;
}

void QueuedBackend::PostQuitMessage(std::int32_t exitCode)
{
    quitPosted_ = true;
    quitCode_ = exitCode;
}

std::int16_t QueuedBackend::GetKeyState(std::int32_t virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return keyState_[virtualKey];
}

std::int32_t QueuedBackend::TranslateKey(std::int32_t virtualKey, std::uint32_t, char* characters)
{
    // A character that came with the key message wins over the key table, whatever virtualKey is.
    // A character of 0 means the key gives none, so the result is 0.
    if (keyCharacter_ >= 0) {
        characters[0] = char(keyCharacter_);
        return keyCharacter_ != 0 ? 1 : 0;
    }
    bool shift = (keyState_[VirtualKeys::Shift] & KeyDownBit) != 0;
    bool capsLock = (keyState_[VirtualKeys::CapsLock] & KeyToggledBit) != 0;
    // Control counts only while Menu is up; with both held the key translates as if Control were
    // not pressed.
    bool control = (keyState_[VirtualKeys::Control] & KeyDownBit) != 0 &&
        (keyState_[VirtualKeys::Menu] & KeyDownBit) == 0;
    char character = CharacterOfKey(virtualKey, shift, capsLock, control);
    if (character == 0)
        return 0;
    characters[0] = character;
    return 1;
}

void QueuedBackend::SetCapture(WindowHandle window)
{
    if (FindWindow(window) == nullptr)
        return;
    capture_ = window;
    ApplyCapture(window);
}

void QueuedBackend::ReleaseCapture()
{
    if (capture_ == 0)
        return;
    capture_ = 0;
    ApplyCapture(0);
}

void QueuedBackend::SetFocus(WindowHandle window)
{
    if (window != 0 && FindWindow(window) == nullptr)
        return;
    if (window == focus_)
        return;
    WindowHandle old = focus_;
    // The new focus is in place before either message goes out, so a procedure that asks for the
    // focus gets the new window.
    focus_ = window;
    ApplyFocus(window);
    if (old != 0)
        SendMessage(old, MessageId::KillFocus);
    if (window != 0)
        SendMessage(window, MessageId::SetFocus);
}

bool QueuedBackend::SetClipboardText(const std::string& utf8)
{
    clipboard_ = utf8;
    clipboardHasText_ = true;
    return true;
}

bool QueuedBackend::GetClipboardText(std::string& utf8)
{
    // The flag tells a clipboard never set from one set to an empty text, which still succeeds.
    if (!clipboardHasText_)
        return false;
    utf8 = clipboard_;
    return true;
}

WindowHandle QueuedBackend::AddWindow(std::unique_ptr<WindowRecord> record,
                                      const WindowCreateParams& params)
{
    auto found = params.className ? classes_.find(params.className) : classes_.end();
    if (found == classes_.end()) {
        SetFailure("the window class is not registered");
        return 0;
    }
    WindowHandle handle = nextHandle_++;
    record->handle = handle;
    record->className = found->first;
    record->procedure = found->second;
    record->style = params.style;
    windows_[handle] = std::move(record);
    // Create goes out only after the record is filed, because SendMessage finds the procedure
    // through the handle. Its result is not looked at.
    SendMessage(handle, MessageId::Create);
    return handle;
}

void QueuedBackend::RemoveWindow(WindowHandle window)
{
    if (FindWindow(window) == nullptr)
        return;
    // Destroy goes out while the record is still filed, so the procedure can still read the
    // window's properties.
    SendMessage(window, MessageId::Destroy);
    if (capture_ == window)
        ReleaseCapture();
    if (focus_ == window) {
        focus_ = 0;
        ApplyFocus(0);
    }
    // Messages still waiting for the window go with it.
    std::erase_if(queue_, [window](const WindowMessage& m) { return m.window == window; });
    windows_.erase(window);
}

QueuedBackend::WindowRecord* QueuedBackend::FindWindow(WindowHandle window) const
{
    // The map owns the record; the pointer holds until RemoveWindow erases it.
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::intptr_t QueuedBackend::SendMessage(WindowHandle window, MessageId id, std::int32_t value,
                                         std::int32_t x, std::int32_t y)
{
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->procedure == nullptr)
        return 0;
    WindowMessage message;
    message.window = window;
    message.id = id;
    message.value = value;
    message.x = x;
    message.y = y;
    return record->procedure(message);
}

void QueuedBackend::PostInput(const WindowMessage& message)
{
    // Only the last message in the queue is replaced, so moves never cross a click: moves to 10
    // and 12, a press and a move to 15 leave 12, the press and 15.
    if (message.id == MessageId::MouseMove && !queue_.empty() &&
        queue_.back().id == MessageId::MouseMove && queue_.back().window == message.window) {
        queue_.back() = message;
        return;
    }
    queue_.push_back(message);
}

void QueuedBackend::TakeInputState(const WindowMessage& message)
{
    if (IsMouseMessage(message.id)) {
        SetKeyDown(keyState_[VirtualKeys::LeftButton], (message.buttons & MouseButtons::Left) != 0);
        SetKeyDown(keyState_[VirtualKeys::RightButton],
                   (message.buttons & MouseButtons::Right) != 0);
        SetKeyDown(keyState_[VirtualKeys::MiddleButton],
                   (message.buttons & MouseButtons::Middle) != 0);
        return;
    }
    if (message.id != MessageId::KeyDown && message.id != MessageId::KeyUp)
        return;
    // The mask keeps a character within 0 to 255, leaving -1 free for none. This comes before the
    // range check, so a key outside the table can still carry a character.
    keyCharacter_ = message.character >= 0 ? (message.character & 0xFF) : -1;
    if (message.virtualKey < 0 || message.virtualKey > 255)
        return;
    std::int16_t& state = keyState_[message.virtualKey];
    bool down = message.id == MessageId::KeyDown;
    // Only a change from up to down toggles, so key repeat does not. Two presses of a key run 0,
    // 0x8001, 0x0001, 0x8000, 0.
    if (down && (state & KeyDownBit) == 0)
        state = std::int16_t(state ^ KeyToggledBit);
    SetKeyDown(state, down);
}

bool QueuedBackend::TakeTimerMessage(WindowMessage& message)
{
    std::uint32_t now = Milliseconds();
    for (const auto& [handle, record] : windows_)
        for (Timer& timer : record->timers) {
            // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is
            // 32 milliseconds.
            if (std::uint32_t(now - timer.last) < timer.period)
                continue;
            // Counting restarts from now, so missed ticks are dropped: a period of 100 first
            // looked at after 350 gives one message, and the next is due 100 later.
            timer.last = now;
            message = WindowMessage{};
            message.window = handle;
            message.id = MessageId::Timer;
            message.value = timer.id;
            return true;
        }
    return false;
}
