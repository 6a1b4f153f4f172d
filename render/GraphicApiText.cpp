// The built-in text drawing of a root API. Each operation hands the text
// block drawing its arguments:
//   DrawText:    box = zeros with anchors 0 and 0x11, a default text format,
//                selection colour (0, 0, 0, 1), layoutOnly 0, no layout;
//   DrawTextBox: box = the given box, a default text format, selection
//                colour (1, 1, 257, 1), layoutOnly 0, no layout;
//   DrawTextEx:  everything as given;
// and in every case the API's surface, viewport and clip rectangle.
#include "render/GraphicApi.h"

// FIXME: the text block drawing is not built yet: a root API draws no text
// and reports false.
bool C_GraphicApi::DrawTextBoxOnSurface(const C_String*, C_Font*, C_FontType*, const C_Color&,
                                        const C_Vector2D&, std::uint8_t, const C_Rect&,
                                        std::uint8_t, std::uint8_t)
{
    return false;
}

bool C_GraphicApi::DrawTextOnSurface(const C_String*, C_Font*, C_FontType*, const C_Color&,
                                     const C_Vector2D&, std::uint8_t, std::uint8_t, std::uint8_t)
{
    return false;
}

bool C_GraphicApi::DrawTextExOnSurface(const C_String*, C_Font*, C_FontType*, C_TextFormat*,
                                       const C_Color&, const C_Vector2D&, std::uint8_t,
                                       const C_Rect&, std::uint8_t, std::uint8_t, const C_Color&,
                                       std::uint8_t, TextLayout*)
{
    return false;
}
