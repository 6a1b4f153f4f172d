// C_Surface: a named resource holding images filed by channel (1 colour,
// 2 alpha). Every drawing operation reads from and writes to surfaces. A
// surface owns its channels and, unless a channel is marked external, their
// images; it owns its colour. Device copies of the channel images are made
// and dropped by the graphics API the surface is bound to, through the
// hooks that Bind installs. Surfaces are used from the drawing thread only.
#pragma once

#include <cstdint>

#include "core/Resource.h"
#include "render/ResourceBinding.h"

class C_Channel;
class C_Collection;
class C_Color;
class C_GraphicApi;
class C_Image;
class C_Rect;
class C_Surface;
class C_Vector2D;
struct DrawParams;

// The channel selector that stands for every channel of a surface.
inline constexpr std::uint32_t AllChannels = 0x80000003u;

// Draws the surface as a source in place of the built-in image blit; gets
// the source surface, source rectangle, viewport, clip rectangle, position,
// the caller's value and the parameter record.
using SurfaceDrawHandler = bool (*)(C_Surface* source, const C_Rect* sourceRect,
                                    const C_Rect* viewport, const C_Rect* clip,
                                    const C_Vector2D& position, float value, DrawParams* params);
// Fills a rectangle on the surface as target in place of the built-in
// rectangle fill; gets the rectangle, colour, viewport, clip rectangle,
// filled flag, opacity and the last argument of FillRect.
using SurfaceFillHandler = bool (*)(const C_Rect& rect, const C_Color& colour,
                                    const C_Rect* viewport, const C_Rect* clip, std::uint8_t filled,
                                    float opacity, std::uint32_t word);

class C_Surface : public C_Resource {
public:
    // An empty surface: its channels will own their images.
    C_Surface() = default;
    // A surface over an application image, filed as external channel 1;
    // later channels are external too. No image gives an empty collection.
    explicit C_Surface(C_Image* image);
    // Drops the device copies through the release hook, then deletes the
    // channels (and the images they own), the collection and the colour.
    ~C_Surface() override;
    C_Surface(const C_Surface&) = delete;
    C_Surface& operator=(const C_Surface&) = delete;

    void Init() override;
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Surface; }
    using C_Resource::CopyTo;
    // Runs the prepare hook for every channel; false when the surface is unbound.
    bool Prepare() override;
    // Copies the hooks and the owner out of the record; false for none.
    bool Bind(ResourceBinding* binding) override;
    // Copies name, a clone of the channels, words A and B, the hooks, the
    // owner, the size and the external-images flag. The colour, the draw
    // and fill handlers and the spare words are not copied.
    virtual void CopyTo(C_Surface* destination);

    // Files the image under the id, replacing a channel of the same id (the
    // old channel is destroyed, with its image if it owned it). Id 1 sets
    // the surface size. Always true.
    bool SetChannelImage(C_Image* image, std::uint32_t id);
    // The image (FindImage) or the channel (FindChannel) of the first
    // channel with the id, in collection order, or none.
    C_Image* FindImage(std::uint32_t id) const;
    C_Channel* FindChannel(std::uint32_t id) const;
    // FindChannel of the colour (1) and the alpha (2) channel in one walk,
    // for the drawing operations, which need both on every call.
    void FindColourAndAlpha(C_Channel** colour, C_Channel** alpha) const;

    C_Collection* channels = nullptr; // C_Channel records, created on the first channel
    C_Color* colour = nullptr; // the colour key when drawn as a source
    std::uint32_t wordA = 0; // stored and restored, otherwise unused
    std::uint32_t wordB = 0; // stored and restored, otherwise unused
    std::int32_t width = 0; // size of the channel-1 image
    std::int32_t height = 0; // of the channel-1 image
    PrepareHook prepareHook = nullptr; // installed by Bind; called by Prepare
    void* spareHookA = nullptr; // copied by Bind and CopyTo, never called
    void* spareHookB = nullptr; // copied by Bind and CopyTo, never called
    ReleaseHook releaseHook = nullptr; // installed by Bind; drops the device copies
    // When set, DrawImage hands the surface to it instead of the image blit.
    SurfaceDrawHandler drawHandler = nullptr;
    void* spareA = nullptr; // read by nobody
    void* spareB = nullptr; // read by nobody
    // When set, FillRect and the text drawing's selection fill go to it.
    SurfaceFillHandler fillHandler = nullptr;
    void* spareC = nullptr; // read by nobody
    C_GraphicApi* owner = nullptr; // the API of the binding
    std::uint8_t externalImages = 0; // copied into every channel filed afterwards

private:
    // Drops the device copies and deletes channels, collection and colour;
    // the fields keep their values.
    void ReleaseContents();
    bool LoadChannels(C_Stream* stream);
};
