// What the shared smoke program (TargetSmokeMain.cpp) needs of a fuzz
// target beside its LLVMFuzzerTestOneInput: the seeds, in the form the
// target takes them, and a name for the report line. Each target of the
// later kind defines both in its own source file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

std::vector<std::vector<std::uint8_t>> TargetSeeds();
extern const char* const TargetName;
