#include "core/Collection.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Resource.h"
#include "core/Stream.h"
#include "core/String.h"

namespace {

// Each slot counts as 4 bytes in the memory statistics.
constexpr std::uint32_t SlotBytes = 4;

// The table doubles until it reaches the entry limit; a full table at the
// limit asks for one slot more, which SetCapacity refuses.
std::uint32_t GrownCapacity(std::uint32_t capacity)
{
    if (capacity >= C_Collection::MaxEntries)
        return capacity + 1;
    return std::min(capacity * 2, C_Collection::MaxEntries);
}

// How the last class looked at is named: the collections searched by name
// (fonts, images) hold entries of one class, and telling whether a class is
// a resource or a string takes a walk of its bases that costs more than
// comparing the names. A class has one C_Object base, so the type alone
// decides. The type record's address and the answer share one word (the
// record is aligned), read and written whole by any thread.
enum NameKind : std::uintptr_t { NamedAsResource = 1, NamedAsString = 2, Unnamed = 3 };
std::atomic<std::uintptr_t> LastNamedClass{0};

const char* NameOf(C_Object* object)
{
    const auto type = reinterpret_cast<std::uintptr_t>(&typeid(*object));
    static_assert(alignof(std::type_info) >= 4);
    std::uintptr_t last = LastNamedClass.load(std::memory_order_relaxed);
    if ((last & ~std::uintptr_t(3)) != type) {
        const std::uintptr_t kind = dynamic_cast<C_Resource*>(object) != nullptr ? NamedAsResource
            : dynamic_cast<C_String*>(object) != nullptr                        ? NamedAsString
                                                                                : Unnamed;
        last = type | kind;
        LastNamedClass.store(last, std::memory_order_relaxed);
    }
    switch (last & 3) {
    case NamedAsResource: return static_cast<C_Resource*>(object)->name;
    case NamedAsString: return static_cast<C_String*>(object)->text;
    default: return nullptr;
    }
}

} // namespace

C_Collection::~C_Collection() { ReleaseTable(); }

void C_Collection::Init()
{
    entries = nullptr;
    capacity = 0;
    count = 0;
}

void C_Collection::Free() { ReleaseTable(); }

C_Object* C_Collection::Clone()
{
    auto* copy = new C_Collection();
    CopyTo(copy);
    return copy;
}

bool C_Collection::Load(C_Stream* stream, std::uint32_t option)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    Free();
    Init();
    NestingGuard nesting;
    std::uint32_t n = 0;
    if (!nesting.Allowed() || !ReadValue(stream, n))
        return Fail(ErrorCodes::Failed);
    if (n == 0)
        return true;
    // Every slot stands for at least one byte of the stream, so that a
    // count of entries that read no bytes (a C_Pointer takes none) or of
    // empty slots costs what a count of real entries would: the table, and
    // every walk over it, is bounded by the file. MaxEntries bounds the
    // table, the load budget the entries it makes: a file of such entries in
    // nested collections cannot make millions of objects.
    if (!ChargeLoadEntries(stream, n))
        return Fail(ErrorCodes::Failed);
    if (!ChargeLoadBudget(stream, std::uint64_t(n) * sizeof *entries) || !SetCapacity(n))
        return false;
    count = n;
    // An entry whose id has no factory, or that finds the data ended,
    // cannot be skipped: it and every later entry are stored as none.
    // Failures of single entries are otherwise ignored, except running out
    // of the budget, which ends the load: what it made so far is released.
    bool readable = true;
    for (std::uint32_t i = 0; i < n; ++i) {
        C_Object* entry = readable ? CreateObjectFromStream(stream) : nullptr;
        if (entry != nullptr && !ChargeLoadBudget(stream, LoadEntryBytes)) {
            delete entry;
            entry = nullptr;
        }
        if (entry != nullptr)
            entry->Load(stream, option);
        else
            readable = false;
        entries[i] = entry;
    }
    if (!LoadBudgetSpent(stream))
        return true;
    DestroyNested();
    return false;
}

bool C_Collection::Save(C_Stream* stream, std::uint32_t option)
{
    WriteClassId(stream, *this);
    // Only present entries are written, and counted, so that the file
    // always reads back whole.
    std::uint32_t present = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        present += entries[i] != nullptr;
    WriteValue(stream, present);
    for (std::uint32_t i = 0; i < count; ++i)
        if (entries[i] != nullptr)
            entries[i]->Save(stream, option);
    return true;
}

void C_Collection::CopyTo(C_Collection* destination)
{
    if (destination == nullptr || destination == this)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
        destination->Insert(destination->count, entries[i] ? entries[i]->Clone() : nullptr);
}

void C_Collection::Insert(std::uint32_t index, C_Object* object)
{
    if (entries == nullptr) {
        if (!SetCapacity(1))
            return;
        entries[0] = object;
        count = 1;
        return;
    }
    if (count + 1 > capacity && !SetCapacity(GrownCapacity(capacity)))
        return;
    if (index > count)
        index = count;
    std::memmove(entries + index + 1, entries + index, (count - index) * sizeof *entries);
    entries[index] = object;
    ++count;
}

C_Object* C_Collection::RemoveAt(std::uint32_t index)
{
    if (entries == nullptr || index >= count)
        return nullptr;
    C_Object* removed = entries[index];
    std::memmove(entries + index, entries + index + 1, (count - index - 1) * sizeof *entries);
    if (--count == 0) {
        ReleaseTable();
        Init();
    }
    return removed;
}

std::int32_t C_Collection::IndexOfName(const char* name) const
{
    if (entries == nullptr || name == nullptr)
        return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* entryName = entries[i] ? NameOf(entries[i]) : nullptr;
        if (entryName != nullptr && std::strcmp(entryName, name) == 0)
            return std::int32_t(i);
    }
    return -1;
}

void C_Collection::DestroyAll()
{
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i] == nullptr)
            continue;
        entries[i]->Free();
        entries[i]->Init();
        delete entries[i];
    }
    ReleaseTable();
    Init();
}

void C_Collection::DestroyNested()
{
    // Nearly every list holds no collection: it goes as DestroyAll has it.
    std::uint32_t first = NextPresent(0);
    while (first < count && dynamic_cast<C_Collection*>(entries[first]) == nullptr)
        first = NextPresent(first + 1);
    if (first == count) {
        DestroyAll();
        return;
    }
    // The collections of the tree in an order where every one comes after
    // the collection that lists it; emptied from the last, each finds the
    // collections it lists already empty. A collection met again (one that
    // lists itself, which only a program can make) is not walked again, so
    // the walk ends.
    std::vector<C_Collection*> tree{this};
    std::unordered_set<C_Collection*> met{this};
    for (std::size_t at = 0; at < tree.size(); ++at) {
        const C_Collection& listed = *tree[at];
        for (std::uint32_t i = listed.NextPresent(0); i < listed.count;
             i = listed.NextPresent(i + 1))
            if (auto* inner = dynamic_cast<C_Collection*>(listed.entries[i]))
                if (met.insert(inner).second)
                    tree.push_back(inner);
    }
    for (std::size_t at = tree.size(); at-- > 0;)
        tree[at]->DestroyAll();
}

std::uint32_t C_Collection::NextPresent(std::uint32_t from) const
{
    if (entries == nullptr || from >= count)
        return count;
    // Eight slots at a time: the test of a block has no branch per slot,
    // which the compiler turns into a few vector instructions.
    constexpr std::uint32_t Block = 8;
    std::uint32_t i = from;
    while (i < count && (i % Block) != 0 && entries[i] == nullptr)
        ++i;
    while (count - i >= Block && i % Block == 0) {
        std::uintptr_t any = 0;
        for (std::uint32_t k = 0; k < Block; ++k)
            any |= reinterpret_cast<std::uintptr_t>(entries[i + k]);
        if (any != 0)
            break;
        i += Block;
    }
    while (i < count && entries[i] == nullptr)
        ++i;
    return i;
}

void C_Collection::SaveEmptyCollection(C_Stream* stream)
{
    ClassId id = ClassIds::Collection;
    std::uint32_t zero = 0;
    WriteValue(stream, id);
    WriteValue(stream, zero);
}

bool C_Collection::SetCapacity(std::uint32_t slots)
{
    if (slots > MaxEntries)
        return Fail(ErrorCodes::OutOfMemory);
    auto* table =
        static_cast<C_Object**>(std::realloc(entries, std::size_t(slots) * sizeof *entries));
    if (table == nullptr)
        return Fail(ErrorCodes::OutOfMemory);
    ReleaseMemory(capacity * SlotBytes);
    AddMemory(slots * SlotBytes);
    entries = table;
    capacity = slots;
    return true;
}

void C_Collection::ReleaseTable()
{
    if (entries == nullptr)
        return;
    std::free(entries);
    ReleaseMemory(capacity * SlotBytes);
    entries = nullptr;
}

void DestroyLoadedObject(C_Object* object)
{
    if (auto* collection = dynamic_cast<C_Collection*>(object))
        collection->DestroyNested();
    delete object;
}
