// How the surface drawing target draws a surface, shared with the data
// file sweeps: the settings of one draw (the parameter record, a source
// and a destination rectangle, the position) read from 48 bytes, and the
// drawing itself. A surface, and a clone of it, is bound to a graphics API,
// prepared (device copies in the renderer's formats) and drawn with
// DrawImage and DrawDecal; the caller owns the API and its frame.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Collection.h"
#include "core/Rect.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "text/Font.h"

inline constexpr std::size_t SettingsBytes = 48;

// Reads the settings field by field from the front of the input.
class SettingsReader {
public:
    explicit SettingsReader(const std::uint8_t* data)
        : data_(data)
    {
    }
    float Float()
    {
        float value = 0;
        std::memcpy(&value, data_ + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::uint8_t Byte() { return data_[at_++]; }
    // A small coordinate: -64 to 63.5 in half pixels.
    float Coordinate() { return float(std::int8_t(Byte())) * 0.5f; }

private:
    const std::uint8_t* data_;
    std::size_t at_ = 0;
};

struct DrawSetup {
    DrawParams params;
    bool hasSourceRect = false;
    C_Rect sourceRect;
    C_Rect destRect;
    C_Vector2D position;
};

inline C_Rect RectFrom(SettingsReader& in)
{
    const float x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(),
                y2 = in.Coordinate();
    const std::uint8_t anchors = in.Byte();
    return C_Rect(x1, y1, x2, y2, anchors, std::uint8_t(anchors >> 4 | anchors << 4), C_Vector2D());
}

// The setup held by the first SettingsBytes bytes of the data.
inline DrawSetup SetupFrom(const std::uint8_t* data)
{
    SettingsReader in(data);
    DrawSetup setup;
    DrawParams& p = setup.params;
    p.scale = C_Vector2D(in.Float(), in.Float());
    p.angle = in.Float();
    p.opacity = in.Float();
    p.hotspot = C_Vector2D(in.Coordinate(), in.Coordinate(), in.Byte());
    p.tileOffset = C_Vector2D(in.Coordinate(), in.Coordinate());
    const std::uint8_t flags = in.Byte();
    p.mirrorX = flags & 1;
    p.mirrorY = (flags >> 1) & 1;
    p.wrapX = (flags >> 2) & 1;
    p.wrapY = (flags >> 3) & 1;
    p.fillModeX = (flags >> 4) & 1;
    p.fillModeY = (flags >> 5) & 1;
    p.filter = (flags >> 6) & 1;
    const std::uint8_t effects = in.Byte();
    p.keyEnabled = effects & 1;
    p.tintEnabled = (effects >> 1) & 1;
    p.brightnessEnabled = (effects >> 2) & 1;
    p.contrastEnabled = (effects >> 3) & 1;
    p.brightness = C_Color(in.Coordinate() / 64, in.Coordinate() / 64, in.Coordinate() / 64, 1);
    p.contrast = C_Color(in.Coordinate() / 32, in.Coordinate() / 32, in.Coordinate() / 32, 1);
    setup.hasSourceRect = (effects >> 4) & 1;
    setup.sourceRect = RectFrom(in);
    setup.destRect = RectFrom(in);
    setup.position = C_Vector2D(in.Coordinate(), in.Coordinate(), in.Byte());
    return setup;
}

// The settings bytes of a draw at a scale (both axes), an angle and an
// opacity, with the flags byte (mirroring, wrapping, fill modes, filter)
// and the effects byte (key, tint, brightness, contrast, source rectangle).
inline std::vector<std::uint8_t> Settings(float scale, float angle, float opacity,
                                          std::uint8_t flags, std::uint8_t effects)
{
    std::vector<std::uint8_t> bytes(SettingsBytes, 0);
    std::memcpy(bytes.data(), &scale, 4);
    std::memcpy(bytes.data() + 4, &scale, 4);
    std::memcpy(bytes.data() + 8, &angle, 4);
    std::memcpy(bytes.data() + 12, &opacity, 4);
    bytes[21] = flags;
    bytes[22] = effects;
    // Coordinates are in half pixels: the source rectangle (4, 4, 12, 8),
    // the destination (4, 4, 20, 15), the position (3, 2).
    for (std::size_t at : {29, 30, 34, 35})
        bytes[at] = 8;
    bytes[31] = 24;
    bytes[32] = 16;
    bytes[36] = 40;
    bytes[37] = 30;
    bytes[39] = 6;
    bytes[40] = 4;
    return bytes;
}

// Binds the surface to the API, prepares it and draws it both ways; the
// API must be in a frame.
inline void DrawSurface(C_GraphicApi& api, C_Surface& surface, const DrawSetup& setup)
{
    std::unique_ptr<ResourceBinding> binding(api.CreateBinding());
    surface.Bind(binding.get());
    surface.Prepare();
    const C_Rect* sourceRect = setup.hasSourceRect ? &setup.sourceRect : nullptr;
    DrawParams params = setup.params; // the drawing may change the record
    api.DrawImage(&surface, sourceRect, setup.position, 0, &params);
    params = setup.params;
    api.DrawDecal(&surface, sourceRect, &setup.destRect, setup.position, 0, &params);
    surface.Prepare(); // refreshing copies that exist
}

inline void DrawSurfaceAndClone(C_GraphicApi& api, C_Surface& surface, const DrawSetup& setup)
{
    DrawSurface(api, surface, setup);
    std::unique_ptr<C_Object> clone(surface.Clone());
    DrawSurface(api, static_cast<C_Surface&>(*clone), setup);
}

// The surfaces of an object, each with a clone: itself, a collection's
// entries, a font's pages, and the pages of the fonts among the entries
// (a loaded tree is finite, so this ends). At most `perList` entries of
// each list are drawn: a damaged count can leave a list of a great many
// empty surfaces, which say no more than the first of them.
inline void DrawEverySurface(C_GraphicApi& api, C_Object& object, const DrawSetup& setup,
                             std::uint32_t perList = UINT32_MAX)
{
    if (auto* surface = dynamic_cast<C_Surface*>(&object)) {
        DrawSurfaceAndClone(api, *surface, setup);
        return;
    }
    C_Collection* list = dynamic_cast<C_Collection*>(&object);
    if (auto* font = dynamic_cast<C_Font*>(&object))
        list = font->pages;
    for (std::uint32_t i = 0; list != nullptr && i < list->count && i < perList; ++i) {
        C_Object* entry = list->At(i);
        if (auto* surface = dynamic_cast<C_Surface*>(entry))
            DrawSurfaceAndClone(api, *surface, setup);
        else if (auto* font = dynamic_cast<C_Font*>(entry))
            DrawEverySurface(api, *font, setup, perList);
    }
}
