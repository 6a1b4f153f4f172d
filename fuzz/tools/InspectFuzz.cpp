// Fuzz target for the object file inspector: any bytes must print as a
// tree and end either loading (exit 0) or with the error line (exit 2),
// never crash, hang or allocate by a count from the file. That the verdict
// and the bytes read are the framework's loaders' is the agreement target's
// to check (InspectAgreementFuzz.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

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
    return 0;
}
