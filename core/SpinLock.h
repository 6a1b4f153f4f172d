// SpinLock: a word taken by an atomic compare-exchange from 0 to 1, sleeping
// one millisecond after every failed try, and released by an atomic
// decrement. Not re-entrant; it has no owner.
#pragma once

#include <atomic>
#include <cstdint>

using SpinLock = std::atomic<std::int32_t>;

// Takes the lock, waiting as long as another holder has it.
void Lock(SpinLock& lock);
// Releases the lock; only its holder may.
void Unlock(SpinLock& lock);

// Holds a SpinLock for the lifetime of a scope.
class SpinLockGuard {
public:
    // Takes the lock until the guard goes out of scope.
    explicit SpinLockGuard(SpinLock& lock)
        : lock_(lock)
    {
        Lock(lock_);
    }
    ~SpinLockGuard() { Unlock(lock_); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock& lock_;
};
