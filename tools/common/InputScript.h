// InputScript: mouse and keyboard input scripted by pass of the frame loop,
// read from command-line options and delivered through the in-memory
// backend exactly as a user's input would arrive: each event becomes the
// window message(s) the backend queues for it, and the frame loop handles
// one message a pass, so events given for one pass reach the program over
// the passes that follow. Events of one pass keep the order in which their
// options were added. Shared by the tools that drive the demo's GUI.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace CLI {
class App;
} // namespace CLI
class MemoryBackend;

class InputScript {
public:
    enum class Parse { NotMine, Taken, Bad };

    // An input option as a command line shows it, for help texts.
    struct OptionHelp {
        const char* name;
        const char* value;
        const char* description;
    };

    // Pointer coordinates are whole numbers within this of the client
    // area's origin, either way.
    static constexpr std::int32_t LargestCoordinate = 100000;
    // A client area a script may resize the window to: each side at most
    // this, and the whole no larger than an image may be (the window's frame
    // is one).
    static constexpr std::int32_t LargestClientSide = 16384;
    // A wheel event turns at most this many notches either way.
    static constexpr std::int32_t LargestNotches = 100;

    // One option and its value: NotMine when the option is not an input
    // option; Bad, with what is wrong with the value in `problem` (the
    // caller names the option and the value), when the value is refused.
    Parse AddOption(const std::string& option, const char* value, std::string& problem);
    // The input options, in the order a help text lists them.
    static std::span<const OptionHelp> Options();
    // Adds the input options to a command line (in a group of their own in
    // its help); each occurrence is added to this script as it is parsed.
    // The script must outlive the parse.
    void AddCommandLineOptions(CLI::App& app);

    // Queues the events scripted for the pass in the window (client
    // coordinates).
    void Deliver(MemoryBackend& backend, WindowHandle window, int pass) const;
    // The last pass that has an event, or -1.
    int LastPass() const;
    bool Empty() const { return events_.empty(); }

private:
    enum class Kind { Move, Button, Key, Character, Resize, Wheel };
    struct Event {
        Kind kind = Kind::Move;
        std::int32_t x = 0; // a resize: the client width
        std::int32_t y = 0; // and height
        std::int32_t button = 1; // 1 left, 2 middle, 3 right
        std::int32_t virtualKey = 0;
        bool down = false;
        char character = 0; // a Character: the Latin-1 byte typed
        std::int32_t notches = 0; // a Wheel: positive away from the user
    };

    bool AddPointer(const std::string& option, int pass, std::string_view text,
                    std::string& problem);
    bool AddKeys(const std::string& option, int pass, std::string_view text, std::string& problem);
    bool AddText(int pass, std::string_view text, std::string& problem);
    bool AddResize(int pass, std::string_view text, std::string& problem);
    bool AddWheel(int pass, std::string_view text, std::string& problem);

    // By pass, each pass's events in the order they were added.
    std::map<int, std::vector<Event>> events_;
};
