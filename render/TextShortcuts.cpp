/*
 * Turns a character pointer and a few settings into one full DrawText or DrawTextEx call, filling
 * the arguments callers leave out from the constants below. Both functions return false without an
 * API, and otherwise hand back the API's own result. They keep no state between calls.
 */
#include "render/TextShortcuts.h"

#include "core/String.h"
#include "render/GraphicApi.h"
#include "text/TextFormat.h"

namespace {

// The arguments the built-in text drawing does not read.
const C_Color NoSecondColour(0.0f, 0.0f, 0.0f, 1.0f);
constexpr float UnusedValue = 1.0f;
constexpr std::uint32_t UnusedWord = 0;
// Glyph positions are not wrapped around the measured block.
constexpr std::uint8_t NoWrap = 0;
// The text is drawn, not only measured.
constexpr std::uint8_t Draw = 0;

} // namespace

bool DrawTextAt(C_GraphicApi* api, const char* text, C_Font* font, C_FontType* type,
                const C_Color& colour, const C_Vector2D& position, std::uint8_t blockAnchor)
{
    if (api == nullptr)
        return false;
    // Null text becomes an empty string, so the API is still called and its result still decides
    // the return value.
    const C_String characters(text != nullptr ? text : "");
    return api->DrawText(&characters, font, type, colour, NoSecondColour, UnusedValue, position,
                         blockAnchor, NoWrap, NoWrap, UnusedWord);
}

bool DrawTextInBox(C_GraphicApi* api, const char* text, C_Font* font, C_FontType* type,
                   C_TextFormat* format, const C_Color& colour, const C_Rect& box,
                   const C_Vector2D& origin, std::uint8_t blockAnchor, TextLayout* layout,
                   const C_Color& selectionColour)
{
    if (api == nullptr)
        return false;
    const C_String characters(text != nullptr ? text : "");
    // Used only when the caller passes no format; a named local, because its address must stay
    // valid until DrawTextEx returns.
    C_TextFormat defaultFormat;
    return api->DrawTextEx(&characters, font, type, format != nullptr ? format : &defaultFormat,
                           colour, NoSecondColour, UnusedValue, origin, blockAnchor, box, NoWrap,
                           NoWrap, selectionColour, UnusedWord, UnusedWord, Draw, layout,
                           UnusedWord);
}
