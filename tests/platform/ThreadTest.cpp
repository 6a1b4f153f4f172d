// C_Thread and the thread table.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "platform/Thread.h"

namespace {

// Runs the thread table through its whole cycle: entries are registered, StartThreads runs entry 0
// on another thread and returns once it has ended, and exit codes are then read back by index. The
// entry functions report to the tests through the variables here. SetUp resets the two atomics and
// empties the table, so that no test sees the runs of the one before.
std::atomic<int> EntryRuns{0};
std::atomic<bool> SawRunning{false};
// Needs no atomic: the test reads it after StartThreads has returned, and by then the entry has
// ended.
std::thread::id EntryThread;

std::int32_t MainEntry(std::int32_t parameter)
{
    ++EntryRuns;
    EntryThread = std::this_thread::get_id();
    // Index 0 is this entry's own C_Thread, because the tests register MainEntry first in an
    // emptied table.
    auto* self = static_cast<C_Thread*>(GetThreadTable()->At(0));
    SawRunning = self->IsRunning() == 1;
    // A new thread's parameter is 0, so this gives 40, which cannot be mistaken for the exit code
    // 0 of an entry that never ran.
    return 40 + parameter;
}

std::int32_t NeverRuns(std::int32_t)
{
    // A run would raise EntryRuns above 1 and leave exit code 7 in place of 0, so either check
    // would notice it.
    ++EntryRuns;
    return 7;
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearThreadTable();
        EntryRuns = 0;
        SawRunning = false;
    }
    void TearDown() override { ClearThreadTable(); }
};

TEST_F(ThreadTest, ANewThreadHasEveryFieldZero)
{
    C_Thread thread;
    EXPECT_EQ(thread.IsRunning(), 0);
    EXPECT_EQ(thread.GetEntry(), nullptr);
    EXPECT_EQ(thread.GetParameter(), 0);
    EXPECT_EQ(thread.reserved, 0);
    EXPECT_EQ(thread.GetClassId(), 25);
    C_Object* created = CreateObject(ClassIds::Thread);
    EXPECT_NE(dynamic_cast<C_Thread*>(created), nullptr);
    delete created;
}

TEST_F(ThreadTest, AThreadIsSavedAsItsClassIdAlone)
{
    C_Thread thread;
    C_Stream* writer = CreateMemoryWriter();
    ASSERT_TRUE(thread.Save(writer, 0));
    C_Object* loaded = nullptr;
    {
        // Read back through the registry, as a collection would.
        std::uint8_t bytes[2] = {25, 0};
        // The two bytes are class id 25, low byte first. Nothing is left after Load, so the id is
        // all that a thread takes from the stream.
        C_Stream* reader = CreateMemoryReader(bytes, 2);
        loaded = CreateObjectFromStream(reader);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->Load(reader, 0));
        EXPECT_EQ(StreamBytesLeft(reader), 0u);
        ReleaseStream(reader);
    }
    delete loaded;
    ReleaseStream(writer);
}

TEST_F(ThreadTest, EntryZeroRunsOnAThreadOfItsOwnAndStartThreadsWaitsForIt)
{
    StartThreads(); // no table yet: nothing happens
    ASSERT_TRUE(RegisterThread(MainEntry));
    StartThreads();
    EXPECT_EQ(EntryRuns, 1);
    EXPECT_NE(EntryThread, std::this_thread::get_id());
    EXPECT_TRUE(SawRunning);
    EXPECT_EQ(GetThreadExitCode(0), 40) << "parameter 0";
    EXPECT_EQ(static_cast<C_Thread*>(GetThreadTable()->At(0))->IsRunning(), 0);
}

TEST_F(ThreadTest, TheOtherEntriesStaySuspendedAndANinthIsRefused)
{
    ASSERT_TRUE(RegisterThread(MainEntry));
    // MainEntry and these seven fill the table's eight places; the ninth is refused and the count
    // stays at 8.
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(RegisterThread(NeverRuns));
    EXPECT_FALSE(RegisterThread(NeverRuns));
    EXPECT_EQ(GetThreadTable()->count, 8u);
    StartThreads(); // returns although seven entries never ran
    EXPECT_EQ(EntryRuns, 1);
    for (std::uint32_t i = 1; i < 8; ++i)
        EXPECT_EQ(GetThreadExitCode(i), 0);
}

} // namespace
