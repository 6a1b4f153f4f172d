// InputScript: mouse and keyboard input scripted by pass of the frame loop,
// read from command-line options and delivered through the in-memory
// backend exactly as a user's input would arrive: each event becomes the
// window message(s) the backend queues for it, and the frame loop handles
// one message a pass, so events given for one pass reach the program over
// the passes that follow. Shared by the tools that drive the demo's GUI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Backend.h"

class MemoryBackend;

class InputScript {
public:
    enum class Parse { NotMine, Taken, Bad };

    // One option and its value: NotMine when the option is not an input
    // option; Bad (with the reason in `problem`) when its value is wrong.
    Parse AddOption(const std::string& option, const char* value, std::string& problem);
    // The lines that describe the options, for a usage text.
    static const char* Usage();

    // Queues the events scripted for the pass in the window (client
    // coordinates).
    void Deliver(MemoryBackend& backend, WindowHandle window, int pass) const;
    // The last pass that has an event, or -1.
    int LastPass() const;
    bool Empty() const { return events_.empty(); }

private:
    enum class Kind { Move, Button, Key, Resize };
    struct Event {
        int pass = 0;
        Kind kind = Kind::Move;
        std::int32_t x = 0; // a resize: the client width
        std::int32_t y = 0; // and height
        std::int32_t button = 1; // 1 left, 2 middle, 3 right
        std::int32_t virtualKey = 0;
        bool down = false;
    };

    bool AddPointer(const std::string& option, int pass, const char* text);
    bool AddKeys(const std::string& option, int pass, const char* text);
    bool AddText(int pass, const char* text);
    bool AddResize(int pass, const char* text);

    std::vector<Event> events_;
};
