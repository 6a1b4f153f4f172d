#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sdl/SdlBackend.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Without a display SDL comes up on a driver that shows nothing, which the
// backend refuses. It must then give back everything SDL took, also what
// SDL keeps per thread (its error text), when that thread ends: the
// sanitizer build's leak check finds anything left.
TEST(SdlBackend, WithoutADisplayRefusesWindowsAndLeavesNothingOfSdlBehind)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
        unsetenv(name);
    std::string failure;
    WindowHandle window = 1;
    std::thread application([&] {
        SdlBackend backend;
        WindowCreateParams params;
        params.title = "no display";
        params.width = 64;
        params.height = 48;
        window = backend.CreateWindow(params);
        failure = backend.LastFailure();
        if (window != 0) {
            backend.DestroyWindow(window);
            return;
        }
        // Asking again does not start SDL again.
        EXPECT_EQ(backend.CreateWindow(params), 0u);
    });
    application.join();
    if (window != 0)
        GTEST_SKIP() << "SDL found a display of its own (a console driver)";
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(SDL_WasInit(0), 0u);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
