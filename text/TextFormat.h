// C_TextFormat: the layout options of a text block: alignment and wrapping,
// the ellipsis, the anchored left and right limits of the lines, a vertical
// offset of the glyph rows, and three switches the owner sets before every
// draw (multi-line, password, a per-glyph placement hook) that are never
// stored. Held by value by its owners and loaded only as a known member of
// their payloads; it answers the same class id as C_FontType.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/ValueTypes.h"

// Where one glyph is placed: the position, an offset (zero when handed to
// the hook), the hotspot and the angle in degrees.
struct GlyphPlacement {
    C_Vector2D position;
    C_Vector2D offset;
    C_Vector2D hotspot;
    float angle = 0;
};

// Optional per-glyph placement hook: gets the placement the text drawing
// computed and returns the one to draw with.
using GlyphHook = GlyphPlacement (*)(const GlyphPlacement& placement);

// The alignment codes of a text format.
namespace TextAlign {
inline constexpr std::uint8_t SingleLine = 0; // no wrapping, left-aligned
inline constexpr std::uint8_t Left = 1;
inline constexpr std::uint8_t Right = 2;
inline constexpr std::uint8_t Centre = 3;
inline constexpr std::uint8_t Justify = 4;
} // namespace TextAlign

class C_TextFormat : public C_Object {
public:
    C_TextFormat() = default;
    ~C_TextFormat() override = default;
    C_TextFormat(const C_TextFormat&) = default;
    C_TextFormat& operator=(const C_TextFormat&) = default;

    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::FontType; }

    std::uint8_t align = TextAlign::SingleLine;
    std::uint8_t ellipsis = 1;
    std::uint8_t auxByte = 0; // stored, read by no drawing
    float lineOffset = 0; // added to every row top when glyphs are placed
    float left = 0;
    std::uint8_t leftAnchor = 0;
    float right = 0;
    std::uint8_t rightAnchor = 1; // the box's right edge
    float auxEdge = 0; // stored with its anchor, read by no drawing
    std::uint8_t auxEdgeAnchor = 0;
    std::uint8_t auxFlag = 0;
    float auxA = 0;
    float auxB = 0;
    float auxC = 0;
    // Not stored: the owner sets these before each draw.
    std::uint8_t multiLine = 0;
    std::uint8_t password = 0;
    GlyphHook glyphHook = nullptr;
};
