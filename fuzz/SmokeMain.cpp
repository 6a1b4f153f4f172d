// Runs the fuzz target over a fixed, seeded set of damaged object files,
// so that every build (the sanitizer build included) exercises the
// readers without a fuzzing engine. Seeds are well-formed objects saved by
// the framework; each round truncates, flips bytes or plants large counts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> Damage(std::vector<std::uint8_t> bytes, std::mt19937& random)
{
    if (bytes.empty())
        return bytes;
    std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
    switch (random() % 4) {
    case 0: bytes.resize(at(random)); break;
    case 1:
        for (int flips = 1 + random() % 4; flips > 0; --flips)
            bytes[at(random)] ^= std::uint8_t(1u << (random() % 8));
        break;
    case 2: {
        std::size_t where = at(random);
        std::uint32_t huge = random() % 2 ? 0xFFFFFFFFu : 0x7FFFFFF0u;
        for (int i = 0; i < 4 && where + i < bytes.size(); ++i)
            bytes[where + i] = std::uint8_t(huge >> (8 * i));
        break;
    }
    default: bytes[at(random)] = std::uint8_t(random()); break;
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::vector<std::vector<std::uint8_t>> seeds = FuzzSeeds();
    std::mt19937 random(12345);
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (int round = 0; round < rounds; ++round) {
        const auto& seed = seeds[round % seeds.size()];
        std::vector<std::uint8_t> damaged = Damage(seed, random);
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged objects loaded or refused cleanly\n", rounds);
    return 0;
}
