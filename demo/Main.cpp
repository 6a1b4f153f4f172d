// The process entry: runs the application main as entry 0 of the thread
// table and waits for it. The exit code is 1 in every case.
#include <cstdio>

#include "demo/AppMain.h"
#include "platform/TerminationSignals.h"
#include "platform/Thread.h"

int main(int, char**)
{
    // Every console line shows as it is printed, also through a pipe, and
    // Ctrl-C or a termination signal ends the demo as closing its window does.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    InstallTerminationSignals();
    RegisterThread(AppMain);
    StartThreads();
    ClearThreadTable();
    return 1;
}
