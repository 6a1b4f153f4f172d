// PlatformBackend: the small set of operating-system services the windowing
// layer relies on (windows, the message queue, input state, cursors,
// presentation into a client area, display modes, message boxes, the clock).
// Two backends implement it: a real one on SDL2 and an in-memory one that
// tests and tools drive. One backend is installed for the whole process;
// windows, messages and drawing belong to the thread that pumps messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using WindowHandle = std::uintptr_t; // 0: no window
using RegionHandle = std::uintptr_t; // 0: no region

// Message identifiers handed to the window procedure.
enum class MessageId : std::uint32_t {
    None,
    Create, // sent while the window is created
    Destroy, // sent while the window is destroyed
    Size, // client area changed size; x, y hold the new client size
    Activate, // value: 0 inactive, 1 active, 2 active by a mouse click
    SetFocus,
    KillFocus,
    Close, // the user asks to close the window
    Quit, // posted by PostQuitMessage; never dispatched; value: exit code
    KeyDown, // virtualKey, keyData
    KeyUp,
    Timer, // value: timer id
    MouseMove, // x, y in client pixels
    ButtonDown, // button 1 left, 2 middle, 3 right; x, y
    ButtonUp,
    DoubleClick, // never produced: window classes ask for no double clicks
    Moving, // rect: proposed window rectangle, the procedure may replace it
    MouseWheel, // value: notches, positive away from the user; x, y: the pointer
};

// A rectangle of whole pixels: left and top inside, right and bottom just outside.
struct PlatformRect {
    // The edges, in pixels.
    //@{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    //@}

    bool operator==(const PlatformRect&) const = default;
};

// A point in whole pixels.
struct PlatformPoint {
    // x rightwards, y downwards, in pixels.
    //@{
    std::int32_t x = 0;
    std::int32_t y = 0;
    //@}
};

// Mouse button bits carried by mouse messages: the buttons held when the
// message was produced.
namespace MouseButtons {
// Each bit is named after its button.
//@{
inline constexpr std::uint32_t Left = 1;
inline constexpr std::uint32_t Right = 2;
inline constexpr std::uint32_t Middle = 4;
//@}
} // namespace MouseButtons

// A message of the queue, as the window procedure gets it; MessageId says which fields it fills.
struct WindowMessage {
    WindowHandle window = 0; // the window it is for
    MessageId id = MessageId::None; // what happened
    std::int32_t value = 0; // see MessageId
    std::int32_t button = 0; // ButtonDown, ButtonUp: 1 left, 2 middle, 3 right
    std::int32_t virtualKey = 0; // key messages: a VirtualKeys code
    std::uint32_t keyData = 0; // repeat count in bits 0-15, scan code 16-23, 31 set on release
    // Key messages: the character the keyboard's layout gives the key, as a
    // Latin-1 byte (0: none); -1 leaves it to the backend's key table.
    std::int32_t character = -1;
    // Mouse messages: the pointer in client pixels; Size: the new client width.
    std::int32_t x = 0;
    // Mouse messages: the pointer's y; Size: the new client height.
    std::int32_t y = 0;
    std::uint32_t buttons = 0; // MouseButtons held (mouse messages)
    PlatformRect rect; // Moving: the proposed window rectangle
};

// A window class's procedure: handles the message and returns its result.
using WindowProcedureFunction = std::intptr_t (*)(WindowMessage& message);

// Style bits of a window, as the window layer composes them.
namespace WindowStyles {
// Each bit is named after what it gives the window.
//@{
inline constexpr std::uint32_t MaximizeBox = 0x00010000;
inline constexpr std::uint32_t MinimizeBox = 0x00020000;
inline constexpr std::uint32_t ThickFrame = 0x00040000; // sizing frame
inline constexpr std::uint32_t SystemMenu = 0x00080000;
inline constexpr std::uint32_t Caption = 0x00C00000; // title bar and border
inline constexpr std::uint32_t ClipChildren = 0x02000000;
inline constexpr std::uint32_t ClipSiblings = 0x04000000;
inline constexpr std::uint32_t Child = 0x40000000;
inline constexpr std::uint32_t Popup = 0x80000000;
inline constexpr std::uint32_t Overlapped = 0x00CF0000;
//@}
} // namespace WindowStyles

// How ShowWindow shows a window: hidden, shown and activated, or shown without taking the focus.
enum class ShowMode { Hide, Normal, NoActivate };

// Cursor shapes the backends can show; each backend picks its nearest one.
enum class CursorShape {
    AppStarting,
    Arrow,
    Cross,
    Help,
    Icon,
    No,
    Size,
    SizeAll,
    SizeNeSw,
    SizeNs,
    SizeNwSe,
    SizeWe,
    UpArrow,
    Wait,
};

// A device context: drawing into one window's client area between
// GetDeviceContext and ReleaseDeviceContext.
struct DeviceContext {
    WindowHandle window = 0; // the window drawn into
};

// Describes rows of pixels handed to DrawBitmap. A positive height means the
// rows are bottom-up (the first row in memory is the lowest on screen).
// pitch is the real distance between rows in bytes, so rows are never read
// past the buffer whatever their alignment. With useMasks the pixel layout
// is given by the three masks; otherwise the depth's default layout applies:
// 16 bits x5-5-5, 24 bits blue-green-red bytes, 32 bits blue-green-red-x.
struct BitmapHeader {
    std::int32_t width = 0; // pixels of a row
    std::int32_t height = 0; // rows; positive: bottom-up, negative: top-down
    std::int32_t pitch = 0; // bytes from one row to the next in memory
    std::uint32_t bitCount = 0; // bits per pixel: 16, 24 or 32
    bool useMasks = false; // the masks below give the layout
    std::uint32_t redMask = 0; // the bits of a pixel that hold red
    std::uint32_t greenMask = 0; // those that hold green
    std::uint32_t blueMask = 0; // those that hold blue
};

// A mode of the screen.
struct DisplayMode {
    std::int32_t width = 0; // in pixels
    std::int32_t height = 0; // in pixels
    std::int32_t bitsPerPixel = 0; // colour depth
    std::int32_t frequency = 0; // refresh rate in hertz; 0: the default
};

// Colour as the window system takes it: red + green x 256 + blue x 65536.
using PlatformColor = std::uint32_t;

// What CreateWindow makes.
struct WindowCreateParams {
    const char* className = nullptr; // a registered window class
    const char* title = nullptr; // the caption text
    std::uint32_t style = 0; // WindowStyles bits
    // The outer window rectangle on the screen.
    //@{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    //@}
    WindowHandle parent = 0; // the parent window, or 0 for a top-level one
};

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;

    // Window classes bind a name to a window procedure.
    virtual bool RegisterWindowClass(const char* name, WindowProcedureFunction procedure) = 0;
    // Refused while windows of the class exist.
    virtual bool UnregisterWindowClass(const char* name) = 0;

    // Creates a hidden window; sends Create to its procedure. 0 on failure,
    // with LastFailure saying why.
    virtual WindowHandle CreateWindow(const WindowCreateParams& params) = 0;
    // Sends Destroy, releases the capture and focus the window held, drops
    // its queued messages and timers.
    virtual void DestroyWindow(WindowHandle window) = 0;
    // Why the last call that could fail failed, in words.
    virtual const char* LastFailure() const = 0;

    // Shows or hides the window.
    virtual void ShowWindow(WindowHandle window, ShowMode mode) = 0;
    // Sets the caption text.
    virtual void SetWindowTitle(WindowHandle window, const char* title) = 0;
    // Moves and sizes the outer window rectangle; sends Size when the client
    // area changes size. show: also show the window.
    virtual void SetWindowRect(WindowHandle window, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height, bool show) = 0;
    virtual PlatformRect GetWindowRect(WindowHandle window) = 0; // outer, on screen
    virtual PlatformRect GetClientRect(WindowHandle window) = 0; // (0, 0, width, height)
    // A point of the client area in screen coordinates.
    virtual PlatformPoint ClientToScreen(WindowHandle window, PlatformPoint point) = 0;
    // A point of the screen in the window's client coordinates.
    virtual PlatformPoint ScreenToClient(WindowHandle window, PlatformPoint point) = 0;
    // The window's WindowStyles bits.
    virtual std::uint32_t GetWindowStyle(WindowHandle window) = 0;
    // Applies the new style at once (frame, sizing, pop-up).
    virtual void SetWindowStyle(WindowHandle window, std::uint32_t style) = 0;
    // A disabled window gets no input messages.
    virtual void EnableWindow(WindowHandle window, bool enabled) = 0;
    // Keeps the window above the other windows.
    virtual void SetTopmost(WindowHandle window) = 0;
    // Gives the keyboard focus; sends KillFocus to the old and SetFocus to
    // the new window when it changes.
    virtual void SetFocus(WindowHandle window) = 0;
    // Shapes the window to the union of the rectangles (client coordinates);
    // the backend owns the region from then on. Returns the handle of the
    // region in force on the window, or 0 when the window cannot be shaped
    // (LastFailure says why); the rectangles are kept either way.
    virtual RegionHandle SetWindowRegion(WindowHandle window,
                                         std::vector<PlatformRect> rectangles) = 0;

    // Named pointers attached to a window: SetWindowProperty,
    // GetWindowProperty (none when the name has none), RemoveWindowProperty.
    virtual void SetWindowProperty(WindowHandle window, const char* name, void* value) = 0;
    virtual void* GetWindowProperty(WindowHandle window, const char* name) = 0;
    virtual void RemoveWindowProperty(WindowHandle window, const char* name) = 0;

    // A timer posts Timer messages to its window, period in milliseconds,
    // from StartTimer until StopTimer.
    virtual void StartTimer(WindowHandle window, std::int32_t id, std::uint32_t period) = 0;
    virtual void StopTimer(WindowHandle window, std::int32_t id) = 0;

    // Takes the next message off the thread's queue without waiting; false
    // when none waits. Consecutive mouse moves arrive as one; a timer message
    // is produced only when nothing else waits, and at most one at a time.
    // A termination signal (TerminationSignals.h) posts the quit message.
    virtual bool PeekMessage(WindowMessage& message) = 0;
    // Hands the message to its window's procedure and returns its result.
    virtual std::intptr_t DispatchMessage(WindowMessage& message) = 0;
    // What a window does with a message its procedure does not handle.
    virtual std::intptr_t DefaultProcedure(WindowMessage& message) = 0;
    // The next PeekMessage that finds nothing else returns Quit.
    virtual void PostQuitMessage(std::int32_t exitCode) = 0;

    // State of a virtual key as of the last message taken off the queue:
    // bit 15 set while down, bit 0 toggled by each press.
    virtual std::int16_t GetKeyState(std::int32_t virtualKey) = 0;
    // Turns a key into its character with the current key state; returns the
    // number of characters written (0 or 1). The key message last taken off
    // the queue decides when it carries its layout's character.
    virtual std::int32_t TranslateKey(std::int32_t virtualKey, std::uint32_t keyData,
                                      char* characters) = 0;
    virtual PlatformPoint GetCursorPos() = 0; // screen coordinates
    // Sends the mouse messages to the window until ReleaseCapture, wherever the pointer is.
    virtual void SetCapture(WindowHandle window) = 0;
    // Ends the capture.
    virtual void ReleaseCapture() = 0;
    // The window that holds the capture, or 0.
    virtual WindowHandle GetCapture() = 0;
    // Shows the shape as the mouse pointer.
    virtual void SetCursor(CursorShape shape) = 0;

    // Drawing into a client area; what was drawn shows at the
    // ReleaseDeviceContext.
    virtual DeviceContext GetDeviceContext(WindowHandle window) = 0;
    virtual void ReleaseDeviceContext(DeviceContext context) = 0;
    // Copies width x height pixels of the bitmap to (x, y) of the client
    // area, clipped to it.
    virtual void DrawBitmap(DeviceContext context, std::int32_t x, std::int32_t y,
                            const BitmapHeader& header, const void* pixels) = 0;
    // Fills left..right-1, top..bottom-1, clipped to the client area.
    virtual void FillRectangle(DeviceContext context, const PlatformRect& rect,
                               PlatformColor color) = 0;

    // The screen's size in pixels.
    virtual void GetScreenSize(std::int32_t& width, std::int32_t& height) = 0;
    // Reads the current mode; false when it cannot be read.
    virtual bool GetDisplayMode(DisplayMode& mode) = 0;
    // Switches the screen to the mode for full-screen use; false when refused.
    virtual bool ChangeDisplayMode(const DisplayMode& mode) = 0;
    // An error message box with an OK button, without owner window.
    virtual void ShowMessageBox(const char* text, const char* caption) = 0;

    // The clipboard's text, as UTF-8. SetClipboardText replaces what the
    // clipboard held; false when the clipboard cannot take it.
    // GetClipboardText is false when the clipboard holds no text.
    virtual bool SetClipboardText(const std::string& utf8) = 0;
    virtual bool GetClipboardText(std::string& utf8) = 0;

    // The high-resolution counter: QueryCounterFrequency is false when the
    // machine has none; QueryCounter reads it.
    virtual bool QueryCounterFrequency(std::int64_t& ticksPerSecond) = 0;
    virtual std::int64_t QueryCounter() = 0;
    // Milliseconds since some start, wrapping at 2^32.
    virtual std::uint32_t Milliseconds() = 0;
    // Waits at least that long.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The installed backend. Without one, the first call installs the backend
// named by the environment variable VELMORA_PLATFORM ("memory" or "sdl"),
// SDL2 by default.
PlatformBackend& GetBackend();
// Installs a backend for the process, deleting the one installed before.
// Call it before any window is opened.
void InstallBackend(std::unique_ptr<PlatformBackend> backend);
