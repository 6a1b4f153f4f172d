// The standard output of the tools and the gallery: what they print there
// is part of their result, so output that is lost ends the program with a
// nonzero exit code instead of passing unnoticed. A reader that closed its
// end of a pipe (`| head`) ends it quietly; any other failure to write
// (a full disk, a closed standard output) is reported on standard error.
// For the main thread of a program.
#pragma once

// The exit code of a run whose output could not be written, unless the run
// ended with a nonzero code of its own.
inline constexpr int LostOutputExit = 1;

// Call first in main(). Ignores SIGPIPE, so that a closed pipe fails the
// write (EPIPE) instead of killing the program wherever it is, in the
// middle of writing a file. Keeps the descriptors of the three standard
// streams taken, so that a file the program opens never lands on a closed
// one: a closed standard output gets a descriptor that refuses writes, and
// writing to it fails as before.
void PrepareStandardStreams();

// Flushes standard output; true once a write to it has failed. Long runs
// check it as they go and end early.
bool StandardOutputFailed();

// Flushes standard output at the end of a run. Returns `exitCode` when all
// that was written got through; otherwise says so on standard error
// ("PROGRAM: cannot write to standard output: REASON"), except for a closed
// pipe, and returns `exitCode`, or LostOutputExit when that is 0.
int FinishStandardOutput(const char* program, int exitCode);
