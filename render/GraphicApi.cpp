/*
 * Draws on a surface in memory and shows it in a window, or passes draws on to the API that holds
 * the window. Attach, Start and BeginFrame lead from Created through Attached and Started to
 * InFrame, the one state in which FillRect and the Draw methods work. A window API rasters into
 * its current surface; a child API works out effective rectangles from its parent's and lends them
 * to the root for each draw. Present needs the state Started, so it follows EndFrame. The resize
 * and paint hooks lead from a target back to its API and the frame callback.
 */
#include "render/GraphicApi.h"

#include "core/Circle.h"
#include "core/Collection.h"
#include "core/ValueTypes.h"
#include "image/ConvertImage.h"
#include "image/Image.h"
#include "image/ImageFill.h"
#include "platform/DisplayMode.h"
#include "platform/RenderTarget.h"
#include "platform/Window.h"
#include "render/Channel.h"
#include "render/RasterState.h"
#include "render/Surface.h"
#include "render/raster/CircleRaster.h"
#include "render/raster/LineRaster.h"
#include "render/raster/PointRaster.h"
#include "render/raster/RectRaster.h"

namespace {

// A child API hands every draw to its root with its own viewport and clip
// set for that draw and reset after it, so the root's rectangles come and
// go on every GUI draw. A reset keeps the rectangle as a spare that the
// next set fills in place: no allocation per draw.
void KeepAsSpare(C_Rect*& rect, C_Rect*& spare)
{
    // Without this check a second reset in a row would delete the spare and leave nothing to
    // reuse.
    if (rect == nullptr)
        return;
    delete spare;
    spare = rect;
    rect = nullptr;
}

void TakeCopy(C_Rect*& rect, C_Rect*& spare, const C_Rect& value)
{
    // A rectangle already set is overwritten in place. Otherwise the spare moves into its slot and
    // the spare pointer is cleared, so that the two never own the same rectangle.
    if (rect == nullptr) {
        rect = spare != nullptr ? spare : new C_Rect();
        spare = nullptr;
    }
    *rect = value;
}

bool PrepareThroughOwner(C_Surface* surface, std::uint32_t selector)
{
    // A surface without an owner makes preparing fail, whereas releasing it passes over the call
    // in silence.
    return surface != nullptr && surface->owner != nullptr &&
        surface->owner->PrepareResource(surface, selector);
}

void ReleaseThroughOwner(C_Surface* surface, std::uint32_t selector)
{
    if (surface != nullptr && surface->owner != nullptr)
        surface->owner->ReleaseResource(surface, selector);
}

// Makes the rectangle what PlainRect(x1, y1, x2, y2) builds, in place: the
// effective rectangles are recomputed on every frame of every API.
void SetPlain(C_Rect& rect, float x1, float y1, float x2, float y2)
{
    rect.x1 = x1;
    rect.y1 = y1;
    rect.x2 = x2;
    rect.y2 = y2;
    // Anchors and hotspot are cleared as well, because an effective rectangle is reused and may
    // still hold a copy of a viewport or clip that had its own.
    rect.anchor1 = 0;
    rect.anchor2 = 0;
    rect.hotspot.x = 0;
    rect.hotspot.y = 0;
    rect.hotspot.anchor = 0;
}

C_Rect PlainRect(float x1, float y1, float x2, float y2)
{
    C_Rect result;
    result.x1 = x1;
    result.y1 = y1;
    result.x2 = x2;
    result.y2 = y2;
    return result;
}

// The offset of an anchor's horizontal (low nibble) or vertical (high
// nibble) reference along a length: left or top 0, right or bottom the
// length, centre half of it; other codes count as left or top.
float AnchorOffset(std::uint8_t code, float length)
{
    switch (code) {
    case 1: return length;
    case 2: return length * 0.5f;
    default: return 0.0f;
    }
}

C_Image* ColourImageOf(C_Surface* surface)
{
    return surface != nullptr ? surface->FindImage(ChannelIds::Colour) : nullptr;
}

// Creates a frame image of the API's size, filled black, rows bottom-up.
C_Image* CreateFrameImage(std::int32_t width, std::int32_t height, PixelFormat format)
{
    auto* image = new C_Image();
    // The image object is returned also when CreateImage fails; only the fill is skipped then.
    if (CreateImage(image, width, height, format, PixelFormats::None))
        FillImage(C_Color(0.0f, 0.0f, 0.0f, 1.0f), image);
    image->bottomUp = 1;
    return image;
}

// Brings a device copy up to date with its channel image. A copy whose
// size no longer matches (the image was re-created) is made anew, so that
// it never holds a stale or partial picture.
void RefreshDeviceCopy(C_Channel& channel)
{
    C_Image* copy = channel.deviceCopy;
    const PixelFormat format = DeviceCopyFormat(channel.id);
    if (copy->width == channel.image->width && copy->height == channel.image->height) {
        ConvertImage(copy, channel.image);
        return;
    }
    // A channel id without a device format has nothing to convert to, so its copy is left as it
    // is.
    if (format != PixelFormats::None)
        ConvertToNewImage(format, copy, channel.image);
}

} // namespace

C_GraphicApi::~C_GraphicApi()
{
    // The spares are freed here and not in Release, which leaves them for further use. The target
    // and the root are only pointed at and are not deleted.
    delete auxObject;
    DeleteSurfaces();
    delete viewport;
    delete clip;
    delete spareViewport;
    delete spareClip;
}

void C_GraphicApi::Start()
{
    if (state != ApiStates::Attached || target == nullptr)
        return;
    // A child API gets no surface here, since its draws end up in the root's.
    if (!IsWindowTarget()) {
        state = ApiStates::Started;
        return;
    }
    // The client area is read first because ResizeApiTarget, called at the end, may size the
    // images from the target's area.
    target->window->Update(UpdateCodes::ReadClientArea);
    DeleteSurfaces();
    surface = new C_Surface();
    surface->SetChannelImage(CreateFrameImage(width, height, PixelFormats::Argb8888),
                             ChannelIds::Colour);
    if (secondaryImage == 1)
        surface->SetChannelImage(CreateFrameImage(width, height, PixelFormats::Grey8),
                                 ChannelIds::Alpha);
    // While the mode changes the state is still Attached, so a resize hook called meanwhile
    // returns at once and the fitting is done by the call below.
    if (fullScreen == 1)
        SetDisplayMode(width, height, std::int32_t(displayDepth));
    // The state must be Started before ResizeApiTarget runs, as it returns at once in other
    // states. That call also renders the first frame.
    state = ApiStates::Started;
    ResizeApiTarget(target);
}

// Undoes Start but not Attach: a started API goes back to Attached with its target, viewport and
// clip kept, and a later Start builds new surfaces for a window API.
void C_GraphicApi::Stop()
{
    if (state == ApiStates::Started)
        state = ApiStates::Attached;
    delete auxObject;
    auxObject = nullptr;
    DeleteSurfaces();
}

// Only forgets the pointers and frees nothing, so what the API owns has to be deleted beforehand,
// as Release does. The size, the full screen choice and the spare rectangles keep their values.
std::int32_t C_GraphicApi::Reset()
{
    state = ApiStates::Created;
    // 0x22 holds code 2 in both nibbles, which AnchorOffset turns into half the length, so image
    // and window are centred on each other both across and down.
    windowAnchor = 0x22;
    imageAnchor = 0x22;
    secondaryImage = 0;
    auxObject = nullptr;
    surface = nullptr;
    root = nullptr;
    target = nullptr;
    frameCallback = nullptr;
    viewport = nullptr;
    clip = nullptr;
    savedSurface = nullptr;
    return 0;
}

// Goes further than Stop: viewport, clip and target are given up too, and the API ends in Created,
// where SetMode, SetPlacement and Attach take effect again.
void C_GraphicApi::Release()
{
    delete auxObject;
    DeleteSurfaces();
    delete viewport;
    delete clip;
    Reset();
}

void C_GraphicApi::Attach(RenderTarget* newTarget)
{
    // An API attaches once; further calls are ignored until Release or Reset brings it back to
    // Created.
    if (state != ApiStates::Created || newTarget == nullptr)
        return;
    state = ApiStates::Attached;
    target = newTarget;
    if (target->window != nullptr) {
        target->window->api = this;
        root = this;
        target->attachedApi = nullptr;
    } else {
        // A child copies its parent's root, so at any depth its draws go straight to the window
        // API instead of climbing level by level. The root is read just this once, so the parent
        // has to be attached before the child.
        root = target->parent != nullptr ? target->parent->root : nullptr;
        target->attachedApi = this;
    }
    // The hooks receive the target alone and find the API through the back pointers set above.
    target->resizeHook = ResizeApiTarget;
    target->paintHook = PaintApiTarget;
}

void C_GraphicApi::SetMode(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t depth,
                           std::uint8_t secondary, std::uint32_t follow, std::uint8_t aspect)
{
    // The mode is fixed once the API is attached, because Start creates the images from these
    // values.
    if (state != ApiStates::Created)
        return;
    width = std::int32_t(newWidth);
    height = std::int32_t(newHeight);
    displayDepth = depth;
    secondaryImage = secondary;
    followWindowSize = follow;
    keepAspect = aspect;
    // The design size gives ResizeApiTarget the proportions to keep. It divides by both values, so
    // keepAspect 1 needs a width and a height other than zero.
    designWidth = float(newWidth);
    designHeight = float(newHeight);
}

void C_GraphicApi::SetPlacement(std::uint8_t newWindowAnchor, std::uint8_t newImageAnchor,
                                std::uint8_t newFullScreen)
{
    if (state != ApiStates::Created)
        return;
    windowAnchor = newWindowAnchor;
    imageAnchor = newImageAnchor;
    fullScreen = newFullScreen;
}

void C_GraphicApi::ResetClip()
{
    KeepAsSpare(clip, spareClip);
    // Inside a frame the effective clip must follow at once; outside one BeginFrame computes it
    // anyway.
    if (state == ApiStates::InFrame)
        ComputeEffectiveClip();
}

void C_GraphicApi::SetClip(const C_Rect& rect)
{
    TakeCopy(clip, spareClip, rect);
    if (state == ApiStates::InFrame)
        ComputeEffectiveClip();
}

void C_GraphicApi::ResetViewport()
{
    KeepAsSpare(viewport, spareViewport);
    if (state == ApiStates::InFrame)
        ComputeEffectiveViewport();
}

void C_GraphicApi::SetViewport(const C_Rect& rect)
{
    TakeCopy(viewport, spareViewport, rect);
    // Inside a frame, set the viewport before the clip, as DelegateToRoot does: a child's
    // effective clip can be built from its effective viewport, and only the viewport is recomputed
    // here.
    if (state == ApiStates::InFrame)
        ComputeEffectiveViewport();
}

C_Object* C_GraphicApi::GetAuxObject() { return auxObject; }

C_Surface* C_GraphicApi::GetSurface() { return surface; }

std::int32_t C_GraphicApi::GetPixelFormat()
{
    // Follows a redirection: while another surface is in place, its format is the one reported.
    // Without a colour image the answer is -1.
    C_Image* image = ColourImageOf(surface);
    return image != nullptr ? image->format : -1;
}

std::int32_t C_GraphicApi::GetState() { return state; }

std::int32_t C_GraphicApi::Spare17() { return 0; }

std::int32_t C_GraphicApi::Spare18() { return 0; }

std::int32_t C_GraphicApi::Spare19() { return 0; }

ResourceBinding* C_GraphicApi::CreateBinding()
{
    auto* binding = new ResourceBinding();
    // Both functions are given only a surface and a selector, and they go by the surface's owner,
    // not by the owner stored in the binding.
    binding->prepare = PrepareThroughOwner;
    binding->release = ReleaseThroughOwner;
    binding->owner = this;
    return binding;
}

C_Rect* C_GraphicApi::GetClip(C_Rect* rect)
{
    if (rect == nullptr)
        return nullptr;
    // Hands out the clip as it was set, not the effective one. With no clip set the result is the
    // whole surface, such as 0, 0 to 640, 480, and with no surface either, a default rectangle.
    if (clip != nullptr)
        *rect = *clip;
    else if (surface != nullptr)
        *rect = PlainRect(0, 0, float(surface->width), float(surface->height));
    else
        *rect = C_Rect();
    return rect;
}

C_Rect* C_GraphicApi::GetViewport(C_Rect* rect)
{
    if (rect == nullptr)
        return nullptr;
    if (viewport != nullptr)
        *rect = *viewport;
    else if (surface != nullptr)
        *rect = PlainRect(0, 0, float(surface->width), float(surface->height));
    else
        *rect = C_Rect();
    return rect;
}

std::uint8_t C_GraphicApi::HasFocus() { return target != nullptr ? target->focus : 0; }

void C_GraphicApi::RedirectSurface(C_Surface* other)
{
    if (other != nullptr) {
        // Only the API's own surface is ever set aside: a second redirection
        // replaces the borrowed one and keeps the own one safe.
        if (savedSurface == nullptr)
            savedSurface = surface;
        surface = other;
        return;
    }
    // With no surface set aside there is nothing to put back, so the call then changes nothing.
    if (savedSurface != nullptr) {
        surface = savedSurface;
        savedSurface = nullptr;
    }
}

void C_GraphicApi::BeginFrame()
{
    if (state != ApiStates::Started)
        return;
    // The viewport comes first, because a child without a clip derives its effective clip from it.
    // Both read the parent's effective rectangles, so a parent has to begin its frame before its
    // children.
    ComputeEffectiveViewport();
    ComputeEffectiveClip();
    state = ApiStates::InFrame;
}

void C_GraphicApi::EndFrame()
{
    if (state != ApiStates::InFrame)
        return;
    // A child leaves the root without viewport and clip, so that later draws there start from the
    // whole surface. This also drops rectangles that were set on the root directly.
    if (!IsWindowTarget() && root != nullptr && root != this) {
        root->ResetViewport();
        root->ResetClip();
    }
    state = ApiStates::Started;
}

void C_GraphicApi::Render()
{
    if (target == nullptr)
        return;
    // The API is looked up through the target, so the callback that runs belongs to the API
    // registered there, whichever one Render was called on.
    C_GraphicApi* api = target->window != nullptr ? target->window->api : target->attachedApi;
    // The callback finds its API in Started, the state BeginFrame asks for. During InFrame and
    // Resizing it is not called, which keeps a paint arriving then from opening a frame inside a
    // frame.
    if (api != nullptr && api->state == ApiStates::Started && api->frameCallback != nullptr)
        api->frameCallback(api);
}

void C_GraphicApi::Present()
{
    // Works only outside a frame, so EndFrame has to come first; a child API has no window to show
    // anything in.
    if (state != ApiStates::Started || !IsWindowTarget())
        return;
    C_Window* window = target->window;
    window->Update(UpdateCodes::ReadClientArea);
    const float surfaceWidth = surface != nullptr ? float(surface->width) : 0.0f;
    const float surfaceHeight = surface != nullptr ? float(surface->height) : 0.0f;
    const C_Rect& area = target->area;
    // Lays the image's anchor point on the window's anchor point. With both anchors 0x22, a
    // surface of 640 by 480 and an area of 800 by 600, the offset is -320 + 400 = 80 across and
    // -240 + 300 = 60 down.
    C_Vector2D offset(-AnchorOffset(imageAnchor & 0x0F, surfaceWidth),
                      -AnchorOffset(imageAnchor >> 4, surfaceHeight));
    offset.x += AnchorOffset(windowAnchor & 0x0F, area.x2 - area.x1);
    offset.y += AnchorOffset(windowAnchor >> 4, area.y2 - area.y1);
    PresentImage(ColourImageOf(surface), window, offset);
}

bool C_GraphicApi::PrepareResource(C_Resource* resource, std::uint32_t selector)
{
    auto* prepared = dynamic_cast<C_Surface*>(resource);
    // A resource that is not a surface, or a surface without channels, has nothing to prepare and
    // counts as success.
    if (prepared == nullptr || prepared->channels == nullptr)
        return true;
    C_Collection& channels = *prepared->channels;
    for (std::uint32_t i = 0; i < channels.count; ++i) {
        auto* channel = static_cast<C_Channel*>(channels.At(i));
        if (channel == nullptr || channel->image == nullptr ||
            (selector != AllChannels && channel->id != selector))
            continue;
        // An existing copy is refreshed inside the same image object, so pointers to it stay
        // valid.
        if (channel->deviceCopy != nullptr) {
            RefreshDeviceCopy(*channel);
            continue;
        }
        // The copy object is made also for an id without a device format. It then stays an empty
        // image, and ReleaseResource frees it like the others.
        channel->deviceCopy = new C_Image();
        const PixelFormat format = DeviceCopyFormat(channel->id);
        if (format != PixelFormats::None)
            ConvertToNewImage(format, channel->deviceCopy, channel->image);
    }
    return true;
}

bool C_GraphicApi::Spare30(std::uint32_t, std::uint32_t) { return false; }

bool C_GraphicApi::Spare31(std::uint32_t, std::uint32_t) { return false; }

bool C_GraphicApi::ReleaseResource(C_Resource* resource, std::uint32_t selector)
{
    auto* released = dynamic_cast<C_Surface*>(resource);
    // Copies are released only for the whole surface at once: a selector naming a single channel
    // returns true and changes nothing.
    if (selector != AllChannels || released == nullptr || released->channels == nullptr)
        return true;
    C_Collection& channels = *released->channels;
    for (std::uint32_t i = 0; i < channels.count; ++i) {
        auto* channel = static_cast<C_Channel*>(channels.At(i));
        if (channel == nullptr)
            continue;
        delete channel->deviceCopy;
        // The null makes the next PrepareResource build a new copy, and lets a second release pass
        // without effect.
        channel->deviceCopy = nullptr;
    }
    return true;
}

bool C_GraphicApi::Clear(const C_Color& colour)
{
    // Clearing needs no open frame and looks at neither viewport nor clip, so it addresses the
    // whole colour image. It is not handed to the root: an API without a surface gets false.
    C_Image* image = ColourImageOf(GetSurface());
    if (image == nullptr)
        return false;
    return FillImage(colour, image);
}

bool C_GraphicApi::ClearToValue(float value) { return Clear(C_Color(value, 0.0f, 0.0f, 1.0f)); }

bool C_GraphicApi::Spare35(std::uint32_t) { return false; }

bool C_GraphicApi::DrawPoint(const C_Vector2D& position, const C_Color& colour, float value)
{
    // FillRect and the other Draw methods follow the same pattern: refuse outside a frame, hand
    // the call to the root when the target is no window, and otherwise draw on the current
    // surface.
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot(
            [&](C_GraphicApi& drawer) { return drawer.DrawPoint(position, colour, value); });
    // The set rectangles are passed, null when there are none, and not the effective ones. During
    // a draw delegated by a child they hold that child's effective rectangles. The value argument
    // is not used by the raster; it only travels on to the root.
    return surface != nullptr && RasterPoint(surface, position, colour, viewport, clip);
}

bool C_GraphicApi::DrawLine(const C_Vector2D& start, const C_Vector2D& end, const C_Color& colour,
                            float value, std::uint32_t word)
{
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot(
            [&](C_GraphicApi& drawer) { return drawer.DrawLine(start, end, colour, value, word); });
    return surface != nullptr && RasterLine(start, surface, end, colour, viewport, clip);
}

bool C_GraphicApi::FillRect(const C_Rect& rect, const C_Color& colour, std::uint8_t filled,
                            float opacity, std::uint32_t word)
{
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot([&](C_GraphicApi& drawer) {
            return drawer.FillRect(rect, colour, filled, opacity, word);
        });
    if (surface == nullptr)
        return false;
    // A fill handler on the surface replaces the built-in raster altogether, and its result is
    // returned. It also receives the word, which RasterFillRect does not take.
    if (surface->fillHandler != nullptr)
        return surface->fillHandler(rect, colour, viewport, clip, filled, opacity, word);
    return RasterFillRect(surface, rect, colour, viewport, clip, filled, opacity);
}

bool C_GraphicApi::DrawCircle(const C_Circle& circle, const C_Color& colour, std::uint8_t filled,
                              float value, std::uint32_t word)
{
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot([&](C_GraphicApi& drawer) {
            return drawer.DrawCircle(circle, colour, filled, value, word);
        });
    return surface != nullptr && RasterCircle(surface, circle, colour, viewport, clip, filled);
}

bool C_GraphicApi::DrawDecal(C_Surface* source, const C_Rect* sourceRect, const C_Rect* destRect,
                             const C_Vector2D& position, float value, DrawParams* params)
{
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot([&](C_GraphicApi& drawer) {
            return drawer.DrawDecal(source, sourceRect, destRect, position, value, params);
        });
    // Both rectangles and the parameter record are passed on as they come, null included; only the
    // surface drawn on is checked here.
    return surface != nullptr &&
        DrawDecalBuiltIn(surface, source, sourceRect, destRect, viewport, clip, position, value,
                         params);
}

bool C_GraphicApi::DrawImage(C_Surface* source, const C_Rect* sourceRect,
                             const C_Vector2D& position, float value, DrawParams* params)
{
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot([&](C_GraphicApi& drawer) {
            return drawer.DrawImage(source, sourceRect, position, value, params);
        });
    return surface != nullptr &&
        DrawImageBuiltIn(surface, source, sourceRect, viewport, clip, position, value, params);
}

bool C_GraphicApi::DrawTextBox(const C_String* text, C_Font* font, C_FontType* type,
                               const C_Color& colour, const C_Color& secondColour, float value,
                               const C_Vector2D& position, std::uint8_t blockAnchor,
                               const C_Rect& box, std::uint8_t wrapX, std::uint8_t wrapY,
                               std::uint32_t word)
{
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot([&](C_GraphicApi& drawer) {
            return drawer.DrawTextBox(text, font, type, colour, secondColour, value, position,
                                      blockAnchor, box, wrapX, wrapY, word);
        });
    // The second colour, the value and the word are not handed to the surface drawing; they matter
    // only for the call passed to the root.
    return DrawTextBoxOnSurface(text, font, type, colour, position, blockAnchor, box, wrapX, wrapY);
}

bool C_GraphicApi::DrawText(const C_String* text, C_Font* font, C_FontType* type,
                            const C_Color& colour, const C_Color& secondColour, float value,
                            const C_Vector2D& position, std::uint8_t blockAnchor,
                            std::uint8_t wrapX, std::uint8_t wrapY, std::uint32_t word)
{
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot([&](C_GraphicApi& drawer) {
            return drawer.DrawText(text, font, type, colour, secondColour, value, position,
                                   blockAnchor, wrapX, wrapY, word);
        });
    return DrawTextOnSurface(text, font, type, colour, position, blockAnchor, wrapX, wrapY);
}

bool C_GraphicApi::DrawTextEx(const C_String* text, C_Font* font, C_FontType* type,
                              C_TextFormat* format, const C_Color& colour,
                              const C_Color& secondColour, float value, const C_Vector2D& position,
                              std::uint8_t blockAnchor, C_Rect box, std::uint8_t wrapX,
                              std::uint8_t wrapY, const C_Color& selectionColour,
                              std::uint32_t wordA, std::uint32_t wordB, std::uint8_t layoutOnly,
                              TextLayout* layout, std::uint32_t wordC)
{
    // Calls that ask for the layout only are held to the same rule: they too need an open frame,
    // and a child sends them to the root.
    if (state != ApiStates::InFrame)
        return false;
    if (!IsWindowTarget())
        return DelegateToRoot([&](C_GraphicApi& drawer) {
            return drawer.DrawTextEx(text, font, type, format, colour, secondColour, value,
                                     position, blockAnchor, box, wrapX, wrapY, selectionColour,
                                     wordA, wordB, layoutOnly, layout, wordC);
        });
    return DrawTextExOnSurface(text, font, type, format, colour, position, blockAnchor, box, wrapX,
                               wrapY, selectionColour, layoutOnly, layout);
}

bool C_GraphicApi::IsWindowTarget() const { return target != nullptr && target->window != nullptr; }

void C_GraphicApi::ComputeEffectiveViewport()
{
    if (target == nullptr)
        return;
    // A window API takes a set viewport unchanged, without cutting it to the surface.
    if (IsWindowTarget()) {
        const float w = surface != nullptr ? float(surface->width) : 0.0f;
        const float h = surface != nullptr ? float(surface->height) : 0.0f;
        if (viewport != nullptr)
            effectiveViewport = *viewport;
        else
            SetPlain(effectiveViewport, 0, 0, w, h);
        return;
    }
    // A child's rectangle is moved by its parent's effective origin. With that origin at 100, 50
    // and an area from 10, 20 to 210, 120, the result is 110, 70 to 310, 170. A viewport from 5, 5
    // to 50, 50 counts from the area's corner and gives 115, 75 to 160, 120.
    const C_GraphicApi* parent = target->parent;
    const float ox = parent != nullptr ? parent->effectiveViewport.x1 : 0.0f;
    const float oy = parent != nullptr ? parent->effectiveViewport.y1 : 0.0f;
    const C_Rect& area = target->area;
    if (viewport != nullptr)
        SetPlain(effectiveViewport, ox + area.x1 + viewport->x1, oy + area.y1 + viewport->y1,
                 ox + area.x1 + viewport->x2, oy + area.y1 + viewport->y2);
    else
        SetPlain(effectiveViewport, area.x1 + ox, area.y1 + oy, area.x2 + ox, area.y2 + oy);
}

void C_GraphicApi::ComputeEffectiveClip()
{
    if (target == nullptr)
        return;
    if (IsWindowTarget()) {
        const float w = surface != nullptr ? float(surface->width) : 0.0f;
        const float h = surface != nullptr ? float(surface->height) : 0.0f;
        if (clip != nullptr)
            effectiveClip = *clip;
        else
            SetPlain(effectiveClip, 0, 0, w, h);
        return;
    }
    const C_GraphicApi* parent = target->parent;
    const float ox = parent != nullptr ? parent->effectiveViewport.x1 : 0.0f;
    const float oy = parent != nullptr ? parent->effectiveViewport.y1 : 0.0f;
    const C_Rect& area = target->area;
    const float ax1 = area.x1 + ox, ay1 = area.y1 + oy, ax2 = area.x2 + ox, ay2 = area.y2 + oy;
    // A child's clip counts from the parent's origin, not from the area's corner as its viewport
    // does. With the origin at x 100, an area from 10 to 210 becomes 110 to 310, a clip from 50 to
    // 150 becomes 150 to 250, and their overlap is 150 to 250.
    if (clip != nullptr) {
        const float cx1 = clip->x1 + ox, cy1 = clip->y1 + oy, cx2 = clip->x2 + ox,
                    cy2 = clip->y2 + oy;
        // The larger start and the smaller end form the overlap. Ranges that do not meet come out
        // reversed, as 0 to 10 and 20 to 30 give 20 to 10, and are stored that way.
        SetPlain(effectiveClip, ax1 > cx1 ? ax1 : cx1, ay1 > cy1 ? ay1 : cy1, ax2 < cx2 ? ax2 : cx2,
                 ay2 < cy2 ? ay2 : cy2);
    } else {
        // Without a clip the area is cut to the effective viewport, which must therefore be up to
        // date before this method runs.
        const C_Rect& v = effectiveViewport;
        SetPlain(effectiveClip, ax1 > v.x1 ? ax1 : v.x1, ay1 > v.y1 ? ay1 : v.y1,
                 ax2 < v.x2 ? ax2 : v.x2, ay2 < v.y2 ? ay2 : v.y2);
    }
    // The parent's clip was itself cut to its own parent's, so the limits add up down the chain as
    // long as parents are computed first.
    if (parent != nullptr) {
        const C_Rect& p = parent->effectiveClip;
        C_Rect& c = effectiveClip;
        // The four values are worked out before SetPlain writes any of them, so the same rectangle
        // can be both source and result.
        SetPlain(c, c.x1 > p.x1 ? c.x1 : p.x1, c.y1 > p.y1 ? c.y1 : p.y1, c.x2 < p.x2 ? c.x2 : p.x2,
                 c.y2 < p.y2 ? c.y2 : p.y2);
    }
}

C_Surface* C_GraphicApi::OwnedSurface() const
{
    // A surface set aside comes first, because the current one is then borrowed.
    return savedSurface != nullptr ? savedSurface : surface;
}

void C_GraphicApi::DeleteSurfaces()
{
    // A surface given to RedirectSurface belongs to its caller.
    delete OwnedSurface();
    // Both pointers are cleared whichever surface was deleted, so a redirection ends here as well.
    surface = nullptr;
    savedSurface = nullptr;
}

// Runs one draw on the root with this child's effective rectangles as the root's viewport and
// clip, and resets both afterwards. They are already in the root's coordinates, so the draw's own
// arguments pass through unchanged.
template <typename Draw> bool C_GraphicApi::DelegateToRoot(Draw draw)
{
    C_GraphicApi* drawer = root;
    // An API that is its own root would call itself without end. A child attached without a parent
    // has no root, and its draws return false.
    if (drawer == nullptr || drawer == this)
        return false;
    // The general path covers a root that is outside its frame or has no window. The Draw methods
    // above then refuse the draw or delegate it further, and the rectangles are still reset.
    if (drawer->state != ApiStates::InFrame || !drawer->IsWindowTarget()) {
        drawer->SetViewport(effectiveViewport);
        drawer->SetClip(effectiveClip);
        const bool result = draw(*drawer);
        drawer->ResetViewport();
        drawer->ResetClip();
        return result;
    }
    // A window API in its frame takes a set viewport and clip as they are
    // and, once they are reset, the whole of its surface: the same values
    // the general set and reset compute, written straight in.
    TakeCopy(drawer->viewport, drawer->spareViewport, effectiveViewport);
    TakeCopy(drawer->clip, drawer->spareClip, effectiveClip);
    // The draws read the set rectangles, but children of the root take their origin and limits
    // from the effective ones, so both are kept in step.
    drawer->effectiveViewport = *drawer->viewport;
    drawer->effectiveClip = *drawer->clip;
    const bool result = draw(*drawer);
    KeepAsSpare(drawer->viewport, drawer->spareViewport);
    KeepAsSpare(drawer->clip, drawer->spareClip);
    // State, target and surface are looked at again after the draw, because it can run code from
    // elsewhere, such as a surface's fill handler, that may have changed them.
    if (drawer->state == ApiStates::InFrame && drawer->IsWindowTarget()) {
        const C_Surface* surface = drawer->surface;
        const float w = surface != nullptr ? float(surface->width) : 0.0f;
        const float h = surface != nullptr ? float(surface->height) : 0.0f;
        drawer->effectiveViewport = PlainRect(0, 0, w, h);
        drawer->effectiveClip = drawer->effectiveViewport;
    } else if (drawer->state == ApiStates::InFrame) {
        drawer->ComputeEffectiveViewport();
        drawer->ComputeEffectiveClip();
    }
    return result;
}

void ResizeApiTarget(RenderTarget* target)
{
    if (target == nullptr || target->window == nullptr)
        return;
    C_GraphicApi* api = target->window->api;
    if (api == nullptr || api->state != ApiStates::Started)
        return;
    // Resizing shuts out nested calls: a resize or paint hook that fires while the images are
    // re-created finds the API not Started and does nothing.
    api->state = ApiStates::Resizing;
    C_Surface* surface = api->surface;
    if (api->followWindowSize == 1 && surface != nullptr) {
        const C_Rect& area = target->area;
        std::int32_t w = TruncateCoordinate(area.x2 - area.x1);
        std::int32_t h = TruncateCoordinate(area.y2 - area.y1);
        if (api->keepAspect == 1) {
            // Tries the full height first and falls back to the full width. For a design of 800 by
            // 600, an area of 1000 by 600 gives a fitted width of 800, so the images become 800 by
            // 600. In an area of 400 by 600 the fitted 800 is too wide, so the height becomes 0.75
            // * 400 = 300.
            const std::int32_t fitted =
                TruncateCoordinate(api->designWidth / api->designHeight * float(h));
            if (fitted <= w)
                w = fitted;
            else
                h = TruncateCoordinate(api->designHeight / api->designWidth * float(w));
        }
        // The surface's size follows the image, also when re-creating fails.
        if (C_Image* image = surface->FindImage(ChannelIds::Colour)) {
            CreateImage(image, w, h, PixelFormats::Argb8888, PixelFormats::None);
            surface->width = image->width;
            surface->height = image->height;
        }
        // The alpha image is given the same size as the colour image, so that their pixels keep
        // matching.
        if (api->secondaryImage == 1)
            if (C_Image* alpha = surface->FindImage(ChannelIds::Alpha))
                CreateImage(alpha, w, h, PixelFormats::Grey8, PixelFormats::None);
    }
    // Started has to be restored before Render, which calls the frame callback in no other state.
    // The callback runs even when no image changed size, so the picture is drawn anew after each
    // resize handled here.
    api->state = ApiStates::Started;
    api->Render();
}

void PaintApiTarget(RenderTarget* target)
{
    if (target == nullptr)
        return;
    // Render checks the state, so a paint that arrives before Start or during a frame draws
    // nothing.
    C_GraphicApi* api = target->window != nullptr ? target->window->api : target->attachedApi;
    if (api != nullptr)
        api->Render();
}
