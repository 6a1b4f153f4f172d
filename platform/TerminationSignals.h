// Termination signals: an interrupt (Ctrl-C), SIGTERM or a hang-up asks the
// program to end the way closing its window does. The handler only notes
// the request; the next pump of the message queue turns it into the quit
// message, so the frame loop ends and the program shuts down normally on
// its own thread. Each handler goes back to the default action once it has
// run, so that a second signal ends a program that does not get as far.
// Signals whose disposition the process inherited as ignored stay ignored.
#pragma once

// Installs the handlers for the whole process; call it from main().
void InstallTerminationSignals();

// True once for every termination signal that arrived since the last call.
bool TakeTerminationRequest();

// The number of the first termination signal that arrived since the
// handlers were installed, 0 while none did; taking the request does not
// clear it. A program tells by it that its run was cut short.
int ReceivedTerminationSignal();

// "SIGINT", "SIGTERM" or "SIGHUP" for their numbers, "a signal" otherwise.
const char* TerminationSignalName(int number);
