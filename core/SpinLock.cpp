/*
 * Waits by polling; acquire pairs with release, so each holder sees the previous holder's writes.
 */
#include "core/SpinLock.h"

#include <chrono>
#include <thread>

void Lock(SpinLock& lock)
{
    for (;;) {
        // Reset for each try, since a failed exchange overwrites it.
        std::int32_t expected = 0;
        if (lock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Unlock(SpinLock& lock) { lock.fetch_sub(1, std::memory_order_release); }
