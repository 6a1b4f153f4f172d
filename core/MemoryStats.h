// MemoryStats: running total and peak of the bytes held in collection
// tables, array buffers and image buffers. Releases subtract from the total
// directly; the peak never goes down. Both counters are 32 bits wide and
// saturate at their largest value instead of wrapping: the bytes held
// beyond what the total can show are kept aside, so that the total is
// exact again once enough is released.
#pragma once

#include <cstdint>

struct MemoryCounters {
    std::uint32_t total = 0;
    std::uint32_t peak = 0;
    std::uint64_t beyondTotal = 0; // bytes held above the largest total
};

extern MemoryCounters MemoryStats;

// Adds a byte count to the total, raising the peak when the total passes it.
void AddMemory(std::uint32_t bytes);
// Subtracts a released buffer's byte count from the total.
void ReleaseMemory(std::uint32_t bytes);
