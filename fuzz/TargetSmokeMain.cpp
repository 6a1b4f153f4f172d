// The smoke run shared by the fuzz targets that declare their seeds in
// FuzzTarget.h: every seed once, then seeded rounds of damage (truncation,
// flipped bits, planted counts and marker bytes), so that every build, the
// sanitizer build included, runs the target without a fuzzing engine. With
// "--write-seeds DIR" it writes the seeds for `make fuzz` instead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "fuzz/FuzzCorpus.h"
#include "fuzz/FuzzDamage.h"
#include "fuzz/FuzzTarget.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::vector<std::vector<std::uint8_t>> seeds = TargetSeeds();
    if (const char* directory = SeedDirectory(argc, argv))
        return WriteSeedFiles(directory, seeds);
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    std::mt19937 random(31337);
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::uint8_t> damaged = DamageBytes(
            seeds[round % seeds.size()], random,
            {0xFFFFFFFFu, 0x7FFFFFF0u, 0x04000000u, 0x10000u, 0u, 1u, 0x7Fu, 0x80u, 0x81u, 100u});
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged inputs of the %s target handled cleanly\n", rounds, TargetName);
    return 0;
}
