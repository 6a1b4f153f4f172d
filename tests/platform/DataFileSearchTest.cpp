// Where data files are looked for: the working folder first, then the
// folders after it, the first that holds the name as a file winning, and
// the line that names the folders looked in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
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
        std::string problem;
        SetDataTheme("", problem);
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

// With a theme chosen, guigfx.pak and the templates are looked for in the
// theme's folder of each data folder, in the folders' order; every other
// file stays shared; the default theme looks where it always did.
TEST_F(DataFileSearchTest, AThemeTakesItsGraphicsAndTemplatesFromItsFolder)
{
    Write(root / "working/guigfx.pak");
    Write(root / "working/fonts.pak");
    Write(root / "working/widgets/form.wgt");
    Write(root / "second/themes/dark/guigfx.pak");
    Write(root / "first/themes/dark/widgets/form.wgt");
    Write(root / "second/themes/dark/widgets/form.wgt");
    std::string problem;
    ASSERT_TRUE(SetDataTheme("dark", problem)) << problem;
    EXPECT_EQ(DataTheme(), "dark");
    EXPECT_EQ(FindDataFile("guigfx.pak").path, Folder("second") + "/themes/dark/guigfx.pak");
    EXPECT_EQ(FindDataFile("widgets/form.wgt").path,
              Folder("first") + "/themes/dark/widgets/form.wgt");
    EXPECT_EQ(FindDataFile("fonts.pak").path, "fonts.pak");
    // A theme missing a file does not fall back on the default one's.
    EXPECT_FALSE(FindDataFile("widgets/button.wgt").found);

    ASSERT_TRUE(SetDataTheme("light", problem));
    EXPECT_EQ(DataTheme(), "");
    EXPECT_EQ(FindDataFile("guigfx.pak").path, "guigfx.pak");
    EXPECT_EQ(FindDataFile("widgets/form.wgt").path, "widgets/form.wgt");
}

TEST_F(DataFileSearchTest, AnUnknownThemeIsRefusedWithTheThemesThereAre)
{
    fs::create_directories(root / "first/themes/dark");
    fs::create_directories(root / "second/themes/sepia");
    std::string problem;
    ASSERT_TRUE(SetDataTheme("sepia", problem)) << problem;
    for (const char* name : {"purple", "../first", "dark/../sepia", "themes", " dark"}) {
        SCOPED_TRACE(name);
        problem.clear();
        EXPECT_FALSE(SetDataTheme(name, problem));
        EXPECT_NE(problem.find("there is no theme \"" + std::string(name) + "\""),
                  std::string::npos)
            << problem;
        EXPECT_NE(problem.find(Folder("second") + " (the installed data folder)"),
                  std::string::npos)
            << problem;
        EXPECT_NE(problem.find("the themes are light, dark, sepia"), std::string::npos) << problem;
        EXPECT_EQ(DataTheme(), "sepia") << "the theme chosen before stays";
    }

    ASSERT_EQ(setenv("VELMORA_THEME", "purple", 1), 0);
    EXPECT_FALSE(SetDataThemeFromEnvironment(problem));
    EXPECT_EQ(problem.rfind("VELMORA_THEME=purple: there is no theme", 0), 0u) << problem;
    ASSERT_EQ(unsetenv("VELMORA_THEME"), 0);
    EXPECT_TRUE(SetDataThemeFromEnvironment(problem));
    EXPECT_EQ(DataTheme(), "");
}
