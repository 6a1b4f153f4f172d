/*
 * Records termination signals in two atomics that ordinary code polls. The handler stores the
 * signal number before it raises the flag, so a thread that takes a request can already read which
 * signal came.
 */
#include "platform/TerminationSignals.h"

#include <atomic>
#include <csignal>

namespace {

constexpr int TerminationSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, read by the thread that pumps the messages; a
// lock-free atomic is safe to set from a signal handler.
std::atomic<bool> terminationRequested{false};
std::atomic<int> firstSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void NoteTermination(int number)
{
    int none = 0;
    // The exchange succeeds only while the stored number is 0, so SIGTERM after SIGINT still
    // reports SIGINT.
    firstSignal.compare_exchange_strong(none, number);
    terminationRequested.store(true);
}

} // namespace

void InstallTerminationSignals()
{
    firstSignal.store(0);
    for (int number : TerminationSignalNumbers) {
        struct sigaction current { };
        // A null new action only queries the current one, so an ignored signal is skipped before
        // anything is changed.
        if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler { };
        handler.sa_handler = NoteTermination;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESETHAND | SA_RESTART;
        sigaction(number, &handler, nullptr);
    }
}

bool TakeTerminationRequest() { return terminationRequested.exchange(false); }

int ReceivedTerminationSignal() { return firstSignal.load(); }

const char* TerminationSignalName(int number)
{
    switch (number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}
