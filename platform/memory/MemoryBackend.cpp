/*
 * Plays the window system in memory: each window is a record with an outer rectangle, a style and
 * a buffer of 32-bit pixels, and time is a tick counter that Sleep and the Advance calls move on.
 * The Inject calls stand for the user: they change cursor, button, focus or size state at once and
 * post a message that the window handles when the queue is pumped. Moves, style changes and
 * showing done by the program use SendMessage instead. Client size and pixel buffer must change
 * together, because drawing and reading index the pixels by clientWidth.
 */
#include "platform/memory/MemoryBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/BitmapCopy.h"
#include "platform/VirtualKeys.h"

namespace {

// Returns 0 for an unknown button number, by which InjectButton refuses it.
std::uint32_t ButtonBit(std::int32_t button)
{
    switch (button) {
    case 1: return MouseButtons::Left;
    case 2: return MouseButtons::Middle;
    case 3: return MouseButtons::Right;
    default: return 0;
    }
}

bool Contains(const PlatformRect& rect, PlatformPoint point)
{
    // Right and bottom are exclusive: a rectangle from 0 to 640 holds 639 but not 640, and an
    // empty one holds no point.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
        point.y < rect.bottom;
}

const std::vector<DisplayMode> DefaultModes = {
    {640, 480, 16, 60},   {640, 480, 32, 60},   {800, 600, 16, 60},
    {800, 600, 32, 60},   {1024, 768, 16, 60},  {1024, 768, 32, 60},
    {1280, 1024, 16, 60}, {1280, 1024, 32, 60}, {1920, 1080, 32, 60},
};

} // namespace

MemoryBackend::MemoryBackend(std::int32_t screenWidth, std::int32_t screenHeight)
    : screenWidth_(screenWidth)
    , screenHeight_(screenHeight)
    , modes_(DefaultModes)
{
}

WindowHandle MemoryBackend::CreateWindow(const WindowCreateParams& params)
{
    auto record = std::make_unique<MemoryWindow>();
    MemoryWindow& window = *record;
    window.title = params.title ? params.title : "";
    // The requested size is that of the whole window, frame included; a negative one counts as 0.
    window.outer = {params.x, params.y, params.x + std::max(params.width, 0),
                    params.y + std::max(params.height, 0)};
    PlatformRect frame = FrameOf(params.style);
    // FrameOf returns thicknesses per side, not a rectangle, so both sides are subtracted. A
    // window smaller than its frame gets an empty client area.
    window.clientWidth = std::max(0, params.width - frame.left - frame.right);
    window.clientHeight = std::max(0, params.height - frame.top - frame.bottom);
    window.pixels.assign(std::size_t(window.clientWidth) * window.clientHeight, 0);
    // The record is complete before it is handed over, since AddWindow takes its ownership.
    return AddWindow(std::move(record), params);
}

void MemoryBackend::DestroyWindow(WindowHandle window) { RemoveWindow(window); }

void MemoryBackend::ShowWindow(WindowHandle handle, ShowMode mode)
{
    MemoryWindow* window = Find(handle);
    if (window == nullptr)
        return;
    if (mode == ShowMode::Hide) {
        window->visible = false;
        return;
    }
    bool wasVisible = window->visible;
    window->visible = true;
    // Only a hidden window shown with Normal is activated; showing it again sends nothing. The
    // visible flag is already set when the message arrives.
    if (mode == ShowMode::Normal && !wasVisible)
        SendMessage(handle, MessageId::Activate, 1);
}

void MemoryBackend::SetWindowTitle(WindowHandle handle, const char* title)
{
    if (MemoryWindow* window = Find(handle))
        window->title = title ? title : "";
}

void MemoryBackend::SetWindowRect(WindowHandle handle, std::int32_t x, std::int32_t y,
                                  std::int32_t width, std::int32_t height, bool show)
{
    MemoryWindow* window = Find(handle);
    if (window == nullptr)
        return;
    window->outer = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // A false show leaves the visibility as it was; it does not hide the window.
    if (show)
        window->visible = true;
    // Sends a Size message only when the client size changes, so a mere move sends none.
    UpdateClientArea(*window);
}

PlatformRect MemoryBackend::GetWindowRect(WindowHandle handle)
{
    MemoryWindow* window = Find(handle);
    return window ? window->outer : PlatformRect{};
}

PlatformRect MemoryBackend::GetClientRect(WindowHandle handle)
{
    MemoryWindow* window = Find(handle);
    return window ? PlatformRect{0, 0, window->clientWidth, window->clientHeight} : PlatformRect{};
}

PlatformPoint MemoryBackend::ClientToScreen(WindowHandle handle, PlatformPoint point)
{
    MemoryWindow* window = Find(handle);
    // For an unknown window, client and screen coordinates are taken as the same.
    if (window == nullptr)
        return point;
    PlatformRect frame = FrameOf(window->style);
    return {point.x + window->outer.left + frame.left, point.y + window->outer.top + frame.top};
}

PlatformPoint MemoryBackend::ScreenToClient(WindowHandle handle, PlatformPoint point)
{
    // Undoes ClientToScreen by subtracting the client origin: with the origin at (100, 50), screen
    // point (110, 55) becomes (10, 5).
    PlatformPoint origin = ClientToScreen(handle, {0, 0});
    return {point.x - origin.x, point.y - origin.y};
}

std::uint32_t MemoryBackend::GetWindowStyle(WindowHandle handle)
{
    MemoryWindow* window = Find(handle);
    return window ? window->style : 0;
}

void MemoryBackend::SetWindowStyle(WindowHandle handle, std::uint32_t style)
{
    MemoryWindow* window = Find(handle);
    if (window == nullptr)
        return;
    // The outer rectangle stays, so a new frame makes the client area smaller or larger.
    window->style = style;
    UpdateClientArea(*window);
}

void MemoryBackend::EnableWindow(WindowHandle handle, bool enabled)
{
    if (MemoryWindow* window = Find(handle))
        window->enabled = enabled;
}

void MemoryBackend::SetTopmost(WindowHandle handle)
{
    if (MemoryWindow* window = Find(handle))
        window->topmost = true;
}

RegionHandle MemoryBackend::SetWindowRegion(WindowHandle handle,
                                            std::vector<PlatformRect> rectangles)
{
    MemoryWindow* window = Find(handle);
    if (window == nullptr)
        return 0;
    window->region = std::move(rectangles);
    // An empty list still counts as a region, and then no point of the window takes the mouse.
    // MouseTarget tests the rectangles in client coordinates.
    window->hasRegion = true;
    // The handle is the address of the record's own list, so a later region of the same window has
    // the same handle, and it is valid only as long as the window exists.
    return RegionHandle(&window->region);
}

DeviceContext MemoryBackend::GetDeviceContext(WindowHandle handle)
{
    return DeviceContext{Find(handle) ? handle : 0};
}

void MemoryBackend::ReleaseDeviceContext(DeviceContext context)
{
    // Each release counts as one presentation, whether or not anything was drawn.
    if (MemoryWindow* window = Find(context.window))
        ++window->presents;
}

void MemoryBackend::DrawBitmap(DeviceContext context, std::int32_t x, std::int32_t y,
                               const BitmapHeader& header, const void* pixels)
{
    MemoryWindow* window = Find(context.window);
    if (window == nullptr)
        return;
    // The last clientWidth is the row stride: rows lie in the buffer without gaps.
    CopyBitmapToRgb32(
        header, pixels, x, y,
        {window->pixels.data(), window->clientWidth, window->clientHeight, window->clientWidth});
}

void MemoryBackend::FillRectangle(DeviceContext context, const PlatformRect& rect,
                                  PlatformColor color)
{
    MemoryWindow* window = Find(context.window);
    if (window == nullptr)
        return;
    FillRgb32(
        {window->pixels.data(), window->clientWidth, window->clientHeight, window->clientWidth},
        rect, color);
}

void MemoryBackend::GetScreenSize(std::int32_t& width, std::int32_t& height)
{
    width = screenWidth_;
    height = screenHeight_;
}

bool MemoryBackend::GetDisplayMode(DisplayMode& mode)
{
    if (!modeReadable_)
        return false;
    // The refresh rate is reported as 60 whatever mode was set.
    mode = {screenWidth_, screenHeight_, screenBits_, 60};
    return true;
}

bool MemoryBackend::ChangeDisplayMode(const DisplayMode& mode)
{
    for (const DisplayMode& supported : modes_)
        if (supported.width == mode.width && supported.height == mode.height &&
            supported.bitsPerPixel == mode.bitsPerPixel) {
            SetScreen(mode.width, mode.height, mode.bitsPerPixel);
            return true;
        }
    return false;
}

void MemoryBackend::ShowMessageBox(const char* text, const char* caption)
{
    messageBoxes_.push_back({text ? text : "", caption ? caption : ""});
}

bool MemoryBackend::QueryCounterFrequency(std::int64_t& ticksPerSecond)
{
    if (!counterAvailable_)
        return false;
    ticksPerSecond = frequency_;
    return true;
}

std::uint32_t MemoryBackend::Milliseconds()
{
    // Rounded to the nearest millisecond, so that whole milliseconds turned
    // into ticks read back exactly.
    std::int64_t elapsed = ticks_ - millisecondBaseTicks_;
    // Whole seconds and the rest are converted apart, so that the product with 1000 stays small.
    // At 1000000 ticks a second, 2500600 ticks give 2000 plus 501 milliseconds.
    std::int64_t milliseconds =
        elapsed / frequency_ * 1000 + (elapsed % frequency_ * 1000 + frequency_ / 2) / frequency_;
    // The sum is cut to 32 bits and wraps: base 4294967290 plus 10 milliseconds reads as 4.
    return std::uint32_t(millisecondBase_ + std::uint64_t(milliseconds));
}

// Returns at once; only the clock moves on.
void MemoryBackend::Sleep(std::uint32_t milliseconds) { AdvanceMilliseconds(milliseconds); }

void MemoryBackend::InjectMouseMove(WindowHandle window, std::int32_t x, std::int32_t y)
{
    // The cursor is kept in screen coordinates, because a capture may send the message to another
    // window, whose client origin differs.
    cursor_ = ClientToScreen(window, {x, y});
    PostMouse(MouseTarget(window, cursor_), MessageId::MouseMove, 0);
}

void MemoryBackend::InjectButton(WindowHandle window, std::int32_t button, bool down,
                                 std::int32_t x, std::int32_t y)
{
    // The cursor moves even when the button number is unknown and nothing else happens.
    cursor_ = ClientToScreen(window, {x, y});
    std::uint32_t bit = ButtonBit(button);
    if (bit == 0)
        return;
    // The button state changes at once, even when no window receives the message.
    buttons_ = down ? buttons_ | bit : buttons_ & ~bit;
    PostMouse(MouseTarget(window, cursor_), down ? MessageId::ButtonDown : MessageId::ButtonUp,
              button);
}

void MemoryBackend::InjectWheel(WindowHandle window, std::int32_t notches, std::int32_t x,
                                std::int32_t y)
{
    cursor_ = ClientToScreen(window, {x, y});
    PostMouse(MouseTarget(window, cursor_), MessageId::MouseWheel, 0, notches);
}

void MemoryBackend::InjectKey(std::int32_t virtualKey, bool down)
{
    WindowHandle target = GetFocus();
    MemoryWindow* window = Find(target);
    // Keys go to the window with the focus; without one, or when it is disabled, the key is
    // dropped.
    if (window == nullptr || !window->enabled)
        return;
    bool wasDown = (GetKeyState(virtualKey) & 0x8000) != 0;
    WindowMessage message;
    message.window = target;
    message.id = down ? MessageId::KeyDown : MessageId::KeyUp;
    message.virtualKey = virtualKey;
    // Bit 30 tells that the key was down before, bit 31 that it is released, and the low part is a
    // repeat count of 1. A first press gives 0x00000001, a repeated one 0x40000001 and a release
    // 0xC0000001.
    message.keyData = 1u | (wasDown || !down ? 1u << 30 : 0u) | (down ? 0u : 1u << 31);
    PostInput(message);
}

void MemoryBackend::InjectKeyStroke(std::int32_t virtualKey)
{
    InjectKey(virtualKey, true);
    InjectKey(virtualKey, false);
}

void MemoryBackend::InjectCharacter(char character)
{
    WindowHandle target = GetFocus();
    MemoryWindow* window = Find(target);
    if (window == nullptr || !window->enabled)
        return;
    // The press and the release both carry the character, since the Packet key code alone does not
    // tell which one was typed.
    for (bool down : {true, false}) {
        WindowMessage message;
        message.window = target;
        message.id = down ? MessageId::KeyDown : MessageId::KeyUp;
        message.virtualKey = VirtualKeys::Packet;
        message.keyData = 1u | (down ? 0u : 3u << 30);
        // The cast keeps bytes above 127 from being widened as negative numbers.
        message.character = static_cast<unsigned char>(character);
        PostInput(message);
    }
}

void MemoryBackend::InjectClose(WindowHandle window)
{
    WindowMessage message;
    message.window = window;
    message.id = MessageId::Close;
    PostInput(message);
}

void MemoryBackend::InjectActivate(WindowHandle window, std::int32_t state)
{
    WindowMessage message;
    message.window = window;
    message.id = MessageId::Activate;
    // WindowProcedure takes 1 as activated and 0 as deactivated.
    message.value = state;
    PostInput(message);
}

void MemoryBackend::InjectFocus(WindowHandle window, bool gained)
{
    // The focus moves when the user acts; the messages follow in the queue.
    WindowHandle old = GetFocus();
    if (gained) {
        if (window == old || Find(window) == nullptr)
            return;
        // The old window's KillFocus is queued before the new window's SetFocus, but GetFocus
        // already names the new window, so keys injected next go there.
        SetFocusQuietly(window);
        if (old != 0)
            PostInput(MakeMessage(old, MessageId::KillFocus));
        PostInput(MakeMessage(window, MessageId::SetFocus));
        return;
    }
    // Only the window that holds the focus can lose it.
    if (window != old)
        return;
    SetFocusQuietly(0);
    PostInput(MakeMessage(window, MessageId::KillFocus));
}

void MemoryBackend::InjectResize(WindowHandle handle, std::int32_t clientWidth,
                                 std::int32_t clientHeight)
{
    MemoryWindow* window = Find(handle);
    if (window == nullptr)
        return;
    PlatformRect frame = FrameOf(window->style);
    // The outer rectangle is worked out from the wanted client size, frame added, with the
    // top-left corner fixed.
    window->outer.right = window->outer.left + frame.left + frame.right + std::max(clientWidth, 0);
    window->outer.bottom = window->outer.top + frame.top + frame.bottom + std::max(clientHeight, 0);
    // The area changes now; the window hears of it when it takes the message.
    std::int32_t oldWidth = window->clientWidth, oldHeight = window->clientHeight;
    // The old pixels are moved out first because the new buffer has another row length. Going from
    // 4 by 3 to 6 by 2 copies 4 pixels in each of 2 rows, and the two new columns stay 0.
    std::vector<std::uint32_t> old = std::move(window->pixels);
    window->clientWidth = std::max(clientWidth, 0);
    window->clientHeight = std::max(clientHeight, 0);
    window->pixels.assign(std::size_t(window->clientWidth) * window->clientHeight, 0);
    for (std::int32_t row = 0; row < std::min(oldHeight, window->clientHeight); ++row)
        std::copy_n(old.begin() + std::ptrdiff_t(row) * oldWidth,
                    std::min(oldWidth, window->clientWidth),
                    window->pixels.begin() + std::ptrdiff_t(row) * window->clientWidth);
    PostInput(MakeMessage(handle, MessageId::Size, 0, window->clientWidth, window->clientHeight));
}

void MemoryBackend::InjectDrag(WindowHandle handle, std::int32_t x, std::int32_t y)
{
    MemoryWindow* window = Find(handle);
    if (window == nullptr)
        return;
    WindowMessage message;
    message.window = handle;
    message.id = MessageId::Moving;
    // The window keeps its size and does not move yet; AfterDispatch applies the rectangle, which
    // HandleMoving may have replaced by then.
    message.rect = {x, y, x + window->outer.right - window->outer.left,
                    y + window->outer.bottom - window->outer.top};
    PostInput(message);
}

void MemoryBackend::SetCounterFrequency(std::int64_t ticksPerSecond)
{
    // The frequency is a divisor in the clock conversions, so zero and negative values are
    // refused.
    if (ticksPerSecond <= 0)
        return;
    // Must be read before ticks and frequency change; setting it again at the end lets the
    // millisecond clock run on without a jump.
    std::uint32_t milliseconds = Milliseconds();
    // Rescales the counter so that it stands for the same seconds: 5000 ticks at 1000 a second
    // become 10000 at 2000 a second.
    ticks_ =
        std::int64_t(std::llround(double(ticks_) / double(frequency_) * double(ticksPerSecond)));
    frequency_ = ticksPerSecond;
    SetMillisecondClock(milliseconds);
}

void MemoryBackend::AdvanceTicks(std::int64_t ticks) { ticks_ += ticks; }

void MemoryBackend::AdvanceMilliseconds(std::uint32_t milliseconds)
{
    // Rounds to the nearest tick. At 44100 ticks a second, 1 millisecond adds 44 ticks, which
    // Milliseconds rounds back to 1.
    ticks_ += (std::int64_t(milliseconds) * frequency_ + 500) / 1000;
}

void MemoryBackend::AdvanceSeconds(double seconds)
{
    ticks_ += std::int64_t(std::llround(seconds * double(frequency_)));
}

// This shifts the millisecond clock as well, which is computed from the same ticks.
void MemoryBackend::SetCounter(std::int64_t ticks) { ticks_ = ticks; }

void MemoryBackend::SetMillisecondClock(std::uint32_t milliseconds)
{
    millisecondBase_ = milliseconds;
    // Remembers the current tick as the moment from which Milliseconds counts on.
    millisecondBaseTicks_ = ticks_;
}

void MemoryBackend::SetScreen(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel)
{
    // Existing windows keep their rectangles and get no message.
    screenWidth_ = width;
    screenHeight_ = height;
    screenBits_ = bitsPerPixel;
}

const std::uint32_t* MemoryBackend::ClientPixels(WindowHandle handle, std::int32_t* width,
                                                 std::int32_t* height) const
{
    MemoryWindow* window = Find(handle);
    if (width)
        *width = window ? window->clientWidth : 0;
    if (height)
        *height = window ? window->clientHeight : 0;
    // The pointer refers to the window's own buffer and goes stale when the client area is resized
    // or the window is destroyed.
    return window ? window->pixels.data() : nullptr;
}

std::uint32_t MemoryBackend::ClientPixel(WindowHandle handle, std::int32_t x, std::int32_t y) const
{
    MemoryWindow* window = Find(handle);
    // A point outside the client area reads as 0, the same as a pixel nobody has drawn.
    if (window == nullptr || x < 0 || y < 0 || x >= window->clientWidth ||
        y >= window->clientHeight)
        return 0;
    return window->pixels[std::size_t(y) * window->clientWidth + x];
}

std::uint32_t MemoryBackend::PresentCount(WindowHandle handle) const
{
    MemoryWindow* window = Find(handle);
    return window ? window->presents : 0;
}

std::string MemoryBackend::WindowTitle(WindowHandle handle) const
{
    MemoryWindow* window = Find(handle);
    return window ? window->title : std::string();
}

bool MemoryBackend::IsVisible(WindowHandle handle) const
{
    MemoryWindow* window = Find(handle);
    return window && window->visible;
}

bool MemoryBackend::IsEnabled(WindowHandle handle) const
{
    MemoryWindow* window = Find(handle);
    return window && window->enabled;
}

bool MemoryBackend::IsTopmost(WindowHandle handle) const
{
    MemoryWindow* window = Find(handle);
    return window && window->topmost;
}

const std::vector<PlatformRect>* MemoryBackend::WindowRegion(WindowHandle handle) const
{
    MemoryWindow* window = Find(handle);
    return window && window->hasRegion ? &window->region : nullptr;
}

WindowHandle MemoryBackend::FindWindowByTitle(const char* title) const
{
    // Returns the first match in the order of Windows(). The title must not be null, since it is
    // compared with a std::string.
    for (const auto& [handle, record] : Windows())
        if (static_cast<const MemoryWindow&>(*record).title == title)
            return handle;
    return 0;
}

void MemoryBackend::AfterDispatch(WindowMessage& message)
{
    if (message.id != MessageId::Moving)
        return;
    if (MemoryWindow* window = Find(message.window)) {
        // Takes the rectangle as the window's callbacks and procedure left it, which is how an
        // immovable window stays in place.
        window->outer = message.rect;
        UpdateClientArea(*window);
    }
}

MemoryBackend::MemoryWindow* MemoryBackend::Find(WindowHandle window) const
{
    // The cast relies on each record being a MemoryWindow, as CreateWindow makes them; null stays
    // null.
    return static_cast<MemoryWindow*>(FindWindow(window));
}

PlatformRect MemoryBackend::FrameOf(std::uint32_t style) const
{
    // All bits of the Caption mask must be set; a style with only some of them has no caption.
    bool caption = (style & WindowStyles::Caption) == WindowStyles::Caption;
    // A sizing frame takes precedence over the fixed border of a caption; a style with neither has
    // no border.
    std::int32_t border = (style & WindowStyles::ThickFrame) ? SizingBorder
        : caption                                            ? FixedBorder
                                                             : 0;
    return {border, border + (caption ? CaptionHeight : 0), border, border};
}

void MemoryBackend::UpdateClientArea(MemoryWindow& window)
{
    PlatformRect frame = FrameOf(window.style);
    std::int32_t width =
        std::max(0, window.outer.right - window.outer.left - frame.left - frame.right);
    std::int32_t height =
        std::max(0, window.outer.bottom - window.outer.top - frame.top - frame.bottom);
    // Without this check, every move would reallocate the pixels and send a Size message.
    if (width == window.clientWidth && height == window.clientHeight)
        return;
    std::vector<std::uint32_t> old = std::move(window.pixels);
    std::int32_t oldWidth = window.clientWidth, oldHeight = window.clientHeight;
    window.pixels.assign(std::size_t(width) * height, 0);
    for (std::int32_t row = 0; row < std::min(oldHeight, height); ++row)
        std::copy_n(old.begin() + std::ptrdiff_t(row) * oldWidth, std::min(oldWidth, width),
                    window.pixels.begin() + std::ptrdiff_t(row) * width);
    // The new size is stored before the message goes out, so that a callback asking for the client
    // rectangle gets the new one.
    window.clientWidth = width;
    window.clientHeight = height;
    SendMessage(window.handle, MessageId::Size, 0, width, height);
}

WindowHandle MemoryBackend::MouseTarget(WindowHandle handle, PlatformPoint screen)
{
    // A capture wins over all tests below, so a drag goes on outside the client area.
    if (GetCapture() != 0)
        return GetCapture();
    MemoryWindow* window = Find(handle);
    if (window == nullptr || !window->visible || !window->enabled)
        return 0;
    PlatformRect frame = FrameOf(window->style);
    PlatformPoint client = {screen.x - window->outer.left - frame.left,
                            screen.y - window->outer.top - frame.top};
    // The frame and caption take no mouse messages; only the client area does.
    if (!Contains({0, 0, window->clientWidth, window->clientHeight}, client))
        return 0;
    if (window->hasRegion &&
        std::none_of(window->region.begin(), window->region.end(),
                     [client](const PlatformRect& r) { return Contains(r, client); }))
        return 0;
    return handle;
}

void MemoryBackend::PostMouse(WindowHandle target, MessageId id, std::int32_t button,
                              std::int32_t value)
{
    if (target == 0)
        return;
    // Coordinates are relative to the window that receives the message. For a capturing window
    // with its origin at (100, 50), a cursor at (90, 60) gives (-10, 10).
    PlatformPoint origin = ClientToScreen(target, {0, 0});
    WindowMessage message;
    message.window = target;
    message.id = id;
    message.button = button;
    message.value = value;
    message.x = cursor_.x - origin.x;
    message.y = cursor_.y - origin.y;
    message.buttons = buttons_;
    PostInput(message);
}

MemoryBackend& InstallMemoryBackend(std::int32_t screenWidth, std::int32_t screenHeight)
{
    auto backend = std::make_unique<MemoryBackend>(screenWidth, screenHeight);
    // The reference is taken before the pointer is moved away; the object itself stays where it
    // is, now owned by the installed backend.
    MemoryBackend& installed = *backend;
    InstallBackend(std::move(backend));
    return installed;
}
