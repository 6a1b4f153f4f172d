// Shared set-up of the platform tests: a fresh in-memory backend for every
// test, and a log that callbacks write their calls into.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/WindowProcedure.h"
#include "platform/memory/MemoryBackend.h"

inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

template <typename... Arguments> void LogCall(const char* format, Arguments... arguments)
{
    char line[128];
    std::snprintf(line, sizeof line, format, arguments...);
    CallLog().push_back(line);
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = &InstallMemoryBackend(1280, 1024);
        CallLog().clear();
    }

    // Hands every waiting message to its window; returns how many there were.
    int PumpAll()
    {
        int count = 0;
        while (backend->QueuedMessageCount() > 0 && PumpMessage())
            ++count;
        return count;
    }

    MemoryBackend* backend = nullptr;
};

// A window opened at the top-left of the screen with its client area the
// given size.
inline void OpenWindow(C_Window& window, float width = 320, float height = 240)
{
    window.geometry = C_Rect(0, 0, width, height, 0, 0, C_Vector2D());
    window.Open();
}
