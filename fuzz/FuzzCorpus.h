// The seed corpus of a fuzz target, written by its smoke program: given
// "--write-seeds DIR" it writes every seed, as the target takes it, into a
// file of DIR (seed-000, seed-001, ...) for a fuzzing engine to start from,
// instead of running the smoke rounds. `make fuzz` calls it for each target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The DIR of "--write-seeds DIR", or none.
inline const char* SeedDirectory(int argc, char** argv)
{
    return argc > 2 && std::strcmp(argv[1], "--write-seeds") == 0 ? argv[2] : nullptr;
}

// Writes the seeds into the directory, which must exist; the exit code of
// the smoke program: 0, or 1 when a file cannot be written.
inline int WriteSeedFiles(const char* directory,
                          const std::vector<std::vector<std::uint8_t>>& seeds)
{
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed-%03zu", i);
        const std::string path = std::string(directory) + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file != nullptr &&
            std::fwrite(seeds[i].data(), 1, seeds[i].size(), file) == seeds[i].size();
        if (file == nullptr || std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), directory);
    return 0;
}
