// MemoryStats: running total and peak of the bytes held in collection
// tables, array buffers and image buffers. Releases subtract from the total
// directly; the peak never goes down.
#pragma once

#include <cstdint>

struct MemoryCounters {
    std::uint32_t total = 0;
    std::uint32_t peak = 0;
};

extern MemoryCounters MemoryStats;

// Adds a byte count to the total, raising the peak when the total passes it.
void AddMemory(std::uint32_t bytes);
// Subtracts a released buffer's byte count from the total.
void ReleaseMemory(std::uint32_t bytes);
