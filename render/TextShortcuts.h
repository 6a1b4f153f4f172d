// Shortcuts for the graphics API's text operations: DrawText and DrawTextEx
// take eleven and eighteen positional arguments, several of which the
// built-in drawing never reads. These fill those in, name the rest, and
// draw through the API's own operations, so a GUI region's API delegates
// to its root as usual. Same thread as the API.
#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "core/ValueTypes.h"

class C_Font;
class C_FontType;
class C_GraphicApi;
class C_TextFormat;
struct TextLayout;

// A single line of text with its pen at `position`, in the coordinates of
// the API's viewport (the whole frame without one); with anchor 0 the pen
// is that many pixels right of the left edge and below the top. The pen is
// the top-left corner of the text block unless `blockAnchor` moves the
// block against it: the low nibble 1 puts the block's right edge on the
// pen, 2 its middle; the high nibble 0x10 its bottom, 0x20 its middle
// (Anchors::CentreX | Anchors::CentreY centres the text on the pen). The
// glyph rows of a line start at the pen's y and are 1.5 x size + 1 high.
// Calls DrawText with no second colour, value 1, no wrapping. False
// outside a frame and when the font cannot draw the text (no font, no
// glyph for the first printable character, no variant of the type's style).
bool DrawTextAt(C_GraphicApi* api, const char* text, C_Font* font, C_FontType* type,
                const C_Color& colour, const C_Vector2D& position, std::uint8_t blockAnchor = 0);

// A text block laid out in `box` by `format` (alignment, ellipsis, tabs,
// line feeds when format->multiLine is 1; none: a default C_TextFormat, a
// single line ending in dots where it does not fit). `box` is resolved
// against the viewport like a rectangle of FillRect. `origin` is the pen RELATIVE TO
// THE BOX: its anchor picks the box's left, right or horizontal middle
// (low nibble 0, 1, 2) and top, bottom or vertical middle (high nibble
// 0x00, 0x10, 0x20), and x and y are added to that point; C_Vector2D(4, 2)
// starts the text 4 pixels right of the box's left edge and 2 below its
// top. Lines wrap at the format's right limit (the box's right edge by
// default) and glyphs are clipped to the box. With a `layout` the caret
// (layout->caretIndex, -1 none) and the selection (selectionStart up to
// selectionEnd, filled with `selectionColour`) are drawn, and the layout
// receives the caret geometry, hit index and measured size. Calls
// DrawTextEx with no second colour, value 1, no wrapping around.
bool DrawTextInBox(C_GraphicApi* api, const char* text, C_Font* font, C_FontType* type,
                   C_TextFormat* format, const C_Color& colour, const C_Rect& box,
                   const C_Vector2D& origin = C_Vector2D(), std::uint8_t blockAnchor = 0,
                   TextLayout* layout = nullptr,
                   const C_Color& selectionColour = C_Color(0.6f, 0.75f, 1.0f, 1.0f));
