// C_Window: one operating-system window with its title, placement, style
// flags, cursor, optional shape, the two banks of event callbacks, the
// RenderTarget a graphics API draws through, and the presentation of
// finished frames. Members are plain; the owner sets them and applies each
// with Update and its code once the window is open; Open applies them all.
// The window owns its presentation image (which only borrows the pixels
// presented), its strings and its children table, not the children, the
// region mask, the parent or the attached API. A window belongs to the
// thread that opened it.
#pragma once

#include <cstdint>

#include "core/Collection.h"
#include "core/Rect.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "platform/Backend.h"
#include "platform/RenderTarget.h"
#include "platform/WindowCallbacks.h"

// What Update applies.
namespace UpdateCodes {
inline constexpr std::int32_t Title = 38; // the title
inline constexpr std::int32_t Geometry = 39; // position and size, from geometry
inline constexpr std::int32_t Enabled = 47; // whether it takes input
inline constexpr std::int32_t Visible = 48; // shown or hidden
inline constexpr std::int32_t Style = 49; // framed or borderless
inline constexpr std::int32_t Topmost = 50; // kept above other windows
inline constexpr std::int32_t Region = 55; // the shape, from regionMask
inline constexpr std::int32_t All = 61; // 38, 39, 47, 48, 49, 50, 55 in that order
inline constexpr std::int32_t Present = 62; // copies the presentation image in
inline constexpr std::int32_t ReadClientArea = 63; // the target's area := the client area
} // namespace UpdateCodes

// The window's handles in the window system.
struct WindowPlatform {
    WindowHandle window = 0; // 0 while the window is closed
    WindowHandle parentWindow = 0; // the parent's window, or 0
    void* module = nullptr; // always none
};

class C_Window : public C_Object {
public:
    C_Window();
    // Closes the window when it is still open, so that no message reaches a
    // deleted window.
    ~C_Window() override;
    C_Window(const C_Window&) = delete;
    C_Window& operator=(const C_Window&) = delete;

    void Init() override;
    // Closes an open window, then releases the presentation image.
    void Free() override;
    void Open() override;
    // Destroys the window-system window and forgets its handle; the object stays, closed.
    void Close() override;
    // Windows answer the Pointer id; they are never stored.
    ClassId GetClassId() override { return ClassIds::Pointer; }
    // Resolves geometry against the screen into screenRect. Unlike ResolveRect, anchor code 1
    // measures inwards from the right or bottom edge.
    virtual void ComputeScreenRect();
    // Applies one property to the open window: an UpdateCodes value (nothing when the window is
    // closed).
    virtual void Update(std::int32_t code);

    C_String name; // the window's own name
    C_String title; // the caption text
    // The requested client rectangle on the screen; its anchors are relative to the screen (see
    // ComputeScreenRect).
    C_Rect geometry;
    std::uint32_t background = 2; // framework system colour number of the margins
    C_Color backgroundColor; // the colour of background, looked up
    std::uint32_t extraColorNumbers[2] = {15, 15}; // kept, read by nobody
    C_Color extraColors[2]; // kept, read by nobody
    std::uint8_t movable = 1; // 0: the window cannot be dragged
    std::uint8_t resizable = 1; // 1: the window has a sizing frame
    std::uint8_t enabled = 1; // input enabled
    std::uint8_t visible = 1; // shown
    std::uint16_t borderless = 0; // 0: framed; other: a pop-up without frame
    std::uint16_t topmost = 0; // 1: kept above other windows
    std::uint16_t popupChild = 0; // with a parent: 0 a child window, other a pop-up
    std::uint16_t cursor = 65; // a CursorNumbers value
    C_Image* regionMask = nullptr; // 8-bit mask; 255 marks the window's shape
    C_Rect regionRect; // first corner: the mask's offset in the window
    C_Image presentation; // describes the pixels being presented
    WindowCallbacks callbacks; // the two banks of event callbacks
    C_Window* parent = nullptr; // not owned
    C_Collection children; // the child windows (not owned)
    std::uint8_t open = 0; // 1 while the window-system window exists
    C_String className; // made when opening
    C_Rect screenRect; // absolute, from geometry
    WindowPlatform platform; // the window-system handles
    float buttons[3] = {}; // left, middle, right as last seen by a mouse move
    float capture = 0; // 1 while a button press holds the mouse capture
    RenderTarget target; // what a graphics API attaches to
    C_GraphicApi* api = nullptr; // the graphics API attached to the target
    std::uint8_t focus = 0; // 1 while the window has the keyboard focus
    C_Vector2D presentOffset; // where the presented image's top-left goes

    // Sets the focus flag of the window and of its target.
    void SetFocusFlag(std::uint8_t value);

private:
    void ApplyGeometry();
    void ApplyRegion();
    void Present();
    void ReadClientArea();
};

// Points the window's presentation at the image's pixels and presents them
// with the image's top-left corner at the offset.
void PresentImage(C_Image* image, C_Window* window, const C_Vector2D& offset);

// Fills left..right-1, top..bottom-1 (corners truncated) with the colour.
void FillRectangleGdi(DeviceContext context, const C_Rect& rect, const C_Color& color);
