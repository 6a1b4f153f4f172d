// The process entry: runs the application main as entry 0 of the thread
// table and waits for it. The exit code is 1 in every case.
#include "demo/AppMain.h"
#include "platform/Thread.h"

int main(int, char**)
{
    RegisterThread(AppMain);
    StartThreads();
    ClearThreadTable();
    return 1;
}
