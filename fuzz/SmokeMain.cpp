// Runs the fuzz target over a fixed, seeded set of damaged object files,
// so that every build (the sanitizer build included) exercises the
// readers without a fuzzing engine. Seeds are well-formed objects saved by
// the framework; each round truncates, flips bytes or plants large counts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "fuzz/FuzzCorpus.h"
#include "fuzz/FuzzDamage.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::vector<std::vector<std::uint8_t>> seeds = FuzzSeeds();
    if (const char* directory = SeedDirectory(argc, argv))
        return WriteSeedFiles(directory, seeds);
    std::mt19937 random(12345);
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (int round = 0; round < rounds; ++round) {
        const auto& seed = seeds[round % seeds.size()];
        std::vector<std::uint8_t> damaged = DamageBytes(seed, random, {0xFFFFFFFFu, 0x7FFFFFF0u});
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged objects loaded or refused cleanly\n", rounds);
    return 0;
}
