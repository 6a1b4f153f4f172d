// C_GraphicApi: the software renderer's front end. A root API is attached
// to a window's RenderTarget, owns the surface whose channel-1 image is the
// frame and draws into it; a child API is attached to a GUI region and
// hands every draw to its root with its own viewport and clip in force.
// The API runs the state machine Created -> Attached -> Started <-> InFrame
// and presents finished frames to its window. It owns its surface, its
// viewport and clip rectangles and its auxiliary object, never its target.
// Everything runs on the thread that pumps the window's messages; the API
// takes no lock itself (the rasterisers hold RasterLock).
#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "render/ResourceBinding.h"

class C_Circle;
class C_Color;
class C_Font;
class C_FontType;
class C_Object;
class C_Resource;
class C_String;
class C_Surface;
class C_TextFormat;
class C_Vector2D;
class C_GraphicApi;
struct DrawParams;
struct RenderTarget;
struct TextLayout;

// The state of a graphics API: an ApiStates value.
using ApiState = std::int32_t;

// The states of a graphics API. An operation called in a state it does not act in does nothing (and
// returns false or 0).
namespace ApiStates {
inline constexpr ApiState Created = 127; // constructed or Reset: SetMode, SetPlacement, Attach
inline constexpr ApiState Attached = 128; // bound to a target: Start
inline constexpr ApiState Started = 129; // frames may begin; Render, Present, hooks
inline constexpr ApiState Resizing = 132; // while the resize hook re-creates the images
inline constexpr ApiState InFrame = 133; // BeginFrame to EndFrame: draws act
} // namespace ApiStates

// What Render runs once per frame, with the API it renders.
using FrameCallback = std::int32_t (*)(C_GraphicApi* api);

// The renderer's front end: a root API attached to a window draws into its own surface and presents
// it; a GUI API attached to a region hands every draw to its root with its own viewport and clip
// rectangle in force. Owns its surface, auxiliary object, viewport and clip rectangle; used on the
// frame loop's thread only.
class C_GraphicApi {
public:
    C_GraphicApi() = default;
    // Deletes the auxiliary object, the surface, the viewport and the clip
    // rectangle. It does not detach: the owner stops the API and closes the
    // window before deleting either.
    virtual ~C_GraphicApi();
    C_GraphicApi(const C_GraphicApi&) = delete;
    C_GraphicApi& operator=(const C_GraphicApi&) = delete;

    // Attached to Started. For a window target: reads the client area, creates the surface with its
    // colour image (and the alpha image with secondaryImage), switches the display mode when
    // fullScreen is 1, then runs the resize hook.
    virtual void Start();
    // Started to Attached; in every state deletes the auxiliary object and the surface.
    virtual void Stop();
    // Every field to its constructed value (state Created, anchors Anchors::Centre) without freeing
    // anything; 0.
    virtual std::int32_t Reset();
    // Deletes the auxiliary object, surface, viewport and clip rectangle without clearing the
    // fields; Reset follows it.
    virtual void Release();
    // Created to Attached: binds the API to a window target (it becomes its own root) or to a GUI
    // region (its root is the parent's), and installs the resize and paint hooks.
    virtual void Attach(RenderTarget* target);
    // Only in Created. The frame is width x height pixels (also the design size); depth is the bits
    // per pixel of the display mode a full-screen start switches to; secondaryImage 1 adds an 8-bit
    // alpha image in channel 2; followWindowSize 1 re-creates the frame at the window's size on
    // every resize; keepAspect 1 keeps the design width to height ratio when it does.
    virtual void SetMode(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                         std::uint8_t secondaryImage, std::uint32_t followWindowSize,
                         std::uint8_t keepAspect);
    // Only in Created. Present puts the point of the frame that imageAnchor names onto the point of
    // the client area that windowAnchor names: Anchors codes, low four bits Left, Right or CentreX,
    // high four Top, Bottom or CentreY (Anchors::Centre for both centres the frame). fullScreen 1
    // makes Start switch the display mode.
    virtual void SetPlacement(std::uint8_t windowAnchor, std::uint8_t imageAnchor,
                              std::uint8_t fullScreen);
    // Deletes the clip rectangle; in InFrame the effective clip is worked out again.
    virtual void ResetClip();
    // A copy of the rectangle becomes the clip rectangle, in the parent's coordinates for a GUI
    // API; in InFrame the effective clip is worked out again.
    virtual void SetClip(const C_Rect& rect);
    // Deletes the viewport; in InFrame the effective viewport is worked out again.
    virtual void ResetViewport();
    // A copy of the rectangle becomes the viewport, which rectangles and positions of draws are
    // resolved against; in InFrame the effective viewport is worked out again.
    virtual void SetViewport(const C_Rect& rect);
    // The auxiliary object (owned; nothing in the framework fills it), or none.
    virtual C_Object* GetAuxObject();
    // The drawing surface (owned), or none; the frame is its channel 1.
    virtual C_Surface* GetSurface();
    // The PixelFormat of the surface's colour image; -1 without one.
    virtual std::int32_t GetPixelFormat();
    // An ApiStates value.
    virtual std::int32_t GetState();
    // Spare: does nothing, 0.
    virtual std::int32_t Spare17();
    // Spare: does nothing, 0.
    virtual std::int32_t Spare18();
    // Spare: does nothing, 0.
    virtual std::int32_t Spare19();
    // A new binding whose hooks call this API's PrepareResource and
    // ReleaseResource; the caller owns the record.
    virtual ResourceBinding* CreateBinding();
    // Fills the rectangle with a copy of the clip rectangle (without one, the surface's bounds;
    // zeros without a surface) and returns it.
    virtual C_Rect* GetClip(C_Rect* rect);
    // The same for the viewport.
    virtual C_Rect* GetViewport(C_Rect* rect);
    // The target's focus flag: 1 while its window has the keyboard focus; 0 when not attached.
    virtual std::uint8_t HasFocus();
    // With a surface: draw into it, setting the own surface aside; with
    // none: return to the surface set aside.
    virtual void RedirectSurface(C_Surface* surface);
    // Only in Started: works out the effective viewport and clip, then InFrame.
    virtual void BeginFrame();
    // Only in InFrame: a GUI API clears its root's viewport and clip; then Started.
    virtual void EndFrame();
    // Calls the frame callback of the API attached to the target, when that API is Started.
    virtual void Render();
    // Only in Started, for a window target: shows the frame in the window, placed by windowAnchor
    // and imageAnchor.
    virtual void Present();
    // Builds or refreshes the device copies of the selected channels:
    // channel 1 in format 24, channel 2 in format 6, others empty.
    virtual bool PrepareResource(C_Resource* resource, std::uint32_t selector);
    // Spare: does nothing, false.
    virtual bool Spare30(std::uint32_t a, std::uint32_t b);
    // Spare: does nothing, false.
    virtual bool Spare31(std::uint32_t a, std::uint32_t b);
    // With AllChannels deletes every channel's device copy; true.
    virtual bool ReleaseResource(C_Resource* resource, std::uint32_t selector);
    // Fills the surface's colour image with the colour, in every state; false without one.
    virtual bool Clear(const C_Color& colour);
    // Fills it with the colour (value, 0, 0, 1); false without one.
    virtual bool ClearToValue(float value);
    // Spare: does nothing, false.
    virtual bool Spare35(std::uint32_t a);

    // Draw operations: false outside InFrame. Points, lines and circles
    // take absolute target coordinates; rectangles and images resolve
    // theirs against the viewport.
    // One pixel at the position (absolute; its anchor is not read). `value` is only passed on to a
    // root.
    virtual bool DrawPoint(const C_Vector2D& position, const C_Color& colour, float value);
    // A one-pixel line between the two points (absolute). `value` and `word` are only passed on to
    // a root.
    virtual bool DrawLine(const C_Vector2D& start, const C_Vector2D& end, const C_Color& colour,
                          float value, std::uint32_t word);
    // The rectangle, resolved against the viewport, filled (filled not 0) or outlined, blended with
    // the opacity (0 to 1). `word` goes only to a surface's fill handler.
    virtual bool FillRect(const C_Rect& rect, const C_Color& colour, std::uint8_t filled,
                          float opacity, std::uint32_t word);
    // The circle (absolute centre), filled (filled 1) or outlined (any other value). `value` and
    // `word` are only passed on to a root.
    virtual bool DrawCircle(const C_Circle& circle, const C_Color& colour, std::uint8_t filled,
                            float value, std::uint32_t word);
    // A framed image: the source rectangle (none: the whole source) stretched or tiled
    // (DrawParams::fillModeX, fillModeY) into the destination rectangle, whose hotspot lands on the
    // position.
    virtual bool DrawDecal(C_Surface* source, const C_Rect* sourceRect, const C_Rect* destRect,
                           const C_Vector2D& position, float value, DrawParams* params);
    // The source rectangle of the source (none: all of it) with the record's hotspot on the
    // position, which is resolved against the viewport by its anchor; none for the record draws
    // with the program's default one. A source with a draw handler gets the draw instead.
    virtual bool DrawImage(C_Surface* source, const C_Rect* sourceRect, const C_Vector2D& position,
                           float value, DrawParams* params);
    // The text laid out in the box (resolved against the viewport) with a
    // default format; the pen starts at the position, relative to the box by
    // its anchor. blockAnchor is the point of the whole text block that lands
    // on the pen, an Anchors code: Left, Right or CentreX with Top, Bottom or
    // CentreY (0 the block's top-left corner, Anchors::Centre its centre).
    // wrapX and wrapY 1 wrap the glyph positions around the block's measured
    // width and height. secondColour, value and word are only passed on to a
    // root.
    virtual bool DrawTextBox(const C_String* text, C_Font* font, C_FontType* type,
                             const C_Color& colour, const C_Color& secondColour, float value,
                             const C_Vector2D& position, std::uint8_t blockAnchor,
                             const C_Rect& box, std::uint8_t wrapX, std::uint8_t wrapY,
                             std::uint32_t word);
    // As DrawTextBox in a box of the whole viewport (zeros with anchors 0 and 0x11).
    virtual bool DrawText(const C_String* text, C_Font* font, C_FontType* type,
                          const C_Color& colour, const C_Color& secondColour, float value,
                          const C_Vector2D& position, std::uint8_t blockAnchor, std::uint8_t wrapX,
                          std::uint8_t wrapY, std::uint32_t word);
    // As DrawTextBox with the caller's format, a selection colour, and a text layout record that
    // takes hit-tests and caret and measurements back (layoutOnly 1 measures without drawing).
    // secondColour, value, wordA, wordB and wordC are only passed on to a root.
    virtual bool DrawTextEx(const C_String* text, C_Font* font, C_FontType* type,
                            C_TextFormat* format, const C_Color& colour,
                            const C_Color& secondColour, float value, const C_Vector2D& position,
                            std::uint8_t blockAnchor, C_Rect box, std::uint8_t wrapX,
                            std::uint8_t wrapY, const C_Color& selectionColour, std::uint32_t wordA,
                            std::uint32_t wordB, std::uint8_t layoutOnly, TextLayout* layout,
                            std::uint32_t wordC);

    // True for an API attached to a window (a root API).
    bool IsWindowTarget() const;

    // What every frame of every GUI API reads and writes comes first, on as
    // few cache lines as the rectangles allow.
    ApiState state = ApiStates::Created;
    // What the API is attached to; not owned.
    RenderTarget* target = nullptr;
    C_GraphicApi* root = nullptr; // the API that draws: itself for a window target
    // The clip rectangle, owned; none for no clipping beyond the viewport.
    C_Rect* clip = nullptr;
    // The viewport, owned; none for the whole surface or region.
    C_Rect* viewport = nullptr;
    // The drawing surface of a root API, owned.
    C_Surface* surface = nullptr;
    C_Rect effectiveViewport; // computed by BeginFrame
    // Worked out by BeginFrame: what a GUI API hands its root as clip.
    C_Rect effectiveClip;
    // The last rectangles reset, kept for the next set to fill in place:
    // spareClip and spareViewport.
    C_Rect* spareClip = nullptr;
    C_Rect* spareViewport = nullptr;
    // The own surface while RedirectSurface has another one in force.
    C_Surface* savedSurface = nullptr;
    // Owned; nothing in the framework fills it.
    C_Object* auxObject = nullptr;
    // What Render runs once per frame; set by the application.
    FrameCallback frameCallback = nullptr;
    std::uint8_t fullScreen = 0; // 1: Start switches the display mode
    std::uint32_t followWindowSize = 0; // 1: resizes follow the window
    std::uint8_t keepAspect = 0; // 1: resizes keep the design ratio
    float designWidth = 0; // the width given to SetMode
    float designHeight = 0; // the height given to SetMode
    std::uint8_t windowAnchor = Anchors::Centre; // see SetPlacement
    std::uint8_t imageAnchor = Anchors::Centre; // see SetPlacement
    std::int32_t width = 0; // the frame's width
    std::int32_t height = 0; // the frame's height
    std::uint32_t displayDepth = 0; // bits per pixel of the mode switch
    std::uint8_t secondaryImage = 0; // 1: an alpha image in channel 2

private:
    void ComputeEffectiveViewport();
    void ComputeEffectiveClip();
    // The surface this API owns: the one set aside while redirected.
    C_Surface* OwnedSurface() const;
    void DeleteSurfaces();
    template <typename Draw> bool DelegateToRoot(Draw draw);
    // The built-in text drawing of a root API into its own surface
    // (render/GraphicApiText.cpp): only the arguments the text drawing reads.
    bool DrawTextBoxOnSurface(const C_String* text, C_Font* font, C_FontType* type,
                              const C_Color& colour, const C_Vector2D& position,
                              std::uint8_t blockAnchor, const C_Rect& box, std::uint8_t wrapX,
                              std::uint8_t wrapY);
    bool DrawTextOnSurface(const C_String* text, C_Font* font, C_FontType* type,
                           const C_Color& colour, const C_Vector2D& position,
                           std::uint8_t blockAnchor, std::uint8_t wrapX, std::uint8_t wrapY);
    bool DrawTextExOnSurface(const C_String* text, C_Font* font, C_FontType* type,
                             C_TextFormat* format, const C_Color& colour,
                             const C_Vector2D& position, std::uint8_t blockAnchor,
                             const C_Rect& box, std::uint8_t wrapX, std::uint8_t wrapY,
                             const C_Color& selectionColour, std::uint8_t layoutOnly,
                             TextLayout* layout);
};

// The hooks Attach installs in a window target: the window calls the
// resize hook, then the paint hook, when its client area changes size.
void ResizeApiTarget(RenderTarget* target);
// The paint hook: Render for the API attached to the target.
void PaintApiTarget(RenderTarget* target);

// The built-in image drawing of a root API into its own surface, with its
// viewport and clip rectangle (render/GraphicApiImages.cpp).
bool DrawImageBuiltIn(C_Surface* target, C_Surface* source, const C_Rect* sourceRect,
                      const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                      float value, DrawParams* params);
// The built-in framed image drawing of a root API into its own surface, with its viewport and clip
// rectangle.
bool DrawDecalBuiltIn(C_Surface* target, C_Surface* source, const C_Rect* sourceRect,
                      const C_Rect* destRect, const C_Rect* viewport, const C_Rect* clip,
                      const C_Vector2D& position, float value, DrawParams* params);
