// Fuzz target for the object file inspector: any bytes must print as a
// tree and end either read whole (exit 0) or with the error line (exit 2),
// never crash, hang or allocate by a count from the file. A stream that
// the inspector reads whole must also be one the framework's own loader
// reads whole, when the build has the class: the tables follow the loaders
// (unless the load runs out of its memory budget, which the inspector does
// not model).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/Collection.h"
#include "core/Stream.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/TreePrinter.h"

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

bool EndsWithErrorLine(const std::string& tree)
{
    std::size_t start = tree.rfind('\n', tree.size() >= 2 ? tree.size() - 2 : 0);
    start = start == std::string::npos ? 0 : start + 1;
    return tree.compare(start, 16, "error at offset ") == 0;
}

// Collections own only their tables; the harness owns every entry.
void Destroy(C_Object* object)
{
    if (auto* collection = dynamic_cast<C_Collection*>(object)) {
        for (std::uint32_t i = 0; i < collection->count; ++i)
            Destroy(collection->At(i));
        collection->Free();
        collection->Init();
    }
    delete object;
}

void RequireFrameworkReadsWhole(const std::uint8_t* data, std::size_t size)
{
    C_Stream* stream = CreateMemoryReader(data, std::uint32_t(size));
    if (stream == nullptr)
        return;
    C_Object* object = CreateObjectFromStream(stream);
    // The inspector reads sizes, not what they cost: a load that runs out of
    // its memory budget is the one refusal it does not foresee.
    if (object != nullptr) {
        const bool loaded = object->Load(stream, 0);
        if (!LoadBudgetSpent(stream)) {
            Require(loaded);
            Require(stream->position == size);
        }
    }
    Destroy(object);
    ReleaseStream(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string tree;
    int exit = 0;
    {
        TreePrinter printer(&tree);
        exit = InspectBytes(std::span<const std::uint8_t>(data, size), printer);
    }
    Require(exit == InspectExit::Success || exit == InspectExit::Malformed);
    Require((exit == InspectExit::Malformed) == EndsWithErrorLine(tree));
    if (exit == InspectExit::Success)
        RequireFrameworkReadsWhole(data, size);
    return 0;
}
