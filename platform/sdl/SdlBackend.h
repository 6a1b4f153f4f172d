// SdlBackend: real windows on X11 or Wayland through SDL2. Presentation
// writes into the window's surface and shows it when drawing ends; input
// arrives as SDL events, turned into window messages when the queue is
// polled. SDL's video part starts with the first window or display query;
// when it cannot start (no display) window creation fails with the reason
// in LastFailure. A window given a region is rebuilt once as an SDL shaped
// window (borderless, on X11 through the shape extension) under the same
// handle; where the display cannot shape windows the rectangles are only
// kept. Keys are translated by the keyboard's own layout: SDL's text
// input (composed characters included) gives the character of a key press
// as a Latin-1 byte, carried by its key message. Used from the one thread
// that creates windows and pumps their messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/QueuedBackend.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

class SdlBackend : public QueuedBackend {
public:
    // The number of SDL scan codes.
    static constexpr std::size_t SdlScancodeCount = 512;

    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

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
    // Shapes the real window to the rectangles, making it a borderless
    // shaped window the first time, and returns a handle to the region now
    // in force. Where the display cannot shape windows the rectangles are
    // only kept, the window shows whole, and 0 is returned with the reason
    // in LastFailure.
    RegionHandle SetWindowRegion(WindowHandle window,
                                 std::vector<PlatformRect> rectangles) override;
    PlatformPoint GetCursorPos() override;
    void SetCursor(CursorShape shape) override;
    DeviceContext GetDeviceContext(WindowHandle window) override;
    void ReleaseDeviceContext(DeviceContext context) override;
    void DrawBitmap(DeviceContext context, std::int32_t x, std::int32_t y,
                    const BitmapHeader& header, const void* pixels) override;
    void FillRectangle(DeviceContext context, const PlatformRect& rect,
                       PlatformColor color) override;
    void GetScreenSize(std::int32_t& width, std::int32_t& height) override;
    bool GetDisplayMode(DisplayMode& mode) override;
    // Accepts a mode the display lists with that size (and depth, when
    // given) and makes the open top-level windows full screen in it.
    bool ChangeDisplayMode(const DisplayMode& mode) override;
    // Falls back to a console line when no message box can be shown.
    void ShowMessageBox(const char* text, const char* caption) override;
    // The system's clipboard (false without a display).
    bool SetClipboardText(const std::string& utf8) override;
    bool GetClipboardText(std::string& utf8) override;
    bool QueryCounterFrequency(std::int64_t& ticksPerSecond) override;
    std::int64_t QueryCounter() override;
    std::uint32_t Milliseconds() override;
    void Sleep(std::uint32_t milliseconds) override;

private:
    struct SdlWindow : WindowRecord {
        SDL_Window* window = nullptr;
        std::uint32_t id = 0;
        std::int32_t clientWidth = 0;
        std::int32_t clientHeight = 0;
        std::int32_t x = 0; // client area on the screen, as last seen
        std::int32_t y = 0;
        bool shown = false;
        bool hasSurface = false;
        bool staged = false; // drawing goes through the staging rows
        bool shaped = false; // an SDL shaped window, shaped by region
        // Rows of 0x00RRGGBB that drawing goes to when the surface has
        // another layout; they keep what was drawn last, in the surface
        // size and layout they were made for.
        std::vector<std::uint32_t> staging;
        std::int32_t stagedWidth = 0;
        std::int32_t stagedHeight = 0;
        std::uint32_t stagedFormat = 0;
    };

    bool StartVideo();
    SdlWindow* Find(WindowHandle window) const;
    WindowHandle FindById(std::uint32_t id) const;
    PlatformRect Borders(const SdlWindow& window) const;
    // Puts a borderless shaped window in place of the window's own, keeping
    // its handle, title, place, size, what it shows, visibility and focus.
    bool MakeShapeable(SdlWindow& window);
    // Gives the window's rectangles to the shaped window at its present size
    // and puts the window back where it belongs (SDL parks shaped windows
    // off the screen while their shape changes size).
    bool ApplyShape(SdlWindow& window);
    void CollectEvents() override;
    void TakeEvent(const SDL_Event& event);
    void TakeWindowEvent(const SDL_Event& event);
    // A key press waits until the events that follow show whether the
    // layout typed a character with it.
    void TakeKeyEvent(const SDL_Event& event);
    void TakeTextInput(const SDL_Event& event);
    void PostPendingKey();
    // Queues input for a known window that takes it.
    void PostToWindow(const WindowMessage& message);
    void AfterDispatch(WindowMessage& message) override;
    void ApplyCapture(WindowHandle window) override;
    void ApplyFocus(WindowHandle window) override;

    bool videoStarted_ = false;
    bool videoFailed_ = false;
    std::uint32_t buttons_ = 0;
    WindowMessage pendingKey_; // id None when no key press waits
    std::uint16_t pendingScancode_ = 0;
    // The character each key (by scan code) typed when it went down, which
    // its release carries.
    std::uint8_t downCharacters_[SdlScancodeCount] = {};
    WindowHandle active_ = 0;
    std::vector<SDL_Cursor*> cursors_;
    CursorShape cursorShape_ = CursorShape::Arrow;
    bool cursorSet_ = false;
    std::chrono::steady_clock::time_point start_;
};
