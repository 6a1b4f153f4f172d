/*
 * Runs registered entries on std::thread objects. RegisterThread fills the shared table,
 * StartThreads creates one thread per entry and blocks until all of them are joined, and RunEntry
 * looks up and calls entry 0. The other threads only wait on a SuspendGate until entry 0 has
 * ended.
 */
#include "platform/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/SpinLock.h"

namespace {

struct ThreadTable {
    C_Collection* entries = nullptr;
    SpinLock lock{0};
    std::thread handles[MaxThreads];
    std::int32_t exitCodes[MaxThreads] = {};
};

ThreadTable Table;

// What a suspended thread waits on. Nothing resumes it; it is only let go
// to end without running its entry.
struct SuspendGate {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
};

// The start routine of entry i: runs the entry when the table holds it.
std::int32_t RunEntry(std::uint32_t index)
{
    C_Collection* entries = Table.entries;
    if (entries == nullptr || entries->count <= index)
        return 0;
    // An element that is no C_Thread, or has no entry function, counts as not run and gives exit
    // code 0.
    auto* thread = dynamic_cast<C_Thread*>(entries->At(index));
    if (thread == nullptr || thread->GetEntry() == nullptr)
        return 0;
    ThreadEntry entry = thread->GetEntry();
    thread->SetRunning();
    std::int32_t result = entry(thread->GetParameter());
    thread->SetStopped();
    return result;
}

} // namespace

bool C_Thread::Load(C_Stream* stream, std::uint32_t) { return ReadAndCheckClassId(stream, *this); }

bool C_Thread::Save(C_Stream* stream, std::uint32_t) { return WriteClassId(stream, *this); }

bool RegisterThread(ThreadEntry entry)
{
    // Held for the whole body, so that the count check and the insertion are one step and two
    // callers cannot both take the last slot.
    SpinLockGuard guard(Table.lock);
    if (Table.entries == nullptr)
        Table.entries = new C_Collection();
    if (Table.entries->count >= MaxThreads)
        return false;
    auto* thread = new C_Thread();
    thread->SetEntry(entry);
    thread->SetParameter(0);
    Table.entries->Insert(Table.entries->count, thread);
    return true;
}

void StartThreads()
{
    if (Table.entries == nullptr)
        return;
    std::uint32_t count = std::min(Table.entries->count, MaxThreads);
    SuspendGate gate;
    for (std::uint32_t i = 0; i < count; ++i) {
        Table.exitCodes[i] = 0;
        if (i == 0) {
            Table.handles[i] = std::thread([] { Table.exitCodes[0] = RunEntry(0); });
            continue;
        }
        Table.handles[i] = std::thread([&gate] {
            std::unique_lock<std::mutex> lock(gate.mutex);
            // The predicate covers a spurious wake-up and a thread that gets here only after the
            // gate was opened.
            gate.released.wait(lock, [&gate] { return gate.open; });
        });
    }
    if (count > 0)
        Table.handles[0].join();
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.released.notify_all();
    // The waiting threads hold a reference to the local gate, so they must end before this
    // function returns. Joining also frees the handles: assigning to a joinable std::thread would
    // terminate the program.
    for (std::uint32_t i = 1; i < count; ++i)
        Table.handles[i].join();
}

C_Collection* GetThreadTable() { return Table.entries; }

std::int32_t GetThreadExitCode(std::uint32_t index)
{
    return index < MaxThreads ? Table.exitCodes[index] : 0;
}

void ClearThreadTable()
{
    SpinLockGuard guard(Table.lock);
    if (Table.entries == nullptr)
        return;
    Table.entries->DestroyAll();
    delete Table.entries;
    // Lets a later RegisterThread start a new table.
    Table.entries = nullptr;
}
