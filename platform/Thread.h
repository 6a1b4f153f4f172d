// C_Thread and the thread table: the entries a program registers before it
// starts, and the operating-system threads that run them. Entry 0 runs on a
// thread of its own; entries 1 to 7 get threads that are created suspended
// and never resumed. Registration is guarded by the table's SpinLock; the
// threads read the table without it, after registration has finished.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/Collection.h"
#include "core/Object.h"

// A thread's entry function: takes the parameter, returns the exit code.
using ThreadEntry = std::int32_t (*)(std::int32_t parameter);

// Entries the thread table can hold.
inline constexpr std::uint32_t MaxThreads = 8;

// An entry of the thread table: an entry function, its parameter and whether its thread runs. The
// table owns its entries.
class C_Thread : public C_Object {
public:
    C_Thread() = default;

    // No payload: the object is its class id.
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Thread; }
    // Marks the thread as ended.
    virtual void SetStopped() { running = 0; }
    // Marks the thread as running.
    virtual void SetRunning() { running = 1; }
    // Sets the function the thread runs.
    virtual void SetEntry(ThreadEntry function) { entry = function; }
    // Sets the value handed to the entry.
    virtual void SetParameter(std::int32_t value) { parameter = value; }
    // 1 while the thread runs.
    virtual std::uint8_t IsRunning() { return running; }
    // The function the thread runs.
    virtual ThreadEntry GetEntry() { return entry; }
    // The value handed to the entry.
    virtual std::int32_t GetParameter() { return parameter; }

    // Written by the thread that runs the entry, read by any other.
    std::atomic<std::uint8_t> running = 0;
    ThreadEntry entry = nullptr; // the function the thread runs
    std::int32_t reserved = 0; // kept, read by nobody
    std::int32_t parameter = 0; // handed to the entry
};

// Appends an entry with parameter 0, creating the table on first use.
// Refused (false) once eight entries are registered: a ninth would get no
// thread.
bool RegisterThread(ThreadEntry entry);

// Starts every registered entry and returns when the running entry 0 has
// ended. The suspended entries never run; they are let go once entry 0 has
// ended, since waiting for them would never end.
void StartThreads();

// The table's entries (C_Thread objects), or none before the first
// registration.
C_Collection* GetThreadTable();
// The exit code of the thread of entry i after StartThreads (0 for an entry
// that did not run).
std::int32_t GetThreadExitCode(std::uint32_t index);
// Deletes the entries and the table; only while no thread runs.
void ClearThreadTable();
