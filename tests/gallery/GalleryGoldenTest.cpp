// The gallery's golden images: each scripted scene runs headless (in-memory
// backend, scripted clock and input) and its frame must equal the PNG of
// the same name under tests/gallery/golden/. On a mismatch the frame and a
// difference image are written to the build's folder and the first
// differing pixel is named. The goldens hold the look of the fonts and GUI
// images the build renders: when the data files differ from the ones the
// goldens were made with (golden/data-checksum.txt), the scenes are
// skipped with a message saying so. VELMORA_GALLERY_REGENERATE=1 writes
// the goldens and the checksum instead (`make gallery-goldens`). The dark
// theme's scenes have their goldens and checksum under golden/dark/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gallery/GalleryApp.h"
#include "gallery/GalleryHeadless.h"
#include "gallery/GalleryPage.h"
#include "platform/DataFileSearch.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "tests/support/GoldenImage.h"

// Scenes print as their names in test listings.
void PrintTo(const GalleryScene& scene, std::ostream* out) { *out << scene.name; }

namespace {

const std::string DataDirectory = VELMORA_DATA_DIR;
const std::string GoldenDirectory = VELMORA_GALLERY_GOLDEN_DIR;
const std::string OutputDirectory = VELMORA_GALLERY_OUTPUT_DIR;

bool Regenerating()
{
    const char* flag = std::getenv("VELMORA_GALLERY_REGENERATE");
    return flag != nullptr && std::string(flag) == "1";
}

// A look the scenes are drawn in: the theme's name ("" for the default
// one), the folder of its goldens under golden/, and the folder of its
// guigfx.pak and templates under the data folder.
struct Look {
    const char* theme;
    const char* goldenFolder;
    const char* dataFolder;
};
constexpr Look DefaultLook{"", "", ""};
constexpr Look DarkLook{"dark", "dark/", "themes/dark/"};

// The data files the gallery draws with in the look, as the build made
// them: fonts.pak is shared.
std::vector<std::string> DataFiles(const Look& look)
{
    std::vector<std::string> files = {"fonts.pak", std::string(look.dataFolder) + "guigfx.pak"};
    for (const GalleryTemplates::File& file : GalleryTemplates::Files)
        files.push_back(look.dataFolder + std::string(file.path));
    return files;
}

std::string StoredChecksum(const std::string& checksumFile)
{
    std::ifstream file(checksumFile);
    std::string checksum;
    file >> checksum;
    return checksum;
}

// The frame of the scene's capture pass, read from the window's client
// area; empty when the gallery could not start.
RgbPicture RunScene(const GalleryScene& scene)
{
    InputScript script;
    std::string problem;
    EXPECT_TRUE(SceneScript(scene, script, problem)) << problem;
    RgbPicture frame;
    RunHeadlessGallery(
        script, scene.capturePass + 1, [&](int pass, MemoryBackend& backend, C_Window* window) {
            if (pass != scene.capturePass || window == nullptr)
                return;
            const std::uint32_t* pixels =
                backend.ClientPixels(window->platform.window, &frame.width, &frame.height);
            if (pixels != nullptr)
                frame.pixels.assign(pixels,
                                    pixels + std::size_t(frame.width) * std::size_t(frame.height));
        });
    return frame;
}

// The scene in the look against its golden (or made its golden).
void CheckScene(const GalleryScene& scene, const Look& look)
{
    const std::string goldens = GoldenDirectory + "/" + look.goldenFolder;
    const std::string golden = goldens + scene.name + ".png";
    const std::string checksumFile = goldens + "data-checksum.txt";
    const std::string checksum = ChecksumOfFiles(DataDirectory, DataFiles(look));
    if (Regenerating()) {
        RgbPicture frame = RunScene(scene);
        ASSERT_FALSE(frame.pixels.empty()) << "the gallery did not start";
        std::filesystem::create_directories(goldens);
        ASSERT_TRUE(WritePng(frame, golden.c_str())) << golden;
        std::ofstream(checksumFile) << checksum << "\n";
        std::printf("wrote %s\n", golden.c_str());
        return;
    }
    if (StoredChecksum(checksumFile) != checksum)
        GTEST_SKIP() << "the data files differ from the ones the goldens were made with "
                     << "(checksum " << checksum << ", goldens made with "
                     << StoredChecksum(checksumFile)
                     << "): the fonts or GUI images changed, so the pictures are not "
                     << "comparable; when the change is meant, run `make gallery-goldens` "
                     << "and check the new pictures";

    RgbPicture expected;
    ASSERT_TRUE(ReadPng(golden.c_str(), expected)) << golden;
    RgbPicture frame = RunScene(scene);
    ASSERT_FALSE(frame.pixels.empty()) << "the gallery did not start";
    GoldenComparison comparison = CompareWithGolden(frame, expected);
    if (comparison.same)
        return;
    const std::string output = OutputDirectory + "/" + look.goldenFolder;
    std::filesystem::create_directories(output);
    const std::string actual = output + scene.name + "_actual.png";
    const std::string difference = output + scene.name + "_difference.png";
    WritePng(frame, actual.c_str());
    WritePng(comparison.difference, difference.c_str());
    ADD_FAILURE() << "scene " << scene.name << " (" << scene.description << ") differs from "
                  << golden << ": " << comparison.problem << "\n  frame: " << actual
                  << "\n  difference: " << difference;
}

class GalleryGolden : public ::testing::TestWithParam<GalleryScene> {
protected:
    // The gallery opens its data files from the working directory.
    void SetUp() override { ASSERT_EQ(chdir(DataDirectory.c_str()), 0) << DataDirectory; }
};

TEST_P(GalleryGolden, SceneLooksAsItsGolden) { CheckScene(GetParam(), DefaultLook); }

INSTANTIATE_TEST_SUITE_P(Scenes, GalleryGolden, ::testing::ValuesIn(GalleryScenes()),
                         [](const ::testing::TestParamInfo<GalleryScene>& info) {
                             return std::string(info.param.name);
                         });

// The same scenes in the dark theme, which start-up takes from
// VELMORA_THEME as the gallery's users choose it.
class GalleryDarkGolden : public GalleryGolden {
protected:
    void SetUp() override
    {
        GalleryGolden::SetUp();
        ASSERT_EQ(setenv("VELMORA_THEME", DarkLook.theme, 1), 0);
    }
    void TearDown() override
    {
        unsetenv("VELMORA_THEME");
        std::string problem;
        SetDataTheme("", problem);
    }
};

TEST_P(GalleryDarkGolden, SceneLooksAsItsGolden) { CheckScene(GetParam(), DarkLook); }

INSTANTIATE_TEST_SUITE_P(DarkScenes, GalleryDarkGolden, ::testing::ValuesIn(GalleryScenes()),
                         [](const ::testing::TestParamInfo<GalleryScene>& info) {
                             return std::string(info.param.name);
                         });

// --- the comparison itself, on pictures small enough to check whole ---

RgbPicture Picture(std::int32_t width, std::int32_t height, std::uint32_t fill)
{
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(std::size_t(width) * std::size_t(height), fill);
    return picture;
}

TEST(GoldenComparison, NamesTheFirstDifferingPixelInReadingOrderAndMarksEveryOne)
{
    RgbPicture golden = Picture(4, 3, 0x102030);
    RgbPicture frame = golden;
    frame.pixels[2 * 4 + 1] = 0x102031; // (1, 2)
    frame.pixels[1 * 4 + 3] = 0xFFFFFF; // (3, 1), first in reading order
    GoldenComparison result = CompareWithGolden(frame, golden);
    EXPECT_FALSE(result.same);
    EXPECT_EQ(result.firstX, 3);
    EXPECT_EQ(result.firstY, 1);
    EXPECT_EQ(result.differing, 2);
    EXPECT_NE(result.problem.find("(3, 1): ffffff, golden 102030"), std::string::npos)
        << result.problem;
    for (std::size_t i = 0; i < golden.pixels.size(); ++i) {
        const bool marked = i == 2 * 4 + 1 || i == 1 * 4 + 3;
        EXPECT_EQ(result.difference.pixels[i] == 0xFF0000, marked) << i;
    }
}

TEST(GoldenComparison, EqualPicturesMatchAndOtherSizesAreNamed)
{
    EXPECT_TRUE(CompareWithGolden(Picture(3, 3, 7), Picture(3, 3, 7)).same);
    GoldenComparison sizes = CompareWithGolden(Picture(3, 2, 7), Picture(2, 3, 7));
    EXPECT_FALSE(sizes.same);
    EXPECT_EQ(sizes.problem, "the frame is 3 x 2, the golden image 2 x 3");
}

TEST(GoldenComparison, ChecksumFollowsEveryByteAndNamesMissingFiles)
{
    const std::string directory = ::testing::TempDir() + "/gallery-checksum";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/a") << "fonts";
    const std::string first = ChecksumOfFiles(directory, {"a", "b"});
    EXPECT_EQ(first.size(), 16u);
    std::ofstream(directory + "/b") << "";
    EXPECT_NE(ChecksumOfFiles(directory, {"a", "b"}), first)
        << "an empty file is not a missing one";
    std::ofstream(directory + "/a") << "fontz";
    EXPECT_NE(ChecksumOfFiles(directory, {"a", "b"}), first);
}

} // namespace
