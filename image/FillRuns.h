// Runs of memory set to a repeated pixel at the processor's store limit:
// the core of the image fill, also used for the presentation's margins.
// On x86 processors with AVX2 the runs are written with aligned 32-byte
// stores (16-byte stores leave a large run well below the limit there);
// elsewhere with 16-byte stores. Either way the bytes written are the same.
#pragma once

#include <cstddef>
#include <cstdint>

// True where the processor takes the 32-byte stores (looked up once at
// start-up); clearing it makes every fill take the 16-byte form.
extern bool UseWideFills;

// Repeats a pattern of `patternBytes` bytes over `bytes` bytes from `run`,
// starting with the pattern's first byte and stopping wherever the run
// ends (also inside a pattern). patternBytes divides 16 or 48: 1, 2, 3, 4,
// 6, 8, 12, 16, 24 or 48; other sizes write nothing.
void FillRepeated(std::uint8_t* run, std::size_t bytes, const std::uint8_t* pattern,
                  std::size_t patternBytes);

// The same over `rows` runs of `rowBytes` bytes, each `step` bytes after
// the one before, every run starting with the pattern's first byte.
void FillRepeatedRows(std::uint8_t* first, std::ptrdiff_t step, std::size_t rowBytes,
                      std::size_t rows, const std::uint8_t* pattern, std::size_t patternBytes);

// Sets `count` 32-bit words from `run` to the value.
void FillWords32(std::uint32_t* run, std::size_t count, std::uint32_t value);
