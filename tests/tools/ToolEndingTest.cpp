// How the tools and the gallery end when the world fails them, run as
// programs: standard output on a full device, closed, or a pipe nobody
// reads ends them with a nonzero code (and a message, but not for the
// pipe); a termination signal in the middle of a run ends it as the demo
// ends, with a message and exit code 1, every frame written whole or not at
// all; a disk that fills up in the middle of a file leaves nothing under
// its name. A file size limit stands in for the full disk.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "png/PngFile.h"

namespace {

namespace fs = std::filesystem;

const std::string Assets = VELMORA_ASSETS_PROGRAM;
const std::string Capture = VELMORA_CAPTURE_PROGRAM;
const std::string Gallery = VELMORA_GALLERY_PROGRAM;
const std::string Inspect = VELMORA_INSPECT_PROGRAM;

std::string NameOf(const std::string& program) { return fs::path(program).filename().string(); }

// A fresh folder of the test's own for its runs (CTest runs tests side by
// side), removed with the test.
class ToolEnding : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(::testing::TempDir()) / ("velmora-ending-" + std::string(test->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A new folder for one run.
    std::string Fresh(const std::string& name) const
    {
        const fs::path path = folder / name;
        fs::create_directories(path);
        return path.string();
    }
    static ChildOptions InDataFolder(ChildOutput output = ChildOutput::File)
    {
        ChildOptions options;
        options.workingDirectory = VELMORA_DATA_DIR;
        options.output = output;
        return options;
    }

    fs::path folder;
};

// The names in a folder and its subfolders, files only.
std::vector<std::string> FilesIn(const std::string& path)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), path).string());
    return files;
}

} // namespace

// Before, each of these printed nothing and exited with 0, or was killed by
// SIGPIPE.
TEST_F(ToolEnding, LostStandardOutputEndsEveryToolWithANonzeroCode)
{
    struct Program {
        std::string program;
        std::vector<std::string> arguments;
    };
    const Program programs[] = {
        {Inspect, {"fonts.pak"}},
        {Inspect, {"--help"}},
        {Capture, {"--out", "OUT"}},
        {Capture, {"--help"}},
        {Gallery, {"--headless", "--out", "OUT"}},
        {Gallery, {"--help"}},
    };
    struct Output {
        ChildOutput output;
        const char* name;
        const char* message; // what standard error says; none for a closed pipe
    };
    const Output outputs[] = {
        {ChildOutput::DevFull, "full",
         ": cannot write to standard output: No space left on device\n"},
        {ChildOutput::Closed, "closed", ": cannot write to standard output: Bad file descriptor\n"},
        {ChildOutput::ClosedPipe, "pipe", nullptr},
    };
    int run = 0;
    for (const Program& p : programs)
        for (const Output& o : outputs) {
            std::vector<std::string> arguments = p.arguments;
            const std::string out = Fresh("out" + std::to_string(run));
            for (std::string& argument : arguments)
                if (argument == "OUT")
                    argument = out;
            std::string shown = NameOf(p.program) + " " + arguments.front() + " > " + o.name;
            const ChildEnd end = RunChild(p.program, arguments, InDataFolder(o.output),
                                          Fresh("run" + std::to_string(run++)));
            EXPECT_TRUE(end.exited) << shown << ": ended by signal " << end.signal;
            EXPECT_EQ(end.exitCode, 1) << shown << "\n" << end.errors;
            const std::string said = o.message ? NameOf(p.program) + o.message : "";
            EXPECT_EQ(end.errors, said) << shown;
            // The frames were written whole all the same.
            for (const std::string& file : FilesIn(out)) {
                RgbPicture picture;
                EXPECT_TRUE(ReadPng((out + "/" + file).c_str(), picture)) << shown << ": " << file;
            }
        }
}

// A long run that writes a frame every pass, signalled once its first
// frames are out; the windowed gallery on the in-memory backend, once it
// has loaded its files. Before, each was killed where it was, often in the
// middle of a frame (24,576 of its 59,126 bytes under the final name).
TEST_F(ToolEnding, TerminationSignalsEndARunAsTheDemoEndsWithEveryFrameWhole)
{
    std::vector<std::string> everyPass;
    for (int pass = 0; pass < 1000; ++pass) {
        everyPass.push_back("--at");
        everyPass.push_back(std::to_string(pass) + "=0");
    }
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        int signal;
        const char* name;
        const char* ready; // a frame's file name, or a line of standard output
        const char* ended; // the end of the message
    };
    std::vector<Case> cases = {
        {Capture,
         {"--frames", "10000000"},
         SIGTERM,
         "SIGTERM",
         "frame-2.png",
         " of 10000000 passes\n"},
        {Capture,
         {"--frames", "10000000"},
         SIGINT,
         "SIGINT",
         "frame-2.png",
         " of 10000000 passes\n"},
        {Capture,
         {"--frames", "10000000"},
         SIGHUP,
         "SIGHUP",
         "frame-2.png",
         " of 10000000 passes\n"},
        {Gallery,
         {"--headless", "--frames", "10000000"},
         SIGTERM,
         "SIGTERM",
         "frame-2.png",
         " of 10000000 passes\n"},
        {Gallery, {}, SIGTERM, "SIGTERM", "loading widgets/scrollspace.wgt", "\n"},
    };
    for (Case& c : cases) {
        if (c.program == Capture)
            c.arguments.insert(c.arguments.end(), everyPass.begin(), everyPass.end());
        else if (!c.arguments.empty())
            for (int pass = 0; pass < 1000; ++pass) {
                c.arguments.push_back("--capture");
                c.arguments.push_back(std::to_string(pass));
            }
    }
    int run = 0;
    for (const Case& c : cases) {
        const std::string shown =
            NameOf(c.program) + (c.arguments.empty() ? "" : " --frames") + " and " + c.name;
        const std::string out = Fresh("out" + std::to_string(run));
        std::vector<std::string> arguments = c.arguments;
        ChildOptions options = InDataFolder();
        if (!arguments.empty()) {
            arguments.push_back("--out");
            arguments.push_back(out);
        } else {
            options.environment.push_back("VELMORA_PLATFORM=memory");
        }
        ChildProgram child(c.program, arguments, options, Fresh("run" + std::to_string(run++)));
        ASSERT_TRUE(child.Started());
        const std::string ready = c.ready;
        EXPECT_TRUE(ready.ends_with(".png") ? child.WaitForFile(out + "/" + ready)
                                            : child.WaitForOutput(ready))
            << shown << ": not ready";
        child.Signal(c.signal);
        const ChildEnd end = child.Wait();
        EXPECT_TRUE(end.exited) << shown << ": ended by signal " << end.signal;
        EXPECT_EQ(end.exitCode, 1) << shown << "\n" << end.errors;
        const std::string message = NameOf(c.program) + ": ended by " + c.name;
        EXPECT_EQ(end.errors.rfind(message, 0), 0u) << shown << "\n" << end.errors;
        EXPECT_TRUE(end.errors.ends_with(c.ended)) << shown << "\n" << end.errors;
        if (c.program == Capture) {
            EXPECT_NE(end.output.find("\n\nMax use of memory: "), std::string::npos) << shown;
        }
        // Only frames, each whole; no temporary file.
        for (const std::string& file : FilesIn(out)) {
            EXPECT_TRUE(file.starts_with("frame-") && file.ends_with(".png"))
                << shown << ": " << file;
            RgbPicture picture;
            EXPECT_TRUE(ReadPng((out + "/" + file).c_str(), picture))
                << shown << ": " << file << ", " << fs::file_size(out + "/" + file) << " bytes";
        }
    }
}

// Files stop growing at 16 KiB, in the middle of the first frame (59,126
// bytes) or the first glyph page of the asset builder's pictures. Before,
// the cut-off file stayed under its final name (16,384 bytes).
TEST_F(ToolEnding, ADiskThatFillsUpLeavesNoPartialFileUnderItsName)
{
    struct Case {
        std::string program;
        std::vector<std::string> arguments; // OUT: the folder of the run
        const char* message; // a part of standard error
    };
    const Case cases[] = {
        {Capture, {"--out", "OUT"}, "/frame-0.png: cannot be written: File too large\n"},
        {Gallery,
         {"--headless", "--out", "OUT"},
         "/frame-0.png: cannot be written: File too large\n"},
        {Gallery,
         {"--headless", "--scene", "start", "--out", "OUT"},
         "/start.png: cannot be written: File too large\n"},
        {Assets,
         {"--out", "OUT/data", "--png-dir", "OUT/pictures"},
         "/Arial-page0.png: cannot be written: File too large\n"},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string out = Fresh("out" + std::to_string(run));
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments)
            if (argument.starts_with("OUT"))
                argument = out + argument.substr(3);
        const std::string shown = NameOf(c.program) + " " + arguments.front();
        ChildOptions options = InDataFolder();
        options.fileSizeLimit = 16384;
        const ChildEnd end =
            RunChild(c.program, arguments, options, Fresh("run" + std::to_string(run++)));
        EXPECT_TRUE(end.exited) << shown << ": ended by signal " << end.signal;
        EXPECT_EQ(end.exitCode, 1) << shown << "\n" << end.errors;
        EXPECT_NE(end.errors.find(c.message), std::string::npos) << shown << "\n" << end.errors;
        for (const std::string& file : FilesIn(out))
            ADD_FAILURE() << shown << ": " << file << " left, " << fs::file_size(out + "/" + file)
                          << " bytes";
    }
}
