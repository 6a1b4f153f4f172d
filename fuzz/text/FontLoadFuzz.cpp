// Fuzz target for font files: any bytes must load as a C_Font or fail
// cleanly, and whatever loaded must hold together: every code 0..255 finds
// a glyph of the list carrying that code or none, a variant's page is one
// of the font's pages or none, and the font survives binding, preparing,
// cloning, saving and destruction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/Collection.h"
#include "core/Stream.h"
#include "render/Surface.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/Glyph.h"

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

bool Listed(const C_Collection* collection, const C_Object* object)
{
    for (std::uint32_t i = 0; collection != nullptr && i < collection->count; ++i)
        if (collection->At(i) == object)
            return true;
    return false;
}

// Looks up every code a text byte can hold and follows each variant to its page.
void LookUpEveryCode(const C_Font& font)
{
    for (int code = 0; code < 256; ++code) {
        C_Glyph* glyph = font.FindGlyph(std::uint8_t(code));
        if (glyph == nullptr)
            continue;
        Require(glyph->code == code && Listed(font.glyphs, glyph));
        for (std::uint32_t i = 0; glyph->variants != nullptr && i < glyph->variants->count; ++i) {
            C_BitmapGlyph* variant = glyph->VariantAt(i);
            C_Surface* page = variant != nullptr ? font.PageAt(variant->page) : nullptr;
            if (page != nullptr) {
                Require(Listed(font.pages, page));
                page->FindImage(2);
            }
        }
    }
}

bool RefusePrepare(C_Surface*, std::uint32_t) { return false; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    C_Stream* stream = CreateMemoryReader(data, std::uint32_t(size));
    if (stream == nullptr)
        return 0;
    {
        // A failed load leaves what was read; that must hold together too.
        C_Font font;
        font.Load(stream, 0);
        LookUpEveryCode(font);
        ResourceBinding binding;
        binding.prepare = RefusePrepare;
        font.Bind(&binding);
        font.Prepare();
        std::unique_ptr<C_Object> clone(font.Clone());
        LookUpEveryCode(*static_cast<C_Font*>(clone.get()));
        C_Stream* writer = CreateMemoryWriter();
        font.Save(writer, 0);
        ReleaseStream(writer);
    }
    ReleaseStream(stream);
    return 0;
}
