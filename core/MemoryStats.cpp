#include "core/MemoryStats.h"

MemoryCounters MemoryStats;

void AddMemory(std::uint32_t bytes)
{
    MemoryStats.total += bytes;
    if (MemoryStats.total > MemoryStats.peak)
        MemoryStats.peak = MemoryStats.total;
}

void ReleaseMemory(std::uint32_t bytes) { MemoryStats.total -= bytes; }
