// Where data files are looked for: the working folder first, then the
// folders after it, the first that holds the name as a file winning, and
// the line that names the folders looked in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DataFileSearch.h"

namespace {

namespace fs = std::filesystem;

// A working folder and two folders after it, "first" and "second", each
// empty; the working folder is the current one while the test runs.
class DataFileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() /
            ("velmora_data_search_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        for (const char* folder : {"working", "first", "second"})
            fs::create_directories(root / folder);
        previous = fs::current_path();
        fs::current_path(root / "working");
        after = {{(root / "first").string(), "the program's folder"},
                 {(root / "second").string(), "the installed data folder"}};
        SetDataFoldersAfterWorking(&after);
    }
    void TearDown() override
    {
        SetDataFoldersAfterWorking(nullptr);
        fs::current_path(previous);
        fs::remove_all(root);
    }

    void Write(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    std::string Folder(const char* name) const { return (root / name).string(); }

    fs::path root;
    fs::path previous;
    std::vector<DataFolder> after;
};

} // namespace

TEST_F(DataFileSearchTest, TheFirstFolderHoldingTheFileWinsAndTheWorkingOneKeepsTheName)
{
    struct Case {
        const char* what;
        std::vector<const char*> holders; // folders that hold widgets/form.wgt as a file
        std::vector<const char*> folderNamedLikeIt; // folders where the name is a folder
        bool found;
        std::string path; // empty: the folder of the last folder tried joined to the name
        std::size_t tried;
    };
    const Case cases[] = {
        {"in every folder", {"working", "first", "second"}, {}, true, "widgets/form.wgt", 1},
        {"in the last folder only", {"second"}, {}, true, "", 3},
        {"in the two folders after the working one", {"first", "second"}, {}, true, "", 2},
        {"a folder of that name is not the file", {"second"}, {"working", "first"}, true, "", 3},
        {"nowhere", {}, {}, false, "widgets/form.wgt", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"working", "first", "second"})
            fs::remove_all(root / folder / "widgets");
        for (const char* holder : c.holders)
            Write(root / holder / "widgets/form.wgt");
        for (const char* folder : c.folderNamedLikeIt)
            fs::create_directories(root / folder / "widgets/form.wgt");

        const DataFileSearch search = FindDataFile("widgets/form.wgt");
        EXPECT_EQ(search.found, c.found);
        ASSERT_EQ(search.tried.size(), c.tried);
        EXPECT_EQ(search.tried.front().path, fs::current_path().string());
        EXPECT_STREQ(search.tried.front().role, "the working folder");
        const std::string expected = c.path.empty()
            ? (fs::path(search.tried.back().path) / "widgets/form.wgt").string()
            : c.path;
        EXPECT_EQ(search.path, expected);
    }
}

TEST_F(DataFileSearchTest, TheLineNamesEveryFolderLookedInAndHowTheSearchEnded)
{
    const std::string working = fs::current_path().string();
    const DataFileSearch nowhere = FindDataFile("fonts.pak");
    EXPECT_EQ(DescribeSearch(nowhere),
              "Looked for it in " + working + " (the working folder), " + Folder("first") +
                  " (the program's folder) and " + Folder("second") +
                  " (the installed data folder): it is in none of them");

    Write(root / "first" / "fonts.pak");
    const DataFileSearch found = FindDataFile("fonts.pak");
    EXPECT_EQ(DescribeSearch(found),
              "Looked for it in " + working + " (the working folder) and " + Folder("first") +
                  " (the program's folder): the one in " + Folder("first") + " does not load");

    // A name from the root is only looked for where it says.
    const std::string absolute = Folder("first") + "/fonts.pak";
    const DataFileSearch rooted = FindDataFile(absolute.c_str());
    EXPECT_TRUE(rooted.found);
    EXPECT_EQ(rooted.path, absolute);
    EXPECT_TRUE(rooted.tried.empty());
    EXPECT_EQ(DescribeSearch(rooted), "");
}

// The usual folders: the working one, the program's own, the installed data
// folder; a folder that is both the working and the program's is looked in
// once.
TEST_F(DataFileSearchTest, TheUsualFoldersAreTheWorkingTheProgramsAndTheInstalledOne)
{
    SetDataFoldersAfterWorking(nullptr);
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    std::vector<DataFolder> folders = DataFolders();
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].path, fs::current_path().string());
    EXPECT_EQ(folders[1].path, program.string());
    EXPECT_STREQ(folders[1].role, "the program's folder");
    EXPECT_EQ(fs::path(folders[2].path).filename(), "velmora");
    EXPECT_EQ(fs::path(folders[2].path).parent_path().filename(), "share");
    EXPECT_STREQ(folders[2].role, "the installed data folder");

    fs::current_path(program);
    folders = DataFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_STREQ(folders[0].role, "the working folder");
    EXPECT_STREQ(folders[1].role, "the installed data folder");
}
