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
    // Where the hotspot of the glyph image lands, in target pixels.
    C_Vector2D position;
    // Zero when handed to the hook; the drawing does not read it back.
    C_Vector2D offset;
    // The middle of the glyph image, in its own pixels: the point that lands on the position.
    C_Vector2D hotspot;
    // The glyph image's rotation about the hotspot, in degrees.
    float angle = 0;
};

// Optional per-glyph placement hook: gets the placement the text drawing
// computed and returns the one to draw with.
using GlyphHook = GlyphPlacement (*)(const GlyphPlacement& placement);

// The alignment codes of a text format.
namespace TextAlign {
inline constexpr std::uint8_t SingleLine = 0; // no wrapping, left-aligned
// Lines wrapped at words, each flush with the left limit.
inline constexpr std::uint8_t Left = 1;
// Wrapped, each line flush with the right limit.
inline constexpr std::uint8_t Right = 2;
// Wrapped, each line centred between the limits.
inline constexpr std::uint8_t Centre = 3;
// Wrapped, the spaces of a line that ended at a space widened to fill the width.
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

    // How lines are broken and aligned: a TextAlign code.
    std::uint8_t align = TextAlign::SingleLine;
    // A flag: text that does not fit is cut and ends in three full stops.
    std::uint8_t ellipsis = 1;
    std::uint8_t auxByte = 0; // stored, read by no drawing
    float lineOffset = 0; // added to every row top when glyphs are placed
    // The left limit of the lines, in pixels from the point of the layout box that leftAnchor
    // chooses.
    float left = 0;
    // The reference of `left`, in the low four bits: Anchors::Left (the box's left edge),
    // Anchors::Right (its right edge) or Anchors::CentreX (its middle); other values add nothing.
    std::uint8_t leftAnchor = 0;
    // The right limit of the lines, where wrapping breaks them, in pixels from the point of the
    // layout box that rightAnchor chooses.
    float right = 0;
    std::uint8_t rightAnchor = 1; // the box's right edge
    float auxEdge = 0; // stored with its anchor, read by no drawing
    // The anchor code stored with auxEdge; read by no drawing.
    std::uint8_t auxEdgeAnchor = 0;
    // Stored and loaded; read by no drawing.
    std::uint8_t auxFlag = 0;
    // Stored and loaded; read by no drawing.
    float auxA = 0;
    // Stored and loaded; read by no drawing.
    float auxB = 0;
    // Stored and loaded; read by no drawing.
    float auxC = 0;
    // Not stored: the owner sets this, password and glyphHook before each
    // draw. A flag: a line feed (10) ends the line.
    std::uint8_t multiLine = 0;
    // A flag: every character of code 32 or above is drawn and measured as "*".
    std::uint8_t password = 0;
    // The per-glyph placement hook, or none.
    GlyphHook glyphHook = nullptr;
};
