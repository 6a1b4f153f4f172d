/*
 * Shows the program's windows on a real desktop through SDL 2 and feeds the user's input back to
 * the window layer. CollectEvents polls SDL's events, turns them into WindowMessages and queues
 * them with PostInput; calls the other way change the SDL window together with the record that
 * mirrors it. Records hold the client area's place and size, and outer rectangles are derived by
 * adding the borders SDL reports. A key press is held back until its text, or another event,
 * settles which character it carries. Drawing happens between GetDeviceContext and
 * ReleaseDeviceContext, in SDL's window surface or in a staging buffer of the program's own pixel
 * layout. SDL's video part starts on first need in StartVideo, and a failed start is final.
 */
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "core/Latin1Text.h"
#include "platform/BitmapCopy.h"
#include "platform/VirtualKeys.h"

namespace {

// Sizes the cursor cache from the value of Wait. SetCursor ignores a shape whose value lies beyond
// it, so a shape numbered above Wait needs this count raised.
constexpr int CursorShapeCount = int(CursorShape::Wait) + 1;
// Shape masks are written fully opaque inside and fully clear outside; any
// alpha from this value up counts as inside.
constexpr std::uint8_t ShapeInsideAlpha = 128;

// The nearest SDL cursor to each shape; SDL has no help, icon or up-arrow
// cursor, so those show the arrow.
SDL_SystemCursor SystemCursorOf(CursorShape shape)
{
    switch (shape) {
    case CursorShape::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
    case CursorShape::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorShape::No: return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::Size:
    case CursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::SizeNeSw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorShape::SizeNs: return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorShape::SizeNwSe: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorShape::SizeWe: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Maps by the symbol the keyboard layout gives the key, so letters follow the layout and not the
// place. The ranges work because SDL numbers these keys in sequence: SDLK_c is SDLK_a + 2 and
// becomes A + 2. The result 0 sends TakeKeyEvent on to VirtualKeyOfPlace.
std::int32_t VirtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return VirtualKeys::A + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return VirtualKeys::Digit0 + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VirtualKeys::F1 + (key - SDLK_F1);
    // SDL numbers keypad 0 after keypad 9, so the range starts at 1 and the zero has its own case
    // below. SDLK_KP_3 gives Numpad0 + 1 + 2, which is Numpad0 + 3.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VirtualKeys::Numpad0 + 1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VirtualKeys::Back;
    case SDLK_TAB: return VirtualKeys::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VirtualKeys::Return;
    case SDLK_ESCAPE: return VirtualKeys::Escape;
    case SDLK_SPACE: return VirtualKeys::Space;
    case SDLK_PAGEUP: return VirtualKeys::Prior;
    case SDLK_PAGEDOWN: return VirtualKeys::Next;
    case SDLK_END: return VirtualKeys::End;
    case SDLK_HOME: return VirtualKeys::Home;
    case SDLK_LEFT: return VirtualKeys::Left;
    case SDLK_UP: return VirtualKeys::Up;
    case SDLK_RIGHT: return VirtualKeys::Right;
    case SDLK_DOWN: return VirtualKeys::Down;
    case SDLK_INSERT: return VirtualKeys::Insert;
    case SDLK_DELETE: return VirtualKeys::Delete;
    // Left and right modifiers fold into one virtual key. What still tells them apart in the
    // message is the scancode that TakeKeyEvent puts into keyData.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VirtualKeys::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VirtualKeys::Control;
    case SDLK_LALT:
    case SDLK_RALT: return VirtualKeys::Menu;
    case SDLK_PAUSE: return VirtualKeys::Pause;
    case SDLK_CAPSLOCK: return VirtualKeys::CapsLock;
    case SDLK_NUMLOCKCLEAR: return VirtualKeys::NumLock;
    case SDLK_KP_0: return VirtualKeys::Numpad0;
    case SDLK_KP_MULTIPLY: return VirtualKeys::Multiply;
    case SDLK_KP_PLUS: return VirtualKeys::Add;
    case SDLK_KP_MINUS: return VirtualKeys::Subtract;
    case SDLK_KP_PERIOD: return VirtualKeys::Decimal;
    case SDLK_KP_DIVIDE: return VirtualKeys::Divide;
    case SDLK_SEMICOLON: return VirtualKeys::Semicolon;
    case SDLK_EQUALS: return VirtualKeys::Plus;
    case SDLK_COMMA: return VirtualKeys::Comma;
    case SDLK_MINUS: return VirtualKeys::Minus;
    case SDLK_PERIOD: return VirtualKeys::Period;
    case SDLK_SLASH: return VirtualKeys::Slash;
    case SDLK_BACKQUOTE: return VirtualKeys::Grave;
    case SDLK_LEFTBRACKET: return VirtualKeys::LeftBracket;
    case SDLK_BACKSLASH: return VirtualKeys::Backslash;
    case SDLK_RIGHTBRACKET: return VirtualKeys::RightBracket;
    case SDLK_QUOTE: return VirtualKeys::Quote;
    default: return 0;
    }
}

// The virtual key of a key whose symbol in the layout has none of its own
// (a letter with an accent, a dead key), by where it lies on the keyboard.
std::int32_t VirtualKeyOfPlace(SDL_Scancode scancode)
{
    // Scancodes name places as on a US keyboard, whatever the layout prints there. On a German
    // layout the key to the right of L types an o with an umlaut, which VirtualKeyOf does not
    // list, and it is found here as SDL_SCANCODE_SEMICOLON.
    switch (scancode) {
    case SDL_SCANCODE_SEMICOLON: return VirtualKeys::Semicolon;
    case SDL_SCANCODE_EQUALS: return VirtualKeys::Plus;
    case SDL_SCANCODE_COMMA: return VirtualKeys::Comma;
    case SDL_SCANCODE_MINUS: return VirtualKeys::Minus;
    case SDL_SCANCODE_PERIOD: return VirtualKeys::Period;
    case SDL_SCANCODE_SLASH: return VirtualKeys::Slash;
    case SDL_SCANCODE_GRAVE: return VirtualKeys::Grave;
    case SDL_SCANCODE_LEFTBRACKET: return VirtualKeys::LeftBracket;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VirtualKeys::Backslash;
    case SDL_SCANCODE_RIGHTBRACKET: return VirtualKeys::RightBracket;
    case SDL_SCANCODE_APOSTROPHE: return VirtualKeys::Quote;
    case SDL_SCANCODE_NONUSBACKSLASH: return VirtualKeys::Oem102;
    default: return 0;
    }
}

// The character a key gives where the layout types no text for it: the
// control codes of Back space, Tab, Return, Escape and of Control with a
// letter, as the key table has them; 0 for every other key.
std::int32_t ControlCharacterOf(std::int32_t virtualKey, std::uint16_t modifiers)
{
    // Control together with Alt does not count as Control: AltGr can arrive as that pair, and it
    // types ordinary characters.
    const bool control = (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0;
    const char character = CharacterOfKey(virtualKey, (modifiers & KMOD_SHIFT) != 0,
                                          (modifiers & KMOD_CAPS) != 0, control);
    // Made unsigned first, because where char is signed a Latin-1 character from 0x80 up would be
    // negative and pass for a control code. A printable result such as 0x61 becomes 0 here, since
    // the text event brings that character.
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 ? byte : 0;
}

// Rebuilds the button mask from SDL's full state, so it does not depend on earlier events. Left
// and right held together give Left | Right; SDL's extra side buttons are left out.
std::uint32_t ButtonsOfState(std::uint32_t state)
{
    std::uint32_t buttons = 0;
    if (state & SDL_BUTTON_LMASK)
        buttons |= MouseButtons::Left;
    if (state & SDL_BUTTON_MMASK)
        buttons |= MouseButtons::Middle;
    if (state & SDL_BUTTON_RMASK)
        buttons |= MouseButtons::Right;
    return buttons;
}

// 1 left, 2 middle, 3 right; 0 for the other buttons, which the window
// layer does not know.
std::int32_t ButtonNumberOf(std::uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_RIGHT: return 3;
    default: return 0;
    }
}

// Expects 1, 2 or 3. Any other number would come out as Right, which is why TakeEvent turns away a
// button numbered 0 before it gets here.
std::uint32_t ButtonBitOf(std::int32_t number)
{
    return number == 1 ? MouseButtons::Left
        : number == 2  ? MouseButtons::Middle
                       : MouseButtons::Right;
}

// Compares with the whole Caption mask instead of testing for non-zero, so a style that has just a
// part of those bits stays borderless.
bool IsFramed(std::uint32_t style)
{
    return (style & WindowStyles::Caption) == WindowStyles::Caption;
}

// The part of the rectangle inside a width x height area; false when none.
// Computed in 64 bits, so rectangles near the ends of the range neither
// overflow nor wrap into the area.
bool ClipToArea(const PlatformRect& rect, int width, int height, SDL_Rect& part)
{
    // For an 8 x 6 area the rectangle (-5, 2, 10, 8) is cut to left 0, top 2, right 8, bottom 6
    // and gives the part at (0, 2) of size 8 x 4. An empty or reversed rectangle ends with left >=
    // right or top >= bottom and gives false. After the cut the values lie within the area, so
    // they fit in int.
    std::int64_t left = std::max<std::int64_t>(rect.left, 0);
    std::int64_t top = std::max<std::int64_t>(rect.top, 0);
    std::int64_t right = std::min<std::int64_t>(rect.right, width);
    std::int64_t bottom = std::min<std::int64_t>(rect.bottom, height);
    if (left >= right || top >= bottom)
        return false;
    part = {int(left), int(top), int(right - left), int(bottom - top)};
    return true;
}

} // namespace

// Makes no SDL call, so a backend that never needs a display does not start one. The cursor slots
// stay null until SetCursor fills them, and start_ becomes the zero point of both QueryCounter and
// Milliseconds.
SdlBackend::SdlBackend()
    : cursors_(CursorShapeCount, nullptr)
    , start_(std::chrono::steady_clock::now())
{
}

// Windows and cursors go before SDL_Quit, as they belong to the video part it ends. The SDL
// windows are destroyed straight from the records and not through DestroyWindow, whose
// RemoveWindow call could change the list while it is being walked.
SdlBackend::~SdlBackend()
{
    for (const auto& [handle, record] : Windows())
        SDL_DestroyWindow(static_cast<SdlWindow&>(*record).window);
    for (SDL_Cursor* cursor : cursors_)
        if (cursor != nullptr)
            SDL_FreeCursor(cursor);
    // SDL_Quit also ends what SDL started beside the video (its D-Bus
    // connection); nothing else in the program uses SDL.
    if (videoStarted_)
        SDL_Quit();
}

// Returns 0 when video cannot start, when SDL makes no window or when AddWindow gives no handle.
// The window stays hidden until ShowWindow or SetWindowRect shows it.
WindowHandle SdlBackend::CreateWindow(const WindowCreateParams& params)
{
    if (!StartVideo())
        return 0;
    std::uint32_t flags = SDL_WINDOW_HIDDEN;
    if (!IsFramed(params.style))
        flags |= SDL_WINDOW_BORDERLESS;
    if (params.style & WindowStyles::ThickFrame)
        flags |= SDL_WINDOW_RESIZABLE;
    // Frame sizes are known only once the window is shown; until then the
    // outer rectangle is taken as the client area.
    int width = std::max(params.width, 1), height = std::max(params.height, 1);
    SDL_Window* native = SDL_CreateWindow(params.title ? params.title : "", params.x, params.y,
                                          width, height, flags);
    if (native == nullptr) {
        SetFailure(SDL_GetError());
        return 0;
    }
    auto record = std::make_unique<SdlWindow>();
    record->window = native;
    // SDL's events name a window by this identifier, which FindById turns back into a handle. Size
    // and place are read back from SDL because they may differ from what was asked for.
    record->id = SDL_GetWindowID(native);
    SDL_GetWindowSize(native, &record->clientWidth, &record->clientHeight);
    SDL_GetWindowPosition(native, &record->x, &record->y);
    // The record is moved away here, so the native window is released through the local pointer
    // when no handle comes back; otherwise it would stay open with nothing referring to it.
    WindowHandle handle = AddWindow(std::move(record), params);
    if (handle == 0)
        SDL_DestroyWindow(native);
    return handle;
}

void SdlBackend::DestroyWindow(WindowHandle handle)
{
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return;
    // The native pointer is copied out first because the record must not be used after
    // RemoveWindow.
    SDL_Window* native = window->window;
    // Cleared so that later comparisons with active_ do not match a window that is gone.
    if (active_ == handle)
        active_ = 0;
    RemoveWindow(handle);
    SDL_DestroyWindow(native);
}

void SdlBackend::ShowWindow(WindowHandle handle, ShowMode mode)
{
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return;
    if (mode == ShowMode::Hide) {
        SDL_HideWindow(window->window);
        window->visible = false;
        return;
    }
    SDL_ShowWindow(window->window);
    // visible follows show and hide, while shown stays set from the first show on: it tells
    // Borders and ApplyFocus that the desktop has already seen the window.
    window->visible = window->shown = true;
    if (mode == ShowMode::Normal) {
        SDL_RaiseWindow(window->window);
        // active_ is set before the message goes out. The focus event that raising the window
        // brings from SDL then finds it active already, and TakeWindowEvent posts no second
        // Activate.
        if (active_ != handle) {
            active_ = handle;
            SendMessage(handle, MessageId::Activate, 1);
        }
    }
}

void SdlBackend::SetWindowTitle(WindowHandle handle, const char* title)
{
    if (SdlWindow* window = Find(handle))
        SDL_SetWindowTitle(window->window, title ? title : "");
}

void SdlBackend::SetWindowRect(WindowHandle handle, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height, bool show)
{
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return;
    // The rectangle asked for is the outer one, while SDL places and sizes the client area. With a
    // frame of 8 left, 31 top, 8 right and 8 bottom, a 656 x 519 window at (100, 100) gets a 640 x
    // 480 client area at (108, 131).
    PlatformRect frame = Borders(*window);
    std::int32_t clientWidth = std::max(0, width - frame.left - frame.right);
    std::int32_t clientHeight = std::max(0, height - frame.top - frame.bottom);
    window->x = x + frame.left;
    window->y = y + frame.top;
    // SDL refuses a window size below 1, so the native window keeps at least one pixel while the
    // client size recorded below may be 0.
    const int nativeWidth = std::max(clientWidth, 1), nativeHeight = std::max(clientHeight, 1);
    if (window->shaped) {
        // SDL parks a shaped window off the screen at every resize, even to
        // the same size, until its shape is given again: the size changes
        // only when it must, and the shape, given again at the new size,
        // puts the window back in its place.
        int oldWidth = 0, oldHeight = 0;
        SDL_GetWindowSize(window->window, &oldWidth, &oldHeight);
        if (oldWidth != nativeWidth || oldHeight != nativeHeight) {
            SDL_SetWindowSize(window->window, nativeWidth, nativeHeight);
            ApplyShape(*window);
        } else
            SDL_SetWindowPosition(window->window, window->x, window->y);
    } else {
        SDL_SetWindowPosition(window->window, window->x, window->y);
        SDL_SetWindowSize(window->window, nativeWidth, nativeHeight);
    }
    if (show && !window->visible)
        ShowWindow(handle, ShowMode::NoActivate);
    // The record is updated before Size is sent, so a procedure that asks for the client rectangle
    // gets the new one. SDL's own size event for the same change then finds equal numbers, and
    // TakeWindowEvent posts no second Size.
    if (clientWidth != window->clientWidth || clientHeight != window->clientHeight) {
        window->clientWidth = clientWidth;
        window->clientHeight = clientHeight;
        SendMessage(handle, MessageId::Size, 0, clientWidth, clientHeight);
    }
}

// The reverse of the arithmetic in SetWindowRect: a 640 x 480 client area at (108, 131) with a
// frame of 8, 31, 8 and 8 gives (100, 100, 756, 619). The frame is asked for afresh, so the answer
// can change once the window is first shown.
PlatformRect SdlBackend::GetWindowRect(WindowHandle handle)
{
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return {};
    PlatformRect frame = Borders(*window);
    return {window->x - frame.left, window->y - frame.top,
            window->x + window->clientWidth + frame.right,
            window->y + window->clientHeight + frame.bottom};
}

PlatformRect SdlBackend::GetClientRect(WindowHandle handle)
{
    SdlWindow* window = Find(handle);
    return window ? PlatformRect{0, 0, window->clientWidth, window->clientHeight} : PlatformRect{};
}

// Adds the client area's origin on the screen, which is what the record's x and y hold; the frame
// plays no part. For an unknown window the point comes back unchanged.
PlatformPoint SdlBackend::ClientToScreen(WindowHandle handle, PlatformPoint point)
{
    SdlWindow* window = Find(handle);
    return window ? PlatformPoint{point.x + window->x, point.y + window->y} : point;
}

PlatformPoint SdlBackend::ScreenToClient(WindowHandle handle, PlatformPoint point)
{
    SdlWindow* window = Find(handle);
    return window ? PlatformPoint{point.x - window->x, point.y - window->y} : point;
}

std::uint32_t SdlBackend::GetWindowStyle(WindowHandle handle)
{
    SdlWindow* window = Find(handle);
    return window ? window->style : 0;
}

void SdlBackend::SetWindowStyle(WindowHandle handle, std::uint32_t style)
{
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return;
    // Recorded before the test for a shape, so GetWindowStyle reports the new style even where the
    // native window is left as it is.
    window->style = style;
    // A shaped window stays borderless and of fixed size: its shape is all
    // that shows of it.
    if (window->shaped)
        return;
    // This may change the frame's thickness. No stored copy needs updating, as Borders asks SDL at
    // each use.
    SDL_SetWindowBordered(window->window, IsFramed(style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window->window,
                           (style & WindowStyles::ThickFrame) ? SDL_TRUE : SDL_FALSE);
}

// Changes just the record. SDL goes on delivering events for a disabled window, and PostToWindow
// drops its mouse and key messages.
void SdlBackend::EnableWindow(WindowHandle handle, bool enabled)
{
    if (SdlWindow* window = Find(handle))
        window->enabled = enabled;
}

void SdlBackend::SetTopmost(WindowHandle handle)
{
    if (SdlWindow* window = Find(handle)) {
        // Remembered because MakeShapeable replaces the native window and has to give the new one
        // the same flag.
        window->topmost = true;
        SDL_SetWindowAlwaysOnTop(window->window, SDL_TRUE);
    }
}

RegionHandle SdlBackend::SetWindowRegion(WindowHandle handle, std::vector<PlatformRect> rectangles)
{
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return 0;
    // Stored before the shape is made, as ApplyShape reads the rectangles from the record. The
    // first region needs a new native window, since SDL can shape only a window created for that;
    // later regions just set the shape again. An empty list leaves the whole window clear.
    window->region = std::move(rectangles);
    window->hasRegion = true;
    bool applied = window->shaped ? ApplyShape(*window) : MakeShapeable(*window);
    // The rectangles are the region's own record: their address names it.
    return applied ? RegionHandle(&window->region) : 0;
}

PlatformPoint SdlBackend::GetCursorPos()
{
    PlatformPoint point;
    if (videoStarted_)
        SDL_GetGlobalMouseState(&point.x, &point.y);
    return point;
}

void SdlBackend::SetCursor(CursorShape shape)
{
    // cursorSet_ tells the first call from the later ones: until SDL has been given a cursor,
    // cursorShape_ says nothing about what is showing, so an equal shape must not be skipped.
    if (!videoStarted_ || (cursorSet_ && shape == cursorShape_))
        return;
    int index = int(shape);
    if (index < 0 || index >= CursorShapeCount)
        return;
    // A system cursor is made on first use and kept until the destructor frees it. When SDL cannot
    // make it, the cursor showing stays and the next call with this shape tries again.
    if (cursors_[index] == nullptr)
        cursors_[index] = SDL_CreateSystemCursor(SystemCursorOf(shape));
    if (cursors_[index] == nullptr)
        return;
    SDL_SetCursor(cursors_[index]);
    cursorShape_ = shape;
    cursorSet_ = true;
}

DeviceContext SdlBackend::GetDeviceContext(WindowHandle handle)
{
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return {};
    SDL_Surface* surface = SDL_GetWindowSurface(window->window);
    if (surface == nullptr)
        return {};
    // From here on the window has a picture of its own: the exposed event may show it again, and
    // MakeShapeable carries it over to the new native window.
    window->hasSurface = true;
    // SDL's RGB888 is the 32-bit 0x00RRGGBB layout that CopyBitmapToRgb32 and FillRgb32 write.
    // With any other layout the drawing goes to the staging rows and is converted on release.
    window->staged = surface->format->format != SDL_PIXELFORMAT_RGB888;
    if (window->staged) {
        // Drawing goes to rows of our own layout. They already hold what
        // shows, as every release converts them whole into the surface;
        // they are read from the surface only when its size or layout
        // changed.
        if (window->stagedWidth != surface->w || window->stagedHeight != surface->h ||
            window->stagedFormat != surface->format->format) {
            // One element per pixel with no padding between rows, so a row is w * 4 bytes long.
            // The width is widened before multiplying to keep the product out of int.
            window->staging.resize(std::size_t(surface->w) * surface->h);
            SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                              surface->pitch, SDL_PIXELFORMAT_RGB888, window->staging.data(),
                              surface->w * 4);
            window->stagedWidth = surface->w;
            window->stagedHeight = surface->h;
            window->stagedFormat = surface->format->format;
        }
    } else {
        window->stagedFormat = 0; // drawn directly: the rows no longer hold what shows
        // The lock is held until ReleaseDeviceContext, so each context obtained has to be released
        // before the next frame is drawn.
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
    }
    return DeviceContext{handle};
}

void SdlBackend::ReleaseDeviceContext(DeviceContext context)
{
    SdlWindow* window = Find(context.window);
    if (window == nullptr)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window->window);
    if (surface == nullptr)
        return;
    // Finishes what GetDeviceContext began, by the same staged flag: either the rows are converted
    // into the surface or the lock is given back. This must come before SDL_UpdateWindowSurface,
    // which puts the surface's pixels on the screen. The staging rows keep their content for the
    // next frame.
    if (window->staged)
        SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, window->staging.data(),
                          surface->w * 4, surface->format->format, surface->pixels, surface->pitch);
    else if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window->window);
}

void SdlBackend::DrawBitmap(DeviceContext context, std::int32_t x, std::int32_t y,
                            const BitmapHeader& header, const void* pixels)
{
    SdlWindow* window = Find(context.window);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window->window) : nullptr;
    if (surface == nullptr)
        return;
    // The last number of the target is the row length in pixels. Staging rows are exactly as long
    // as the surface is wide, while the surface's own rows may be padded: a pitch of 2576 bytes is
    // 644 pixels a row even when 640 are visible.
    if (window->staged)
        CopyBitmapToRgb32(header, pixels, x, y,
                          {window->staging.data(), surface->w, surface->h, surface->w});
    else
        CopyBitmapToRgb32(header, pixels, x, y,
                          {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                           surface->pitch / 4});
}

void SdlBackend::FillRectangle(DeviceContext context, const PlatformRect& rect, PlatformColor color)
{
    SdlWindow* window = Find(context.window);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window->window) : nullptr;
    if (surface == nullptr)
        return;
    // Takes the same choice of target as DrawBitmap, so fills and bitmaps of one frame land in the
    // same pixels.
    if (window->staged)
        FillRgb32({window->staging.data(), surface->w, surface->h, surface->w}, rect, color);
    else
        FillRgb32({static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                   surface->pitch / 4},
                  rect, color);
}

// Gives the desktop's mode on the first display, which stays the same while a fullscreen window
// runs another; GetDisplayMode reads the current one. Both values are 0 when there is no display
// to ask.
void SdlBackend::GetScreenSize(std::int32_t& width, std::int32_t& height)
{
    width = height = 0;
    SDL_DisplayMode mode;
    if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

bool SdlBackend::GetDisplayMode(DisplayMode& mode)
{
    SDL_DisplayMode current;
    if (!StartVideo() || SDL_GetCurrentDisplayMode(0, &current) != 0)
        return false;
    // The depth is counted in whole bytes of storage: a format with 24 colour bits kept in 4 bytes
    // reads as 32. ChangeDisplayMode compares by the same rule, so a mode read here can be matched
    // there.
    mode = {current.w, current.h, std::int32_t(SDL_BYTESPERPIXEL(current.format)) * 8,
            current.refresh_rate};
    return true;
}

bool SdlBackend::ChangeDisplayMode(const DisplayMode& mode)
{
    if (!StartVideo())
        return false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode listed;
        if (SDL_GetDisplayMode(0, i, &listed) != 0 || listed.w != mode.width ||
            listed.h != mode.height)
            continue;
        // A depth of 0 accepts any. The refresh rate is not compared, so the first listed mode
        // with the right size and depth is taken.
        if (mode.bitsPerPixel != 0 &&
            std::int32_t(SDL_BYTESPERPIXEL(listed.format)) * 8 != mode.bitsPerPixel)
            continue;
        for (const auto& [handle, record] : Windows()) {
            auto& window = static_cast<SdlWindow&>(*record);
            if (window.style & WindowStyles::Child)
                continue;
            // The mode is given before the switch to fullscreen, because SDL_WINDOW_FULLSCREEN
            // takes the display mode stored with the window. Child windows are passed over.
            SDL_SetWindowDisplayMode(window.window, &listed);
            SDL_SetWindowFullscreen(window.window, SDL_WINDOW_FULLSCREEN);
        }
        return true;
    }
    return false;
}

void SdlBackend::ShowMessageBox(const char* text, const char* caption)
{
    // SDL allows this call before its start, so StartVideo is not needed and a failed start can
    // still be reported. If no box can be shown, the text goes to standard output.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) != 0)
        std::printf("%s: %s\n", caption, text);
}

bool SdlBackend::SetClipboardText(const std::string& utf8)
{
    return StartVideo() && SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool SdlBackend::GetClipboardText(std::string& utf8)
{
    if (!StartVideo() || SDL_HasClipboardText() != SDL_TRUE)
        return false;
    // SDL hands out a copy that the caller must free with SDL_free, so the text is copied into
    // utf8 first. On the paths that return false utf8 keeps its old content.
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return false;
    utf8 = text;
    SDL_free(text);
    return true;
}

// One tick is a nanosecond, matching QueryCounter: one and a half seconds after construction the
// counter reads 1'500'000'000.
bool SdlBackend::QueryCounterFrequency(std::int64_t& ticksPerSecond)
{
    ticksPerSecond = 1'000'000'000;
    return true;
}

std::int64_t SdlBackend::QueryCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
}

// Cut to 32 bits, so the value wraps to 0 after about 49.7 days. Unsigned differences between two
// readings stay right across a single wrap.
std::uint32_t SdlBackend::Milliseconds()
{
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start_)
                             .count());
}

void SdlBackend::Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Starts SDL's video part once; callers that need a display go through here. A failure is
// remembered in videoFailed_, so later calls return false at once without trying again.
bool SdlBackend::StartVideo()
{
    if (videoStarted_)
        return true;
    if (videoFailed_)
        return false;
    // The hints come before the start, when SDL reads them. In order: signals such as Ctrl+C keep
    // their usual effect instead of becoming a quit event, which TakeEvent ignores; the click that
    // brings a window forward also counts as a click in it; a fullscreen window is not minimized
    // when it loses the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Frames are written straight into the window's pixels; a GPU texture
    // in between would only add a copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Where the video part does not come up, SDL ends whole (SDL_Quit, not
    // only its video part), so that nothing it took is left behind: its
    // hints, and what it keeps per thread, such as its error text.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // The error text is taken before SDL_Quit, which discards it.
        SetFailure(SDL_GetError());
        SDL_Quit();
        videoFailed_ = true;
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window there would open for nobody. They count only when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not asked for.
    bool chosen = asked != nullptr && *asked != 0;
    if (!chosen && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        SetFailure("no display is available");
        videoFailed_ = true;
        return false;
    }
    // Text input gives every key press its character in the keyboard's own
    // layout, dead keys and other composed characters included.
    SDL_StartTextInput();
    // Set last, so the methods that test this flag before calling SDL do not see a start that
    // failed halfway.
    videoStarted_ = true;
    return true;
}

// The cast holds because CreateWindow adds its records as SdlWindow; a record of another type must
// not be added to this backend's list.
SdlBackend::SdlWindow* SdlBackend::Find(WindowHandle window) const
{
    return static_cast<SdlWindow*>(FindWindow(window));
}

// Walks all windows and returns 0 when none has the identifier, as for events still waiting for a
// window already destroyed or replaced. Key and text events then fall back to the window with the
// focus.
WindowHandle SdlBackend::FindById(std::uint32_t id) const
{
    for (const auto& [handle, record] : Windows())
        if (static_cast<const SdlWindow&>(*record).id == id)
            return handle;
    return 0;
}

// The result holds four thicknesses, not a rectangle on the screen. SDL hands them out as top,
// left, bottom, right, which is not the order of the fields. Before the first show, or where SDL
// cannot tell, the frame counts as zero and the outer rectangle equals the client area.
PlatformRect SdlBackend::Borders(const SdlWindow& window) const
{
    PlatformRect frame;
    if (!window.shown ||
        SDL_GetWindowBordersSize(window.window, &frame.top, &frame.left, &frame.bottom,
                                 &frame.right) != 0)
        return {};
    return frame;
}

// SDL cannot shape a window made the ordinary way, so a second native window is made and takes the
// place of the first behind the same handle. If it cannot be made, the old window stays in use
// untouched.
bool SdlBackend::MakeShapeable(SdlWindow& window)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(window.window, &width, &height);
    std::uint32_t flags = SDL_WINDOW_HIDDEN;
    if (window.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // Clears any older error, so that a text found after the call belongs to this call.
    SDL_ClearError();
    // Placed at once by ApplyShape; SDL takes only unsigned places here.
    SDL_Window* shaped = SDL_CreateShapedWindow(SDL_GetWindowTitle(window.window), 0, 0,
                                                unsigned(width), unsigned(height), flags);
    if (shaped == nullptr) {
        // SDL gives no reason when the display has no shaped windows at all.
        const char* reason = SDL_GetError();
        SetFailure(
            std::string("the window cannot be shaped: ") +
            (reason != nullptr && *reason != 0 ? reason : "the display has no shaped windows"));
        return false;
    }
    // What the window shows carries over until the next frame is presented.
    SDL_Surface* shown = window.hasSurface ? SDL_GetWindowSurface(window.window) : nullptr;
    SDL_Surface* surface = shown != nullptr ? SDL_GetWindowSurface(shaped) : nullptr;
    if (surface != nullptr) {
        // Without blending the pixels are copied as they are. The copy has to be done before the
        // old window is destroyed, as the surface in shown belongs to that window.
        SDL_SetSurfaceBlendMode(shown, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(shown, nullptr, surface, nullptr);
    }
    // Without a copied picture the new window counts as not drawn yet, so nothing is pushed to the
    // screen until the next device context.
    window.hasSurface = surface != nullptr;
    SDL_Window* old = window.window;
    window.window = shaped;
    // Events still waiting for the old window carry its identifier and are
    // dropped as those of an unknown window.
    window.id = SDL_GetWindowID(shaped);
    window.shaped = true;
    SDL_DestroyWindow(old);

    // The shape is set while the new window is still hidden, so its full rectangle does not flash
    // up.
    bool applied = ApplyShape(window);
    if (window.visible) {
        SDL_ShowWindow(shaped);
        if (window.hasSurface)
            SDL_UpdateWindowSurface(shaped);
        if (active_ == window.handle)
            SDL_RaiseWindow(shaped);
    }
    // Focus and capture are recorded by handle and have not changed, but on SDL's side they were
    // tied to the old native window. They are applied again directly, without messages to the
    // procedure.
    if (GetFocus() == window.handle)
        ApplyFocus(window.handle);
    if (GetCapture() == window.handle)
        ApplyCapture(window.handle);
    return applied;
}

bool SdlBackend::ApplyShape(SdlWindow& window)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(window.window, &width, &height);
    // The mask matches the window pixel for pixel at its present size, which is why SetWindowRect
    // calls this again after changing the size.
    SDL_Surface* shape =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    bool applied = shape != nullptr;
    if (applied) {
        SDL_FillRect(shape, nullptr, SDL_MapRGBA(shape->format, 0, 0, 0, 0));
        const std::uint32_t inside = SDL_MapRGBA(shape->format, 255, 255, 255, 255);
        // Each rectangle is filled over the clear mask, so overlapping ones simply merge and those
        // wholly outside the window add nothing.
        for (const PlatformRect& rect : window.region) {
            SDL_Rect part;
            if (ClipToArea(rect, width, height, part))
                SDL_FillRect(shape, &part, inside);
        }
        SDL_WindowShapeMode mode{};
        mode.mode = ShapeModeBinarizeAlpha;
        mode.parameters.binarizationCutoff = ShapeInsideAlpha;
        applied = SDL_SetWindowShape(window.window, shape, &mode) == 0;
        SDL_FreeSurface(shape);
    }
    if (!applied)
        SetFailure(std::string("the window's shape cannot be set: ") + SDL_GetError());
    // Done even when the shape failed: MakeShapeable creates the window at (0, 0) and SDL moves
    // shaped windows off the screen, so the recorded place has to be set again either way.
    SDL_SetWindowPosition(window.window, window.x, window.y);
    return applied;
}

void SdlBackend::CollectEvents()
{
    if (!videoStarted_)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        TakeEvent(event);
    // With the queue empty, a press still pending has had no text follow it. It goes out now with
    // its control code or 0, rather than waiting for the next event.
    PostPendingKey();
}

void SdlBackend::TakeEvent(const SDL_Event& event)
{
    // Text input belongs to the key press before it; anything else means
    // the press typed nothing.
    if (event.type != SDL_TEXTINPUT)
        PostPendingKey();
    WindowMessage message;
    switch (event.type) {
    case SDL_WINDOWEVENT: TakeWindowEvent(event); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TakeKeyEvent(event); return;
    case SDL_TEXTINPUT: TakeTextInput(event); return;
    case SDL_MOUSEMOTION:
        message.window = FindById(event.motion.windowID);
        message.id = MessageId::MouseMove;
        message.x = event.motion.x;
        message.y = event.motion.y;
        // Motion events carry the state of all buttons, so the mask is set anew and corrects
        // itself if a press or release was missed.
        buttons_ = ButtonsOfState(event.motion.state);
        message.buttons = buttons_;
        break;
    case SDL_MOUSEWHEEL: {
        std::int32_t notches = event.wheel.y;
        // With the scroll direction reversed in the system SDL gives the opposite sign; turning it
        // back keeps positive as away from the user. A purely sideways turn has y equal to 0 and
        // produces no message.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            return;
        message.window = FindById(event.wheel.windowID);
        message.id = MessageId::MouseWheel;
        message.value = notches;
        message.x = event.wheel.mouseX;
        message.y = event.wheel.mouseY;
        message.buttons = buttons_;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        message.button = ButtonNumberOf(event.button.button);
        if (message.button == 0)
            return;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // The mask changes before the message is filled in, so it shows the state after the event:
        // pressing left while right is held gives Left | Right. It also changes when PostToWindow
        // later drops the message.
        buttons_ =
            down ? buttons_ | ButtonBitOf(message.button) : buttons_ & ~ButtonBitOf(message.button);
        message.window = FindById(event.button.windowID);
        message.id = down ? MessageId::ButtonDown : MessageId::ButtonUp;
        message.x = event.button.x;
        message.y = event.button.y;
        message.buttons = buttons_;
        break;
    }
    default: return;
    }
    PostToWindow(message);
}

void SdlBackend::PostToWindow(const WindowMessage& message)
{
    // A disabled window takes no input, except the mouse while it holds the capture.
    SdlWindow* window = Find(message.window);
    if (window == nullptr || (!window->enabled && GetCapture() != message.window))
        return;
    PostInput(message);
}

void SdlBackend::TakeKeyEvent(const SDL_Event& event)
{
    WindowMessage message;
    message.window = FindById(event.key.windowID);
    if (message.window == 0)
        message.window = GetFocus();
    message.virtualKey = VirtualKeyOf(event.key.keysym.sym);
    if (message.virtualKey == 0)
        message.virtualKey = VirtualKeyOfPlace(event.key.keysym.scancode);
    const bool down = event.type == SDL_KEYDOWN;
    message.id = down ? MessageId::KeyDown : MessageId::KeyUp;
    // Bit 0 is a repeat count of 1, bits 16 to 23 hold SDL's scancode, bit 30 says the key was
    // down before and bit 31 marks a release. For the A key, scancode 4, a press gives 0x00040001,
    // a repeat 0x40040001 and a release 0xC0040001.
    message.keyData = 1u | (std::uint32_t(event.key.keysym.scancode & 0xFF) << 16) |
        (event.key.repeat || !down ? 1u << 30 : 0u) | (down ? 0u : 1u << 31);
    // A key without a virtual key is not made pending, so any text it types reaches TakeTextInput
    // without a press and arrives through the Packet key.
    if (message.virtualKey == 0)
        return;
    // The remainder keeps the index inside downCharacters_ whatever scancode SDL reports.
    const auto scancode = std::uint16_t(event.key.keysym.scancode % SdlScancodeCount);
    if (!down) {
        // No text event comes with a release, so it repeats the character that PostPendingKey
        // stored for this scancode at the press.
        message.character = downCharacters_[scancode];
        PostToWindow(message);
        return;
    }
    // The press is not posted yet. The control code stands if no text follows, as with Return;
    // otherwise TakeTextInput puts the typed character in its place.
    message.character = ControlCharacterOf(message.virtualKey, event.key.keysym.mod);
    pendingKey_ = message;
    pendingScancode_ = scancode;
}

void SdlBackend::TakeTextInput(const SDL_Event& event)
{
    std::string_view text = event.text.text;
    while (!text.empty()) {
        char32_t code = 0;
        // ReadUtf8Character has to take bytes off the front of text even when it returns false, or
        // this loop would not end.
        if (!ReadUtf8Character(text, code))
            continue;
        // A character outside Latin-1 types nothing.
        const std::int32_t character = code <= 0xFF ? std::int32_t(code) : 0;
        // The first character completes the waiting press, and PostPendingKey clears it, so
        // further characters of the same event go the Packet way. When a dead circumflex and x
        // give the two characters ^x, the press carries the circumflex and a Packet pair brings
        // the x.
        if (pendingKey_.id == MessageId::KeyDown) {
            pendingKey_.character = character;
            PostPendingKey();
            continue;
        }
        // A character without a key press of its own (an input method's):
        // the Packet key brings it.
        if (character == 0)
            continue;
        WindowMessage message;
        message.window = FindById(event.text.windowID);
        if (message.window == 0)
            message.window = GetFocus();
        message.virtualKey = VirtualKeys::Packet;
        message.character = character;
        message.id = MessageId::KeyDown;
        message.keyData = 1u;
        PostToWindow(message);
        message.id = MessageId::KeyUp;
        // Bits 30 and 31 mark the release, as in TakeKeyEvent: 0xC0000001. The scancode bits stay
        // 0 because no real key stands behind it.
        message.keyData = 1u | 3u << 30;
        PostToWindow(message);
    }
}

void SdlBackend::PostPendingKey()
{
    // The message's id serves as the flag for a waiting press; resetting pendingKey_ below makes a
    // second call do nothing.
    if (pendingKey_.id != MessageId::KeyDown)
        return;
    WindowMessage message = pendingKey_;
    pendingKey_ = WindowMessage();
    // One byte is enough: the character is a control code below 0x20 or Latin-1 text up to 0xFF.
    // It is stored even if the press is then dropped for a disabled window.
    downCharacters_[pendingScancode_] = std::uint8_t(message.character);
    PostToWindow(message);
}

void SdlBackend::TakeWindowEvent(const SDL_Event& event)
{
    WindowHandle handle = FindById(event.window.windowID);
    SdlWindow* window = Find(handle);
    if (window == nullptr)
        return;
    WindowMessage message;
    message.window = handle;
    switch (event.window.event) {
    // The window is not closed here; its procedure decides on the message. Window events use
    // PostInput directly, so they reach disabled windows too.
    case SDL_WINDOWEVENT_CLOSE:
        message.id = MessageId::Close;
        PostInput(message);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Equal numbers mean that SetWindowRect made this change and has already sent Size.
        if (event.window.data1 == window->clientWidth && event.window.data2 == window->clientHeight)
            break;
        window->clientWidth = event.window.data1;
        window->clientHeight = event.window.data2;
        message.id = MessageId::Size;
        message.x = window->clientWidth;
        message.y = window->clientHeight;
        PostInput(message);
        break;
    case SDL_WINDOWEVENT_MOVED: {
        // A move made by the program finds its place already in the record and is not reported as
        // a drag.
        if (event.window.data1 == window->x && event.window.data2 == window->y)
            break;
        PlatformRect frame = Borders(*window);
        message.id = MessageId::Moving;
        // Moving carries the outer rectangle: with a frame of 8 left and 31 top, a client area
        // dragged to (208, 231) gives an outer corner at (200, 200). The record takes the new
        // place at once, and AfterDispatch compares the procedure's answer with it.
        message.rect = {event.window.data1 - frame.left, event.window.data2 - frame.top,
                        event.window.data1 + window->clientWidth + frame.right,
                        event.window.data2 + window->clientHeight + frame.bottom};
        window->x = event.window.data1;
        window->y = event.window.data2;
        PostInput(message);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (active_ != handle) {
            active_ = handle;
            PostInput(MakeMessage(handle, MessageId::Activate, 1));
        }
        // The focus is recorded first and the messages are queued after it, so a procedure
        // handling either of them already finds the new owner. The old owner's KillFocus goes
        // ahead of the new one's SetFocus.
        if (GetFocus() != handle) {
            WindowHandle old = GetFocus();
            SetFocusQuietly(handle);
            if (old != 0)
                PostInput(MakeMessage(old, MessageId::KillFocus));
            PostInput(MakeMessage(handle, MessageId::SetFocus));
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A loss counts only while this window is still recorded as active or focused, so a late
        // event does not take away what another window has gained meanwhile.
        if (active_ == handle) {
            active_ = 0;
            PostInput(MakeMessage(handle, MessageId::Activate, 0));
        }
        if (GetFocus() == handle) {
            SetFocusQuietly(0);
            PostInput(MakeMessage(handle, MessageId::KillFocus));
        }
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // Shows the last finished picture again without asking the program to redraw. Before the
        // first drawing there is nothing to show.
        if (window->hasSurface)
            SDL_UpdateWindowSurface(window->window);
        break;
    default: break;
    }
}

void SdlBackend::AfterDispatch(WindowMessage& message)
{
    // The procedure may have put another rectangle in place of the one the
    // user dragged to: the window goes back there.
    if (message.id != MessageId::Moving)
        return;
    // Looked up again because the procedure may have destroyed the window while handling the
    // message.
    SdlWindow* window = Find(message.window);
    if (window == nullptr)
        return;
    PlatformRect frame = Borders(*window);
    // Turns the outer corner back into the client origin. If the procedure changed a left edge of
    // 200 to 150 and the frame is 8 wide, x becomes 158 instead of 208 and the window is moved.
    // Recording it first keeps SDL's event for this move from starting another Moving.
    std::int32_t x = message.rect.left + frame.left, y = message.rect.top + frame.top;
    if (x != window->x || y != window->y) {
        window->x = x;
        window->y = y;
        SDL_SetWindowPosition(window->window, x, y);
    }
}

// SDL's mouse capture is a single switch and takes no window, so the handle matters only as zero
// or not.
void SdlBackend::ApplyCapture(WindowHandle window)
{
    if (videoStarted_)
        SDL_CaptureMouse(window != 0 ? SDL_TRUE : SDL_FALSE);
}

// A window not shown yet is passed over, as the desktop gives no focus to a hidden one. An unknown
// handle leaves SDL's focus where it is.
void SdlBackend::ApplyFocus(WindowHandle handle)
{
    SdlWindow* window = Find(handle);
    if (window != nullptr && window->shown)
        SDL_SetWindowInputFocus(window->window);
}
