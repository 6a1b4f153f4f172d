// Well-formed objects of every persistent class, saved by the framework,
// used as the starting points of the fuzz runs.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::vector<std::uint8_t>> FuzzSeeds();
