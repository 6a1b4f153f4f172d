#include "text/Glyph.h"

#include <algorithm>

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/Stream.h"
#include "text/BitmapGlyph.h"
#include "text/FontTextCache.h"

namespace {

constexpr std::uint16_t PayloadVersion = 100;

// Every variant is at least its 2-byte class id, which bounds a count.
constexpr std::uint32_t SmallestVariantBytes = 2;

void DestroyVariants(C_Collection* variants)
{
    if (variants == nullptr)
        return;
    variants->DestroyAll();
    delete variants;
}

} // namespace

C_Glyph::~C_Glyph()
{
    NoteGlyphDataChange();
    DestroyVariants(variants);
}

void C_Glyph::Init()
{
    NoteGlyphDataChange();
    code = -1;
    variants = nullptr;
}

void C_Glyph::Free()
{
    NoteGlyphDataChange();
    DestroyVariants(variants);
}

C_Object* C_Glyph::Clone()
{
    auto* copy = new C_Glyph();
    CopyTo(copy);
    return copy;
}

bool C_Glyph::Load(C_Stream* stream, std::uint32_t option)
{
    NoteGlyphDataChange();
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    Free();
    Init();
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    if (version != PayloadVersion)
        return true;
    std::uint32_t n = 0;
    if (!ReadValue(stream, n) || std::uint64_t(n) * SmallestVariantBytes > StreamBytesLeft(stream))
        return Fail(ErrorCodes::Failed);
    if (n != 0) {
        variants = new C_Collection();
        // A variant that fails to load keeps its place with what it read (one
        // of another class keeps page -1, which names no page).
        for (std::uint32_t i = 0; i < n && ChargeLoadBudget(stream, LoadEntryBytes); ++i) {
            auto* variant = new C_BitmapGlyph();
            variant->Load(stream, option);
            std::uint32_t before = variants->count;
            variants->Insert(before, variant);
            if (variants->count == before) {
                delete variant;
                return Fail(ErrorCodes::OutOfMemory);
            }
        }
        // The list holds the variants in the reverse of their stored order,
        // as if each had been inserted in front of those before it; turning
        // the table once keeps a long list from costing a move per variant.
        std::reverse(variants->entries, variants->entries + variants->count);
    }
    if (LoadBudgetSpent(stream))
        return false;
    if (!ReadValue(stream, code))
        return Fail(ErrorCodes::Failed);
    return true;
}

bool C_Glyph::Save(C_Stream* stream, std::uint32_t option)
{
    WriteClassId(stream, *this);
    WriteValue(stream, PayloadVersion);
    std::uint32_t n = variants != nullptr ? variants->count : 0;
    WriteValue(stream, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // An empty slot is written as a default variant, so that the
        // positions of the others (which the text drawing relies on) hold.
        if (C_Object* variant = variants->At(i)) {
            variant->Save(stream, option);
        } else {
            C_BitmapGlyph empty;
            empty.Save(stream, option);
        }
    }
    WriteValue(stream, code);
    return true;
}

void C_Glyph::CopyTo(C_Glyph* destination)
{
    if (destination == nullptr || destination == this)
        return;
    NoteGlyphDataChange();
    // The destination's own variants would be lost under the copied ones.
    DestroyVariants(destination->variants);
    destination->variants =
        variants != nullptr ? static_cast<C_Collection*>(variants->Clone()) : nullptr;
    destination->code = code;
}

C_BitmapGlyph* C_Glyph::VariantAt(std::uint32_t position) const
{
    if (variants == nullptr)
        return nullptr;
    return static_cast<C_BitmapGlyph*>(variants->At(position));
}
