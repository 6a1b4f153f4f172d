// C_Font: a named set of pre-rendered bitmap glyphs. It owns its glyphs,
// its pages (the surfaces that hold the glyph images) and the index from
// character code to glyph, which is rebuilt while the glyphs load and never
// stored. Fonts are loaded at start-up, bound and prepared for a graphics
// API, and then only read by the text drawing, all on the drawing thread.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Resource.h"

class C_Array;
class C_Collection;
class C_Glyph;
class C_Surface;
class FontTextCache;

class C_Font : public C_Resource {
public:
    C_Font();
    ~C_Font() override;
    C_Font(const C_Font&) = delete;
    C_Font& operator=(const C_Font&) = delete;

    void Init() override;
    // Destroys glyphs and pages with their entries, deletes the index and
    // frees the name.
    void Free() override;
    // A new font with a copy of the glyphs, pages and index; no name.
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Font; }
    using C_Resource::CopyTo;
    // Runs every page's prepare hook for all channels; true.
    bool Prepare() override;
    // Binds every page; false when the font has no page list.
    bool Bind(ResourceBinding* binding) override;
    // The destination gets clones of glyphs, pages and index (not the name).
    virtual void CopyTo(C_Font* destination);

    // The glyph of a character code, or none: the index must exist, its
    // capacity cover the code, and the entry name a glyph of the list.
    C_Glyph* FindGlyph(std::uint8_t code) const;
    // The page at the position, or none.
    C_Surface* PageAt(std::int32_t position) const;

    // What the text drawing remembers of this font between calls (the
    // variants it chose, the advances it looked up, the glyph runs of
    // recent short texts), made on first use;
    // none when no memory can be had. It is dropped by itself when the
    // font's glyphs, variants or lists are changed by the object
    // operations; a program that writes glyph or variant fields directly
    // calls ForgetTextCache before the next draw.
    FontTextCache* TextCache();
    void ForgetTextCache();

    C_Collection* glyphs = nullptr; // C_Glyph entries in stored order, or none
    C_Collection* pages = nullptr; // C_Surface entries, or none
    C_Array* codeIndex = nullptr; // u32 per code: glyph position + 1, 0 for none

private:
    std::unique_ptr<FontTextCache> textCache_;
};
