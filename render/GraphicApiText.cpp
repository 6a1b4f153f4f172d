// The built-in text drawing of a root API. Each operation hands the text
// block drawing its arguments:
//   DrawText:    box = zeros with anchors 0 and 0x11, a default text format,
//                selection colour (0, 0, 0, 1), layoutOnly 0, no layout;
//   DrawTextBox: box = the given box, a default text format, selection
//                colour (1, 1, 257, 1), layoutOnly 0, no layout;
//   DrawTextEx:  everything as given;
// and in every case the API's surface, viewport and clip rectangle.
#include "core/ValueTypes.h"
#include "render/GraphicApi.h"
#include "text/DrawTextBlock.h"
#include "text/TextFormat.h"

namespace {

// The box of DrawText: the whole clip area (corners at its top-left and
// bottom-right).
const C_Rect WholeArea(0, 0, 0, 0, Anchors::Left | Anchors::Top, Anchors::Right | Anchors::Bottom,
                       C_Vector2D());
const C_Color TextSelectionColour{0.0f, 0.0f, 0.0f, 1.0f};
const C_Color TextBoxSelectionColour{1.0f, 1.0f, 257.0f, 1.0f};

} // namespace

bool C_GraphicApi::DrawTextBoxOnSurface(const C_String* text, C_Font* font, C_FontType* type,
                                        const C_Color& colour, const C_Vector2D& position,
                                        std::uint8_t blockAnchor, const C_Rect& box,
                                        std::uint8_t wrapX, std::uint8_t wrapY)
{
    if (surface == nullptr)
        return false;
    C_TextFormat format;
    return DrawTextBlock(box, text, font, type, &format, surface, colour, position, blockAnchor,
                         wrapX, wrapY, TextBoxSelectionColour, 0, nullptr, viewport, clip);
}

bool C_GraphicApi::DrawTextOnSurface(const C_String* text, C_Font* font, C_FontType* type,
                                     const C_Color& colour, const C_Vector2D& position,
                                     std::uint8_t blockAnchor, std::uint8_t wrapX,
                                     std::uint8_t wrapY)
{
    if (surface == nullptr)
        return false;
    C_TextFormat format;
    return DrawTextBlock(WholeArea, text, font, type, &format, surface, colour, position,
                         blockAnchor, wrapX, wrapY, TextSelectionColour, 0, nullptr, viewport,
                         clip);
}

bool C_GraphicApi::DrawTextExOnSurface(const C_String* text, C_Font* font, C_FontType* type,
                                       C_TextFormat* format, const C_Color& colour,
                                       const C_Vector2D& position, std::uint8_t blockAnchor,
                                       const C_Rect& box, std::uint8_t wrapX, std::uint8_t wrapY,
                                       const C_Color& selectionColour, std::uint8_t layoutOnly,
                                       TextLayout* layout)
{
    if (surface == nullptr)
        return false;
    return DrawTextBlock(box, text, font, type, format, surface, colour, position, blockAnchor,
                         wrapX, wrapY, selectionColour, layoutOnly, layout, viewport, clip);
}
