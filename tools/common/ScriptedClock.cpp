/*
 * Advances the in-memory backend's counter one fixed step a pass, and saves a window's client
 * pixels as a PNG.
 */
#include "tools/common/ScriptedClock.h"

#include "image/Image.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "png/PngFile.h"

ScriptedClock::ScriptedClock(MemoryBackend& backend)
    : backend_(backend)
{
    // 60 passes of 100000 ticks make 6,000,000 ticks a second, so one EndPass measures 100000 /
    // 6000000 = 1/60 s.
    backend_.SetCounterFrequency(PassesPerSecond * TicksPerPass);
}

void ScriptedClock::EndPass() { backend_.AdvanceTicks(TicksPerPass); }

bool WriteClientFrame(MemoryBackend& backend, C_Window* window, const std::string& path)
{
    if (window == nullptr)
        return false;
    std::int32_t width = 0, height = 0;
    const std::uint32_t* pixels = backend.ClientPixels(window->platform.window, &width, &height);
    if (pixels == nullptr)
        return false;
    // 0x00RRGGBB words read as PixelFormat 24 with the alpha byte unused.
    C_Image frame;
    // The stride is in bytes: 640 pixels of four bytes give 2560.
    WrapImageMemory(&frame, width, width * 4, height, PixelFormats::Argb8888, PixelFormats::None,
                    const_cast<std::uint32_t*>(pixels));
    return WritePng(frame, path.c_str());
}
