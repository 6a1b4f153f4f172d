// The command lines of velmora_capture, velmora_gallery, velmora_inspect
// and velmora_assets, run as programs: a table of bad command lines, each
// ending with its program's exit code for bad arguments and a message
// naming the option and the value before anything starts; --help listing
// every option within the help width; scripted runs whose frames match
// the same input written another way (and differ when its order changes);
// and the help text wrapping itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tools/common/CommandLine.h"
#include "tools/common/InputScript.h"
#include "png/PngFile.h"
#include "support/ShellCommand.h"

namespace {

const char* const Capture = VELMORA_CAPTURE_PROGRAM;
const char* const Gallery = VELMORA_GALLERY_PROGRAM;
const char* const Inspect = VELMORA_INSPECT_PROGRAM;
const char* const Assets = VELMORA_ASSETS_PROGRAM;

constexpr int BadArguments = 2; // capture, gallery and assets
constexpr int InspectUsage = 1;

using ProgramRun = ShellRun;

// Runs the program in the folder of the data files, as the README does.
ProgramRun RunProgram(const char* program, const std::vector<std::string>& arguments)
{
    std::string command = "cd " + ShellQuoted(VELMORA_DATA_DIR) + " && " + ShellQuoted(program);
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    command += " 2>&1";
    return RunShellCommand(command);
}

std::string ProgramName(const char* program)
{
    return std::filesystem::path(program).filename().string();
}

// A fresh folder for a test's pictures, removed with the test.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name)
        : path_(std::filesystem::path(::testing::TempDir()) / ("velmora-cli-" + std::string(name)))
    {
        std::filesystem::remove_all(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string operator/(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

RgbPicture ReadPicture(const std::string& path)
{
    RgbPicture picture;
    EXPECT_TRUE(ReadPng(path.c_str(), picture)) << path;
    return picture;
}

bool SamePicture(const RgbPicture& a, const RgbPicture& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

struct BadCommandLine {
    const char* program;
    std::vector<std::string> arguments;
    const char* message; // a part of what the program says
};

const std::vector<BadCommandLine>& BadCommandLines()
{
    static const std::vector<BadCommandLine> cases = {
        // Passes: past the limit, past 32 bits, negative, not whole.
        {Capture, {"--at", "99999999=1"}, "--at 99999999=1: the pass is not a whole number"},
        {Capture, {"--at", "4294967296=0"}, "--at 4294967296=0: the pass"},
        {Capture, {"--at", "-1=0"}, "--at -1=0: the pass"},
        {Capture, {"--at", "x=0"}, "--at x=0: the pass"},
        {Capture, {"--at", "1"}, "--at 1: the value is not PASS=SECONDS"},
        {Capture, {"--click", "4294967296=374,573"}, "--click 4294967296=374,573: the pass"},
        // Frame counts: negative, none, huge, past 64 bits, not whole.
        {Capture, {"--frames", "-1"}, "--frames -1: the number of passes is not a whole number"},
        {Capture, {"--frames", "0"}, "--frames 0: the number of passes"},
        {Capture, {"--frames", "10000001"}, "--frames 10000001: the number of passes"},
        {Capture, {"--frames", "18446744073709551617"}, "--frames 18446744073709551617:"},
        {Capture, {"--frames", "2.5"}, "--frames 2.5:"},
        {Capture, {"--frames", "7x"}, "--frames 7x:"},
        // Times that would reach the bump map.
        {Capture, {"--at", "1=nan"}, "--at 1=nan: the time is not a number of seconds"},
        {Capture, {"--at", "1=inf"}, "--at 1=inf: the time"},
        {Capture, {"--at", "1=-1"}, "--at 1=-1: the time"},
        {Capture, {"--at", "1=1e300"}, "--at 1=1e300: the time"},
        {Capture, {"--at", "1=1.5s"}, "--at 1=1.5s: the time"},
        // Coordinates, sizes and keys of the input options.
        {Capture, {"--click", "1=abc,5"}, "--click 1=abc,5: X is not a whole number"},
        {Capture, {"--move", "1=5,100001"}, "--move 1=5,100001: Y is not"},
        {Capture, {"--press", "1=5, 6"}, "--press 1=5, 6: Y is not"},
        {Capture, {"--resize", "1=100000,100000"}, "--resize 1=100000,100000: W is not"},
        {Capture, {"--key", "1=0x100"}, "--key 1=0x100: the key is not"},
        {Capture, {"--precision", "medium"}, "--precision medium: the precision is low or high"},
        // Unknown options, stray words, missing values.
        {Capture, {"--bogus", "1"}, "--bogus"},
        {Capture, {"stray"}, "not expected: stray"},
        {Capture, {"--frames"}, "--frames"},
        {Capture, {"--frames", "3", "--at"}, "--at"},
        {Gallery, {"--headless", "--capture", "4294967296"}, "--capture 4294967296: the pass"},
        {Gallery, {"--headless", "--capture", "-1"}, "--capture -1: the pass"},
        {Gallery, {"--headless", "--frames", "-5"}, "--frames -5: the number of passes"},
        {Gallery, {"--headless", "--frames", "99999999"}, "--frames 99999999: the number"},
        {Gallery, {"--headless", "--click", "1=81"}, "--click 1=81: the value is not"},
        {Gallery, {"--theme", "purple"}, "--theme purple: there is no theme \"purple\""},
        {Gallery, {"--headless", "--theme", "../widgets"}, "--theme ../widgets: there is no theme"},
        {Gallery, {"--theme", "dark", "--frames", "2"}, "the options need --headless"},
        {Gallery, {"--headless", "--resize", "1=8192,8192"}, "--resize 1=8192,8192: the client"},
        {Gallery, {"--headless", "--scene", "nowhere"}, "--scene nowhere: there is no scene"},
        {Gallery, {"--headless", "--bogus"}, "--bogus"},
        {Gallery, {"--headless", "--out"}, "--out"},
        {Gallery, {"--frames", "3"}, "the options need --headless"},
        {Inspect, {}, "FILE is required"},
        {Inspect, {"a", "b"}, "not expected: b"},
        {Inspect, {"--bogus", "file"}, "--bogus"},
        {Assets, {}, "--out is required"},
        {Assets, {"--out"}, "--out"},
        {Assets, {"--out", ""}, "--out : the folder name is empty"},
        {Assets, {"--out", "/tmp/velmora-assets-never", "--png-dir", ""}, "--png-dir : the folder"},
        {Assets, {"--out", "/tmp/velmora-assets-never", "stray"}, "not expected: stray"},
        {Assets, {"--out", "/tmp/velmora-assets-never", "--bogus", "x"}, "--bogus"},
    };
    return cases;
}

} // namespace

TEST(CommandLine, BadCommandLinesEndBeforeStartUpWithTheBadArgumentsCode)
{
    for (const BadCommandLine& c : BadCommandLines()) {
        std::string shown = ProgramName(c.program);
        for (const std::string& argument : c.arguments)
            shown += " " + argument;
        const ProgramRun run = RunProgram(c.program, c.arguments);
        EXPECT_EQ(run.exit, c.program == Inspect ? InspectUsage : BadArguments) << shown;
        EXPECT_EQ(run.output.rfind(ProgramName(c.program) + ": ", 0), 0u) << shown << "\n"
                                                                          << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << shown << "\n" << run.output;
        EXPECT_NE(run.output.find("--help"), std::string::npos) << shown << "\n" << run.output;
        EXPECT_EQ(run.output.find(">>>loading"), std::string::npos) << shown << "\n" << run.output;
    }
}

TEST(CommandLine, HelpListsEveryOptionWithinTheHelpWidthAndExitsWithZero)
{
    std::vector<std::string> input;
    for (const InputScript::OptionHelp& option : InputScript::Options())
        input.push_back(option.name);
    struct Case {
        const char* program;
        std::vector<std::string> names;
        bool takesInput;
    };
    const Case cases[] = {
        {Capture, {"--frames", "--at", "--precision", "--out"}, true},
        {Gallery,
         {"--headless", "--frames", "--capture", "--scene", "--out", "start", "typed", "held"},
         true},
        {Inspect, {"FILE"}, false},
        {Assets, {"--out", "--png-dir"}, false},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.program, {"--help"});
        const std::string name = ProgramName(c.program);
        EXPECT_EQ(run.exit, 0) << name;
        EXPECT_NE(run.output.find("Usage: " + name), std::string::npos) << run.output;
        std::vector<std::string> names = c.names;
        if (c.takesInput)
            names.insert(names.end(), input.begin(), input.end());
        for (const std::string& option : names)
            EXPECT_NE(run.output.find("  " + option + " "), std::string::npos)
                << name << " does not describe " << option << "\n"
                << run.output;
        std::size_t start = 0;
        for (std::size_t end; (end = run.output.find('\n', start)) != std::string::npos;
             start = end + 1)
            EXPECT_LE(end - start, HelpWidth)
                << name << ": " << run.output.substr(start, end - start);
        EXPECT_EQ(RunProgram(c.program, {"-h"}).output, run.output) << name;
    }
}

// The README's click on "High Velmora", written as one --click, as its
// move, press and release with the run lengthened by --at alone, and with
// the events of the pass in the wrong order.
TEST(CommandLine, CaptureFramesFollowTheScriptAndItsOrderWithinAPass)
{
    ScratchFolder folder("capture");
    const ProgramRun readme = RunProgram(
        Capture,
        {"--frames", "7", "--click", "1=374,573", "--at", "6=1.5", "--out", folder / "readme"});
    ASSERT_EQ(readme.exit, 0) << readme.output;
    EXPECT_NE(readme.output.find("[capture] pass 6 written to"), std::string::npos);
    const ProgramRun spelledOut =
        RunProgram(Capture,
                   {"--at", "6=1.5", "--move", "1=374,573", "--press", "1=374,573", "--release",
                    "1=374,573", "--out", folder / "spelled/out"});
    ASSERT_EQ(spelledOut.exit, 0) << spelledOut.output;
    const ProgramRun reversed =
        RunProgram(Capture,
                   {"--frames", "7", "--at", "6=1.5", "--release", "1=374,573", "--press",
                    "1=374,573", "--move", "1=374,573", "--out", folder / "reversed"});
    ASSERT_EQ(reversed.exit, 0) << reversed.output;

    const RgbPicture clicked = ReadPicture(folder / "readme/frame-6.png");
    EXPECT_EQ(clicked.width, 800);
    EXPECT_EQ(clicked.height, 600);
    EXPECT_TRUE(SamePicture(ReadPicture(folder / "spelled/out/frame-6.png"), clicked));
    // Released before it is pressed, the button stays down: "High Velmora"
    // is never chosen, and the frame shows it.
    EXPECT_FALSE(SamePicture(ReadPicture(folder / "reversed/frame-6.png"), clicked));
}

// --precision high selects "High Velmora" at start-up as the README's click
// on it does: with the mouse left over it, as the click leaves it, the
// frame is the clicked one, the option drawn selected; a later click on
// "Low Velmora" still chooses 8 bits, as it does after the click.
TEST(CommandLine, CapturePrecisionSelectsTheOptionItDraws)
{
    ScratchFolder folder("precision");
    const ProgramRun clicked =
        RunProgram(Capture,
                   {"--frames", "7", "--click", "1=374,573", "--click", "7=137,573", "--at",
                    "6=1.5", "--at", "12=1.5", "--out", folder / "clicked"});
    ASSERT_EQ(clicked.exit, 0) << clicked.output;
    const ProgramRun started =
        RunProgram(Capture,
                   {"--precision", "high", "--move", "1=374,573", "--click", "7=137,573", "--at",
                    "6=1.5", "--at", "12=1.5", "--out", folder / "started"});
    ASSERT_EQ(started.exit, 0) << started.output;
    for (const std::string frame : {"frame-6.png", "frame-12.png"})
        EXPECT_TRUE(SamePicture(ReadPicture(folder / ("started/" + frame).c_str()),
                                ReadPicture(folder / ("clicked/" + frame).c_str())))
            << frame;
}

// The README's gallery click on the second option against the scene that
// scripts the same click; --out makes the folders it names.
TEST(CommandLine, GalleryFramesOfACommandLineMatchTheSceneOfTheSameScript)
{
    ScratchFolder folder("gallery");
    const ProgramRun clicked = RunProgram(
        Gallery,
        {"--headless", "--click", "1=81,119", "--capture", "6", "--out", folder / "clicked/a/b"});
    ASSERT_EQ(clicked.exit, 0) << clicked.output;
    const ProgramRun scene =
        RunProgram(Gallery, {"--headless", "--scene", "option", "--out", folder / "scene"});
    ASSERT_EQ(scene.exit, 0) << scene.output;
    const RgbPicture frame = ReadPicture(folder / "clicked/a/b/frame-6.png");
    EXPECT_EQ(frame.width, 1024);
    EXPECT_TRUE(SamePicture(frame, ReadPicture(folder / "scene/option.png")));
}

TEST(CommandLine, WrapTextBreaksBetweenWordsWithinTheWidth)
{
    struct Case {
        const char* text;
        std::size_t width, indent;
        const char* wrapped;
    };
    const Case cases[] = {
        {"one two three", 80, 0, "one two three"},
        {"one two three", 7, 0, "one two\nthree"},
        {"one two three", 8, 2, "one\n  two\n  three"},
        {"  spaced   out  ", 80, 0, "spaced out"},
        {"a unbreakable b", 5, 0, "a\nunbreakable\nb"},
        {"first\nsecond line", 80, 3, "first\n   second line"},
        {"", 10, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapText(c.text, c.width, c.indent), c.wrapped) << c.text;
}
