// Runs a tool as a child process with chosen standard streams, resource
// limits and environment, so that tests can put its output on a full
// device, a closed descriptor or a pipe nobody reads, send it signals
// while it runs, and read what it printed and how it ended. For the tests'
// main thread.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Where the child's standard output goes.
enum class ChildOutput {
    File, // a file the test reads afterwards
    DevFull, // /dev/full: every write fails with ENOSPC
    Closed, // no descriptor at all
    ClosedPipe, // a pipe whose reading end is closed before the child starts
};

struct ChildOptions {
    std::string workingDirectory;
    ChildOutput output = ChildOutput::File;
    // When not 0, no file the child writes may grow past this many bytes
    // (RLIMIT_FSIZE, with SIGXFSZ ignored): its writes then fail as on a
    // full disk, with EFBIG.
    unsigned long fileSizeLimit = 0;
    // NAME=VALUE settings added to the environment.
    std::vector<std::string> environment;
};

// How a child ended.
struct ChildEnd {
    bool exited = false; // by exit(), not by a signal
    int exitCode = -1;
    int signal = 0; // the signal that ended it, when not `exited`
    std::string output; // standard output, when it went to a file
    std::string errors; // standard error
};

class ChildProgram {
public:
    // Starts the program with the arguments; the termination signals and
    // SIGPIPE have their default actions in the child, whatever the test
    // inherited. `scratch` is a folder for the captured streams.
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const ChildOptions& options, const std::string& scratch);
    // Kills a child still running.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits, a bounded number of short sleeps, until the file exists or
    // the child has ended; true when the file exists.
    bool WaitForFile(const std::string& path);
    // Waits until the child's standard output holds the text or it has
    // ended; true when the text arrived.
    bool WaitForOutput(const std::string& text);
    void Signal(int number);
    // Waits for the end and collects the streams.
    ChildEnd Wait();

private:
    bool Running();

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string outputPath_;
    std::string errorPath_;
};

// Runs the program to its end.
ChildEnd RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const ChildOptions& options, const std::string& scratch);

// The file's bytes, empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The same limit for the test process itself, for the life of the object:
// no file grows past `bytes`, and SIGXFSZ is ignored so that a write past
// the limit fails with EFBIG, as one on a full disk fails with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldAction_)(int) = nullptr;
};
