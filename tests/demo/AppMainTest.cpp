#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MemoryStats.h"
#include "core/Stream.h"
#include "core/String.h"
#include "demo/AppMain.h"
#include "demo/DemoSettings.h"
#include "demo/DemoState.h"
#include "demo/LoadWithReport.h"
#include "gui/Desktop.h"
#include "gui/Widget.h"
#include "image/Image.h"
#include "platform/DataFileSearch.h"
#include "platform/Thread.h"
#include "platform/VirtualKeys.h"
#include "platform/memory/MemoryBackend.h"
#include "support/HostileFiles.h"

namespace {

// The data files the build makes, by their names in the working directory.
const char* const DataFiles[] = {
    "fonts.pak",           "guigfx.pak",          "widgets/form.wgt",        "widgets/frame.wgt",
    "widgets/button.wgt",  "widgets/option.wgt",  "widgets/checkbox.wgt",    "widgets/hscroll.wgt",
    "widgets/vscroll.wgt", "widgets/textbox.wgt", "widgets/scrollspace.wgt",
};

// Runs the demo through the thread table, as the process entry does, on
// the in-memory backend, in a working directory of its own that holds the
// built data files (all of them, or all but some); each pass may script
// input for the next one. Data files are looked for in the working
// directory alone, unless a test names more folders.
class DemoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataFoldersAfterWorking(&noMoreFolders);
        backend = &InstallMemoryBackend();
        previous = std::filesystem::current_path();
        directory = std::filesystem::temp_directory_path() /
            ("velmora_demo_run_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory / "widgets");
        std::filesystem::current_path(directory);
        UseDataFiles({});
    }
    void TearDown() override
    {
        unsetenv("VELMORA_THEME");
        std::string problem;
        SetDataTheme("", problem);
        SetDataFoldersAfterWorking(nullptr);
        SetFrameLoopHooks(nullptr);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }

    // The working directory holds every data file but the ones named.
    void UseDataFiles(std::vector<std::string> missing)
    {
        for (const char* name : DataFiles) {
            const std::filesystem::path file = directory / name;
            std::filesystem::remove(file);
            if (std::find(missing.begin(), missing.end(), name) == missing.end())
                std::filesystem::copy_file(std::filesystem::path(VELMORA_DEMO_DIR) / name, file);
        }
    }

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

    const std::vector<DataFolder> noMoreFolders;
    MemoryBackend* backend = nullptr;
    std::int32_t exitCode = -1;
    std::filesystem::path previous;
    std::filesystem::path directory;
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

// A peak past 2 GiB is printed as the unsigned count it is.
TEST_F(DemoRun, PrintsAPeakPastTwoGibibytesUnsigned)
{
    const std::uint32_t savedPeak = MemoryStats.peak;
    MemoryStats.peak = 0xFC000140u;
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) { backend->InjectKeyStroke(VirtualKeys::Escape); };
    std::string printed = Run(hooks);
    MemoryStats.peak = savedPeak;
    EXPECT_NE(printed.find("\n\nMax use of memory: 4227858752 bytes\n"), std::string::npos)
        << printed;
}

// "Low Velmora", the first option: x 37 to 237, y 555 to 591.
constexpr std::int32_t LowVelmoraX = 137;
constexpr std::int32_t LowVelmoraY = 573;

// A tool's start precision selects its option at start-up, as a click on
// it would: the first frame draws 16-bit heights with "High Velmora"
// selected and "Low Velmora" not, and a click on "Low Velmora" later goes
// back to 8 bits as it does for a user.
TEST_F(DemoRun, AStartPrecisionSelectsItsOptionAndClicksStillChoose)
{
    std::vector<PixelFormat> heightFormats;
    std::vector<void*> heightBuffers;
    std::uint8_t lowAtStart = 1, highAtStart = 0;
    FrameLoopHooks hooks;
    hooks.startPrecision = Precisions::High;
    hooks.afterFrame = [&](int pass) {
        heightFormats.push_back(Demo.heightImage->format);
        heightBuffers.push_back(Demo.heightImage->pixels);
        C_Widget* page = Demo.desktop->page;
        WindowHandle window = DemoWindow();
        if (pass == 0) {
            lowAtStart = page->FindByName("Option1", 0, WidgetTypes::Option, 1)->selected;
            highAtStart = page->FindByName("Option2", 0, WidgetTypes::Option, 1)->selected;
        }
        if (pass == 3) { // handled on passes 4, 5 and 6
            backend->InjectMouseMove(window, LowVelmoraX, LowVelmoraY);
            backend->InjectButton(window, 1, true, LowVelmoraX, LowVelmoraY);
            backend->InjectButton(window, 1, false, LowVelmoraX, LowVelmoraY);
        }
        if (pass == 8)
            backend->InjectClose(window);
    };
    Run(hooks);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(lowAtStart, 0);
    EXPECT_EQ(highAtStart, 1);
    // Pass 9 handles the close request; the pump after it reads the quit.
    ASSERT_EQ(heightFormats.size(), 10u);
    for (std::size_t pass = 0; pass < heightFormats.size(); ++pass)
        EXPECT_EQ(heightFormats[pass], pass < 6 ? PixelFormats::Grey16 : PixelFormats::Grey8)
            << pass;
    // Built once on the first pass: the passes up to the release keep its buffer.
    EXPECT_EQ(heightBuffers[5], heightBuffers[0]);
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

    EXPECT_NE(printed.find(">>>loading < fonts.pak >...done!"), std::string::npos) << printed;
    EXPECT_EQ(rate, 60.0f);
    EXPECT_GE(darkRed, 10); // the most covered pixels of "Fps: 60.000000"
    EXPECT_EQ(outside, 0);
}

TEST_F(DemoRun, StartsWithoutFontsAndSaysSo)
{
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) { backend->InjectKeyStroke(VirtualKeys::Escape); };
    UseDataFiles({"fonts.pak"});
    std::string printed = Run(hooks);
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(printed.find("\nThe file < fonts.pak > cannot be opened"), std::string::npos);
}

// A fonts.pak that is a FIFO without a writer is no file to load: start-up
// reports it as it reports a missing one, instead of waiting for a writer.
TEST_F(DemoRun, StartsWithoutFontsWhenFontsPakIsNoRegularFile)
{
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) { backend->InjectKeyStroke(VirtualKeys::Escape); };
    UseDataFiles({"fonts.pak"});
    ASSERT_EQ(::mkfifo("fonts.pak", 0600), 0);
    std::string printed = Run(hooks);
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(printed.find("\nThe file < fonts.pak > cannot be opened"), std::string::npos);
}

// "High Velmora" is the second option: 200 x 36 with its bottom 9 above
// the frame's bottom edge, 37 right of the first one, which starts 37 from
// the left: x 274 to 474, y 555 to 591.
constexpr std::int32_t HighVelmoraX = 374;
constexpr std::int32_t HighVelmoraY = 573;

TEST_F(DemoRun, ClickingHighVelmoraRebuildsTheMapsOnceWithSixteenBits)
{
    std::vector<std::int32_t> built;
    std::vector<PixelFormat> heightFormats;
    std::uint8_t lowAtStart = 0, highAtStart = 1;
    FrameLoopHooks hooks;
    hooks.elapsedTime = [](int pass) { return pass / 60.0; };
    hooks.afterFrame = [&](int pass) {
        built.push_back(Demo.builtPrecision);
        heightFormats.push_back(Demo.heightImage->format);
        C_Widget* page = Demo.desktop->page;
        if (pass == 0) {
            lowAtStart = page->FindByName("Option1", 0, WidgetTypes::Option, 1)->selected;
            highAtStart = page->FindByName("Option2", 0, WidgetTypes::Option, 1)->selected;
        }
        WindowHandle window = DemoWindow();
        if (pass == 1 || pass == 10) { // a move there, a press and a release
            backend->InjectMouseMove(window, HighVelmoraX, HighVelmoraY);
            backend->InjectButton(window, 1, true, HighVelmoraX, HighVelmoraY);
            backend->InjectButton(window, 1, false, HighVelmoraX, HighVelmoraY);
        }
        if (pass == 20)
            backend->InjectKeyStroke(VirtualKeys::Escape);
    };
    std::string printed = Run(hooks);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(lowAtStart, 1);
    EXPECT_EQ(highAtStart, 0);
    ASSERT_GT(built.size(), 20u);
    EXPECT_EQ(built[0], Precisions::Low);
    EXPECT_EQ(heightFormats[0], PixelFormats::Grey8);
    int rebuilds = 0;
    for (std::size_t pass = 1; pass < built.size(); ++pass)
        if (built[pass] != built[pass - 1]) {
            ++rebuilds;
            EXPECT_EQ(built[pass], Precisions::High);
            EXPECT_EQ(heightFormats[pass], PixelFormats::Grey16);
            EXPECT_EQ(pass, 4u) << "the release is handled on pass 4, after the move and press";
        }
    EXPECT_EQ(rebuilds, 1); // the second click on the selected option changes nothing
    EXPECT_EQ(CountOf(printed, "\n\nMax use of memory: "), 1);
}

// A missing or damaged template ends start-up right after its failure line:
// nothing more is loaded or printed, and AppMain returns 0.
TEST_F(DemoRun, AMissingOrDamagedTemplateEndsStartUpAfterItsFailureLine)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes; // none: the file is missing
    };
    const Case cases[] = {
        {"missing", {}},
        {"cut inside the class id", {0x6D}},
        {"a form where a widget belongs", {0x6E, 0x00, 0x64, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseDataFiles({"widgets/option.wgt"});
        if (!c.bytes.empty()) {
            std::FILE* file = std::fopen("widgets/option.wgt", "wb");
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
            std::fclose(file);
        }
        FrameLoopHooks hooks;
        bool ran = false;
        hooks.afterFrame = [&](int) { ran = true; };
        std::string printed = Run(hooks);
        EXPECT_EQ(exitCode, 0);
        EXPECT_FALSE(ran);
        const std::string failure = "\n>>>loading < widgets/option.wgt >\nThe file < "
                                    "widgets/option.wgt > cannot be opened, contact ";
        const std::size_t at = printed.find(failure);
        ASSERT_NE(at, std::string::npos) << printed;
        // The failure line, then the line naming the folder looked in, last.
        const std::size_t lineEnd = printed.find("\n", at + failure.size());
        ASSERT_NE(lineEnd, std::string::npos);
        EXPECT_EQ(printed.substr(lineEnd - 15, 16), " for assistance\n");
        const std::string ending = c.bytes.empty()
            ? "it is in none of them"
            : "the one in " + directory.string() + " does not load";
        EXPECT_EQ(printed.substr(lineEnd + 1),
                  "Looked for it in " + directory.string() + " (the working folder): " + ending +
                      "\n");
        EXPECT_EQ(printed.find("checkbox.wgt"), std::string::npos);
        EXPECT_EQ(printed.find("Max use of memory"), std::string::npos);
        EXPECT_EQ(Demo.mainWindow, nullptr); // what start-up made is released
        EXPECT_EQ(DemoWindow(), 0u);
    }
}

// Started from a folder without its data files, the demo finds them in
// the folders after the working one (its own folder, the installed data
// folder); with none anywhere, each failure line is followed by the
// folders looked in.
TEST_F(DemoRun, FindsItsDataFilesInTheFoldersAfterTheWorkingOneOrNamesThem)
{
    std::vector<std::string> all(std::begin(DataFiles), std::end(DataFiles));
    UseDataFiles(all);
    const std::vector<DataFolder> elsewhere = {
        {(directory / "nothing").string(), "the program's folder"},
        {VELMORA_DEMO_DIR, "the installed data folder"}};
    SetDataFoldersAfterWorking(&elsewhere);
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) { backend->InjectKeyStroke(VirtualKeys::Escape); };
    std::string found = Run(hooks);
    EXPECT_EQ(CountOf(found, "...done!"), 11) << found;
    EXPECT_EQ(found.find("cannot be opened"), std::string::npos) << found;
    EXPECT_EQ(CountOf(found, "\n\nMax use of memory: "), 1);

    const std::vector<DataFolder> nowhere = {elsewhere[0]};
    SetDataFoldersAfterWorking(&nowhere);
    std::string missing = Run(hooks);
    EXPECT_EQ(exitCode, 0);
    const std::string looked = "Looked for it in " + directory.string() +
        " (the working folder) and " + elsewhere[0].path +
        " (the program's folder): it is in none of them\n";
    for (const char* name : {"fonts.pak", "guigfx.pak", "widgets/form.wgt"})
        EXPECT_NE(missing.find(std::string("\nThe file < ") + name +
                               " > cannot be opened, contact " + SupportContact() +
                               " for assistance\n" + looked),
                  std::string::npos)
            << name << "\n"
            << missing;
}

// VELMORA_THEME=dark takes guigfx.pak and the templates from themes/dark/
// of the data folders, after a line naming the theme; the loading lines are
// those of the default theme, which prints no theme line. An unknown theme
// ends start-up before anything is loaded, with a line naming the themes.
TEST_F(DemoRun, VelmoraThemeChoosesTheThemesFolderOrNamesTheThemes)
{
    std::vector<std::string> all(std::begin(DataFiles), std::end(DataFiles));
    UseDataFiles(all);
    const std::vector<DataFolder> built = {{VELMORA_DEMO_DIR, "the installed data folder"}};
    SetDataFoldersAfterWorking(&built);
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) { backend->InjectKeyStroke(VirtualKeys::Escape); };

    const std::string light = Run(hooks);
    EXPECT_EQ(light.find(">>>theme"), std::string::npos) << light;
    EXPECT_EQ(CountOf(light, "...done!"), 11) << light;

    ASSERT_EQ(setenv("VELMORA_THEME", "dark", 1), 0);
    const std::string dark = Run(hooks);
    EXPECT_NE(dark.find("\n>>>theme < dark >\n>>>loading < fonts.pak >...done!"), std::string::npos)
        << dark;
    EXPECT_EQ(CountOf(dark, "...done!"), 11) << dark;
    EXPECT_EQ(dark.substr(dark.find(">>>loading")), light.substr(light.find(">>>loading")));
    EXPECT_EQ(DataTheme(), "dark");

    ASSERT_EQ(setenv("VELMORA_THEME", "purple", 1), 0);
    const std::string unknown = Run(hooks);
    EXPECT_NE(unknown.find("VELMORA_THEME=purple: there is no theme \"purple\""),
              std::string::npos)
        << unknown;
    EXPECT_NE(unknown.find("the themes are light, dark"), std::string::npos) << unknown;
    EXPECT_EQ(unknown.find(">>>loading"), std::string::npos) << unknown;
}

TEST_F(DemoRun, StartsWithoutGuiGraphics)
{
    UseDataFiles({"guigfx.pak"});
    FrameLoopHooks hooks;
    int passes = 0;
    hooks.afterFrame = [&](int pass) {
        passes = pass + 1;
        if (pass == 1)
            backend->InjectKeyStroke(VirtualKeys::Escape);
    };
    std::string printed = Run(hooks);
    EXPECT_EQ(exitCode, 1);
    EXPECT_GT(passes, 1);
    EXPECT_NE(printed.find("\nThe file < guigfx.pak > cannot be opened"), std::string::npos);
    EXPECT_EQ(CountOf(printed, "\n\nMax use of memory: "), 1);
}

// Whoever loaded a pack owns everything in it: a "fonts.pak" holding a
// collection inside the collection is released whole at shutdown, the
// font that the nested collection lists with its pages included.
TEST_F(DemoRun, ReleasesAFontPackWithANestedCollectionWhole)
{
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) { backend->InjectKeyStroke(VirtualKeys::Escape); };
    const std::uint32_t plain = MemoryStats.total;
    Run(hooks);
    EXPECT_EQ(MemoryStats.total, plain); // the shipped files leave nothing behind

    const std::vector<std::uint8_t> nested =
        HostileFiles::PackWithANestedCollection(VELMORA_DEMO_DIR "/fonts.pak");
    ASSERT_FALSE(nested.empty());
    ASSERT_TRUE(HostileFiles::WriteFileBytes("fonts.pak", nested));
    const std::uint32_t before = MemoryStats.total;
    std::string printed = Run(hooks);
    EXPECT_NE(printed.find(">>>loading < fonts.pak >...done!"), std::string::npos) << printed;
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(MemoryStats.total, before);
}

// An option template of about 240 bytes whose count of children says
// 2^20, none of them in the file: every slot stands for a byte of the file,
// so the count is refused, and the demo's option buttons cloned from it
// have no more child slots to walk on every frame than the shipped
// template gives them (a million each before).
TEST_F(DemoRun, ChildrenThatTheOptionTemplateDoesNotHoldCostNoSlots)
{
    std::uint32_t slots = 0;
    FrameLoopHooks hooks;
    hooks.afterFrame = [&](int) {
        slots = 0;
        C_Widget* page = Demo.desktop->page;
        for (std::uint32_t i = 0; i < page->ChildCount(); ++i)
            if (C_Widget* option = page->ChildAt(i))
                slots = std::max(slots, option->ChildCount());
        backend->InjectKeyStroke(VirtualKeys::Escape);
    };
    Run(hooks);
    const std::uint32_t shipped = slots;
    ASSERT_TRUE(HostileFiles::WriteFileBytes("widgets/option.wgt",
                                             HostileFiles::TemplateWithEmptyChildren(1u << 20)));
    Run(hooks);
    EXPECT_EQ(exitCode, 1);
    EXPECT_LE(slots, shipped);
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
