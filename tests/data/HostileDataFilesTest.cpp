// The demo (through the capture tool) and the gallery run as the programs
// they are, each with one hostile data file, made here, in place of a
// shipped one, in a folder of their own:
//   - a template whose extra objects hold an image of 64 MiB that the file
//     does not store (about 270 bytes), in place of each template: the
//     gallery clones its button 33 times, and every clone used to copy the
//     image (2.2 GB of resident memory);
//   - a template whose count of children says 2^20, none of them in its
//     240 bytes, in place of the button and of the option template;
//   - "fonts.pak" and "guigfx.pak" holding a collection inside their
//     collection, which a release that does not descend leaks.
// Each run must end as a run with the shipped files does, with its peak
// resident memory (GNU time's) under 64 MiB in the plain build, and without
// any report of the sanitizers (LeakSanitizer's included) in the sanitizer
// builds, whose memory says nothing about the programs'. In the plain build
// the runs have 1 GiB of address space, so that a fault takes no more of
// the machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
#include "support/HostileFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The sanitizers' shadow memory makes resident memory say nothing of the
// programs', and needs more address space than the runs are given.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

constexpr std::uint64_t MostResidentKiB = 64 * 1024;
constexpr std::uint64_t AddressSpaceKiB = 1024 * 1024;

template <typename Widget> Bytes RowlessImageTemplate()
{
    Widget widget;
    return HostileFiles::TemplateWithARowlessImage(widget);
}

Bytes NestedPack(const char* name)
{
    return HostileFiles::PackWithANestedCollection(std::string(VELMORA_DATA_DIR) + "/" + name);
}

struct HostileFile {
    const char* label; // in the test names
    const char* replaces;
    Bytes (*make)();
};

const HostileFile HostileFilesList[] = {
    {"rowless_form", "widgets/form.wgt", RowlessImageTemplate<C_Form>},
    {"rowless_frame", "widgets/frame.wgt", RowlessImageTemplate<C_Form>},
    {"rowless_button", "widgets/button.wgt", RowlessImageTemplate<C_Widget>},
    {"rowless_option", "widgets/option.wgt", RowlessImageTemplate<C_Widget>},
    {"rowless_checkbox", "widgets/checkbox.wgt", RowlessImageTemplate<C_Widget>},
    {"rowless_hscroll", "widgets/hscroll.wgt", RowlessImageTemplate<C_ScrollBar>},
    {"rowless_vscroll", "widgets/vscroll.wgt", RowlessImageTemplate<C_ScrollBar>},
    {"rowless_textbox", "widgets/textbox.wgt", RowlessImageTemplate<C_TextBox>},
    {"rowless_scrollspace", "widgets/scrollspace.wgt", RowlessImageTemplate<C_Widget>},
    {"empty_children_button", "widgets/button.wgt",
     [] { return HostileFiles::TemplateWithEmptyChildren(1u << 20); }},
    {"empty_children_option", "widgets/option.wgt",
     [] { return HostileFiles::TemplateWithEmptyChildren(1u << 20); }},
    {"nested_fonts", "fonts.pak", [] { return NestedPack("fonts.pak"); }},
    {"nested_guigfx", "guigfx.pak", [] { return NestedPack("guigfx.pak"); }},
};

const char* const ShippedFiles[] = {
    "fonts.pak",           "guigfx.pak",          "widgets/form.wgt",        "widgets/frame.wgt",
    "widgets/button.wgt",  "widgets/option.wgt",  "widgets/checkbox.wgt",    "widgets/hscroll.wgt",
    "widgets/vscroll.wgt", "widgets/textbox.wgt", "widgets/scrollspace.wgt",
};

enum class Program { Demo, Gallery };

struct RunCase {
    const HostileFile* file;
    Program program;
};

std::vector<RunCase> RunCases()
{
    std::vector<RunCase> cases;
    for (const HostileFile& file : HostileFilesList)
        for (Program program : {Program::Demo, Program::Gallery})
            cases.push_back({&file, program});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<RunCase>& info)
{
    return std::string(info.param.program == Program::Demo ? "demo_" : "gallery_") +
        info.param.file->label;
}

void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << (c.program == Program::Demo ? "the demo" : "the gallery") << " with " << c.file->label
         << " as " << c.file->replaces;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HostileDataRun : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override
    {
        if (!SanitizerBuild && !std::filesystem::exists("/usr/bin/time"))
            GTEST_SKIP() << "GNU time (/usr/bin/time) is needed for the resident memory";
        directory = std::filesystem::temp_directory_path() /
            ("velmora_hostile_" + std::to_string(::getpid()) + "_" + CaseName({GetParam(), 0}));
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory / "widgets");
        for (const char* name : ShippedFiles)
            std::filesystem::copy_file(std::filesystem::path(VELMORA_DATA_DIR) / name,
                                       directory / name);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // Runs the program in the folder for a few passes; its exit code.
    int Run()
    {
        const bool demo = GetParam().program == Program::Demo;
        std::string command = "cd '" + directory.string() + "' && ";
        if (!SanitizerBuild)
            command +=
                "ulimit -v " + std::to_string(AddressSpaceKiB) + " && /usr/bin/time -f %M -o rss ";
        command += demo
            ? std::string("'" VELMORA_CAPTURE_PROGRAM "' --frames 3 --out frames")
            : std::string("'" VELMORA_GALLERY_PROGRAM "' --headless --frames 3 --out frames");
        command += " > output.txt 2>&1";
        const int status = std::system(command.c_str());
        output = ReadText(directory / "output.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path directory;
    std::string output;
};

TEST_P(HostileDataRun, EndsAsWithTheShippedFilesWithinItsMemory)
{
    const HostileFile& file = *GetParam().file;
    const Bytes bytes = file.make();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(HostileFiles::WriteFileBytes((directory / file.replaces).string(), bytes));
    const int exitCode = Run();
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
    if (SanitizerBuild)
        return;
    const std::string rss = ReadText(directory / "rss");
    ASSERT_FALSE(rss.empty()) << output;
    EXPECT_LT(std::stoull(rss), MostResidentKiB) << "KiB of resident memory at the most";
}

INSTANTIATE_TEST_SUITE_P(Programs, HostileDataRun, ::testing::ValuesIn(RunCases()), CaseName);

} // namespace
