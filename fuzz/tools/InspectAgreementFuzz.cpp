// Fuzz target for the agreement of the inspector with the framework's
// loaders. For any bytes, the object their class id makes loads (its Load
// succeeds and the stream's memory budget holds, as LoadObjectFromFile
// judges a file) exactly when the inspector's verdict is not malformed, and
// both stop at the same byte: where the load ended when it succeeded, where
// it failed otherwise. Once the budget is spent the loaders go on reading
// past the charge that failed, which the inspector does not follow; only
// the verdicts are compared then.
#include <cstdio>
#include <span>
#include <string>

#include "core/ClassRegistry.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/TreePrinter.h"

const char* const TargetName = "inspector agreement";

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Planted(Bytes bytes, std::size_t offset, std::uint16_t value)
{
    if (offset + sizeof value <= bytes.size()) {
        bytes[offset] = std::uint8_t(value);
        bytes[offset + 1] = std::uint8_t(value >> 8);
    }
    return bytes;
}

} // namespace

// Every class's seeds, a new object of every class the registry creates as
// it saves itself, and GUI payloads that end early or hold a member of
// another class (which the GUI loaders read on past).
std::vector<Bytes> TargetSeeds()
{
    std::vector<Bytes> seeds = EveryClassSeeds();
    for (unsigned id = 0; id < RegistrySize; ++id)
        if (C_Object* object = CreateObject(ClassId(id))) {
            seeds.push_back(SavedBytesOf(*object));
            delete object;
        }
    seeds.push_back({0x6D, 0x00});
    seeds.push_back({0x67, 0x00, 0x64});
    if (C_Object* widget = CreateObject(ClassIds::Widget)) {
        // The widget's rect, after the marker, the empty decal list and the name.
        seeds.push_back(Planted(SavedBytesOf(*widget), 21, ClassIds::String));
        delete widget;
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string tree;
    std::size_t inspected = 0;
    int verdict = 0;
    {
        TreePrinter printer(&tree);
        verdict = InspectBytes(std::span<const std::uint8_t>(data, size), printer, &inspected);
    }
    C_Stream* stream = CreateMemoryReader(data, std::uint32_t(size));
    if (stream == nullptr)
        return 0;
    C_Object* object = CreateObjectFromStream(stream);
    const bool loaded = object != nullptr && object->Load(stream, 0) && !LoadBudgetSpent(stream);
    const bool agrees = loaded == (verdict != InspectExit::Malformed) &&
        (LoadBudgetSpent(stream) || stream->position == inspected);
    if (!agrees)
        std::fprintf(stderr, "the loader %s at byte %u, the inspector says %s at byte %zu:\n%s",
                     loaded ? "loads" : "fails", stream->position,
                     verdict == InspectExit::Malformed ? "malformed" : "loads", inspected,
                     tree.c_str());
    Require(agrees);
    DestroyLoaded(object);
    ReleaseStream(stream);
    return 0;
}
