#include "tools/common/StandardOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Why standard output refuses writes when stdio no longer knows: it drops
// the bytes of a write that failed inside a printf, and errno has moved on
// since. Asks the descriptor itself; 0 when it cannot tell.
int ProbeOutputError()
{
    errno = 0;
    // Devices and descriptors that refuse writes fail one of no bytes too
    // (/dev/full, a closed standard output).
    if (write(STDOUT_FILENO, "", 0) < 0)
        return errno;
    struct stat status { };
    if (fstat(STDOUT_FILENO, &status) != 0)
        return errno;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        // A pipe whose reader has gone reports an error condition.
        pollfd output{STDOUT_FILENO, POLLOUT, 0};
        if (poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0)
            return EPIPE;
    } else if (S_ISREG(status.st_mode)) {
        struct statvfs disk { };
        if (fstatvfs(STDOUT_FILENO, &disk) == 0 && disk.f_bavail == 0)
            return ENOSPC;
    }
    return 0;
}

// Flushes standard output. False once a write to it has failed, with the
// reason in `error` (0 when it is not known).
bool FlushOutput(int& error)
{
    errno = 0;
    error = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    error = errno != 0 ? errno : ProbeOutputError();
    return false;
}

// Puts /dev/null on a closed descriptor: read-only, so that writes to a
// closed standard output still fail (EBADF).
void TakeClosedDescriptor(int descriptor)
{
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
        return;
    const int opened = open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
        dup2(opened, descriptor);
        close(opened);
    }
}

} // namespace

void PrepareStandardStreams()
{
    std::signal(SIGPIPE, SIG_IGN);
    // In order: open() takes the lowest free descriptor.
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        TakeClosedDescriptor(descriptor);
}

bool StandardOutputFailed()
{
    int error = 0;
    return !FlushOutput(error);
}

int FinishStandardOutput(const char* program, int exitCode)
{
    int error = 0;
    if (FlushOutput(error))
        return exitCode;
    if (error == 0)
        std::fprintf(stderr, "%s: cannot write all of its output to standard output\n", program);
    else if (error != EPIPE)
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                     std::strerror(error));
    return exitCode != 0 ? exitCode : LostOutputExit;
}
