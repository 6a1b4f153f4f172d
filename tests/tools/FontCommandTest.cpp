// velmora_assets font, run as a program: a table of bad command lines, each
// ending with exit code 2 and a message before anything is rendered (or 1
// and a message when the face is not what it was said to be), and a good
// run on a Debian face whose file the framework's own loader reads back and
// draws text with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/Channel.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "render/TextShortcuts.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"
#include "tools/common/CommandLine.h"
#include "support/ShellCommand.h"

namespace {

namespace fs = std::filesystem;

// The tests run the built program through the shell and judge it by its exit code and by the text
// it prints. The fixture gives a test its own folder, and Out() names the font file inside it, so
// whether that file exists shows how far a run got. Good() supplies a complete command line to
// which a bad case appends its fault. The last test continues inside the test process: it loads
// the written file, compares the variant lists, then binds the font to a graphic api and counts
// the pixels a text leaves in the frame.
const std::string Assets = VELMORA_ASSETS_PROGRAM;
const std::string Regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string Bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

using AssetsRun = ShellRun;

AssetsRun RunAssets(const std::vector<std::string>& arguments)
{
    // Quoting keeps an argument whole through the shell: "My Sans" stays one argument, and the
    // empty name of a bad case still arrives as an argument.
    std::string command = ShellQuoted(Assets);
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    // Left unquoted so that the shell acts on it: error messages land in the same output that the
    // tests search.
    command += " 2>&1";
    return RunShellCommand(command);
}

class FontCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name in the path keeps tests that share the temporary directory apart.
        folder_ = fs::path(::testing::TempDir()) / ("velmora-font-" + std::string(test->name()));
        // Clears what a run that ended before TearDown left behind; a stale my.fnt would otherwise
        // look like output of this run.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Out() const { return (folder_ / "my.fnt").string(); }

    // The command with one face, the sizes, styles and codes of a good run,
    // then the changes.
    std::vector<std::string> Good(std::vector<std::string> more = {}) const
    {
        std::vector<std::string> arguments = {"font", "--ttf", Regular, "--name", "My Sans",
                                              "--sizes", "12", "--styles", "regular",
                                              "--codes", "ascii", "--out", Out()};
        // The changes must come last, because a repeated option replaces its earlier value:
        // "--sizes 12" followed by "--sizes 0" is read as 0. A repeated --ttf adds a face instead,
        // which the two-face run relies on.
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    fs::path folder_;
};

TEST_F(FontCommandTest, BadCommandLinesEndBeforeAnythingIsRendered)
{
    struct Case {
        std::vector<std::string> arguments;
        int exit;
        const char* message; // a part of what the program says
    };
    // Where a line has two faults, the expected message also fixes which one is reported: the
    // directory given as a second --ttf leaves two faces for one style, yet the complaint is about
    // the face.
    const Case cases[] = {
        {Good({"--ttf", "/no/such/face.ttf", "--styles", "regular,bold"}), 2,
         "--ttf /no/such/face.ttf: there is no such face file"},
        {Good({"--ttf", "/usr/share/fonts"}), 2, "--ttf /usr/share/fonts: the face is not a file"},
        {Good({"--sizes", "0"}), 2, "--sizes 0: a size of 0 pixels draws nothing"},
        {Good({"--sizes", "0-12"}), 2, "--sizes 0-12: a size of 0 pixels"},
        {Good({"--sizes", "129"}), 2, "--sizes 129: a size is a whole number of pixels from 1"},
        {Good({"--sizes", "12-8"}), 2, "--sizes 12-8: a size is"},
        {Good({"--sizes", "12,,14"}), 2, "--sizes 12,,14: the list has an empty item"},
        {Good({"--sizes", "-3"}), 2, "--sizes -3: a size is"},
        {Good({"--codes", "cyrillic"}), 2, "--codes cyrillic: unknown code range cyrillic"},
        {Good({"--codes", "32-400"}), 2, "--codes 32-400: unknown code range"},
        {Good({"--codes", "0-31"}), 2, "--codes 0-31: unknown code range"},
        {Good({"--styles", "oblique"}), 2, "--styles oblique: unknown style oblique"},
        {Good({"--styles", "bold,bold"}), 2, "--styles bold,bold: the style bold is named twice"},
        {Good({"--styles", "regular,bold"}), 2, "1 face files for 2 styles"},
        {Good({"--name", ""}), 2, "--name : the name is empty"},
        {{"font", "--ttf", Regular, "--sizes", "12", "--styles", "regular", "--codes", "ascii",
          "--out", Out()},
         2, "--name is required"},
        {{"--out", folder_.string(), "font"}, 2, "--ttf is required"},
        {Good({"--bogus"}), 2, "--bogus"},
        // A regular face said to be the bold one is a face the builder refuses.
        {Good({"--styles", "bold"}), 1, "DejaVuSans.ttf is not a bold face"},
        {Good({"--out", (folder_ / "missing" / "my.fnt").string()}), 1, "my.fnt"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + " ";
        const AssetsRun run = RunAssets(c.arguments);
        EXPECT_EQ(run.exit, c.exit) << line << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << line << "\n" << run.output;
        // The folder is not emptied between cases, so a file written by one case also fails this
        // check in the cases after it.
        EXPECT_FALSE(fs::exists(Out())) << line;
    }
}

TEST_F(FontCommandTest, HelpListsEveryOptionWithinTheHelpWidth)
{
    const AssetsRun run = RunAssets({"font", "--help"});
    EXPECT_EQ(run.exit, 0);
    for (const char* option : {"--ttf", "--name", "--sizes", "--styles", "--codes", "--out"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    std::size_t start = 0;
    while (start < run.output.size()) {
        // find returns npos on a last line without a newline, and min turns that into the end of
        // the output. For "ab\ncd" the lines measured are 0 to 2 and 3 to 5; start then becomes 6
        // and the loop ends.
        const std::size_t end = std::min(run.output.find('\n', start), run.output.size());
        EXPECT_LE(end - start, HelpWidth) << run.output.substr(start, end - start);
        start = end + 1;
    }
}

// Two faces at three sizes: the file loads with the framework's loader,
// holds the codes and variants asked for, and draws text.
TEST_F(FontCommandTest, AGoodRunWritesAFontTheFrameworkLoadsAndDraws)
{
    const AssetsRun run = RunAssets({"font", "--ttf", Regular, "--ttf", Bold, "--name", "My Sans",
                               "--sizes", "24,10-11", "--styles", "regular,bold", "--codes",
                               "65-90,97-122,32", "--out", Out()});
    ASSERT_EQ(run.exit, 0) << run.output;
    // Two faces at three sizes make six renderings. The last is bold at 10 although the sizes were
    // given as "24,10-11", so they are worked through from large to small.
    EXPECT_NE(run.output.find("[6/6] DejaVuSans-Bold.ttf, bold, 10 pixels"), std::string::npos)
        << run.output;

    C_Collection fonts;
    ASSERT_TRUE(LoadObjectFromFile(&fonts, Out().c_str()));
    ASSERT_EQ(fonts.count, 1u);
    auto* font = static_cast<C_Font*>(fonts.At(0));
    // The cast above is unchecked, so the class id has to be confirmed before any font member is
    // used.
    ASSERT_EQ(font->GetClassId(), ClassIds::Font);
    EXPECT_STREQ(font->name, "My Sans");
    ASSERT_EQ(font->glyphs->count, 53u); // the space and 26 letters twice
    // Style, then tag, then size from large to small, as in fonts.pak.
    std::vector<std::tuple<int, int, int>> expected;
    // The two styles asked for appear as codes 4 and 5, and each size is listed under both tags: 2
    // x 2 x 3 = 12 entries, from (4, 0, 24) to (5, 10, 10).
    for (int style : {4, 5})
        for (int tag : {0, 10})
            for (int size : {24, 11, 10})
                expected.push_back({style, tag, size});
    for (std::uint32_t g = 0; g < font->glyphs->count; ++g) {
        const C_Glyph& glyph = *static_cast<C_Glyph*>(font->glyphs->At(g));
        std::vector<std::tuple<int, int, int>> listed;
        for (std::uint32_t v = 0; v < glyph.variants->count; ++v) {
            const C_BitmapGlyph* variant = glyph.VariantAt(v);
            listed.push_back({variant->style, variant->variant, variant->size});
        }
        EXPECT_EQ(listed, expected) << "code " << glyph.code;
    }

    InstallMemoryBackend(1280, 1024);
    // Declared before the api, so destroyed after it: the api is handed the address of this
    // window's target.
    auto window = std::make_unique<C_Window>();
    window->geometry = C_Rect(0, 0, 200, 100, 0, 0, C_Vector2D());
    window->Open();
    auto api = std::make_unique<C_GraphicApi>();
    api->SetMode(200, 60, 32, 0, 0, 0);
    api->SetPlacement(0x22, 0x22, 0);
    api->Attach(&window->target);
    api->Start();
    std::unique_ptr<ResourceBinding> binding(api->CreateBinding());
    font->Bind(binding.get());
    font->Prepare();
    C_FontType type;
    type.size = 24;
    api->BeginFrame();
    api->Clear(C_Color(0, 0, 0, 1));
    EXPECT_TRUE(DrawTextAt(api.get(), "Hello World", font, &type, C_Color(1, 1, 1, 1),
                           C_Vector2D(4, 4)));
    const C_Image& frame = *api->GetSurface()->FindImage(ChannelIds::Colour);
    int lit = 0, right = 0;
    for (int y = 0; y < frame.height; ++y) {
        // Rows are stepped by pitch, which counts bytes, before the cast to 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(frame.pixels + y * frame.pitch);
        for (int x = 0; x < frame.width; ++x) {
            // The mask drops the top byte, so a pixel of the black background counts as unlit
            // whatever that byte holds.
            if ((row[x] & 0xFFFFFF) != 0) {
                ++lit;
                right = std::max(right, x);
            }
        }
    }
    api->EndFrame();
    // Eleven characters at 24 pixels cover a wide strip with ink.
    EXPECT_GT(lit, 300);
    // The text starts at x = 4, so ink beyond column 100 shows that the pen advanced over several
    // characters instead of piling them up at the start.
    EXPECT_GT(right, 100);
    // The collection outlives the binding and the api by declaration order, so the font is
    // destroyed explicitly while both still exist and before the api stops.
    fonts.DestroyAll();
    api->Stop();
}

} // namespace
