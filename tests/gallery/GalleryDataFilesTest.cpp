// The gallery with hostile data files in place of its shipped ones, run
// headless in a folder of its own: what a file can make the gallery
// allocate, through the 33 clones it makes of the button template, stays
// within the file's load budget; a template's count of children that the
// file does not hold costs no slots; and a pack with a collection inside
// its collection is released whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MemoryStats.h"
#include "core/Stream.h"
#include "gallery/GalleryHeadless.h"
#include "gallery/GalleryPage.h"
#include "gallery/GalleryState.h"
#include "gui/Desktop.h"
#include "gui/Widget.h"
#include "support/HostileFiles.h"

namespace {

const char* const DataFiles[] = {"fonts.pak", "guigfx.pak"};

class GalleryDataFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        directory = std::filesystem::temp_directory_path() /
            ("velmora_gallery_data_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory / "widgets");
        std::filesystem::current_path(directory);
        UseShippedFiles();
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }

    // The working directory holds the shipped data files.
    void UseShippedFiles()
    {
        std::vector<std::string> names(std::begin(DataFiles), std::end(DataFiles));
        for (const GalleryTemplates::File& file : GalleryTemplates::Files)
            names.push_back(file.path);
        for (const std::string& name : names)
            std::filesystem::copy_file(std::filesystem::path(VELMORA_DATA_DIR) / name,
                                       directory / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // Runs the gallery for a few passes; `look` sees it at the last one.
    // Returns the growth of the tracked memory's peak over the run.
    std::uint64_t Run(const std::function<void()>& look = nullptr)
    {
        constexpr int Passes = 3;
        const std::uint32_t before = MemoryStats.total;
        MemoryStats.peak = MemoryStats.total;
        testing::internal::CaptureStdout();
        started =
            RunHeadlessGallery(InputScript(), Passes, [&](int pass, MemoryBackend&, C_Window*) {
                if (pass + 1 == Passes && look)
                    look();
            });
        testing::internal::GetCapturedStdout();
        left = MemoryStats.total - before;
        return MemoryStats.peak - before;
    }

    bool started = false;
    std::uint32_t left = 0; // tracked bytes the run did not release
    std::filesystem::path previous;
    std::filesystem::path directory;
};

// The most child slots of any widget on the page.
std::uint32_t MostChildSlots(const C_Widget* widget)
{
    std::uint32_t most = widget->ChildCount();
    for (std::uint32_t i = 0; i < widget->ChildCount(); ++i)
        if (const C_Widget* child = widget->ChildAt(i))
            most = std::max(most, MostChildSlots(child));
    return most;
}

} // namespace

// A template of each class whose extra objects hold an image of 64 MiB that
// the file does not store, about 270 bytes, in place of each template: the
// gallery clones the button 33 times, and every clone would copy the
// image (2.2 GB). The clones draw those bytes from the file's budget, so
// the gallery holds at most that budget more than with the shipped files.
TEST_F(GalleryDataFiles, TemplatesWithImagesTheyDoNotStoreStayWithinTheirFilesBudget)
{
    const std::uint64_t shipped = Run();
    ASSERT_TRUE(started);
    for (const GalleryTemplates::File& file : GalleryTemplates::Files) {
        SCOPED_TRACE(file.path);
        std::unique_ptr<C_Widget> widget(file.create());
        const std::vector<std::uint8_t> bytes = HostileFiles::TemplateWithARowlessImage(*widget);
        ASSERT_TRUE(HostileFiles::WriteFileBytes(file.path, bytes));
        const std::uint64_t growth = Run();
        EXPECT_TRUE(started);
        EXPECT_GE(growth, HostileFiles::TemplateImageBytes); // the image was loaded
        EXPECT_LE(growth, shipped + LoadBudgetFor(bytes.size()));
        EXPECT_EQ(left, 0u);
        UseShippedFiles();
    }
}

// A button template of about 240 bytes whose count of children says
// 2^20, none of them in the file: the count is refused, and no widget of
// the page, the 33 clones of the button included, has more child slots
// than the shipped templates give.
TEST_F(GalleryDataFiles, ChildrenThatTheTemplateDoesNotHoldCostNoSlots)
{
    std::uint32_t shipped = 0;
    Run([&] { shipped = MostChildSlots(Gallery.desktop->page); });
    const std::vector<std::uint8_t> bytes = HostileFiles::TemplateWithEmptyChildren(1u << 20);
    ASSERT_TRUE(HostileFiles::WriteFileBytes("widgets/button.wgt", bytes));
    std::uint32_t most = 0;
    Run([&] { most = MostChildSlots(Gallery.desktop->page); });
    EXPECT_TRUE(started);
    EXPECT_GT(shipped, 0u);
    EXPECT_LE(most, shipped);
}

// The gallery releases its packs whatever they hold: with a collection
// inside the collection of "fonts.pak", or of "guigfx.pak", it leaves
// nothing behind.
TEST_F(GalleryDataFiles, PacksWithNestedCollectionsAreReleasedWhole)
{
    Run();
    EXPECT_EQ(left, 0u); // the shipped files
    for (const char* pack : DataFiles) {
        SCOPED_TRACE(pack);
        const std::vector<std::uint8_t> bytes = HostileFiles::PackWithANestedCollection(
            (std::filesystem::path(VELMORA_DATA_DIR) / pack).string());
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(HostileFiles::WriteFileBytes(pack, bytes));
        Run();
        EXPECT_TRUE(started);
        EXPECT_EQ(left, 0u);
        UseShippedFiles();
    }
}
