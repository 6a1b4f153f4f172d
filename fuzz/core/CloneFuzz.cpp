// Fuzz target for cloning what was loaded: the object of the class at the
// head of the bytes is loaded (whether the load succeeds or not), cloned,
// and the clone cloned again. Classes whose copies are whole (images,
// arrays, value types, rectangles, circles, glyphs and collections of
// such) must save exactly as their originals, unless the copy failed (an
// image whose buffer holds bytes the file did not store is copied only
// while the file's load budget has room for them); every copy must share
// nothing with its original, which destroying the original first and then
// using the copies shows in the sanitizer build.
#include <algorithm>
#include <memory>

#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"

const char* const TargetName = "clone";

std::vector<std::vector<std::uint8_t>> TargetSeeds() { return EveryClassSeeds(); }

namespace {

// Classes whose Clone copies everything they save. Surfaces leave their
// colour out, fonts their name, widgets their opacity; texts are copied up
// to their first zero byte, while a loaded text keeps the bytes its count
// gave; layers and decals are left to the GUI target.
bool CopiesWhole(C_Object* object)
{
    if (object == nullptr)
        return true;
    constexpr ClassId whole[] = {1, 5, 6, 8, 10, 11, 16, 18, 19, 20, 23, 27};
    const ClassId id = object->GetClassId();
    if (auto* collection = dynamic_cast<C_Collection*>(object)) {
        for (std::uint32_t i = 0; i < collection->count; ++i)
            if (!CopiesWhole(collection->At(i)))
                return false;
        return true;
    }
    return std::find(std::begin(whole), std::end(whole), id) != std::end(whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClassId id = 0;
    if (!HeadClassId(data, size, id))
        return 0;
    C_Object* original = CreateObject(id);
    if (original == nullptr)
        return 0;
    C_Stream* reader = CreateMemoryReader(data, std::uint32_t(size));
    original->Load(reader, 0);
    ReleaseStream(reader);

    std::uint64_t errors = ErrorsStored;
    C_Object* copy = original->Clone();
    const bool whole = CopiesWhole(original) && ErrorsStored == errors;
    const std::vector<std::uint8_t> saved = SavedBytesOf(*original);
    if (copy != nullptr && whole)
        Require(SavedBytesOf(*copy) == saved);
    DestroyLoaded(original);
    if (copy != nullptr) {
        errors = ErrorsStored;
        C_Object* second = copy->Clone();
        const bool secondWhole = whole && ErrorsStored == errors;
        const std::vector<std::uint8_t> copySaved = SavedBytesOf(*copy);
        DestroyLoaded(copy);
        if (second != nullptr && secondWhole)
            Require(SavedBytesOf(*second) == copySaved);
        DestroyLoaded(second);
    }
    return 0;
}
