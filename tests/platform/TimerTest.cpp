// The clock in seconds over the backend's counter or millisecond clock.
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "platform/Timer.h"

namespace {

using TimerTest = PlatformTest;

// Checks that GetTimeSeconds is the backend's counter divided by its frequency, or the millisecond
// clock divided by 1000 when there is no counter. The tests choose the clock source before
// InitTimer, move the virtual clock and compare readings, so no test waits in real time.
TEST_F(TimerTest, TheCounterGivesSecondsAtItsFrequency)
{
    backend->SetCounterFrequency(1 << 24);
    // 3 x 2^24 ticks at 2^24 a second are 3 seconds, and 2^23 more add a half. Powers of two
    // divide exactly in a double, so these two comparisons need no tolerance.
    backend->SetCounter(3 << 24);
    EXPECT_TRUE(InitTimer());
    EXPECT_EQ(GetTimeSeconds(), 3.0);
    backend->AdvanceTicks(1 << 23);
    EXPECT_EQ(GetTimeSeconds(), 3.5);

    backend->SetCounterFrequency(1000000);
    InitTimer();
    double before = GetTimeSeconds();
    backend->AdvanceMilliseconds(16);
    EXPECT_NEAR(GetTimeSeconds() - before, 0.016, 1e-12);
}

TEST_F(TimerTest, WithoutACounterTheMillisecondClockIsUsed)
{
    backend->SetCounterAvailable(false);
    backend->SetMillisecondClock(5000);
    InitTimer();
    double before = GetTimeSeconds();
    EXPECT_DOUBLE_EQ(before, 5.0);
    backend->AdvanceMilliseconds(16);
    EXPECT_NEAR(GetTimeSeconds() - before, 0.016, 1e-9);
}

TEST_F(TimerTest, TheMillisecondClockStaysPositivePastTwoToTheThirtyFirst)
{
    backend->SetCounterAvailable(false);
    InitTimer();
    // This is 8 below 2^31, so 16 ms bring the clock to 0x80000008. Taken as a signed 32-bit
    // number that would be negative; it must read as 2147483.656 seconds.
    backend->SetMillisecondClock(0x7FFFFFF8u);
    double before = GetTimeSeconds();
    backend->AdvanceMilliseconds(16);
    double after = GetTimeSeconds();
    EXPECT_GT(before, 0.0);
    EXPECT_GT(after, before);
    EXPECT_NEAR(after, double(0x80000008u) / 1000.0, 1e-6);

    backend->SetMillisecondClock(0xFFFFFFFFu);
    // 0xFFFFFFFF plus 2 wraps to 1, that is 0.001 seconds: the time steps back here, and a
    // difference taken across the wrap is negative.
    backend->AdvanceMilliseconds(2);
    EXPECT_NEAR(GetTimeSeconds(), 0.001, 1e-9) << "it wraps at 2^32";
}

TEST_F(TimerTest, SleepMovesTheVirtualClock)
{
    InitTimer();
    double before = GetTimeSeconds();
    GetBackend().Sleep(250);
    EXPECT_NEAR(GetTimeSeconds() - before, 0.25, 1e-9);
}

} // namespace
