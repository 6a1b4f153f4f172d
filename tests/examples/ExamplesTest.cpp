// Every example runs headless, as a user would start it, in a folder of its
// own: it must end with exit code 0, print its expected lines (each line of
// expected/NAME.txt is found, in order, within a line of what it printed)
// and, where it draws, save a picture equal to golden/NAME.png. What an
// example with text prints and draws holds only for the data files it was
// made with (golden/data-checksum.txt): when those differ its checks are
// skipped with a message, as the gallery's goldens are. On a mismatch the picture
// and a difference image go to the build's mismatches/ folder;
// VELMORA_EXAMPLES_REGENERATE=1 writes the goldens and the checksum instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png/PngFile.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/GoldenImage.h"

namespace {

namespace fs = std::filesystem;

const std::string ProgramDirectory = VELMORA_EXAMPLES_DIR;
const std::string DataDirectory = VELMORA_DATA_DIR;
const std::string SourceDirectory = VELMORA_EXAMPLES_TEST_DIR;
const std::string OutputDirectory = VELMORA_EXAMPLES_OUTPUT_DIR;
const std::string ChecksumFile = SourceDirectory + "/golden/data-checksum.txt";

struct Example {
    const char* name;
    std::vector<std::string> arguments;
    bool drawsText; // its picture depends on the fonts and GUI images
    bool draws; // it saves NAME.png
};

const Example Examples[] = {
    {"hello_window", {}, true, true},   {"draw_to_png", {}, false, true},
    {"text_layout", {}, true, true},    {"form_with_widgets", {"--headless"}, true, true},
    {"object_files", {}, false, false},
};

bool Regenerating()
{
    const char* flag = std::getenv("VELMORA_EXAMPLES_REGENERATE");
    return flag != nullptr && std::string(flag) == "1";
}

std::string DataChecksum()
{
    std::vector<std::string> files = {"fonts.pak", "guigfx.pak"};
    for (const char* name : {"form", "button", "option", "checkbox", "textbox", "hscroll"})
        files.push_back(std::string("widgets/") + name + ".wgt");
    return ChecksumOfFiles(DataDirectory, files);
}

std::string StoredChecksum()
{
    std::ifstream file(ChecksumFile);
    std::string checksum;
    file >> checksum;
    return checksum;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The first expected line not found, in order, within the printed lines;
// empty when every one was.
std::string MissingLine(const std::vector<std::string>& expected,
                        const std::vector<std::string>& printed)
{
    std::size_t at = 0;
    for (const std::string& want : expected) {
        while (at < printed.size() && printed[at].find(want) == std::string::npos)
            ++at;
        if (at == printed.size())
            return want;
        ++at;
    }
    return {};
}

class ExampleRun : public ::testing::TestWithParam<Example> { };

TEST_P(ExampleRun, PrintsItsLinesAndDrawsItsGolden)
{
    const Example& example = GetParam();
    const fs::path folder = fs::path(::testing::TempDir()) /
        ("velmora-example-" + std::to_string(::getpid()) + "-" + example.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    ChildOptions options;
    options.workingDirectory = folder.string();
    // No display, whatever the test runs under: the examples that open a
    // window fall back to the in-memory backend.
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    const ChildEnd end = RunChild(ProgramDirectory + "/" + example.name, example.arguments, options,
                                  folder.string());
    ASSERT_TRUE(end.exited) << "ended by signal " << end.signal << "\n" << end.errors;
    EXPECT_EQ(end.exitCode, 0) << end.output << end.errors;
    if (example.drawsText && !Regenerating() && StoredChecksum() != DataChecksum())
        GTEST_SKIP() << "the data files differ from the ones the goldens were made with "
                     << "(checksum " << DataChecksum() << ", goldens made with " << StoredChecksum()
                     << "); when the change is meant, run the examples' "
                     << "tests with VELMORA_EXAMPLES_REGENERATE=1 and check the new pictures";

    std::ifstream expectedFile(SourceDirectory + "/expected/" + example.name + ".txt");
    std::stringstream expected;
    expected << expectedFile.rdbuf();
    ASSERT_FALSE(expected.str().empty()) << "no expected lines for " << example.name;
    EXPECT_EQ(MissingLine(Lines(expected.str()), Lines(end.output)), "") << "printed:\n"
                                                                         << end.output;
    if (!example.draws)
        return;

    const std::string picture = (folder / (std::string(example.name) + ".png")).string();
    const std::string golden = SourceDirectory + "/golden/" + example.name + ".png";
    RgbPicture frame;
    ASSERT_TRUE(ReadPng(picture.c_str(), frame)) << "the example saved no picture";
    if (Regenerating()) {
        ASSERT_TRUE(WritePng(frame, golden.c_str())) << golden;
        std::ofstream(ChecksumFile) << DataChecksum() << "\n";
        return;
    }
    RgbPicture expectedPicture;
    ASSERT_TRUE(ReadPng(golden.c_str(), expectedPicture)) << golden;
    const GoldenComparison comparison = CompareWithGolden(frame, expectedPicture);
    if (comparison.same) {
        fs::remove_all(folder);
        return;
    }
    fs::create_directories(OutputDirectory);
    const std::string actual = OutputDirectory + "/" + example.name + "_actual.png";
    const std::string difference = OutputDirectory + "/" + example.name + "_difference.png";
    WritePng(frame, actual.c_str());
    WritePng(comparison.difference, difference.c_str());
    ADD_FAILURE() << example.name << " differs from " << golden << ": " << comparison.problem
                  << "\n  picture: " << actual << "\n  difference: " << difference;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRun, ::testing::ValuesIn(Examples),
                         [](const ::testing::TestParamInfo<Example>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
