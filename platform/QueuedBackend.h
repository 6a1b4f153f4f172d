// QueuedBackend: the part of a backend that both backends share: window
// classes and records, window properties, the message queue with its
// coalesced mouse moves, timers and quit flag, the key state table that
// follows the messages taken off the queue, key translation, focus and
// capture bookkeeping, a clipboard of its own. Private to the platform layer's backends.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"

class QueuedBackend : public PlatformBackend {
public:
    bool RegisterWindowClass(const char* name, WindowProcedureFunction procedure) override;
    bool UnregisterWindowClass(const char* name) override;
    const char* LastFailure() const override { return failure_.c_str(); }

    void SetWindowProperty(WindowHandle window, const char* name, void* value) override;
    void* GetWindowProperty(WindowHandle window, const char* name) override;
    void RemoveWindowProperty(WindowHandle window, const char* name) override;

    void StartTimer(WindowHandle window, std::int32_t id, std::uint32_t period) override;
    void StopTimer(WindowHandle window, std::int32_t id) override;

    bool PeekMessage(WindowMessage& message) override;
    std::intptr_t DispatchMessage(WindowMessage& message) override;
    std::intptr_t DefaultProcedure(WindowMessage& message) override;
    void PostQuitMessage(std::int32_t exitCode) override;

    std::int16_t GetKeyState(std::int32_t virtualKey) override;
    std::int32_t TranslateKey(std::int32_t virtualKey, std::uint32_t keyData,
                              char* characters) override;
    void SetCapture(WindowHandle window) override;
    void ReleaseCapture() override;
    WindowHandle GetCapture() override { return capture_; }
    void SetFocus(WindowHandle window) override;
    // A clipboard of the process's own, for backends without a system one.
    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;

    // The window that has the keyboard focus, or 0.
    WindowHandle GetFocus() const { return focus_; }
    bool IsWindow(WindowHandle window) const { return windows_.count(window) != 0; }
    // Messages waiting in the queue (timers and quit not counted).
    std::size_t QueuedMessageCount() const { return queue_.size(); }

protected:
    struct Timer {
        std::int32_t id = 0;
        std::uint32_t period = 0;
        std::uint32_t last = 0; // millisecond clock at the start or the last tick
    };

    struct WindowRecord {
        virtual ~WindowRecord() = default;
        WindowHandle handle = 0;
        std::string className;
        WindowProcedureFunction procedure = nullptr;
        std::vector<std::pair<std::string, void*>> properties;
        std::vector<Timer> timers;
        std::uint32_t style = 0;
        bool enabled = true;
        bool visible = false;
        bool topmost = false;
        std::vector<PlatformRect> region;
        bool hasRegion = false;
    };

    // Looks up the class and files a new record under a new handle; 0 (with
    // the failure text) when the class is unknown.
    WindowHandle AddWindow(std::unique_ptr<WindowRecord> record, const WindowCreateParams& params);
    // Sends Destroy and forgets everything about the window.
    void RemoveWindow(WindowHandle window);
    WindowRecord* FindWindow(WindowHandle window) const;
    const std::map<WindowHandle, std::unique_ptr<WindowRecord>>& Windows() const
    {
        return windows_;
    }

    // Calls the window's procedure at once, as the system does for messages
    // its own calls cause (creation, sizing, focus, destruction).
    std::intptr_t SendMessage(WindowHandle window, MessageId id, std::int32_t value = 0,
                              std::int32_t x = 0, std::int32_t y = 0);
    // Queues a message from the outside world. A mouse move right behind
    // another one of the same window replaces it.
    void PostInput(const WindowMessage& message);

    static WindowMessage MakeMessage(WindowHandle window, MessageId id, std::int32_t value = 0,
                                     std::int32_t x = 0, std::int32_t y = 0)
    {
        WindowMessage message;
        message.window = window;
        message.id = id;
        message.value = value;
        message.x = x;
        message.y = y;
        return message;
    }

    void SetFailure(std::string text) { failure_ = std::move(text); }
    // Moves the focus without sending anything, for a focus change the user
    // made, whose messages the backend queues itself.
    void SetFocusQuietly(WindowHandle window) { focus_ = window; }

    // Moves native events into the queue; called by PeekMessage first.
    virtual void CollectEvents() { }
    // Applies what the procedure left in a message (a Moving rectangle).
    virtual void AfterDispatch(WindowMessage&) { }
    // The backend's own reaction to a capture change (0: released).
    virtual void ApplyCapture(WindowHandle) { }
    virtual void ApplyFocus(WindowHandle) { }

    std::int16_t keyState_[256] = {};

private:
    // The character the last key message taken off the queue carries, or -1
    // when it carries none and the key table translates.
    std::int32_t keyCharacter_ = -1;
    std::string clipboard_;
    bool clipboardHasText_ = false;

    void TakeInputState(const WindowMessage& message);
    bool TakeTimerMessage(WindowMessage& message);

    std::map<std::string, WindowProcedureFunction> classes_;
    std::map<WindowHandle, std::unique_ptr<WindowRecord>> windows_;
    std::deque<WindowMessage> queue_;
    WindowHandle nextHandle_ = 1;
    WindowHandle capture_ = 0;
    WindowHandle focus_ = 0;
    bool quitPosted_ = false;
    std::int32_t quitCode_ = 0;
    std::string failure_;
};
