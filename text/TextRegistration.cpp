// Registers the factories of the text layer's classes before main runs.
// C_TextFormat answers the font type's id and is never created from a
// stream, so id 2 creates a default C_FontType.
#include "core/ClassRegistry.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"

namespace {

const bool registered = [] {
    InitRegistry();
    RegisterClass<C_FontType>(ClassIds::FontType);
    RegisterClass<C_BitmapGlyph>(ClassIds::BitmapGlyph);
    RegisterClass<C_Glyph>(ClassIds::Glyph);
    RegisterClass<C_Font>(ClassIds::Font);
    return true;
}();

} // namespace
