// Runs the inspector fuzz target over seeded damage of well-formed object
// files, so that every build exercises the inspector without a fuzzing
// engine: the core seeds, an image with a palette, a surface with two
// channels, a font with glyphs and a page, and a widget template built byte
// by byte (decal list, layers, children).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzCorpus.h"
#include "fuzz/FuzzDamage.h"
#include "fuzz/FuzzSeeds.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/TreePrinter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using Bytes = std::vector<std::uint8_t>;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::vector<Bytes> seeds = EveryClassSeeds();
    if (const char* directory = SeedDirectory(argc, argv))
        return WriteSeedFiles(directory, seeds);
    // The seeds themselves must read whole, or the damage would start
    // from a malformed file.
    for (const Bytes& seed : seeds) {
        std::string tree;
        TreePrinter printer(&tree);
        if (InspectBytes(seed, printer) != InspectExit::Success) {
            printer.Flush();
            std::printf("a seed does not read whole:\n%s", tree.c_str());
            return 1;
        }
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    }
    std::mt19937 random(4242);
    for (int round = 0; round < rounds; ++round) {
        const Bytes damaged =
            DamageBytes(seeds[round % seeds.size()], random, {0xFFFFFFFFu, 0x7FFFFFF0u});
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged files inspected cleanly\n", rounds);
    return 0;
}
