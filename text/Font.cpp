#include "text/Font.h"

#include <cstring>
#include <new>

#include "core/Array.h"
#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/Stream.h"
#include "render/Surface.h"
#include "text/FontTextCache.h"
#include "text/Glyph.h"

namespace {

constexpr std::uint16_t PayloadVersion = 100;

// Every glyph and page is at least its 2-byte class id, which bounds a count.
constexpr std::uint32_t SmallestEntryBytes = 2;

// The index holds one u32 entry per character code. A text byte is 0 to
// 255, so only those codes can ever be looked up.
constexpr std::uint32_t IndexEntryBytes = 4;
constexpr std::int32_t HighestIndexedCode = 255;

// Grows the index keeping its entries and zeroing the new ones.
constexpr std::uint32_t IndexGrowthPolicy =
    ArrayPolicy::Exact | ArrayPolicy::ZeroFill | ArrayPolicy::Keep;

void DestroyEntries(C_Collection* collection)
{
    if (collection == nullptr)
        return;
    collection->DestroyAll();
    delete collection;
}

std::uint32_t IndexEntry(const C_Array& index, std::uint32_t code)
{
    std::uint32_t entry = 0;
    std::memcpy(&entry, index.buffer + std::size_t(code) * IndexEntryBytes, sizeof entry);
    return entry;
}

void SetIndexEntry(C_Array& index, std::uint32_t code, std::uint32_t entry)
{
    std::memcpy(index.buffer + std::size_t(code) * IndexEntryBytes, &entry, sizeof entry);
}

// Appends the object; false (the object not taken) when the table cannot grow.
bool Append(C_Collection& collection, C_Object* object)
{
    std::uint32_t before = collection.count;
    collection.Insert(before, object);
    return collection.count != before;
}

// A copy of the index that keeps its whole capacity, not only its length:
// entries between the two still count in a lookup, and a glyph stored
// before a glyph of a lower code lives there.
C_Array* CopyIndex(const C_Array& index)
{
    auto* copy = new C_Array();
    if (index.buffer != nullptr) {
        if (!copy->Resize(index.capacity, ArrayPolicy::Exact)) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->buffer, index.buffer, index.capacity);
    }
    copy->length = index.length;
    return copy;
}

// The index grows, keeping its entries, by what the code needs; its length
// then follows the code just indexed, and may shrink, while the capacity
// never does. A later glyph of the same code replaces the earlier one.
bool IndexGlyph(C_Array& codeIndex, std::uint32_t code, std::uint32_t entry)
{
    const std::uint32_t needed = (code + 1) * IndexEntryBytes;
    if (codeIndex.capacity < needed &&
        !codeIndex.Resize(codeIndex.capacity + needed, IndexGrowthPolicy))
        return false;
    codeIndex.length = needed;
    SetIndexEntry(codeIndex, code, entry);
    return true;
}

bool LoadGlyphs(C_Font& font, C_Stream* stream, std::uint32_t option)
{
    std::uint32_t g = 0;
    if (!ReadValue(stream, g) || std::uint64_t(g) * SmallestEntryBytes > StreamBytesLeft(stream))
        return Fail(ErrorCodes::Failed);
    if (g == 0)
        return true;
    font.glyphs = new C_Collection();
    for (std::uint32_t i = 0; i < g; ++i) {
        // A glyph that fails to load keeps code -1 and is not indexed.
        if (!ChargeLoadBudget(stream, LoadEntryBytes))
            return false;
        auto* glyph = new C_Glyph();
        glyph->Load(stream, option);
        if (!Append(*font.glyphs, glyph)) {
            delete glyph;
            return Fail(ErrorCodes::OutOfMemory);
        }
        if (font.codeIndex == nullptr)
            font.codeIndex = new C_Array();
        // Codes outside 0..255 (negative ones, and large ones from a
        // hostile file) can never be looked up: such a glyph stays in the
        // list but is not indexed.
        if (glyph->code < 0 || glyph->code > HighestIndexedCode)
            continue;
        if (!IndexGlyph(*font.codeIndex, std::uint32_t(glyph->code), i + 1))
            return false;
    }
    return true;
}

bool LoadPages(C_Font& font, C_Stream* stream, std::uint32_t option)
{
    std::uint32_t p = 0;
    if (!ReadValue(stream, p) || std::uint64_t(p) * SmallestEntryBytes > StreamBytesLeft(stream))
        return Fail(ErrorCodes::Failed);
    if (p == 0)
        return true;
    font.pages = new C_Collection();
    for (std::uint32_t i = 0; i < p; ++i) {
        // A page that fails to load stays in the list with what it read,
        // so that the positions after it hold.
        if (!ChargeLoadBudget(stream, LoadEntryBytes))
            return false;
        auto* page = new C_Surface();
        page->Load(stream, option);
        if (!Append(*font.pages, page)) {
            delete page;
            return Fail(ErrorCodes::OutOfMemory);
        }
    }
    return true;
}

} // namespace

C_Font::C_Font() = default;

C_Font::~C_Font()
{
    Free();
    Init();
}

void C_Font::Init()
{
    NoteGlyphDataChange();
    C_Resource::Init();
    glyphs = nullptr;
    pages = nullptr;
    codeIndex = nullptr;
}

void C_Font::Free()
{
    NoteGlyphDataChange();
    textCache_.reset();
    DestroyEntries(glyphs);
    DestroyEntries(pages);
    delete codeIndex;
    C_Resource::Free();
}

C_Object* C_Font::Clone()
{
    auto* copy = new C_Font();
    CopyTo(copy);
    return copy;
}

bool C_Font::Load(C_Stream* stream, std::uint32_t option)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    Free();
    Init();
    // The name is always stored terminated, whatever the count and the last
    // byte hold, and its count is bounded by the bytes left in the stream.
    if (!LoadName(stream))
        return false;
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    if (version != PayloadVersion)
        return true;
    if (!LoadGlyphs(*this, stream, option))
        return false;
    return LoadPages(*this, stream, option);
}

bool C_Font::Save(C_Stream* stream, std::uint32_t option)
{
    WriteClassId(stream, *this);
    SaveName(stream);
    WriteValue(stream, PayloadVersion);
    // Only present glyphs are written and counted: the index is rebuilt
    // from the codes, so their positions need not hold.
    std::uint32_t present = 0;
    for (std::uint32_t i = 0; glyphs != nullptr && i < glyphs->count; ++i)
        present += glyphs->At(i) != nullptr;
    WriteValue(stream, present);
    for (std::uint32_t i = 0; glyphs != nullptr && i < glyphs->count; ++i)
        if (C_Object* glyph = glyphs->At(i))
            glyph->Save(stream, option);
    // Variants name their pages by position: an empty slot is written as an
    // empty surface so that the positions after it hold.
    std::uint32_t pageCount = pages != nullptr ? pages->count : 0;
    WriteValue(stream, pageCount);
    for (std::uint32_t i = 0; i < pageCount; ++i) {
        if (C_Object* page = pages->At(i)) {
            page->Save(stream, option);
        } else {
            C_Surface empty;
            empty.Save(stream, option);
        }
    }
    return true;
}

// A page without a prepare hook has nothing to prepare; what the hooks
// answer does not change the font's.
bool C_Font::Prepare()
{
    for (std::uint32_t i = 0; pages != nullptr && i < pages->count; ++i)
        if (C_Surface* page = PageAt(std::int32_t(i)))
            page->Prepare();
    return true;
}

bool C_Font::Bind(ResourceBinding* binding)
{
    NoteGlyphDataChange();
    if (pages == nullptr)
        return false;
    for (std::uint32_t i = 0; i < pages->count; ++i)
        if (C_Surface* page = PageAt(std::int32_t(i)))
            page->Bind(binding);
    return true;
}

void C_Font::CopyTo(C_Font* destination)
{
    if (destination == nullptr || destination == this)
        return;
    NoteGlyphDataChange();
    // The destination's own containers would be lost under the copied ones.
    DestroyEntries(destination->glyphs);
    DestroyEntries(destination->pages);
    delete destination->codeIndex;
    destination->glyphs = glyphs != nullptr ? static_cast<C_Collection*>(glyphs->Clone()) : nullptr;
    destination->pages = pages != nullptr ? static_cast<C_Collection*>(pages->Clone()) : nullptr;
    destination->codeIndex = codeIndex != nullptr ? CopyIndex(*codeIndex) : nullptr;
}

// The bound is the index's capacity, not its length: the length follows the
// last glyph indexed, and entries above it still name their glyphs.
C_Glyph* C_Font::FindGlyph(std::uint8_t code) const
{
    if (codeIndex == nullptr || codeIndex->buffer == nullptr || glyphs == nullptr ||
        codeIndex->capacity < (std::uint32_t(code) + 1) * IndexEntryBytes)
        return nullptr;
    std::uint32_t entry = IndexEntry(*codeIndex, code);
    if (entry == 0 || entry - 1 >= glyphs->count)
        return nullptr;
    return static_cast<C_Glyph*>(glyphs->At(entry - 1));
}

C_Surface* C_Font::PageAt(std::int32_t position) const
{
    if (pages == nullptr || position < 0)
        return nullptr;
    return static_cast<C_Surface*>(pages->At(std::uint32_t(position)));
}

FontTextCache* C_Font::TextCache()
{
    if (textCache_ == nullptr)
        textCache_.reset(new (std::nothrow) FontTextCache());
    if (textCache_ != nullptr)
        textCache_->Check(*this);
    return textCache_.get();
}

void C_Font::ForgetTextCache()
{
    if (textCache_ != nullptr)
        textCache_->Clear();
}
