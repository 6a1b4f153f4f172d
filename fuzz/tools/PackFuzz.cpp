// Fuzz target for the packer (velmora_pack). An input that begins with "{"
// is a JSON text: packing it ends either with a file that the loaders read
// (exit 0) or with a refusal that says why (exit 2), never a crash, a hang
// or an allocation by a number of the text. Any other input is an object
// file: when it has a text form, encoding that form gives the file's bytes
// exactly, and packing it succeeds.
#include <span>
#include <string>
#include <string_view>

#include "core/ClassRegistry.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/JsonEncoder.h"
#include "tools/inspect/JsonWriter.h"
#include "tools/inspect/TreePrinter.h"
#include "tools/pack/Packer.h"

const char* const TargetName = "packer";

namespace {

using Bytes = std::vector<std::uint8_t>;

void CheckPacking(std::string_view text)
{
    const PackResult result = PackText(text);
    Require(result.exit == PackExit::Success || result.exit == PackExit::Refused);
    if (result.exit == PackExit::Refused) {
        Require(!result.problem.empty() && result.bytes.empty());
        return;
    }
    std::string tree;
    TreePrinter printer(&tree);
    Require(InspectBytes(result.bytes, printer) == InspectExit::Success);
}

Bytes TextOf(const Bytes& bytes)
{
    const TextForm form = WriteTextForm(bytes);
    if (!form.written)
        return {};
    const std::string text = form.document.dump();
    return Bytes(text.begin(), text.end());
}

} // namespace

// The object files of every class, a new object of every class the
// registry creates, and the text forms of them all.
std::vector<Bytes> TargetSeeds()
{
    std::vector<Bytes> seeds = EveryClassSeeds();
    for (unsigned id = 0; id < RegistrySize; ++id)
        if (C_Object* object = CreateObject(ClassId(id))) {
            seeds.push_back(SavedBytesOf(*object));
            delete object;
        }
    const std::size_t files = seeds.size();
    for (std::size_t i = 0; i < files; ++i) {
        Bytes text = TextOf(seeds[i]);
        if (!text.empty())
            seeds.push_back(std::move(text));
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == '{') {
        CheckPacking(std::string_view(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    const Bytes bytes(data, data + size);
    const TextForm form = WriteTextForm(bytes);
    if (!form.written)
        return 0;
    Require(EncodeTextForm(form.document, EntryOrder::AsListed).bytes == bytes);
    // Whatever loads packs again, unless the file its Save writes would not
    // load back (entries that save no bytes), which the packer refuses.
    const PackResult result = PackText(form.document.dump());
    Require(result.exit == PackExit::Success ||
            result.problem.find("does not load back") != std::string::npos);
    return 0;
}
