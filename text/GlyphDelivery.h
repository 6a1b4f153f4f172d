// Private to the text drawing and its tests: the two ways DrawTextBlock can
// hand its glyphs to the image drawing, which give the same pixels.
// DrawTextBlock always batches; the tests draw the same text both ways
// through DrawTextBlockWith and compare the targets. Drawing thread only.
#pragma once

#include <cstdint>

class C_Color;
class C_Font;
class C_FontType;
class C_Rect;
class C_String;
class C_Surface;
class C_TextFormat;
class C_Vector2D;
struct TextLayout;

enum class GlyphDelivery : std::uint8_t {
    // Consecutive unturned glyphs of a page without a draw handler are drawn
    // as one batch of pieces: through the glyph rows where they take the
    // page and the frame, else through the transformed drawing.
    Batched,
    // Every glyph is blitted on its own.
    OneBlitEach,
};

// DrawTextBlock with the glyphs delivered as asked; the same arguments and
// result.
bool DrawTextBlockWith(GlyphDelivery delivery, const C_Rect& box, const C_String* text,
                       C_Font* font, C_FontType* type, C_TextFormat* format, C_Surface* target,
                       const C_Color& colour, const C_Vector2D& position, std::uint8_t blockAnchor,
                       std::uint8_t wrapX, std::uint8_t wrapY, const C_Color& selectionColour,
                       std::uint8_t layoutOnly, TextLayout* layout, const C_Rect* viewport,
                       const C_Rect* clip);
