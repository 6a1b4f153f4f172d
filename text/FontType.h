// C_FontType: what a text asks of a font: a face name, a size and a style.
// The text drawing picks, among a font's bitmap glyph variants, the one
// whose style code and variant tag match and whose size is nearest, and
// scales it to the requested size. Held by value by its owners; owns its
// face text.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/String.h"

class C_FontType : public C_Object {
public:
    // Face "MS Sans Serif", size 10, variant 0, both style flags 0.
    C_FontType();
    // The given face and size with variant tag 10 and both style flags 0.
    C_FontType(const char* face, float size);
    ~C_FontType() override = default;
    C_FontType(const C_FontType&) = delete;
    C_FontType& operator=(const C_FontType&) = delete;

    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::FontType; }

    // 4 + style1 + 2 x style2: the style a bitmap glyph must carry.
    std::uint8_t StyleCode() const { return std::uint8_t(4 + style1 + 2 * style2); }

    // The face name: the owner draws with the font whose resource name equals it.
    C_String face;
    // The requested size, in the unit of C_BitmapGlyph::size.
    float size = 10.0f;
    // The tag a bitmap glyph's variant must equal exactly to be chosen.
    std::uint8_t variant = 0;
    // A flag (0 or 1) that adds 1 to the style code.
    std::uint8_t style1 = 0;
    // A flag (0 or 1) that adds 2 to the style code.
    std::uint8_t style2 = 0;
};
