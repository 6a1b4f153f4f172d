#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "core/String.h"
#include "demo/AppMain.h"
#include "demo/DemoState.h"
#include "demo/LoadWithReport.h"
#include "image/Image.h"
#include "platform/Thread.h"
#include "platform/VirtualKeys.h"
#include "platform/memory/MemoryBackend.h"

namespace {

// Runs the demo through the thread table, as the process entry does, on
// the in-memory backend; each pass may script input for the next one.
class DemoRun : public ::testing::Test {
protected:
    void SetUp() override { backend = &InstallMemoryBackend(); }
    void TearDown() override { SetFrameLoopHooks(nullptr); }

    // Runs AppMain; returns what it printed.
    std::string Run(FrameLoopHooks hooks)
    {
        SetFrameLoopHooks(&hooks);
        testing::internal::CaptureStdout();
        RegisterThread(AppMain);
        StartThreads();
        exitCode = GetThreadExitCode(0);
        ClearThreadTable();
        return testing::internal::GetCapturedStdout();
    }

    WindowHandle DemoWindow()
    {
        return backend->FindWindowByTitle("High Velmora demo (by Orvandel)");
    }

    MemoryBackend* backend = nullptr;
    std::int32_t exitCode = -1;
};

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(DemoRun, BuildsTheMapsOnceAndEndsWhenEscapeIsReleased)
{
    std::vector<PixelFormat> heightFormats;
    std::vector<std::int32_t> built;
    int passes = 0;
    FrameLoopHooks hooks;
    hooks.elapsedTime = [](int pass) { return pass * 0.25; };
    hooks.afterFrame = [&](int pass) {
        passes = pass + 1;
        heightFormats.push_back(Demo.heightImage->format);
        built.push_back(Demo.builtPrecision);
        if (pass == 0)
            backend->InjectKey(VirtualKeys::Escape, true); // pressing alone goes on
        if (pass == 3)
            backend->InjectKey(VirtualKeys::Escape, false);
    };
    std::string printed = Run(hooks);

    EXPECT_EQ(exitCode, 1);
    // Each pass handles one message: pass 4 handles the release (the window
    // closes and the quit is posted) and still draws; the fifth pump reads
    // the quit and ends the loop.
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(heightFormats.front(), PixelFormats::Grey8);
    EXPECT_EQ(built.front(), Precisions::Low);
    EXPECT_EQ(CountOf(printed, "\n\nMax use of memory: "), 1);
    EXPECT_EQ(printed.find("Max use of memory"), printed.rfind("Max use of memory"));
    EXPECT_EQ(Demo.mainWindow, nullptr); // everything was deleted
}

TEST_F(DemoRun, HighPrecisionRebuildsWithSixteenBitHeights)
{
    std::vector<PixelFormat> heightFormats;
    std::vector<void*> heightBuffers;
    FrameLoopHooks hooks;
    hooks.forcedPrecision = Precisions::High;
    hooks.afterFrame = [&](int pass) {
        heightFormats.push_back(Demo.heightImage->format);
        heightBuffers.push_back(Demo.heightImage->pixels);
        if (pass == 2)
            backend->InjectClose(DemoWindow());
    };
    Run(hooks);
    EXPECT_EQ(exitCode, 1);
    // Pass 3 handles the close request; the pump after it reads the quit.
    ASSERT_EQ(heightFormats.size(), 4u);
    for (PixelFormat format : heightFormats)
        EXPECT_EQ(format, PixelFormats::Grey16);
    // Rebuilt on the first pass only: later passes keep the same buffer.
    EXPECT_EQ(heightBuffers[1], heightBuffers[0]);
    EXPECT_EQ(heightBuffers[3], heightBuffers[0]);
}

TEST_F(DemoRun, PresentsTheBumpOverTheBackground)
{
    std::uint32_t background = 0, inside = 0, leftOfImage = 0, belowImage = 0;
    FrameLoopHooks hooks;
    hooks.elapsedTime = [](int) { return 0.0; };
    hooks.afterFrame = [&](int pass) {
        if (pass != 0)
            return;
        WindowHandle window = DemoWindow();
        background = backend->ClientPixel(window, 10, 10);
        inside = backend->ClientPixel(window, 144, 30); // a flat corner of the lit image
        leftOfImage = backend->ClientPixel(window, 143, 30);
        belowImage = backend->ClientPixel(window, 144, 542);
        backend->InjectKeyStroke(VirtualKeys::Escape);
    };
    Run(hooks);
    EXPECT_EQ(background, 0x80AFD2u);
    EXPECT_EQ(leftOfImage, 0x80AFD2u);
    EXPECT_EQ(belowImage, 0x80AFD2u);
    // The flat normal lit at t = 0: red 177, green 177, blue 177 >> 6 = 2.
    EXPECT_EQ(inside, 0xB1B102u);
}

// With the built "fonts.pak" in the working directory, every pass after
// the first shows the previous pass's rate: one pass lasts exactly 1/60 s
// on a counter that 60 divides, so the read-out is "Fps: 60.000000".
TEST_F(DemoRun, DrawsTheRateReadoutInDarkRedNearTheTopRight)
{
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DEMO_DIR);
    constexpr std::int64_t TicksPerPass = 100000;
    backend->SetCounterFrequency(60 * TicksPerPass);
    float rate = 0;
    int darkRed = 0, outside = 0;
    FrameLoopHooks hooks;
    hooks.elapsedTime = [](int) { return 0.0; };
    hooks.afterFrame = [&](int pass) {
        backend->AdvanceTicks(TicksPerPass);
        if (pass != 1)
            return;
        rate = Demo.framesPerSecond;
        WindowHandle window = DemoWindow();
        for (std::int32_t y = 0; y < 40; ++y)
            for (std::int32_t x = 660; x < 800; ++x) { // right of the lit image
                bool inArea = x >= 700 && y >= 7 && y < 7 + 20;
                std::uint32_t pixel = backend->ClientPixel(window, x, y);
                bool nearlyDarkRed =
                    (pixel >> 16) == 0x80 && ((pixel >> 8) & 0xFF) < 0x40 && (pixel & 0xFF) < 0x40;
                if (nearlyDarkRed)
                    ++(inArea ? darkRed : outside);
            }
        backend->InjectKeyStroke(VirtualKeys::Escape);
    };
    std::string printed = Run(hooks);
    std::filesystem::current_path(previous);

    EXPECT_NE(printed.find(">>>loading < fonts.pak >...done!"), std::string::npos) << printed;
    EXPECT_EQ(rate, 60.0f);
    EXPECT_GE(darkRed, 10); // the most covered pixels of "Fps: 60.000000"
    EXPECT_EQ(outside, 0);
}

TEST_F(DemoRun, StartsWithoutFontsAndSaysSo)
{
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) { backend->InjectKeyStroke(VirtualKeys::Escape); };
    std::string printed = Run(hooks); // the test folder holds no "fonts.pak"
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(printed.find("\nThe file < fonts.pak > cannot be opened"), std::string::npos);
}

TEST(LoadWithReport, PrintsTheLoadingAndTheResultLines)
{
    auto path = std::filesystem::temp_directory_path() / "velmora_report_test.obj";
    C_String saved("abc");
    ASSERT_TRUE(SaveObjectToFile(&saved, path.c_str()));

    C_String loaded;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(LoadWithReport(path.c_str(), &loaded));
    std::string done = testing::internal::GetCapturedStdout();
    EXPECT_EQ(done, "\n>>>loading < " + path.string() + " >...done!");
    EXPECT_STREQ(loaded.c_str(), "abc");

    std::filesystem::remove(path);
    setenv("VELMORA_SUPPORT_CONTACT", "help@example.test", 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadWithReport(path.c_str(), &loaded));
    std::string failed = testing::internal::GetCapturedStdout();
    unsetenv("VELMORA_SUPPORT_CONTACT");
    EXPECT_EQ(failed,
              "\n>>>loading < " + path.string() + " >\nThe file < " + path.string() +
                  " > cannot be opened, contact help@example.test for assistance\n");
}
