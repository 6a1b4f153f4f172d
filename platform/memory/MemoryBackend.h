// MemoryBackend: a virtual screen without any display. Windows are records
// with a client-area pixel buffer (32-bit 0x00RRGGBB, top row first) that
// presentation writes into; input arrives only through the Inject calls;
// the clock stands still until a test or tool moves it. It behaves like the
// real backend in what the window layer relies on: one message at a time,
// coalesced mouse moves, idle-only timer messages, a frame around framed
// windows, capture, focus and key state. Single-threaded, like the window
// layer it serves: windows are made and destroyed, messages pumped and
// input injected, and the clock moved, on one thread. Reading a window's
// rectangles, presenting into it and reading the clock only read the
// window list and the clock and write that window's own record, so
// threads that each present to a window of their own may do so at once
// while none of the former runs.
#pragma once

#include <string>
#include <vector>

#include "platform/QueuedBackend.h"

struct MessageBoxRecord {
    std::string text;
    std::string caption;
};

class MemoryBackend : public QueuedBackend {
public:
    // Frame thickness around the client area of framed windows: a sizing
    // frame is 8 pixels, a fixed one 3; the caption adds 23 above.
    static constexpr std::int32_t SizingBorder = 8;
    static constexpr std::int32_t FixedBorder = 3;
    static constexpr std::int32_t CaptionHeight = 23;
    // The counter's default rate: a power of two, so that a tick is an exact
    // binary fraction of a second and times built from ticks are exact.
    static constexpr std::int64_t DefaultCounterFrequency = std::int64_t(1) << 24;

    MemoryBackend(std::int32_t screenWidth = 1280, std::int32_t screenHeight = 1024);

    // --- PlatformBackend ---
    WindowHandle CreateWindow(const WindowCreateParams& params) override;
    void DestroyWindow(WindowHandle window) override;
    void ShowWindow(WindowHandle window, ShowMode mode) override;
    void SetWindowTitle(WindowHandle window, const char* title) override;
    void SetWindowRect(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height, bool show) override;
    PlatformRect GetWindowRect(WindowHandle window) override;
    PlatformRect GetClientRect(WindowHandle window) override;
    PlatformPoint ClientToScreen(WindowHandle window, PlatformPoint point) override;
    PlatformPoint ScreenToClient(WindowHandle window, PlatformPoint point) override;
    std::uint32_t GetWindowStyle(WindowHandle window) override;
    void SetWindowStyle(WindowHandle window, std::uint32_t style) override;
    void EnableWindow(WindowHandle window, bool enabled) override;
    void SetTopmost(WindowHandle window) override;
    RegionHandle SetWindowRegion(WindowHandle window,
                                 std::vector<PlatformRect> rectangles) override;
    PlatformPoint GetCursorPos() override { return cursor_; }
    void SetCursor(CursorShape shape) override { cursorShape_ = shape; }
    DeviceContext GetDeviceContext(WindowHandle window) override;
    void ReleaseDeviceContext(DeviceContext context) override;
    void DrawBitmap(DeviceContext context, std::int32_t x, std::int32_t y,
                    const BitmapHeader& header, const void* pixels) override;
    void FillRectangle(DeviceContext context, const PlatformRect& rect,
                       PlatformColor color) override;
    void GetScreenSize(std::int32_t& width, std::int32_t& height) override;
    bool GetDisplayMode(DisplayMode& mode) override;
    bool ChangeDisplayMode(const DisplayMode& mode) override;
    void ShowMessageBox(const char* text, const char* caption) override;
    bool QueryCounterFrequency(std::int64_t& ticksPerSecond) override;
    std::int64_t QueryCounter() override { return ticks_; }
    std::uint32_t Milliseconds() override;
    // Sleeping moves the virtual clock on by the time asked for.
    void Sleep(std::uint32_t milliseconds) override;

    // --- Input, in client coordinates of the window given ---
    // The cursor moves to the point. The move reaches the window holding the
    // capture, else the given window when the point lies in its client area
    // and it is enabled; otherwise no message is produced.
    void InjectMouseMove(WindowHandle window, std::int32_t x, std::int32_t y);
    // button: 1 left, 2 middle, 3 right. The button state changes wherever
    // the cursor is; the message goes where a move would go.
    void InjectButton(WindowHandle window, std::int32_t button, bool down, std::int32_t x,
                      std::int32_t y);
    // The wheel turned by notches (positive away from the user) with the
    // cursor at the point; it goes where a move there would go.
    void InjectWheel(WindowHandle window, std::int32_t notches, std::int32_t x, std::int32_t y);
    // A key goes to the window with the keyboard focus (none: dropped).
    void InjectKey(std::int32_t virtualKey, bool down);
    // A key pressed and released.
    void InjectKeyStroke(std::int32_t virtualKey);
    // A Latin-1 character typed without a key of its own, as a composed
    // character or a script's arrives: the Packet key pressed and released,
    // both messages carrying the character. Goes where keys go.
    void InjectCharacter(char character);
    void InjectClose(WindowHandle window);
    void InjectActivate(WindowHandle window, std::int32_t state);
    // The user gives the window the focus, or takes it away (gained false).
    void InjectFocus(WindowHandle window, bool gained);
    // The user drags the window frame so the client area gets this size.
    void InjectResize(WindowHandle window, std::int32_t clientWidth, std::int32_t clientHeight);
    // The user drags the window so its outer rectangle starts at (x, y); the
    // window procedure may hold it in place.
    void InjectDrag(WindowHandle window, std::int32_t x, std::int32_t y);
    // Queues any message as it stands.
    void InjectMessage(const WindowMessage& message) { PostInput(message); }

    // --- Clock ---
    void SetCounterAvailable(bool available) { counterAvailable_ = available; }
    void SetCounterFrequency(std::int64_t ticksPerSecond);
    std::int64_t CounterFrequency() const { return frequency_; }
    void AdvanceTicks(std::int64_t ticks);
    // Moves the clock on by whole milliseconds or by seconds (rounded to ticks).
    void AdvanceMilliseconds(std::uint32_t milliseconds);
    void AdvanceSeconds(double seconds);
    void SetCounter(std::int64_t ticks);
    // Sets what the millisecond clock reads now; it then follows the counter.
    void SetMillisecondClock(std::uint32_t milliseconds);

    // --- Display ---
    void SetScreen(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel);
    // Modes ChangeDisplayMode accepts (width, height and depth must match).
    void SetSupportedModes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
    void SetDisplayModeReadable(bool readable) { modeReadable_ = readable; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }

    // --- Reading the virtual screen back ---
    // The client area's pixels, top row first, width pixels a row; none for
    // an unknown window.
    const std::uint32_t* ClientPixels(WindowHandle window, std::int32_t* width = nullptr,
                                      std::int32_t* height = nullptr) const;
    // 0x00RRGGBB at (x, y) of the client area; 0 outside it.
    std::uint32_t ClientPixel(WindowHandle window, std::int32_t x, std::int32_t y) const;
    // How many times drawing into the window was finished (device contexts released).
    std::uint32_t PresentCount(WindowHandle window) const;
    std::string WindowTitle(WindowHandle window) const;
    bool IsVisible(WindowHandle window) const;
    bool IsEnabled(WindowHandle window) const;
    bool IsTopmost(WindowHandle window) const;
    // The rectangles of the window's shape, or none when it has no shape.
    const std::vector<PlatformRect>* WindowRegion(WindowHandle window) const;
    // The first window with this title, or 0.
    WindowHandle FindWindowByTitle(const char* title) const;
    CursorShape Cursor() const { return cursorShape_; }

private:
    struct MemoryWindow : WindowRecord {
        std::string title;
        PlatformRect outer;
        std::int32_t clientWidth = 0;
        std::int32_t clientHeight = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t presents = 0;
    };

    void AfterDispatch(WindowMessage& message) override;
    MemoryWindow* Find(WindowHandle window) const;
    // Frame thickness left, top, right, bottom for a style.
    PlatformRect FrameOf(std::uint32_t style) const;
    // Recomputes the client size from the outer rectangle; sends Size when
    // it changed.
    void UpdateClientArea(MemoryWindow& window);
    // The window a mouse event at this screen point goes to, or 0.
    WindowHandle MouseTarget(WindowHandle window, PlatformPoint screen);
    void PostMouse(WindowHandle target, MessageId id, std::int32_t button, std::int32_t value = 0);

    std::int32_t screenWidth_;
    std::int32_t screenHeight_;
    std::int32_t screenBits_ = 32;
    std::vector<DisplayMode> modes_;
    bool modeReadable_ = true;
    std::vector<MessageBoxRecord> messageBoxes_;
    PlatformPoint cursor_;
    std::uint32_t buttons_ = 0;
    CursorShape cursorShape_ = CursorShape::Arrow;
    bool counterAvailable_ = true;
    std::int64_t frequency_ = DefaultCounterFrequency;
    std::int64_t ticks_ = 0;
    std::uint32_t millisecondBase_ = 0;
    std::int64_t millisecondBaseTicks_ = 0;
};

// Creates a memory backend, installs it for the process and returns it.
MemoryBackend& InstallMemoryBackend(std::int32_t screenWidth = 1280,
                                    std::int32_t screenHeight = 1024);
