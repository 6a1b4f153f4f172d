// Switching the screen's display mode for full-screen use. Called by the
// graphics API on the application thread.
#pragma once

#include <cstdint>

// Switches to width x height at the depth. Returns false, after an error
// message box, when the current mode cannot be read. A refused switch shows
// an error message box and posts the quit message, so the program ends at
// its next message pump; it still returns true.
bool SetDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel);
