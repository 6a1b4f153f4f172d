// C_BitmapGlyph: one rendered variant of a character: the size, style code
// and variant tag it was rendered for, the page of the font that holds its
// image, its rectangle in that page and its metrics in the variant's own
// pixels. Owned by its C_Glyph.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Rect.h"
#include "core/ValueTypes.h"

class C_BitmapGlyph : public C_Object {
public:
    C_BitmapGlyph() = default;
    // A variant that goes away may be one a font's text cache points to.
    ~C_BitmapGlyph() override;
    C_BitmapGlyph(const C_BitmapGlyph&) = delete;
    C_BitmapGlyph& operator=(const C_BitmapGlyph&) = delete;

    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::BitmapGlyph; }
    using C_Object::CopyTo;
    // Copies every field; none is ignored.
    virtual void CopyTo(C_BitmapGlyph* destination);

    // The size the variant was rendered at, in the unit of C_FontType::size; a text of another size
    // scales the nearest variant.
    std::uint16_t size = 0;
    // The tag a C_FontType's variant must equal for this variant to be chosen.
    std::uint8_t variant = 0;
    std::uint8_t style = 0; // 4 to 7
    std::int32_t page = -1; // position in the font's page list
    C_Rect rect; // left, top, right, bottom in the page image
    C_Vector2D advance; // x: pen step after the character
    C_Vector2D origin; // x: pen to image left; y: image top above the baseline
};
