/*
 * Finds which pre-rendered variant suits a requested size and keeps the answer, with each
 * character code's advance and variant, for later draws. Control starts in Check, which
 * C_Font::TextCache runs before handing the cache out: it compares a snapshot of the font with the
 * stored one and clears everything on a difference. ChooseVariant then gives a variant position
 * and scale, which together with a line height select a table from Table, and LookUp fills that
 * table one code at a time. The tables hold bare pointers to variants the glyphs own, so they may
 * be used only while the snapshot still holds.
 */
#include "text/FontTextCache.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/Array.h"
#include "core/Collection.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"

namespace {

// Larger than every variant distance that counts as a match.
constexpr float NoCandidate = 65536;

// Keys compare as bits, so a NaN matches itself instead of missing on each call, while 0 and -0
// count as different.
std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

const C_BitmapGlyph* VariantOf(const C_Glyph& glyph, std::uint32_t position)
{
    return glyph.variants != nullptr
        ? static_cast<const C_BitmapGlyph*>(glyph.variants->At(position))
        : nullptr;
}

} // namespace

// A candidate matches the style code and the tag; a variant rendered for
// size 0 cannot be scaled and is none.
std::int64_t FontTextCache::WalkVariants(const C_Glyph& glyph, const C_FontType& type,
                                         float& variantSize)
{
    const std::uint8_t style = type.StyleCode();
    float best = NoCandidate;
    std::int64_t winner = -1;
    const std::uint32_t count = glyph.variants != nullptr ? glyph.variants->count : 0;
    for (std::uint32_t p = 0; p < count; ++p) {
        const C_BitmapGlyph* variant = VariantOf(glyph, p);
        if (variant == nullptr || variant->style != style || variant->variant != type.variant ||
            variant->size == 0)
            continue;
        const float distance = std::fabs(float(variant->size) - type.size);
        // The strict comparison keeps the earlier variant on a tie: for size 12, variants of 10
        // and 14 are both 2 away and the first one met wins. A NaN size never compares less, so
        // the result stays -1.
        if (distance < best) {
            best = distance;
            winner = p;
            variantSize = float(variant->size);
            // Nothing is nearer than the requested size itself.
            if (best == 0)
                break;
        }
    }
    return winner;
}

std::atomic<std::uint64_t> GlyphDataChanges{0};

void GlyphTable::Reset(std::uint32_t variant, float scale, float lineHeight)
{
    position_ = variant;
    scaleBits_ = BitsOf(scale);
    lineHeightBits_ = BitsOf(lineHeight);
    // Resetting the kinds is enough: Kind and Advance look a code up again while it is Unknown, so
    // old advances and pointers are not read through them. Variant has no such check and needs
    // Kind asked first.
    for (GlyphKind& kind : kinds_)
        kind = GlyphKind::Unknown;
}

bool GlyphTable::Matches(std::uint32_t variant, float scale, float lineHeight) const
{
    return position_ == variant && scaleBits_ == BitsOf(scale) &&
        lineHeightBits_ == BitsOf(lineHeight);
}

void GlyphTable::LookUp(const C_Font& font, std::uint8_t code)
{
    variants_[code] = nullptr;
    const C_Glyph* glyph = font.FindGlyph(code);
    const C_BitmapGlyph* variant = glyph != nullptr ? VariantOf(*glyph, position_) : nullptr;
    if (glyph == nullptr) {
        kinds_[code] = GlyphKind::Missing;
        advances_[code] = 0;
    } else if (variant == nullptr) {
        kinds_[code] = GlyphKind::WithoutVariant;
        advances_[code] = std::bit_cast<float>(lineHeightBits_);
    } else {
        kinds_[code] = GlyphKind::Drawable;
        variants_[code] = variant;
        // Cut to whole pixels after scaling: an advance of 7 at scale 1.5 gives 10.5 and is kept
        // as 10.
        advances_[code] = std::trunc(variant->advance.x * std::bit_cast<float>(scaleBits_));
    }
}

FontTextCache::FontTextCache() = default;
FontTextCache::~FontTextCache() = default;

// Buffer addresses and counts reveal a list that was replaced or has grown; the change count also
// covers a new list that happens to get the old address.
FontTextCache::Shape FontTextCache::ShapeOf(const C_Font& font)
{
    Shape shape;
    shape.changes = GlyphDataChanges.load(std::memory_order_relaxed);
    shape.glyphs = font.glyphs;
    if (font.glyphs != nullptr) {
        shape.glyphEntries = font.glyphs->entries;
        shape.glyphCount = font.glyphs->count;
    }
    shape.codeIndex = font.codeIndex;
    if (font.codeIndex != nullptr) {
        shape.codeBuffer = font.codeIndex->buffer;
        shape.codeCapacity = font.codeIndex->capacity;
    }
    shape.pages = font.pages;
    if (font.pages != nullptr) {
        shape.pageEntries = font.pages->entries;
        shape.pageCount = font.pages->count;
    }
    return shape;
}

void FontTextCache::Check(const C_Font& font)
{
    const Shape now = ShapeOf(font);
    if (!(now == shape_)) {
        Clear();
        // Stored after Clear, which resets the snapshot; the other order would drop the cache at
        // each Check.
        shape_ = now;
    }
}

void FontTextCache::Clear()
{
    shape_ = Shape();
    for (Choice& choice : choices_)
        choice = Choice();
    // The tables are reset when taken again.
    tableCount_ = 0;
    nextTable_ = 0;
    // Table tries this slot before the counted ones, so a leftover index could return a table
    // whose variants are gone.
    lastTable_ = -1;
    memo_.Clear();
}

int FontTextCache::SlotOf(const C_Glyph& glyph, std::uint32_t sizeBits)
{
    // Fibonacci hashing: the product's top bits mix every bit of the
    // glyph's address and the size.
    const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(&glyph));
    const std::uint64_t mixed = (address ^ (std::uint64_t(sizeBits) << 32)) * 0x9E3779B97F4A7C15u;
    // The shift leaves 6 bits, 0 to 63, which must agree with MaxChoices.
    return int(mixed >> 58);
}

std::int64_t FontTextCache::ChooseVariant(const C_Glyph& glyph, const C_FontType& type,
                                          float& variantSize, float& scale)
{
    const std::uint32_t sizeBits = BitsOf(type.size);
    const std::uint8_t style = type.StyleCode();
    const void* variants = glyph.variants;
    const std::uint32_t count = glyph.variants != nullptr ? glyph.variants->count : 0;
    Choice& c = choices_[SlotOf(glyph, sizeBits)];
    // An unused slot holds a null glyph and so cannot match.
    if (c.glyph == &glyph && c.sizeBits == sizeBits && c.style == style && c.tag == type.variant &&
        c.variants == variants && c.count == count) {
        variantSize = c.variantSize;
        scale = c.scale;
        return c.position;
    }
    c.glyph = &glyph;
    c.variants = variants;
    c.count = count;
    c.sizeBits = sizeBits;
    c.style = style;
    c.tag = type.variant;
    c.position = WalkVariants(glyph, type, c.variantSize);
    // The divisor is not 0, since the walk skips variants of size 0. Size 18 from a variant of 12
    // gives 1.5.
    c.scale = c.position >= 0 ? type.size / c.variantSize : 0;
    variantSize = c.variantSize;
    scale = c.scale;
    return c.position;
}

GlyphTable& FontTextCache::Table(std::uint32_t variant, float scale, float lineHeight)
{
    if (lastTable_ >= 0 && tables_[lastTable_].Matches(variant, scale, lineHeight))
        return tables_[lastTable_];
    for (int i = 0; i < tableCount_; ++i)
        if (tables_[i].Matches(variant, scale, lineHeight)) {
            lastTable_ = i;
            return tables_[i];
        }
    const int slot = nextTable_;
    // Slots are taken in turn, so the 17th distinct key overwrites slot 0, and a reference
    // returned earlier for that slot then shows the new key's data.
    nextTable_ = (nextTable_ + 1) % MaxTables;
    if (tableCount_ < MaxTables)
        ++tableCount_;
    tables_[slot].Reset(variant, scale, lineHeight);
    lastTable_ = slot;
    return tables_[slot];
}
