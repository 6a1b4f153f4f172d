// The process-wide clock in seconds for frame timing: the backend's
// high-resolution counter when it has one, else its millisecond clock.
// InitTimer runs once on the application thread before the clock is read;
// afterwards the clock is only read.
#pragma once

// Chooses the counter or the millisecond clock; returns true.
bool InitTimer();

// The current time in seconds; only differences are meaningful. The
// millisecond clock is read as an unsigned 32-bit value, so times stay
// positive and increasing until it wraps at 2^32 milliseconds.
double GetTimeSeconds();
