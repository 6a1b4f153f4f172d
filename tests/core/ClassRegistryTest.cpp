#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Object.h"
#include "core/SpinLock.h"
#include "core/String.h"
#include "support/StreamBytes.h"

std::uint32_t* RegistryGuardForTesting();
ObjectFactory* RegistryFactoriesForTesting();

// Every id the core layer registers creates an object that answers it.
// A factory lost at link time (an object file dropped from the static
// library) shows up here as none.
TEST(ClassRegistry, EveryCoreClassIsCreatedUnderItsOwnId)
{
    for (unsigned id : {1, 10, 11, 13, 16, 18, 19, 20, 21, 22, 23, 24, 26, 27}) {
        std::unique_ptr<C_Object> object(CreateObject(id));
        ASSERT_NE(object, nullptr) << "id " << id;
        EXPECT_EQ(object->GetClassId(), id);
    }
}

namespace {
struct Base : C_Object { };
struct Derived : Base { };
struct Other : C_Object { };
} // namespace

// ObjectAs answers as dynamic_cast does: the object itself for its own
// class and a class it derives from, none for another class or none.
TEST(ObjectAs, AnswersAsDynamicCast)
{
    Base base;
    Derived derived;
    Other other;
    EXPECT_EQ(ObjectAs<Base>(&base), &base);
    EXPECT_EQ(ObjectAs<Base>(&derived), static_cast<Base*>(&derived));
    EXPECT_EQ(ObjectAs<Derived>(&derived), &derived);
    EXPECT_EQ(ObjectAs<Derived>(&base), nullptr);
    EXPECT_EQ(ObjectAs<Base>(&other), nullptr);
    EXPECT_EQ(ObjectAs<Base>(nullptr), nullptr);
    EXPECT_EQ(ObjectAs<C_Object>(&other), &other);
}

TEST(ClassRegistry, UnregisteredAndOutOfRangeIdsCreateNothing)
{
    EXPECT_EQ(CreateObject(126), nullptr); // the desktop is never created from a stream
    EXPECT_EQ(CreateObject(4095), nullptr);
    EXPECT_EQ(CreateObject(4096), nullptr);
    EXPECT_EQ(CreateObject(70000), nullptr);
}

TEST(ClassRegistry, InitAgainKeepsEntriesAndABrokenGuardClearsThem)
{
    std::vector<ObjectFactory> saved(RegistryFactoriesForTesting(),
                                     RegistryFactoriesForTesting() + RegistrySize);
    InitRegistry();
    std::unique_ptr<C_Object> kept(CreateObject(ClassIds::String));
    EXPECT_NE(kept, nullptr);

    std::uint32_t* guard = RegistryGuardForTesting();
    for (int word = 0; word < 4; ++word) {
        RegisterClass<C_String>(ClassIds::String);
        std::uint32_t sentinel = guard[word];
        guard[word] ^= 1;
        InitRegistry();
        EXPECT_EQ(CreateObject(ClassIds::String), nullptr) << "guard word " << word;
        EXPECT_EQ(guard[word], sentinel);
    }
    std::copy(saved.begin(), saved.end(), RegistryFactoriesForTesting());
}

TEST(ErrorState, SpecificCodeIsFollowedByTheGenericOne)
{
    EXPECT_EQ(SetError(14, 0, 0), 14);
    EXPECT_EQ(ErrorState.code, 14);
    EXPECT_FALSE(Fail(ErrorCodes::OutOfMemory));
    EXPECT_EQ(ErrorState.code, -1);
}

// Each thread has its own record, and counts only its own stores.
TEST(ErrorState, EveryThreadKeepsItsOwnRecord)
{
    Fail(ErrorCodes::UnknownPixelFormat);
    const std::uint64_t stored = ErrorsStored;
    ErrorRecord seen;
    std::uint64_t storedThere = 0;
    std::thread([&] {
        seen = ErrorState;
        SetError(ErrorCodes::NoPixelMemory, 1, 2);
        storedThere = ErrorsStored;
    }).join();
    EXPECT_EQ(seen.code, 0); // a new thread starts clean
    EXPECT_EQ(storedThere, 1u);
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_EQ(ErrorsStored, stored);
}

TEST(ErrorState, LoadOfAnotherClassIdFails)
{
    C_String string("keep");
    ByteWriter other;
    other.Put<std::uint16_t>(ClassIds::Array).Put<std::uint64_t>(0);
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(string, other.bytes));
    EXPECT_EQ(ErrorState.code, -1);
    EXPECT_STREQ(string.c_str(), "keep");
}

TEST(ErrorState, LoadOfALoneByteFails)
{
    // The low byte of the string's id alone is no id.
    C_String string("keep");
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(string, {std::uint8_t(ClassIds::String)}));
    EXPECT_EQ(ErrorState.code, -1);
    EXPECT_STREQ(string.c_str(), "keep");
}

TEST(MemoryStats, PeakNeverFallsAndTotalReturns)
{
    std::uint32_t before = MemoryStats.total;
    AddMemory(1000);
    std::uint32_t peak = MemoryStats.peak;
    EXPECT_GE(peak, before + 1000);
    ReleaseMemory(1000);
    EXPECT_EQ(MemoryStats.total, before);
    EXPECT_EQ(MemoryStats.peak, peak);
}

// Past 4 GiB held the counters stay at their largest value instead of
// wrapping to a small one, and the total is exact again once enough of it
// has been released.
TEST(MemoryStats, CountersSaturateInsteadOfWrapping)
{
    const std::uint32_t savedPeak = MemoryStats.peak;
    constexpr std::uint32_t Half = 0x80000000u;
    const std::uint32_t before = MemoryStats.total;
    AddMemory(Half);
    AddMemory(Half);
    AddMemory(Half);
    EXPECT_EQ(MemoryStats.total, UINT32_MAX);
    EXPECT_EQ(MemoryStats.peak, UINT32_MAX);
    ReleaseMemory(Half);
    ReleaseMemory(Half);
    EXPECT_EQ(MemoryStats.total, before + Half);
    EXPECT_EQ(MemoryStats.peak, UINT32_MAX);
    ReleaseMemory(Half);
    EXPECT_EQ(MemoryStats.total, before);
    MemoryStats.peak = savedPeak;
}

// Threads adding and releasing at once lose nothing, also while what is
// held crosses the largest total back and forth: once all have added, the
// counters show the saturated total, and once all have released, the total
// is exact again.
TEST(MemoryStats, ThreadsAddingAndReleasingAtOnceKeepTheCountsExact)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 20000;
    constexpr std::uint32_t Large = 0x50000000u; // four of them pass 4 GiB
    const std::uint32_t savedPeak = MemoryStats.peak;
    const std::uint32_t before = MemoryStats.total;
    std::atomic<int> added{0}, checked{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                AddMemory(24);
                AddMemory(Large);
                ReleaseMemory(Large);
                ReleaseMemory(24);
            }
            AddMemory(Large);
            added.fetch_add(1);
            while (checked.load() == 0)
                std::this_thread::yield();
            ReleaseMemory(Large);
        });
    while (added.load() < Threads)
        std::this_thread::yield();
    EXPECT_EQ(MemoryStats.total, UINT32_MAX);
    EXPECT_EQ(MemoryStats.peak, UINT32_MAX);
    checked.store(1);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(MemoryStats.total, before);
    MemoryStats.peak = savedPeak;
}

TEST(SpinLock, IsExclusiveAndReleasedByDecrement)
{
    SpinLock lock{0};
    Lock(lock);
    EXPECT_EQ(lock.load(), 1);
    std::int32_t expected = 0;
    EXPECT_FALSE(lock.compare_exchange_strong(expected, 1));
    Unlock(lock);
    EXPECT_EQ(lock.load(), 0);
}
