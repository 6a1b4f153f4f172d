// AtomicFile: the file shows under its name only once committed, whole,
// with the permissions a new file gets; until then and after any failure
// the folder holds what it held before and no temporary file is left.
// Writes past a file size limit stand in for a full disk: they fail the
// same way, at the same point, without needing one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "png/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own (CTest runs tests side by side),
// removed with the test.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(::testing::TempDir()) / ("velmora-atomic-" + std::string(test->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const char* name) const { return (folder / name).string(); }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    void Put(const char* name, const std::string& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }

    fs::path folder;
};

} // namespace

TEST_F(AtomicFileTest, TheFileShowsUnderItsNameOnlyOnceCommitted)
{
    const mode_t oldMask = umask(022);
    {
        AtomicFile file(PathOf("out.bin"));
        ASSERT_TRUE(file.IsOpen()) << file.Problem();
        EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), folder);
        EXPECT_TRUE(file.Write("whole", 5));
        // Only the temporary file, under another name, until the commit.
        EXPECT_EQ(Names(), std::set<std::string>{fs::path(file.TemporaryPath()).filename()});
        ASSERT_TRUE(file.Commit()) << file.Problem();
        EXPECT_FALSE(file.IsOpen());
    }
    umask(oldMask);
    EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});
    EXPECT_EQ(ReadWholeFile(PathOf("out.bin")), "whole");
    // As a file opened by its name would be: not the 0600 of mkstemp.
    struct stat status { };
    ASSERT_EQ(stat(PathOf("out.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// Each way a write can end without a commit, over a file that is there:
// the old bytes stay and nothing else is left.
TEST_F(AtomicFileTest, AWriteThatDoesNotCommitLeavesTheFolderAsItWas)
{
    const std::string big(64 * 1024, 'x');
    struct Case {
        const char* name;
        void (*end)(AtomicFile& file, const std::string& bytes);
        const char* problem; // a part of Problem()
    };
    const Case cases[] = {
        {"given up", [](AtomicFile&, const std::string&) {}, ""},
        {"discarded", [](AtomicFile& file, const std::string&) { file.Discard(); }, ""},
        {"past the size limit",
         [](AtomicFile& file, const std::string& bytes) {
             FileSizeLimit limit(4096);
             EXPECT_FALSE(file.Write(bytes.data(), bytes.size()));
             EXPECT_FALSE(file.Write("more", 4));
             EXPECT_FALSE(file.Commit());
         },
         "cannot be written: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("data.pak", "old");
        {
            AtomicFile file(PathOf("data.pak"));
            ASSERT_TRUE(file.IsOpen()) << file.Problem();
            c.end(file, big);
            EXPECT_NE(file.Problem().find(c.problem), std::string::npos) << file.Problem();
        }
        EXPECT_EQ(Names(), std::set<std::string>{"data.pak"});
        EXPECT_EQ(ReadWholeFile(PathOf("data.pak")), "old");
    }
}

TEST_F(AtomicFileTest, PlacesThatCannotTakeTheFileAreReported)
{
    AtomicFile nowhere(PathOf("missing/out.bin"));
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Write("x", 1));
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_EQ(nowhere.Problem(), "cannot be created: No such file or directory");

    // A folder under the name: the rename fails, and the bytes go.
    fs::create_directories(folder / "taken" / "inside");
    AtomicFile taken(PathOf("taken"));
    ASSERT_TRUE(taken.IsOpen()) << taken.Problem();
    EXPECT_TRUE(taken.Write("bytes", 5));
    EXPECT_FALSE(taken.Commit());
    EXPECT_EQ(taken.Problem().rfind("cannot be put in place: ", 0), 0u) << taken.Problem();
    EXPECT_EQ(Names(), std::set<std::string>{"taken"});
}
