// C_Collection: an ordered, growable list of object pointers that persists
// its entries as complete objects. It owns only its entry table: whoever
// fills a collection destroys the entries (DestroyAll, or DestroyNested for
// what a load made) before deleting it. Entries may be none.
#pragma once

#include <cstdint>

#include "core/Object.h"

class C_Collection : public C_Object {
public:
    // The most entries a collection holds. Insert refuses more and Load
    // refuses a larger count, so every collection that can be built loads
    // back, while a count read from a file can make no larger table (8 MiB
    // of pointers). A loaded count is bounded by the bytes of the stream as
    // well: each slot stands for at least one byte (ChargeLoadEntries).
    static constexpr std::uint32_t MaxEntries = 1u << 20;

    C_Collection() = default;
    ~C_Collection() override;
    C_Collection(const C_Collection&) = delete;
    C_Collection& operator=(const C_Collection&) = delete;

    void Init() override;
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Collection; }
    using C_Object::CopyTo;
    // Appends a clone of every entry to the destination, in order.
    virtual void CopyTo(C_Collection* destination);

    // Stores the object at the index, moving later entries up; an index
    // beyond the count appends. Capacity doubles when the table is full;
    // when it cannot (no memory, or past MaxEntries) nothing changes and
    // ErrorState holds 3, then -1.
    void Insert(std::uint32_t index, C_Object* object);
    // Takes the entry out without deleting it; none when index >= count.
    // Removing the last entry releases the table.
    C_Object* RemoveAt(std::uint32_t index);
    // The entry at the index; none when index >= count. Inline: surfaces
    // find their channels with it on every draw.
    C_Object* At(std::uint32_t index) const
    {
        return entries != nullptr && index < count ? entries[index] : nullptr;
    }
    // The first entry whose name (a resource's name, a string's text)
    // equals the text byte for byte; -1 when none does.
    std::int32_t IndexOfName(const char* name) const;
    // Frees, resets and deletes every present entry; leaves the collection empty.
    void DestroyAll();
    // DestroyAll, after emptying in the same way, at any depth, every entry
    // that is itself a collection: whoever loaded a collection owns every
    // object the load made, those listed by nested collections included.
    void DestroyNested();
    // The index of the first present entry from `from` on, or count when
    // there is none: runs of empty slots are passed a block at a time, so a
    // walk over a list with long runs of them need not look at each.
    std::uint32_t NextPresent(std::uint32_t from) const;

    // Writes the object of an empty collection, standing for an absent one.
    static void SaveEmptyCollection(C_Stream* stream);

    // The table of capacity slots, owned; the objects in it are not. An empty slot holds none.
    C_Object** entries = nullptr;
    // Slots allocated in the table.
    std::uint32_t capacity = 0;
    // Slots in use, empty ones included.
    std::uint32_t count = 0;

private:
    bool SetCapacity(std::uint32_t slots);
    void ReleaseTable();
};

// The indices of the present entries of a list, in order, for a range-for
// over a collection pointer (none has no entries). The pointer, the count
// and the table are read afresh at every step, as a loop up to the count
// reads them, so the walk may change the list as it goes; runs of empty
// slots are passed in bulk (NextPresent).
class PresentEntries {
public:
    // Walks the collection the pointer holds at each step; the pointer must outlive the walk.
    explicit PresentEntries(C_Collection* const& list)
        : list_(&list)
    {
    }
    // The end of the walk: reached when the index passes the count.
    struct End { };
    // Stands on the index of a present entry.
    class Iterator {
    public:
        // At the index of the list behind the pointer.
        Iterator(C_Collection* const* list, std::uint32_t index)
            : list_(list)
            , index_(index)
        {
        }
        // The index of the entry.
        std::uint32_t operator*() const { return index_; }
        // On to the next present entry.
        Iterator& operator++()
        {
            index_ = *list_ != nullptr ? (*list_)->NextPresent(index_ + 1) : index_ + 1;
            return *this;
        }
        // False once the index reached the list's count (or the list is gone).
        bool operator!=(End) const { return *list_ != nullptr && index_ < (*list_)->count; }

    private:
        C_Collection* const* list_;
        std::uint32_t index_;
    };
    // The first present entry.
    Iterator begin() const { return {list_, *list_ != nullptr ? (*list_)->NextPresent(0) : 0}; }
    // The end of the walk.
    End end() const { return {}; }

private:
    C_Collection* const* list_;
};

// Deletes an object that a load made, and when it is a collection every
// object it lists, those of nested collections included (DestroyNested):
// the release of what LoadObjectFromFile or CreateObjectFromStream gave.
void DestroyLoadedObject(C_Object* object);
