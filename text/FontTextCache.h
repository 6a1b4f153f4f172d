// Private to the text drawing and the font classes: what the text drawing
// remembers of one font between calls, so that a call neither walks the
// reference glyph's variants nor builds a glyph table anew. Owned by its
// font; drawing thread only.
//
// What is kept: the variant position chosen for a reference glyph, a style
// code, a variant tag and a size, and the glyph tables of a variant
// position, scale and line height (each code's kind, advance and variant,
// looked up on first use), and the memo of recent short texts drawn with
// the font (TextBlockMemo). All are bounded, whatever the number of
// variants and sizes a font carries. Everything kept is dropped when the
// font's glyphs may have changed: when any font, glyph or bitmap glyph has
// been changed by its object operations since (Load, Free, Init, CopyTo
// into it, Bind; GlyphDataChanges counts them), when the font's glyph list,
// code index or page list is no longer the one it was kept for, and when
// the font's ForgetTextCache is called after fields were written directly.
#pragma once

#include <atomic>
#include <cstdint>

#include "text/TextBlockMemo.h"

class C_BitmapGlyph;
class C_Font;
class C_FontType;
class C_Glyph;

// Counts the changes made to fonts, glyphs and bitmap glyphs through their
// object operations; a font's kept text data is valid for one count. One
// count serves every thread (a glyph does not know its font, nor its font's
// thread), so it is atomic; the order of other memory does not depend on
// it, hence relaxed.
extern std::atomic<std::uint64_t> GlyphDataChanges;
inline void NoteGlyphDataChange() { GlyphDataChanges.fetch_add(1, std::memory_order_relaxed); }

enum class GlyphKind : std::uint8_t {
    Unknown, // not looked up yet
    Missing, // no glyph: advance 0, never drawn
    WithoutVariant, // a glyph lacking the chosen variant: advance LH, never drawn
    Drawable,
};

// What the text drawing needs of each character code for one variant
// position, scale and line height, looked up on first use: one index step
// and one list position per code, never a search.
class GlyphTable {
public:
    void Reset(std::uint32_t variant, float scale, float lineHeight);
    bool Matches(std::uint32_t variant, float scale, float lineHeight) const;

    GlyphKind Kind(const C_Font& font, std::uint8_t code)
    {
        if (kinds_[code] == GlyphKind::Unknown)
            LookUp(font, code);
        return kinds_[code];
    }
    float Advance(const C_Font& font, std::uint8_t code)
    {
        if (kinds_[code] == GlyphKind::Unknown)
            LookUp(font, code);
        return advances_[code];
    }
    // The chosen variant; only for Drawable codes.
    const C_BitmapGlyph& Variant(std::uint8_t code) const { return *variants_[code]; }

private:
    void LookUp(const C_Font& font, std::uint8_t code);

    std::uint32_t position_ = 0;
    std::uint32_t scaleBits_ = 0;
    std::uint32_t lineHeightBits_ = 0;
    GlyphKind kinds_[256] = {};
    float advances_[256] = {};
    const C_BitmapGlyph* variants_[256] = {};
};

class FontTextCache {
public:
    static constexpr int MaxChoices = 64; // the slots SlotOf picks from
    static constexpr int MaxTables = 16;

    FontTextCache();
    ~FontTextCache();
    FontTextCache(const FontTextCache&) = delete;
    FontTextCache& operator=(const FontTextCache&) = delete;

    // Drops what was kept unless the font is still the one it was kept for.
    void Check(const C_Font& font);
    void Clear();

    // The position of the variant of the glyph that matches the type's
    // style code and tag with the size nearest the type's (the earlier on a
    // tie), or -1; its size in `variantSize` and the type's size divided by
    // it in `scale`.
    std::int64_t ChooseVariant(const C_Glyph& glyph, const C_FontType& type, float& variantSize,
                               float& scale);
    // The glyph table of the variant position, scale and line height.
    GlyphTable& Table(std::uint32_t variant, float scale, float lineHeight);
    // The recent short texts drawn with the font, dropped with the rest.
    TextBlockMemo& Memo() { return memo_; }
    // The same choice by a walk over the glyph's variants, keeping nothing.
    static std::int64_t WalkVariants(const C_Glyph& glyph, const C_FontType& type,
                                     float& variantSize);

private:
    // A choice is kept in the slot its glyph and size pick, replacing the
    // one there: one look finds it.
    static int SlotOf(const C_Glyph& glyph, std::uint32_t sizeBits);
    struct Choice {
        const C_Glyph* glyph = nullptr;
        const void* variants = nullptr; // the glyph's variant list and its count
        std::uint32_t count = 0;
        std::uint32_t sizeBits = 0;
        std::uint8_t style = 0;
        std::uint8_t tag = 0;
        std::int64_t position = -1;
        float variantSize = 0;
        float scale = 0;
    };
    // What the kept data was built from.
    struct Shape {
        std::uint64_t changes = ~std::uint64_t(0);
        const void* glyphs = nullptr;
        const void* glyphEntries = nullptr;
        std::uint32_t glyphCount = 0;
        const void* codeIndex = nullptr;
        const void* codeBuffer = nullptr;
        std::uint32_t codeCapacity = 0;
        const void* pages = nullptr;
        const void* pageEntries = nullptr;
        std::uint32_t pageCount = 0;
        bool operator==(const Shape&) const = default;
    };
    static Shape ShapeOf(const C_Font& font);

    Shape shape_;
    Choice choices_[MaxChoices];
    GlyphTable tables_[MaxTables];
    int tableCount_ = 0;
    int nextTable_ = 0;
    int lastTable_ = -1;
    TextBlockMemo memo_;
};
