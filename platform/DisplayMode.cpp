/*
 * The request starts from the mode read from the backend, so any fields of DisplayMode besides
 * size and depth go back as they were read instead of at their defaults.
 */
#include "platform/DisplayMode.h"

#include "platform/Backend.h"

bool SetDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel)
{
    PlatformBackend& backend = GetBackend();
    DisplayMode mode;
    if (!backend.GetDisplayMode(mode)) {
        backend.ShowMessageBox("Could Not Enum Display Settings", "Error");
        return false;
    }
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bitsPerPixel;
    if (!backend.ChangeDisplayMode(mode)) {
        backend.ShowMessageBox("Display Mode Not Compatible", "Error");
        backend.PostQuitMessage(0);
    }
    return true;
}
