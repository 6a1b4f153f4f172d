/*
 * Forks and execs a tool with its standard streams, limits and environment arranged, then watches
 * it through its captured files and waitpid. The constructor prepares the arguments and any pipe
 * before forking; ExecChild does the rest in the child and never returns. The parent side shares
 * pid_, status_ and reaped_: whichever of Running and Wait collects the child first stores its
 * status, and nothing signals or waits for that pid afterwards. FileSizeLimit applies a similar
 * limit to the calling process.
 */
#include "tests/support/ChildProgram.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Bounds the waits to about two minutes, for the sanitizer build on a busy
// machine; a child that is ready ends the wait at once.
constexpr int WaitSteps = 6000;
constexpr auto WaitStep = std::chrono::milliseconds(20);

// In the child, before exec: only calls that are safe after fork.
[[noreturn]] void ExecChild(const std::vector<char*>& argv, const ChildOptions& options,
                            const std::string& outputPath, const std::string& errorPath,
                            int pipeWriter)
{
    // Exec resets caught signals but keeps ignored ones ignored, so an inherited SIG_IGN has to be
    // undone here.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(number, SIG_DFL);
    // From here relative paths, the stream files' and the program's included, resolve against the
    // new directory. Setup failures exit with 126, a failed exec with 127.
    if (chdir(options.workingDirectory.c_str()) != 0)
        _exit(126);
    const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors < 0 || dup2(errors, STDERR_FILENO) < 0)
        _exit(126);
    close(errors);
    int output = -1;
    switch (options.output) {
    case ChildOutput::File:
        output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    case ChildOutput::DevFull: output = open("/dev/full", O_WRONLY); break;
    case ChildOutput::ClosedPipe: output = pipeWriter; break;
    case ChildOutput::Closed: break;
    }
    if (options.output == ChildOutput::Closed) {
        close(STDOUT_FILENO);
    } else {
        if (output < 0 || dup2(output, STDOUT_FILENO) < 0)
            _exit(126);
        close(output);
    }
    // Set after the stream files are open, yet it binds writes to them too. The ignored SIGXFSZ
    // and both limits survive exec.
    if (options.fileSizeLimit != 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
    }
    // putenv keeps the pointer itself; the strings live in the child's copy of memory until exec.
    for (const std::string& setting : options.environment)
        putenv(const_cast<char*>(setting.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
}

} // namespace

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const ChildOptions& options, const std::string& scratch)
    : outputPath_(scratch + "/stdout.txt")
    , errorPath_(scratch + "/stderr.txt")
{
    std::filesystem::create_directories(scratch);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers go into the strings of `words`, which must not grow or change from here until
    // exec.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (options.output == ChildOutput::ClosedPipe) {
        if (pipe(pipeEnds) != 0)
            return;
        close(pipeEnds[0]); // nobody will read
    }
    pid_ = fork();
    if (pid_ == 0)
        ExecChild(argv, options, outputPath_, errorPath_, pipeEnds[1]);
    // Only the child may hold the writing end now.
    if (pipeEnds[1] >= 0)
        close(pipeEnds[1]);
}

ChildProgram::~ChildProgram()
{
    // Once reaped, the pid may belong to another process, so it must not be killed.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

bool ChildProgram::Running()
{
    if (pid_ <= 0 || reaped_)
        return false;
    // With WNOHANG the result is 0 while the child runs.
    if (waitpid(pid_, &status_, WNOHANG) == pid_)
        reaped_ = true;
    return !reaped_;
}

bool ChildProgram::WaitForFile(const std::string& path)
{
    for (int step = 0; step < WaitSteps; ++step) {
        if (std::filesystem::exists(path))
            return true;
        // The child may have created the file between the check above and its end, so look once
        // more.
        if (!Running())
            return std::filesystem::exists(path);
        std::this_thread::sleep_for(WaitStep);
    }
    return false;
}

bool ChildProgram::WaitForOutput(const std::string& text)
{
    for (int step = 0; step < WaitSteps; ++step) {
        if (ReadWholeFile(outputPath_).find(text) != std::string::npos)
            return true;
        if (!Running())
            return ReadWholeFile(outputPath_).find(text) != std::string::npos;
        std::this_thread::sleep_for(WaitStep);
    }
    return false;
}

void ChildProgram::Signal(int number)
{
    if (pid_ > 0 && !reaped_)
        kill(pid_, number);
}

ChildEnd ChildProgram::Wait()
{
    ChildEnd end;
    if (pid_ <= 0)
        return end;
    // This wait has no time bound, unlike the polling ones.
    if (!reaped_ && waitpid(pid_, &status_, 0) == pid_)
        reaped_ = true;
    // Exit code 3 gives true, 3 and 0; death by SIGKILL gives false, -1 and 9.
    end.exited = WIFEXITED(status_);
    end.exitCode = end.exited ? WEXITSTATUS(status_) : -1;
    end.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    end.output = ReadWholeFile(outputPath_);
    end.errors = ReadWholeFile(errorPath_);
    return end;
}

ChildEnd RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const ChildOptions& options, const std::string& scratch)
{
    ChildProgram child(program, arguments, options, scratch);
    return child.Wait();
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &old_);
    oldAction_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops: an unprivileged process could not raise a lowered hard limit
    // again.
    const rlimit limit{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is lifted before the signal's old action returns, so no write meets the limit with
    // SIGXFSZ active.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldAction_);
}
