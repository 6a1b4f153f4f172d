/*
 * Keeps the settings stored in a C_Window and the backend window made from them in step. Init sets
 * the defaults, Open creates the backend window and links it to the object, and Close cuts that
 * link and destroys the window. While the window is open, Update carries a changed setting to the
 * backend, one code at a time or as a group with UpdateCodes::All; on a closed window it does
 * nothing. PresentImage stores a picture and its offset in the window, and Present draws it and
 * paints the client area around it.
 */
#include "platform/Window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ErrorState.h"
#include "platform/SystemColors.h"
#include "platform/WindowProcedure.h"

namespace {

constexpr std::uint32_t ResizableStyle = 0x06CF0000; // clip siblings and children, overlapped
constexpr std::uint32_t FixedStyle = 0x06CB0000; // the same without the sizing frame
constexpr std::uint32_t StyleKeptByBorderChange = 0x7F30FFFF;
constexpr std::int32_t PresentTimer = 1;
// Only this exact value puts a pixel inside the window's region; 254 already counts as outside.
constexpr std::uint8_t MaskOpaque = 255;
constexpr const char* RegionProperty = "region";

// Horizontal and vertical parts of an anchor code.
constexpr std::uint8_t Horizontal(std::uint8_t anchor) { return anchor & 0x0F; }
// The vertical part is not shifted down: anchor 0x23 splits into horizontal 3 and vertical 0x20,
// which is why the vertical cases below are 0x10, 0x20 and 0x30.
constexpr std::uint8_t Vertical(std::uint8_t anchor) { return anchor & 0xF0; }

// Converts a colour component to 0 to 255, dropping the fraction and then clamping: 0.5 gives 127,
// 1.2 gives 306 and so 255, and -0.1 gives -25 and so 0.
std::int32_t ColorByte(float component)
{
    auto value = std::int32_t(component * 255.0f);
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// The layout the window system should read the pixels with. Formats with
// three colour channels in 16, 24 or 32 bits are described by their masks,
// so that 5-6-5 and the other orders show their true colours; all other
// formats are read in the depth's default layout.
BitmapHeader HeaderOf(const C_Image& image, const PixelFormatInfo& info)
{
    BitmapHeader header;
    header.width = image.width;
    header.height = image.height; // positive: the rows are bottom-up
    header.pitch = image.pitch;
    header.bitCount = info.bitsPerPixel;
    if (info.channelKind == ChannelKinds::Unsigned && info.channelCount >= 3) {
        header.useMasks = true;
        header.redMask = info.mask[RedChannel];
        header.greenMask = info.mask[GreenChannel];
        header.blueMask = info.mask[BlueChannel];
    }
    return header;
}

} // namespace

C_Window::C_Window() { Init(); }

C_Window::~C_Window()
{
    // The backend window holds a pointer to this object as a property, so it must not outlive the
    // object.
    if (open)
        Close();
}

// Resets every setting without releasing anything. On an open window this would drop the handle
// and clear the open flag, so that Close could no longer destroy the backend window; call Close or
// Free first.
void C_Window::Init()
{
    name.Assign("No name");
    title.Assign("Form window");
    geometry = C_Rect(0, 0, 640, 480, 0, 0, C_Vector2D());
    // Number 2 is the 3D face slot of the system colour table, (212, 208, 200).
    background = 2;
    GetSystemColor(background, backgroundColor);
    for (int i = 0; i < 2; ++i) {
        // Number 15 is the button text slot, black.
        extraColorNumbers[i] = 15;
        GetSystemColor(extraColorNumbers[i], extraColors[i]);
    }
    movable = resizable = enabled = visible = 1;
    borderless = topmost = popupChild = 0;
    cursor = CursorNumbers::Arrow;
    regionMask = nullptr;
    regionRect = C_Rect();
    presentation.Init();
    callbacks = WindowCallbacks{};
    parent = nullptr;
    children.Init();
    open = 0;
    className.Assign("");
    screenRect = C_Rect();
    platform = WindowPlatform{};
    buttons[0] = buttons[1] = buttons[2] = 0;
    capture = 0;
    target = RenderTarget{};
    // Must follow the reset of target, which clears this pointer.
    target.window = this;
    api = nullptr;
    focus = 0;
    presentOffset = C_Vector2D();
}

void C_Window::Free()
{
    // Close needs the handle in platform, so it has to run before platform is reset.
    if (open)
        Close();
    platform = WindowPlatform{};
    presentation.Free();
    children.Free();
}

void C_Window::Open()
{
    // A second Open would overwrite the handle of the window that already exists.
    if (open)
        return;
    // Two draws summed as unsigned: the sum of two large values must not overflow.
    className.Assign(std::to_string(unsigned(std::rand()) + unsigned(std::rand())).c_str());
    if (parent != nullptr && parent->open)
        platform.parentWindow = parent->platform.window;
    ComputeScreenRect();
    auto x1 = std::int32_t(screenRect.x1), y1 = std::int32_t(screenRect.y1);
    auto x2 = std::int32_t(screenRect.x2), y2 = std::int32_t(screenRect.y2);

    std::uint32_t style = resizable == 1 ? ResizableStyle : FixedStyle;
    if (parent != nullptr)
        style |= popupChild == 0 ? WindowStyles::Child : WindowStyles::Popup;

    PlatformBackend& backend = GetBackend();
    // The class comes first because CreateWindow refers to it by name. The window registers a
    // class of its own under className, so className must stay unchanged until Close has
    // unregistered it.
    backend.RegisterWindowClass(className.c_str(), WindowProcedure);
    WindowCreateParams params;
    params.className = className.c_str();
    params.title = title.c_str();
    params.style = style;
    params.x = x1;
    params.y = y1;
    params.width = x2 - x1;
    params.height = y2 - y1;
    params.parent = platform.parentWindow;
    WindowHandle handle = backend.CreateWindow(params);
    if (handle != 0) {
        backend.ShowWindow(handle, ShowMode::Normal);
        backend.SetFocus(handle);
    }
    platform.window = handle;
    if (handle == 0) {
        // Nothing would ever end a frame loop waiting for this window's
        // messages, so the program is told to end.
        std::printf("\nThe window < %s > cannot be opened: %s\n", title.c_str(),
                    backend.LastFailure());
        std::fflush(stdout);
        // Undoes the registration made above. The open flag is still 0, so neither Close nor the
        // destructor will act on the missing window.
        backend.UnregisterWindowClass(className.c_str());
        backend.PostQuitMessage(0);
        return;
    }
    // Links the handle to this object; Close removes the link again.
    backend.SetWindowProperty(handle, WindowProperty, this);
    backend.StartTimer(handle, PresentTimer, 1);
    // Has to be set before the Update call below, which returns at once on a closed window.
    open = 1;
    Update(UpdateCodes::All);
    SetFocusFlag(1);
}

void C_Window::Close()
{
    if (!open)
        return;
    PlatformBackend& backend = GetBackend();
    WindowHandle handle = platform.window;
    // The link to this object is cut before the window is destroyed, so that a lookup during the
    // destruction does not find the object. The class goes last, after the window that was made
    // from it.
    backend.RemoveWindowProperty(handle, WindowProperty);
    backend.SetWindowProperty(handle, WindowProperty, nullptr);
    backend.StopTimer(handle, PresentTimer);
    backend.DestroyWindow(handle);
    backend.UnregisterWindowClass(className.c_str());
    platform.window = 0;
    open = 0;
}

// Turns geometry into screen coordinates by the anchor of each corner. In either direction, part 2
// measures from the screen centre, part 1 back from the far edge, and other values leave the
// coordinate as given; for the second corner, part 3 means a size added to the first corner. On a
// 1920 x 1080 screen, x1 = -320 with part 2 gives 960 - 320 = 640, and x2 = 640 with part 3 gives
// 1280. With part 1, x1 = 100 gives 1820.
void C_Window::ComputeScreenRect()
{
    if (parent != nullptr)
        return;
    std::int32_t width = 0, height = 0;
    GetBackend().GetScreenSize(width, height);
    const float halfWidth = float(width / 2), halfHeight = float(height / 2);
    const float fullWidth = float(width), fullHeight = float(height);
    screenRect = geometry;

    switch (Horizontal(geometry.anchor1)) {
    case 2: screenRect.x1 = halfWidth + geometry.x1; break;
    case 1: screenRect.x1 = fullWidth - geometry.x1; break;
    default: break;
    }
    switch (Vertical(geometry.anchor1)) {
    case 0x20: screenRect.y1 = geometry.y1 + halfHeight; break;
    case 0x10: screenRect.y1 = fullHeight - geometry.y1; break;
    default: break;
    }
    // The second corner comes after the first because part 3 adds to the finished screenRect.x1
    // and screenRect.y1.
    switch (Horizontal(geometry.anchor2)) {
    case 2: screenRect.x2 = halfWidth + geometry.x2; break;
    case 1: screenRect.x2 = fullWidth - geometry.x2; break;
    case 3: screenRect.x2 = geometry.x2 + screenRect.x1; break;
    default: break;
    }
    switch (Vertical(geometry.anchor2)) {
    case 0x20: screenRect.y2 = geometry.y2 + halfHeight; break;
    case 0x10: screenRect.y2 = fullHeight - geometry.y2; break;
    case 0x30: screenRect.y2 = geometry.y2 + screenRect.y1; break;
    default: break;
    }
}

// Applies one setting to the backend window. Unknown codes are ignored.
void C_Window::Update(std::int32_t code)
{
    if (!open)
        return;
    PlatformBackend& backend = GetBackend();
    WindowHandle handle = platform.window;
    switch (code) {
    case UpdateCodes::Title: backend.SetWindowTitle(handle, title.c_str()); break;
    case UpdateCodes::Geometry: ApplyGeometry(); break;
    case UpdateCodes::Enabled: backend.EnableWindow(handle, enabled != 0); break;
    case UpdateCodes::Visible:
        backend.ShowWindow(handle, visible ? ShowMode::NoActivate : ShowMode::Hide);
        break;
    case UpdateCodes::Style: {
        // Only the bits in the mask survive from the current style; Overlapped or Popup is then
        // added according to borderless.
        std::uint32_t style = backend.GetWindowStyle(handle) & StyleKeptByBorderChange;
        style |= borderless == 0 ? WindowStyles::Overlapped : WindowStyles::Popup;
        backend.SetWindowStyle(handle, style);
        break;
    }
    case UpdateCodes::Topmost:
        if (topmost == 1)
            backend.SetTopmost(handle);
        break;
    case UpdateCodes::Region: ApplyRegion(); break;
    // Calls Update again for each single code, so the recursion is one level deep. Present and
    // ReadClientArea are not in the list and have to be asked for by their own codes. A new
    // setting that Open should apply belongs in this list.
    case UpdateCodes::All:
        for (std::int32_t each :
             {UpdateCodes::Title, UpdateCodes::Geometry, UpdateCodes::Enabled, UpdateCodes::Visible,
              UpdateCodes::Style, UpdateCodes::Topmost, UpdateCodes::Region})
            Update(each);
        break;
    case UpdateCodes::Present: Present(); break;
    case UpdateCodes::ReadClientArea: ReadClientArea(); break;
    default: break;
    }
}

// The flag is kept twice, in the window and in the render target that a graphics API attaches to.
// Change it through this method so that the two stay equal.
void C_Window::SetFocusFlag(std::uint8_t value)
{
    focus = value;
    target.focus = value;
}

void C_Window::ApplyGeometry()
{
    PlatformBackend& backend = GetBackend();
    WindowHandle handle = platform.window;
    ComputeScreenRect();
    auto x1 = std::int32_t(screenRect.x1), y1 = std::int32_t(screenRect.y1);
    auto x2 = std::int32_t(screenRect.x2), y2 = std::int32_t(screenRect.y2);
    // This first call gives the window the requested size as its outer size, so that the space
    // taken by the frame can be measured below.
    backend.SetWindowRect(handle, x1, y1, x2 - x1, y2 - y1, visible == 1);
    if (borderless != 0 || !open)
        return;
    // The rectangle asked for is the client area: grow the window by what
    // its frame took.
    PlatformRect client = ClientRectOnScreen(handle);
    // If 640 x 480 was asked for and the client area measures 624 x 441, the frame took 16 and 39,
    // and the second call sets 656 x 519. The top left corner stays where it was, so the client
    // area itself starts inside the frame.
    std::int32_t extraWidth = (x2 - x1) - (client.right - client.left);
    std::int32_t extraHeight = (y2 - y1) - (client.bottom - client.top);
    screenRect.x2 += float(extraWidth);
    screenRect.y2 += float(extraHeight);
    backend.SetWindowRect(handle, x1, y1, x2 + extraWidth - x1, y2 + extraHeight - y1,
                          visible == 1);
}

// Shapes the window by regionMask: each row is cut into runs of opaque pixels, and each run
// becomes a rectangle one pixel high. With regionRect at (10, 20), a first row of 255, 255, 0, 255
// gives (10, 20, 12, 21) and (13, 20, 14, 21). Right and bottom are exclusive. Without a mask the
// window is left as it is.
void C_Window::ApplyRegion()
{
    if (regionMask == nullptr)
        return;
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(regionMask->format, &info)) {
        Fail(ErrorCodes::UnknownPixelFormat);
        return;
    }
    const C_Image& mask = *regionMask;
    // A pitch of 0 or less would make the row offsets below meaningless, since they are computed
    // as unsigned values.
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0 || mask.pitch <= 0)
        return;
    const auto ox = std::int32_t(regionRect.x1), oy = std::int32_t(regionRect.y1);
    std::vector<PlatformRect> rectangles;
    for (std::int32_t row = 0; row < mask.height; ++row) {
        // One byte per pixel; a row is never read past the mask's buffer.
        std::uint64_t start = std::uint64_t(row) * std::uint64_t(mask.pitch);
        if (start >= mask.pixelBytes)
            break;
        // The last row may be cut short: with a width of 100 and 40 bytes left in the buffer, only
        // 40 columns are read.
        auto columns = std::int32_t(
            std::min<std::uint64_t>(std::uint64_t(mask.width), mask.pixelBytes - start));
        const std::uint8_t* bytes = mask.pixels + start;
        std::int32_t column = 0;
        while (column < columns) {
            if (bytes[column] != MaskOpaque) {
                ++column;
                continue;
            }
            std::int32_t runStart = column;
            while (column < columns && bytes[column] == MaskOpaque)
                ++column;
            // A run that reaches the end of the row ends at the row's width.
            rectangles.push_back({ox + runStart, oy + row, ox + column, oy + row + 1});
        }
    }
    PlatformBackend& backend = GetBackend();
    RegionHandle region = backend.SetWindowRegion(platform.window, std::move(rectangles));
    // The handle of an earlier region is taken off the window before the new one is stored under
    // the same name.
    backend.RemoveWindowProperty(platform.window, RegionProperty);
    backend.SetWindowProperty(platform.window, RegionProperty, reinterpret_cast<void*>(region));
}

// Draws the stored picture at presentOffset and fills the rest of the client area. An unknown
// pixel format returns before the device context is taken; any return added after that point must
// release the context.
void C_Window::Present()
{
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(presentation.format, &info))
        return;
    PlatformBackend& backend = GetBackend();
    PlatformRect client = backend.GetClientRect(platform.window);
    DeviceContext context = backend.GetDeviceContext(platform.window);
    const auto x = std::int32_t(presentOffset.x), y = std::int32_t(presentOffset.y);
    const std::int32_t width = presentation.width, height = presentation.height;
    // At other depths the picture is not drawn, but the strips around its place are still painted.
    const bool drawable =
        info.bitsPerPixel == 16 || info.bitsPerPixel == 24 || info.bitsPerPixel == 32;
    if (drawable && presentation.pixels != nullptr)
        backend.DrawBitmap(context, x, y, HeaderOf(presentation, info), presentation.pixels);

    // Looked up at every draw, so a changed background number shows without a separate update.
    GetSystemColor(background, backgroundColor);
    const float cw = float(client.right), ch = float(client.bottom);
    const C_Vector2D origin;
    // Four strips surround the picture: left, right, top and bottom. For a 640 x 480 picture at
    // (80, 60) in an 800 x 600 client area they are x 0 to 80, x 720 to 800, y 0 to 60 and y 540
    // to 600. They overlap only in the corners, where the colour is the same, and leave the
    // picture untouched.
    FillRectangleGdi(context, C_Rect(0, 0, float(x), ch, 0, 0, origin), backgroundColor);
    FillRectangleGdi(context, C_Rect(float(x + width), 0, cw, ch, 0, 0, origin), backgroundColor);
    FillRectangleGdi(context, C_Rect(0, 0, cw, float(y), 0, 0, origin), backgroundColor);
    FillRectangleGdi(context, C_Rect(0, float(y + height), cw, ch, 0, 0, origin), backgroundColor);
    backend.ReleaseDeviceContext(context);
}

// Writes only the four corners of target.area, in screen coordinates; its other fields keep their
// values.
void C_Window::ReadClientArea()
{
    // Framed or not, the target's area is the client area on the screen:
    // a graphics API sizes and places its frame by it.
    PlatformRect client = ClientRectOnScreen(platform.window);
    target.area.x1 = float(client.left);
    target.area.y1 = float(client.top);
    target.area.x2 = float(client.right);
    target.area.y2 = float(client.bottom);
}

// Sets up the window's presentation from the image and draws it at once. On a closed window the
// picture and offset are stored, but nothing is drawn. A null image or window is ignored, and the
// earlier picture stays.
void PresentImage(C_Image* image, C_Window* window, const C_Vector2D& offset)
{
    if (image == nullptr || window == nullptr)
        return;
    PixelFormatInfo info;
    GetPixelFormatInfo(image->format, &info);
    // The pitch passed is the width times the bytes per pixel, so the rows must follow each other
    // without padding: 640 pixels of 4 bytes make 2560 bytes.
    if (!WrapImageMemory(&window->presentation, image->width,
                         image->width * std::int32_t(info.bytesPerPixel), image->height,
                         image->format, image->paletteFormat, image->pixels)) {
        // Never keep showing pixels of an earlier frame that may be gone.
        window->presentation.Free();
        window->presentation.Init();
    }
    // Has to be stored before Update, because Present reads the offset from the window.
    window->presentOffset = offset;
    window->Update(UpdateCodes::Present);
}

// Corners lose their fractions on the way to whole pixels, and the alpha of the colour is not
// used.
void FillRectangleGdi(DeviceContext context, const C_Rect& rect, const C_Color& color)
{
    PlatformRect corners = {std::int32_t(rect.x1), std::int32_t(rect.y1), std::int32_t(rect.x2),
                            std::int32_t(rect.y2)};
    // Red goes into the lowest byte, the same layout as GetSysColor: bytes 212, 208 and 200 pack
    // to 0xC8D0D4.
    PlatformColor value = PlatformColor(ColorByte(color.red)) |
        PlatformColor(ColorByte(color.green)) << 8 | PlatformColor(ColorByte(color.blue)) << 16;
    GetBackend().FillRectangle(context, corners, value);
}
