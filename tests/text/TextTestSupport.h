// Test helpers for the text layer: bitmap glyphs, glyphs and font payloads
// built field by field, and the index entry of a code.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/Array.h"
#include "core/Collection.h"
#include "support/StreamBytes.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/Glyph.h"

inline constexpr std::uint16_t TextVersion = 100;

// A variant told apart by its size; the other fields are fixed.
inline C_BitmapGlyph* NewVariant(std::uint16_t size, std::int32_t page = 0)
{
    auto* variant = new C_BitmapGlyph();
    variant->size = size;
    variant->variant = 0;
    variant->style = 4;
    variant->page = page;
    variant->rect.x2 = 4;
    variant->rect.y2 = 6;
    variant->advance.x = 5;
    variant->origin.y = 6;
    return variant;
}

// The saved bytes of a glyph whose variants are stored in the given order.
inline std::vector<std::uint8_t> GlyphBytes(std::int32_t code,
                                            std::initializer_list<std::uint16_t> sizes = {12})
{
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::Glyph).Put(TextVersion);
    bytes.Put<std::uint32_t>(std::uint32_t(sizes.size()));
    for (std::uint16_t size : sizes) {
        C_BitmapGlyph* variant = NewVariant(size);
        std::vector<std::uint8_t> saved = SavedBytes(*variant);
        bytes.bytes.insert(bytes.bytes.end(), saved.begin(), saved.end());
        delete variant;
    }
    bytes.Put(code);
    return bytes.bytes;
}

inline void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// A font payload: the name, then one glyph per code (one variant each),
// then the pages given as saved bytes.
inline std::vector<std::uint8_t> FontBytes(const char* name,
                                           std::initializer_list<std::int32_t> codes,
                                           const std::vector<std::vector<std::uint8_t>>& pages = {})
{
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(ClassIds::Font).Text(name).Put(TextVersion);
    bytes.Put<std::uint32_t>(std::uint32_t(codes.size()));
    for (std::int32_t code : codes)
        Append(bytes.bytes, GlyphBytes(code));
    bytes.Put<std::uint32_t>(std::uint32_t(pages.size()));
    for (const auto& page : pages)
        Append(bytes.bytes, page);
    return bytes.bytes;
}

// The stored index entry of a code: glyph position + 1, or 0.
inline std::uint32_t IndexEntryOf(const C_Font& font, std::uint32_t code)
{
    std::uint32_t entry = 0;
    std::memcpy(&entry, font.codeIndex->buffer + 4 * code, sizeof entry);
    return entry;
}

inline std::uint32_t GlyphCount(const C_Font& font)
{
    return font.glyphs != nullptr ? font.glyphs->count : 0;
}
