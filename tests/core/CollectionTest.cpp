#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "core/Array.h"
#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Pointer.h"
#include "core/Resource.h"
#include "core/String.h"
#include "support/HostileFiles.h"
#include "support/StreamBytes.h"

namespace {

// Entries in a collection are owned by the test; DestroyAll deletes them.
C_Collection* Strings(std::initializer_list<const char*> texts)
{
    auto* collection = new C_Collection();
    // Inserting at the current count appends, so slot i holds the i-th text.
    for (const char* text : texts)
        collection->Insert(collection->count, new C_String(text));
    return collection;
}

// The cast is unchecked and the result is used at once, so slot i has to hold a C_String; empty
// slots are tested with At instead.
const char* TextAt(const C_Collection& c, std::uint32_t i)
{
    return static_cast<C_String*>(c.At(i))->c_str();
}

} // namespace

TEST(Collection, InsertGrowsByDoublingAndMovesEntriesUp)
{
    C_Collection c;
    C_String a("a"), b("b"), cc("c"), x("x");
    c.Insert(5, &a); // an empty collection stores at slot 0 whatever the index
    EXPECT_EQ(c.At(0), &a);
    EXPECT_EQ(c.capacity, 1u);
    // Index 9 lies past the only entry, so b lands directly behind a. It is found at slot 2 below
    // only because x is put in front of it later.
    c.Insert(9, &b);
    EXPECT_EQ(c.capacity, 2u);
    // The table grows only when it is full: two entries in two slots make the third insert double
    // it to 4.
    c.Insert(2, &cc);
    EXPECT_EQ(c.capacity, 4u);
    // Three entries sit in four slots, so this insert moves b and cc up by one without growing the
    // table.
    c.Insert(1, &x);
    ASSERT_EQ(c.count, 4u);
    EXPECT_EQ(c.At(0), &a);
    EXPECT_EQ(c.At(1), &x);
    EXPECT_EQ(c.At(2), &b);
    EXPECT_EQ(c.At(3), &cc);
    // Index 4 equals the count, one past the last entry, and reads as null.
    EXPECT_EQ(c.At(4), nullptr);
}

TEST(Collection, RemovingTheLastEntryReleasesTheTable)
{
    std::uint32_t before = MemoryStats.total;
    C_Collection c;
    C_String a("a");
    c.Insert(0, &a);
    // One slot counts as 4 bytes, even where a pointer takes 8. The baseline was taken before the
    // string existed, so the string's text must not show up in the total either.
    EXPECT_EQ(MemoryStats.total, before + 4);
    // An index equal to the count removes nothing and leaves the table standing for the next call.
    EXPECT_EQ(c.RemoveAt(1), nullptr);
    EXPECT_EQ(c.RemoveAt(0), &a);
    EXPECT_EQ(c.entries, nullptr);
    EXPECT_EQ(c.capacity, 0u);
    EXPECT_EQ(c.count, 0u);
    EXPECT_EQ(MemoryStats.total, before);
}

TEST(Collection, IndexOfNameMatchesExactlyAndSkipsUnnamed)
{
    C_Collection c;
    C_String s0("zero"), s2("name"), s4("name");
    C_Resource unnamed, r3;
    r3.SetName("Name");
    c.Insert(0, &s0);
    c.Insert(1, &unnamed);
    c.Insert(2, &s2);
    c.Insert(3, &r3);
    c.Insert(4, &s4);
    // Only the search for "absent" gets as far as this empty slot; the other names are found
    // before it.
    c.Insert(5, nullptr);
    // Slots 2 and 4 both match, and the lower index wins. A string answers to its text, a resource
    // to the name given by SetName.
    EXPECT_EQ(c.IndexOfName("name"), 2);
    EXPECT_EQ(c.IndexOfName("Name"), 3);
    EXPECT_EQ(c.IndexOfName("absent"), -1);
    EXPECT_EQ(C_Collection().IndexOfName("name"), -1);
}

// Each entry's name is read as its class has it, whatever class the entry
// looked at before was: a class derived from the resource, a plain object,
// a string and a resource, each looked up after the others.
TEST(Collection, IndexOfNameReadsEachClassAsItsOwn)
{
    struct DerivedResource : C_Resource {};
    C_Collection c;
    C_Object plain;
    DerivedResource derived;
    derived.SetName("derived");
    C_String text("text");
    C_Resource resource;
    resource.SetName("resource");
    for (C_Object* entry : {static_cast<C_Object*>(&plain), static_cast<C_Object*>(&derived),
                            static_cast<C_Object*>(&text), static_cast<C_Object*>(&resource)})
        c.Insert(c.count, entry);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(c.IndexOfName("resource"), 3);
        EXPECT_EQ(c.IndexOfName("text"), 2);
        EXPECT_EQ(c.IndexOfName("derived"), 1);
        EXPECT_EQ(c.IndexOfName("plain"), -1);
    }
}

TEST(Collection, OneStringIsStoredByteForByte)
{
    std::unique_ptr<C_Collection> c(Strings({"abc"}));
    // Class id 22 in two bytes and the count 1 in four, low byte first, then the string as a whole
    // object: its id 13, the length 4 that includes the terminating zero, and the text.
    std::vector<std::uint8_t> expected = {0x16, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x00,
                                          0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00};
    EXPECT_EQ(SavedBytes(*c), expected);
    c->DestroyAll();

    C_Collection empty;
    EXPECT_EQ(SavedBytes(empty), (std::vector<std::uint8_t>{0x16, 0, 0, 0, 0, 0}));
}

TEST(Collection, LoadedTableHasExactCapacityThenDoubles)
{
    std::unique_ptr<C_Collection> saved(Strings({"a", "b", "c"}));
    std::vector<std::uint8_t> bytes = SavedBytes(*saved);
    saved->DestroyAll();

    C_Collection loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, bytes));
    // Loading allocates the stored count exactly instead of growing through 1, 2 and 4, so the
    // next insert finds the table full and doubles 3 to 6.
    EXPECT_EQ(loaded.capacity, 3u);
    EXPECT_STREQ(TextAt(loaded, 2), "c");
    loaded.Insert(3, new C_String("d"));
    EXPECT_EQ(loaded.capacity, 6u);
    loaded.DestroyAll();
}

TEST(Collection, CloneClonesEveryEntry)
{
    std::unique_ptr<C_Collection> c(Strings({"a", "b"}));
    // Cloning keeps this empty slot, so the copy still counts 3 entries; saving would drop it.
    c->Insert(2, nullptr);
    std::unique_ptr<C_Collection> copy(static_cast<C_Collection*>(c->Clone()));
    ASSERT_EQ(copy->count, 3u);
    EXPECT_NE(copy->At(0), c->At(0));
    EXPECT_STREQ(TextAt(*copy, 1), "b");
    EXPECT_EQ(copy->At(2), nullptr);
    // Each collection has its own strings, so both must destroy them. Had the clone shared an
    // entry, it would be deleted twice here.
    copy->DestroyAll();
    c->DestroyAll();
}

TEST(Collection, SaveWritesOnlyPresentEntries)
{
    std::unique_ptr<C_Collection> c(Strings({"a"}));
    // This moves "a" to slot 1. Only one entry is written, so the string comes back at slot 0:
    // indices do not survive a save when slots are empty.
    c->Insert(0, nullptr);
    C_Collection loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, SavedBytes(*c)));
    ASSERT_EQ(loaded.count, 1u);
    EXPECT_STREQ(TextAt(loaded, 0), "a");
    loaded.DestroyAll();
    c->DestroyAll();
}

TEST(Collection, UnknownEntryMakesItAndTheRestNone)
{
    ByteWriter bytes;
    bytes.Put<std::uint16_t>(22).Put<std::uint32_t>(3);
    bytes.Put<std::uint16_t>(13).Text("ok");
    // No class is registered under 126, and creating from an unknown id leaves the stream position
    // alone. Slot 2 therefore meets 126 again and never the string behind it, yet the load
    // succeeds with the full count of 3.
    bytes.Put<std::uint16_t>(126).Put<std::uint16_t>(13).Text("late");
    C_Collection c;
    ASSERT_TRUE(LoadFromBytes(c, bytes.bytes));
    ASSERT_EQ(c.count, 3u);
    EXPECT_STREQ(TextAt(c, 0), "ok");
    EXPECT_EQ(c.At(1), nullptr);
    EXPECT_EQ(c.At(2), nullptr);
    c.DestroyAll();
}

TEST(Collection, HostileInputFailsCleanly)
{
    ByteWriter huge;
    huge.Put<std::uint16_t>(22).Put<std::uint32_t>(0xFFFFFFF0).Put<std::uint16_t>(13);
    ByteWriter noCount;
    // Only one of the four count bytes is there, so this load fails on the count itself, while the
    // one above fails on a count over the limit.
    noCount.Put<std::uint16_t>(22).Put<std::uint8_t>(1);
    for (auto* bytes : {&huge.bytes, &noCount.bytes}) {
        C_Collection c;
        std::uint32_t before = MemoryStats.total;
        SetError(0, 0, 0);
        EXPECT_FALSE(LoadFromBytes(c, *bytes));
        EXPECT_EQ(ErrorState.code, -1);
        EXPECT_EQ(c.count, 0u);
        EXPECT_EQ(MemoryStats.total, before);
    }
}

// A collection holds at most MaxEntries: one more fails as out of memory
// and then with the generic code, leaving the collection as it was.
TEST(Collection, InsertPastTheEntryLimitFailsWithTheGenericCode)
{
    C_Collection c;
    for (std::uint32_t i = 0; i < C_Collection::MaxEntries; ++i)
        c.Insert(i, nullptr);
    ASSERT_EQ(c.count, C_Collection::MaxEntries);
    ASSERT_EQ(c.capacity, C_Collection::MaxEntries);
    C_Object** table = c.entries;
    const std::uint32_t memory = MemoryStats.total;
    C_String extra("x");
    SetError(0, 0, 0);
    c.Insert(0, &extra);
    EXPECT_EQ(ErrorState.code, -1);
    EXPECT_EQ(c.count, C_Collection::MaxEntries);
    EXPECT_EQ(c.capacity, C_Collection::MaxEntries);
    EXPECT_EQ(c.entries, table);
    EXPECT_EQ(c.At(0), nullptr);
    EXPECT_EQ(MemoryStats.total, memory);

    // A loaded table that cannot double grows to the limit instead. Each
    // slot stands for a byte: here entries of a class without a factory.
    ByteWriter almost;
    almost.Put<std::uint16_t>(22).Put<std::uint32_t>(C_Collection::MaxEntries - 1);
    almost.bytes.resize(almost.bytes.size() + C_Collection::MaxEntries - 1, 0x7E);
    ASSERT_TRUE(LoadFromBytes(c, almost.bytes));
    c.Insert(0, &extra);
    EXPECT_EQ(c.capacity, C_Collection::MaxEntries);
    EXPECT_EQ(c.At(0), &extra);
    SetError(0, 0, 0);
    c.Insert(0, &extra);
    EXPECT_EQ(ErrorState.code, -1);
    EXPECT_EQ(c.count, C_Collection::MaxEntries);
}

// A C_Pointer saves no bytes at all, so the entries that follow it find
// the data ended: they load as none, and so does the pointer's own slot.
TEST(Collection, EntriesWithoutPayloadLoadAsNone)
{
    C_Pointer p;
    C_Collection mixed;
    C_String s("s");
    mixed.Insert(0, &p);
    mixed.Insert(1, &s);
    C_Collection loaded;
    SetError(0, 0, 0);
    ASSERT_TRUE(LoadFromBytes(loaded, SavedBytes(mixed)));
    EXPECT_EQ(ErrorState.code, 0);
    ASSERT_EQ(loaded.count, 2u);
    EXPECT_EQ(loaded.capacity, 2u);
    EXPECT_STREQ(TextAt(loaded, 0), "s"); // read in the pointer's slot
    EXPECT_EQ(loaded.At(1), nullptr);
    loaded.DestroyAll();
}

// Every slot of a loaded count stands for at least one byte of the stream,
// nested collections' slots included: a count of entries that read no
// bytes (pointers), or of slots the data cannot fill, is refused, and the
// collection is left empty, holding nothing. Counts the bytes can stand
// for load as before, their slots past the data as none.
TEST(Collection, CountsAreBoundedByTheBytesOfTheStream)
{
    C_Collection pointers;
    C_Pointer p, q;
    pointers.Insert(0, &p);
    pointers.Insert(1, &q);
    ByteWriter millionPointers; // 8 bytes
    millionPointers.Put<std::uint16_t>(22).Put<std::uint32_t>(1u << 20).Put<std::uint16_t>(26);
    ByteWriter full;
    full.Put<std::uint16_t>(22).Put<std::uint32_t>(C_Collection::MaxEntries);
    ByteWriter threeInThree; // three slots, three bytes: none of them an entry
    threeInThree.Put<std::uint16_t>(22).Put<std::uint32_t>(3).Put<std::uint8_t>(0x7E);
    threeInThree.Put<std::uint16_t>(0);
    ByteWriter pointersInThree = threeInThree; // the same bytes read as three pointers
    pointersInThree.bytes[6] = 26;
    // Nested counts within the bytes after them: 15 + 6 + 3 slots, 24 in
    // all, for 21 bytes. The innermost count is refused; the levels above
    // it load, their other slots none.
    ByteWriter nested;
    for (std::uint32_t count : {15, 6, 3})
        nested.Put<std::uint16_t>(22).Put<std::uint32_t>(count);
    nested.Put<std::uint16_t>(0x7E).Put<std::uint8_t>(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool loads;
        std::int32_t error;
        std::uint32_t count;
    };
    const Case cases[] = {
        {"two pointers saved (no bytes behind the count)", SavedBytes(pointers), false, -1, 0},
        {"a million pointers in 8 bytes", millionPointers.bytes, false, -1, 0},
        {"the most entries, no bytes", full.bytes, false, -1, 0},
        {"three slots, three bytes", threeInThree.bytes, true, 0, 3},
        {"three pointers, three bytes", pointersInThree.bytes, true, 0, 3},
        {"nested counts claiming the same bytes", nested.bytes, true, -1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t memory = MemoryStats.total;
        C_Collection loaded;
        SetError(0, 0, 0);
        EXPECT_EQ(LoadFromBytes(loaded, c.bytes), c.loads);
        EXPECT_EQ(ErrorState.code, c.error);
        EXPECT_EQ(loaded.count, c.count);
        std::uint64_t slots = loaded.count;
        for (std::uint32_t i = 0; i < loaded.count; ++i)
            for (auto* inner = dynamic_cast<C_Collection*>(loaded.At(i)); inner != nullptr;
                 inner = dynamic_cast<C_Collection*>(inner->At(0)))
                slots += inner->count;
        EXPECT_LE(slots, c.bytes.size());
        loaded.DestroyNested();
        EXPECT_EQ(MemoryStats.total, memory);
    }
}

// A load that runs out of its budget releases everything it made, what
// nested collections hold included, and leaves the collection empty: two
// images of 40 MiB whose rows are not stored exceed the budget of their 76
// bytes, the second after the first was made.
TEST(Collection, ALoadThatRunsOutOfItsBudgetReleasesWhatItMade)
{
    const std::vector<std::uint8_t> image = HostileFiles::RowlessImageBytes(4096, 1706);
    ByteWriter flat, nested;
    flat.Put<std::uint16_t>(22).Put<std::uint32_t>(2);
    nested.Put<std::uint16_t>(22).Put<std::uint32_t>(2);
    nested.Put<std::uint16_t>(22).Put<std::uint32_t>(1);
    for (ByteWriter* file : {&flat, &nested})
        for (int i = 0; i < 2; ++i)
            file->bytes.insert(file->bytes.end(), image.begin(), image.end());
    for (ByteWriter* file : {&flat, &nested}) {
        const std::uint32_t memory = MemoryStats.total;
        C_Collection loaded;
        SetError(0, 0, 0);
        EXPECT_FALSE(LoadFromBytes(loaded, file->bytes));
        EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
        EXPECT_EQ(loaded.count, 0u);
        EXPECT_EQ(loaded.entries, nullptr);
        EXPECT_EQ(MemoryStats.total, memory);
        loaded.DestroyNested();
    }
}

// DestroyNested destroys the entries of nested collections too, at any
// depth, where DestroyAll would only free their tables: the array two
// levels down goes with the rest.
TEST(Collection, DestroyNestedReleasesWhatNestedCollectionsList)
{
    const std::uint32_t memory = MemoryStats.total;
    auto* array = new C_Array();
    ASSERT_TRUE(array->Resize(1000, ArrayPolicy::Exact));
    auto* innermost = new C_Collection();
    innermost->Insert(0, array);
    auto* inner = new C_Collection();
    inner->Insert(0, new C_String("inner"));
    inner->Insert(1, innermost);
    inner->Insert(2, nullptr);
    inner->Insert(3, new C_Collection()); // empty, without a table
    C_Collection outer;
    outer.Insert(0, new C_String("outer"));
    outer.Insert(1, nullptr);
    outer.Insert(2, inner);
    EXPECT_GT(MemoryStats.total, memory);
    outer.DestroyNested();
    EXPECT_EQ(outer.count, 0u);
    EXPECT_EQ(outer.entries, nullptr);
    EXPECT_EQ(MemoryStats.total, memory);
}

// NextPresent finds the next present entry across runs of empty slots of
// every length and alignment, and PresentEntries visits exactly the
// present ones, in order.
TEST(Collection, NextPresentPassesRunsOfEmptySlots)
{
    const std::set<std::uint32_t> present = {0, 7, 8, 9, 15, 16, 63, 64, 65, 1000, 1003};
    C_Collection c;
    C_String s("x");
    constexpr std::uint32_t Slots = 1010;
    for (std::uint32_t i = 0; i < Slots; ++i)
        c.Insert(i, present.count(i) != 0 ? &s : nullptr);
    for (std::uint32_t from = 0; from <= Slots + 2; ++from) {
        auto next = present.lower_bound(from);
        EXPECT_EQ(c.NextPresent(from), next != present.end() ? *next : Slots) << "from " << from;
    }
    std::vector<std::uint32_t> visited;
    C_Collection* list = &c;
    for (std::uint32_t i : PresentEntries(list))
        visited.push_back(i);
    EXPECT_EQ(visited, std::vector<std::uint32_t>(present.begin(), present.end()));

    C_Collection* none = nullptr;
    for (std::uint32_t i : PresentEntries(none))
        ADD_FAILURE() << "an entry " << i << " in no list";
    EXPECT_EQ(C_Collection().NextPresent(0), 0u);
    c.Free();
    c.Init();
}

TEST(Collection, EndlessNestingStopsAtADepthLimit)
{
    ByteWriter deep;
    // Each 6-byte header announces one entry, and that entry is the next header, so the bytes
    // describe 100000 nested collections.
    for (int i = 0; i < 100000; ++i)
        deep.Put<std::uint16_t>(22).Put<std::uint32_t>(1);
    auto* outer = new C_Collection();
    SetError(0, 0, 0);
    EXPECT_TRUE(LoadFromBytes(*outer, deep.bytes));
    EXPECT_EQ(ErrorState.code, -1); // the innermost level refused to go deeper
    int depth = 0;
    for (C_Collection* level = outer; level != nullptr; ++depth) {
        // Deleting a collection leaves its entries alive, so the inner one has to be fetched
        // before its parent goes. A loop does this without recursing.
        auto* inner = static_cast<C_Collection*>(level->At(0));
        delete level;
        level = inner;
    }
    EXPECT_LE(depth, NestingGuard::MaxDepth + 1);
}
