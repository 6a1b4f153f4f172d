/*
 * Tracks held and peak bytes with atomics instead of a lock.
 */
#include "core/MemoryStats.h"

constinit MemoryCounters MemoryStats;

void AddMemory(std::uint32_t bytes)
{
    const std::uint64_t held = MemoryStats.held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    const std::uint32_t reached = held < UINT32_MAX ? std::uint32_t(held) : UINT32_MAX;
    std::uint32_t peak = MemoryStats.peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop also ends once another thread has stored as
    // much.
    while (reached > peak &&
           !MemoryStats.peak.compare_exchange_weak(peak, reached, std::memory_order_relaxed)) { }
}

void ReleaseMemory(std::uint32_t bytes)
{
    std::uint64_t held = MemoryStats.held.load(std::memory_order_relaxed);
    // Stops at zero instead of wrapping: releasing 10 with 4 held leaves 0.
    while (!MemoryStats.held.compare_exchange_weak(held, held > bytes ? held - bytes : 0,
                                                   std::memory_order_relaxed)) { }
}
