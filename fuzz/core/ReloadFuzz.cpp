// Fuzz target for loading into an object that already holds data: a u16
// length L, then L bytes loaded into a new object of the class at their
// head, then the rest loaded into that same object. Loading over what the
// first load left (whole, partial or failed) must, when it succeeds, give
// what loading into a new object gives, and bytes of another class must
// leave the object as it was. Collections own only their tables, so their entries are
// destroyed before the second load, as their owners do.
#include <algorithm>
#include <memory>

#include "core/ClassRegistry.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"

const char* const TargetName = "reload";

namespace {

using Bytes = std::vector<std::uint8_t>;

// Some classes load over their fields: a stored field the data does not
// reach keeps the value it had, so for them only the rule for bytes of
// another class applies. The GUI classes (a widget's reset leaves its
// stored fields alone), the font type and the bitmap glyph (a payload of
// another version is accepted with nothing read and nothing reset).
bool LoadsOverItsFields(ClassId id)
{
    return (id >= 101 && id <= 112) || id == ClassIds::FontType || id == ClassIds::BitmapGlyph;
}

bool LoadBytes(C_Object& object, const std::uint8_t* data, std::size_t size)
{
    C_Stream* reader = CreateMemoryReader(data, std::uint32_t(size));
    const bool loaded = object.Load(reader, 0) && !LoadBudgetSpent(reader);
    ReleaseStream(reader);
    return loaded;
}

Bytes Input(const Bytes& first, const Bytes& second)
{
    Bytes input{std::uint8_t(first.size()), std::uint8_t(first.size() >> 8)};
    input.insert(input.end(), first.begin(), first.end());
    input.insert(input.end(), second.begin(), second.end());
    return input;
}

} // namespace

// Every seed over itself, over a truncation of itself, over the next seed,
// and over a payload of its class in another version (which loads with
// nothing read).
std::vector<Bytes> TargetSeeds()
{
    const std::vector<Bytes> objects = EveryClassSeeds();
    std::vector<Bytes> seeds;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Bytes& object = objects[i];
        seeds.push_back(Input(object, object));
        seeds.push_back(Input(Bytes(object.begin(), object.begin() + object.size() / 2), object));
        seeds.push_back(Input(object, objects[(i + 1) % objects.size()]));
        if (object.size() >= 2)
            seeds.push_back(Input(object, Bytes{object[0], object[1], 0, 0}));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t length = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::uint8_t* first = data + 2;
    const std::uint8_t* second = first + length;
    const std::size_t secondSize = size - 2 - length;
    ClassId id = 0;
    if (!HeadClassId(first, length, id))
        return 0;
    std::unique_ptr<C_Object> object(CreateObject(id));
    if (object == nullptr)
        return 0;
    LoadBytes(*object, first, length);
    if (auto* collection = dynamic_cast<C_Collection*>(object.get()))
        DestroyCollectionEntries(*collection);
    const Bytes before = SavedBytesOf(*object);

    const bool loaded = LoadBytes(*object, second, secondSize);
    ClassId secondId = 0;
    if (!HeadClassId(second, secondSize, secondId) || secondId != id) {
        Require(SavedBytesOf(*object) == before);
    } else if (loaded && !LoadsOverItsFields(id)) {
        std::unique_ptr<C_Object> fresh(CreateObject(id));
        Require(LoadBytes(*fresh, second, secondSize));
        Require(SavedBytesOf(*object) == SavedBytesOf(*fresh));
        if (auto* collection = dynamic_cast<C_Collection*>(fresh.get()))
            DestroyCollectionEntries(*collection);
    }
    if (auto* collection = dynamic_cast<C_Collection*>(object.get()))
        DestroyCollectionEntries(*collection);
    return 0;
}
