/*
 * Turns a backend clock reading into seconds by one stored factor, which InitTimer sets together
 * with the choice of clock.
 */
#include "platform/Timer.h"

#include <cstdint>

#include "platform/Backend.h"

namespace {

struct ClockState {
    bool counterAvailable = false;
    // Until InitTimer runs the millisecond clock is read, so early readings
    // are still times.
    double secondsPerTick = 0.001;
};

ClockState Clock;

} // namespace

bool InitTimer()
{
    std::int64_t frequency = 0;
    if (GetBackend().QueryCounterFrequency(frequency) && frequency > 0) {
        Clock.counterAvailable = true;
        // A frequency of 10,000,000 gives 0.0000001, so 25,000,000 ticks read as 2.5 seconds.
        Clock.secondsPerTick = 1.0 / double(frequency);
    } else {
        Clock.counterAvailable = false;
        Clock.secondsPerTick = 0.001;
    }
    return true;
}

double GetTimeSeconds()
{
    PlatformBackend& backend = GetBackend();
    if (Clock.counterAvailable)
        return double(backend.QueryCounter()) * Clock.secondsPerTick;
    return double(backend.Milliseconds()) * Clock.secondsPerTick;
}
