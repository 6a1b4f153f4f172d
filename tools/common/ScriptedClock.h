// ScriptedClock: the clock of a headless run on the in-memory backend. The
// counter runs at a rate that 60 divides and stands still during a pass;
// after each pass it moves on by exactly one 60 Hz frame, so every pass
// measures 1/60 s and time-driven behaviour (timers, auto-repeat) happens
// on the same pass from run to run. Shared by the capture tool and the
// gallery's headless mode; it borrows the backend.
#pragma once

#include <cstdint>
#include <string>

class MemoryBackend;
class C_Window;

class ScriptedClock {
public:
    static constexpr int PassesPerSecond = 60;
    // Counter ticks in one pass: a whole number, so that a pass's measured
    // duration is exactly 1/60 s.
    static constexpr std::int64_t TicksPerPass = 100000;

    // Sets the backend's counter rate.
    explicit ScriptedClock(MemoryBackend& backend);

    // Moves the counter on by one pass.
    void EndPass();
    // The elapsed time of a pass counted from 0 at 60 Hz.
    static double PassTime(int pass) { return pass / double(PassesPerSecond); }

private:
    MemoryBackend& backend_;
};

// Writes the presented client area of the window as a PNG file at the
// path. False when the window has no client pixels or the file cannot be
// written.
bool WriteClientFrame(MemoryBackend& backend, C_Window* window, const std::string& path);
