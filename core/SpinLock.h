// SpinLock: a word taken by an atomic compare-exchange from 0 to 1, sleeping
// one millisecond after every failed try, and released by an atomic
// decrement. Not re-entrant; it has no owner.
#pragma once

#include <atomic>
#include <cstdint>

using SpinLock = std::atomic<std::int32_t>;

void Lock(SpinLock& lock);
void Unlock(SpinLock& lock);

// Holds a SpinLock for the lifetime of a scope.
class SpinLockGuard {
public:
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
