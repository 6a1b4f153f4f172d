// C_Glyph: one character of a font with its rendered variants. It owns the
// variant collection and its entries. Every glyph of a font lists the same
// variants in the same order, so a variant position chosen once applies to
// every character of a text.
#pragma once

#include <cstdint>

#include "core/Object.h"

class C_BitmapGlyph;
class C_Collection;

class C_Glyph : public C_Object {
public:
    C_Glyph() = default;
    ~C_Glyph() override;
    C_Glyph(const C_Glyph&) = delete;
    C_Glyph& operator=(const C_Glyph&) = delete;

    void Init() override;
    // Destroys the variants with their entries.
    void Free() override;
    C_Object* Clone() override;
    // Loads the variants in the reverse of their stored order.
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Glyph; }
    using C_Object::CopyTo;
    // The destination gets the code and a clone of the variants.
    virtual void CopyTo(C_Glyph* destination);

    // The variant at the position, or none.
    C_BitmapGlyph* VariantAt(std::uint32_t position) const;

    // The character the glyph draws (Latin-1 code, 0 to 255); -1 for none.
    std::int32_t code = -1;
    C_Collection* variants = nullptr; // C_BitmapGlyph entries, or none
};
