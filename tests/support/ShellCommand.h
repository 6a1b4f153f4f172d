// Test support: runs a shell command line and collects what it writes to
// its standard output, for the tests that run the programs themselves.
// The caller adds the redirections it wants ("2>&1", "2>/dev/null").
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// What a command printed and how it ended: its exit code, or -1 when it
// did not exit by itself (a signal) or could not be started.
struct ShellRun {
    int exit = -1;
    std::string output;
};

// The text as one word of a shell command line, in single quotes.
inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline ShellRun RunShellCommand(const std::string& command)
{
    ShellRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
