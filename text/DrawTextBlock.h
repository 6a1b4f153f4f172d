// DrawTextBlock: lays out a single-byte text in a box and draws it with a
// bitmap font: single-line or word-wrapped lines in five alignments, the
// ellipsis, tabs, password masking, line feeds; with a TextLayout also the
// hit test, selection, caret, kept top line, scroll hints and sizes. Every
// glyph goes through the image blit (runs of unscaled glyphs onto a 32-bit
// frame through the glyph rows, which give the same pixels), every
// rectangle through the target's fill handler or the rectangle fill, each
// taking RasterLock itself. What a call remembers for the next is the
// font's own (its text cache: the variant chosen for a reference glyph,
// size and style, the advances looked up, and the memo of recent short
// texts: a call whose inputs all equal a kept call's draws that call's
// glyph runs again and writes its layout record, without the walks), which
// gives the same results as a fresh walk; drawing thread only.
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

// False, with nothing drawn, when there is no font, no code index, no text
// buffer, no font type or no target, when the reference character has no
// glyph or variants, or when no variant matches the type's style code and
// tag; true otherwise, also when nothing is visible. No format stands for
// the default one. The position, blockAnchor, wrapX and wrapY are those of
// C_GraphicApi::DrawTextBox; layoutOnly and the layout those of DrawTextEx.
bool DrawTextBlock(const C_Rect& box, const C_String* text, C_Font* font, C_FontType* type,
                   C_TextFormat* format, C_Surface* target, const C_Color& colour,
                   const C_Vector2D& position, std::uint8_t blockAnchor, std::uint8_t wrapX,
                   std::uint8_t wrapY, const C_Color& selectionColour, std::uint8_t layoutOnly,
                   TextLayout* layout, const C_Rect* viewport, const C_Rect* clip);
