// MemoryStats: running total and peak of the bytes held in collection
// tables, array buffers and image buffers. Releases subtract from the total
// directly; the peak never goes down. Both counters are 32 bits wide and
// saturate at their largest value instead of wrapping: the bytes held
// beyond what the total can show are kept aside, so that the total is
// exact again once enough is released.
//
// Any thread may add and release: what is held is one atomic 64-bit count,
// which the total shows, and the peak rises by compare-exchange to every
// total an addition reached. A program on one thread sees the numbers that
// plain counters would give.
#pragma once

#include <atomic>
#include <cstdint>

// The 32-bit total of a count of bytes held: the count, or the largest
// value when the count is larger. Reads as a number.
class MemoryTotal {
public:
    // Shows the count; the count must outlive it.
    constexpr explicit MemoryTotal(const std::atomic<std::uint64_t>& held)
        : held_(held)
    {
    }
    // The count, or UINT32_MAX when it is larger.
    operator std::uint32_t() const
    {
        const std::uint64_t held = held_.load(std::memory_order_relaxed);
        return held < UINT32_MAX ? std::uint32_t(held) : UINT32_MAX;
    }

private:
    const std::atomic<std::uint64_t>& held_;
};

// The counters behind MemoryStats.
struct MemoryCounters {
    std::atomic<std::uint64_t> held{0}; // every byte held, also those beyond the largest total
    // The bytes held now, saturating at 32 bits.
    MemoryTotal total{held};
    // The largest total reached since the program started; it never goes down.
    std::atomic<std::uint32_t> peak{0};
};

// The process's counters.
extern constinit MemoryCounters MemoryStats;

// Adds a byte count to the total, raising the peak when the total passes it.
void AddMemory(std::uint32_t bytes);
// Subtracts a released buffer's byte count from the total.
void ReleaseMemory(std::uint32_t bytes);
