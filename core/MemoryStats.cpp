/*
 * Keeps the bytes held as one 64-bit sum split over two fields, which each change joins, adjusts
 * and splits again.
 */
#include "core/MemoryStats.h"

MemoryCounters MemoryStats;

namespace {

// Shows what is held in the 32-bit total, the rest aside.
void SetHeld(std::uint64_t held)
{
    // With 4294967300 held, total shows 4294967295 and beyondTotal keeps 5.
    MemoryStats.total = held < UINT32_MAX ? std::uint32_t(held) : UINT32_MAX;
    MemoryStats.beyondTotal = held - MemoryStats.total;
}

std::uint64_t Held() { return std::uint64_t(MemoryStats.total) + MemoryStats.beyondTotal; }

} // namespace

void AddMemory(std::uint32_t bytes)
{
    SetHeld(Held() + bytes);
    if (MemoryStats.total > MemoryStats.peak)
        MemoryStats.peak = MemoryStats.total;
}

void ReleaseMemory(std::uint32_t bytes)
{
    const std::uint64_t held = Held();
    // Releasing more than is held gives 0 instead of wrapping.
    SetHeld(held > bytes ? held - bytes : 0);
}
