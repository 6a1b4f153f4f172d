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

using ApiState = std::int32_t;

namespace ApiStates {
inline constexpr ApiState Created = 127;
inline constexpr ApiState Attached = 128;
inline constexpr ApiState Started = 129;
inline constexpr ApiState Resizing = 132;
inline constexpr ApiState InFrame = 133;
} // namespace ApiStates

// What Render runs once per frame, with the API it renders.
using FrameCallback = std::int32_t (*)(C_GraphicApi* api);

class C_GraphicApi {
public:
    C_GraphicApi() = default;
    // Deletes the auxiliary object, the surface, the viewport and the clip
    // rectangle. It does not detach: the owner stops the API and closes the
    // window before deleting either.
    virtual ~C_GraphicApi();
    C_GraphicApi(const C_GraphicApi&) = delete;
    C_GraphicApi& operator=(const C_GraphicApi&) = delete;

    virtual void Start();
    virtual void Stop();
    virtual std::int32_t Reset();
    virtual void Release();
    virtual void Attach(RenderTarget* target);
    virtual void SetMode(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                         std::uint8_t secondaryImage, std::uint32_t followWindowSize,
                         std::uint8_t keepAspect);
    virtual void SetPlacement(std::uint8_t windowAnchor, std::uint8_t imageAnchor,
                              std::uint8_t fullScreen);
    virtual void ResetClip();
    virtual void SetClip(const C_Rect& rect);
    virtual void ResetViewport();
    virtual void SetViewport(const C_Rect& rect);
    virtual C_Object* GetAuxObject();
    virtual C_Surface* GetSurface();
    virtual std::int32_t GetPixelFormat();
    virtual std::int32_t GetState();
    virtual std::int32_t Spare17();
    virtual std::int32_t Spare18();
    virtual std::int32_t Spare19();
    // A new binding whose hooks call this API's PrepareResource and
    // ReleaseResource; the caller owns the record.
    virtual ResourceBinding* CreateBinding();
    virtual C_Rect* GetClip(C_Rect* rect);
    virtual C_Rect* GetViewport(C_Rect* rect);
    virtual std::uint8_t HasFocus();
    // With a surface: draw into it, setting the own surface aside; with
    // none: return to the surface set aside.
    virtual void RedirectSurface(C_Surface* surface);
    virtual void BeginFrame();
    virtual void EndFrame();
    virtual void Render();
    virtual void Present();
    // Builds or refreshes the device copies of the selected channels:
    // channel 1 in format 24, channel 2 in format 6, others empty.
    virtual bool PrepareResource(C_Resource* resource, std::uint32_t selector);
    virtual bool Spare30(std::uint32_t a, std::uint32_t b);
    virtual bool Spare31(std::uint32_t a, std::uint32_t b);
    // With AllChannels deletes every channel's device copy; true.
    virtual bool ReleaseResource(C_Resource* resource, std::uint32_t selector);
    virtual bool Clear(const C_Color& colour);
    virtual bool ClearToValue(float value);
    virtual bool Spare35(std::uint32_t a);

    // Draw operations: false outside InFrame. Points, lines and circles
    // take absolute target coordinates; rectangles and images resolve
    // theirs against the viewport.
    virtual bool DrawPoint(const C_Vector2D& position, const C_Color& colour, float value);
    virtual bool DrawLine(const C_Vector2D& start, const C_Vector2D& end, const C_Color& colour,
                          float value, std::uint32_t word);
    virtual bool FillRect(const C_Rect& rect, const C_Color& colour, std::uint8_t filled,
                          float opacity, std::uint32_t word);
    virtual bool DrawCircle(const C_Circle& circle, const C_Color& colour, std::uint8_t filled,
                            float value, std::uint32_t word);
    virtual bool DrawDecal(C_Surface* source, const C_Rect* sourceRect, const C_Rect* destRect,
                           const C_Vector2D& position, float value, DrawParams* params);
    virtual bool DrawImage(C_Surface* source, const C_Rect* sourceRect, const C_Vector2D& position,
                           float value, DrawParams* params);
    virtual bool DrawTextBox(const C_String* text, C_Font* font, C_FontType* type,
                             const C_Color& colour, const C_Color& secondColour, float value,
                             const C_Vector2D& position, std::uint8_t blockAnchor,
                             const C_Rect& box, std::uint8_t wrapX, std::uint8_t wrapY,
                             std::uint32_t word);
    virtual bool DrawText(const C_String* text, C_Font* font, C_FontType* type,
                          const C_Color& colour, const C_Color& secondColour, float value,
                          const C_Vector2D& position, std::uint8_t blockAnchor, std::uint8_t wrapX,
                          std::uint8_t wrapY, std::uint32_t word);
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
    RenderTarget* target = nullptr;
    C_GraphicApi* root = nullptr; // the API that draws: itself for a window target
    C_Rect* clip = nullptr;
    C_Rect* viewport = nullptr;
    C_Surface* surface = nullptr;
    C_Rect effectiveViewport; // computed by BeginFrame
    C_Rect effectiveClip;
    // The last rectangles reset, kept for the next set to fill in place.
    C_Rect* spareClip = nullptr;
    C_Rect* spareViewport = nullptr;
    // The own surface while RedirectSurface has another one in force.
    C_Surface* savedSurface = nullptr;
    C_Object* auxObject = nullptr;
    FrameCallback frameCallback = nullptr;
    std::uint8_t fullScreen = 0;
    std::uint32_t followWindowSize = 0;
    std::uint8_t keepAspect = 0;
    float designWidth = 0;
    float designHeight = 0;
    std::uint8_t windowAnchor = 0x22;
    std::uint8_t imageAnchor = 0x22;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t displayDepth = 0;
    std::uint8_t secondaryImage = 0;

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
void PaintApiTarget(RenderTarget* target);

// The built-in image drawing of a root API into its own surface, with its
// viewport and clip rectangle (render/GraphicApiImages.cpp).
bool DrawImageBuiltIn(C_Surface* target, C_Surface* source, const C_Rect* sourceRect,
                      const C_Rect* viewport, const C_Rect* clip, const C_Vector2D& position,
                      float value, DrawParams* params);
bool DrawDecalBuiltIn(C_Surface* target, C_Surface* source, const C_Rect* sourceRect,
                      const C_Rect* destRect, const C_Rect* viewport, const C_Rect* clip,
                      const C_Vector2D& position, float value, DrawParams* params);
