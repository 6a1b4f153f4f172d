/*
 * Turns input options such as "--click 3=10,20" into events stored by pass, and later injects them
 * into the in-memory backend. AddOption splits off the pass and hands the rest to the Add method
 * for that kind of option, which appends to the pass's list in events_. Each of these methods
 * finishes its checks before it touches events_, so a refused value leaves neither events nor an
 * empty pass behind. While the loop runs, Deliver replays the list of one pass in the order it was
 * built. LastPass tells the caller how long the run has to be.
 */
#include "tools/common/InputScript.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "core/Latin1Text.h"
#include "image/Image.h"
#include "platform/VirtualKeys.h"
#include "platform/memory/MemoryBackend.h"
#include "tools/common/CommandLine.h"
#include "tools/common/StrictNumbers.h"

namespace {

struct NamedKey {
    const char* name;
    std::int32_t virtualKey;
};

// Names are compared exactly, so "Escape" is not found. Two names may share a key, as return and
// enter do.
constexpr NamedKey NamedKeys[] = {
    {"escape", VirtualKeys::Escape}, {"return", VirtualKeys::Return},
    {"enter", VirtualKeys::Return},  {"tab", VirtualKeys::Tab},
    {"back", VirtualKeys::Back},     {"backspace", VirtualKeys::Back},
    {"delete", VirtualKeys::Delete}, {"space", VirtualKeys::Space},
    {"left", VirtualKeys::Left},     {"right", VirtualKeys::Right},
    {"up", VirtualKeys::Up},         {"down", VirtualKeys::Down},
    {"home", VirtualKeys::Home},     {"end", VirtualKeys::End},
    {"shift", VirtualKeys::Shift},
};

// An exclusive bound: key codes run from 1 to 255, and 0 is not accepted as a key.
constexpr std::int32_t VirtualKeyCount = 256;
// Latin-1 from the no-break space on is printable; the codes before it
// (from 0x7F) are control codes.
constexpr unsigned char FirstLatin1Letter = 0xA0;

// The one list of the options: AddOption looks names up in it, and AddCommandLineOptions registers
// its entries. A new entry also needs a branch in AddOption, where a name without one is read as a
// pointer option.
constexpr InputScript::OptionHelp InputOptions[] = {
    {"--move", "PASS=X,Y", "the mouse moves to (X, Y) of the client area"},
    {"--press", "PASS=X,Y[,BUTTON]",
     "the button (left, the default, middle or right) goes down at (X, Y)"},
    {"--release", "PASS=X,Y[,BUTTON]", "the button comes up at (X, Y)"},
    {"--click", "PASS=X,Y[,BUTTON]", "a move to (X, Y), a press and a release there"},
    {"--key", "PASS=KEY",
     "a key pressed and released: escape, return (or enter), tab, back (or backspace), delete, "
     "space, left, right, up, down, home, end, shift, a letter, or a virtual-key number from 1 "
     "to 255 (decimal, or hexadecimal after 0x)"},
    {"--key-down", "PASS=KEY", "a key pressed (KEY as for --key)"},
    {"--key-up", "PASS=KEY", "a key released (KEY as for --key)"},
    {"--type", "PASS=TEXT",
     "every character of TEXT (UTF-8, Latin-1 characters only) typed: by its key, with Shift "
     "where it needs it, or else as a character without a key (as composed ones arrive)"},
    {"--wheel", "PASS=X,Y,NOTCHES",
     "the mouse wheel turns with the pointer at (X, Y): NOTCHES from -100 to 100 but 0, "
     "positive away from the user (up), negative towards"},
    {"--resize", "PASS=W,H",
     "the user drags the window's frame until its client area is W x H (each from 1 to 16384, "
     "at most 33554432 pixels in all)"},
};

// The heading of the input options in a help text (one line).
constexpr const char* CommandLineGroup =
    "Input at a pass PASS of the frame loop (X, Y: client pixels, -100000 to 100000)";
// The help texts spell the limits out as literals, so these checks stop the build when a constant
// changes and its text does not.
static_assert(InputScript::LargestCoordinate == 100000, "the input group's heading names it");
static_assert(InputScript::LargestClientSide == 16384 && MaxImagePixels == 33554432,
              "the help of --resize names these limits");
static_assert(InputScript::LargestNotches == 100, "the help of --wheel names it");

// The fields of the text between the separators ("1,2,left": three).
std::vector<std::string_view> SplitFields(std::string_view text, char separator)
{
    // Empty fields are kept: "1,,2" gives three fields and an empty text gives one, so callers can
    // rely on the count and index without a further check. The fields are views into the caller's
    // text and must not outlive it.
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t at = text.find(separator);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return fields;
        text.remove_prefix(at + 1);
    }
}

std::string CoordinateRangeText()
{
    return "a whole number from " + std::to_string(-InputScript::LargestCoordinate) + " to " +
        std::to_string(InputScript::LargestCoordinate);
}

bool ParseCoordinate(std::string_view text, const char* name, std::int32_t& value,
                     std::string& problem)
{
    // Parsed in 64 bits and narrowed after the range check, so the cast below cannot lose
    // anything. On failure the value stays untouched and the problem names the coordinate.
    std::int64_t parsed = 0;
    if (!ParseWholeNumber(text, -InputScript::LargestCoordinate, InputScript::LargestCoordinate,
                          parsed)) {
        problem = std::string(name) + " is not " + CoordinateRangeText();
        return false;
    }
    value = std::int32_t(parsed);
    return true;
}

bool ParseClientSide(std::string_view text, const char* name, std::int32_t& value,
                     std::string& problem)
{
    std::int64_t parsed = 0;
    if (!ParseWholeNumber(text, 1, InputScript::LargestClientSide, parsed)) {
        problem = std::string(name) + " is not a whole number from 1 to " +
            std::to_string(InputScript::LargestClientSide);
        return false;
    }
    value = std::int32_t(parsed);
    return true;
}

// A button name: left, middle or right.
bool ParseButton(std::string_view text, std::int32_t& button)
{
    // These numbers go to the backend's InjectButton unchanged. An unknown name leaves the button
    // as it was.
    if (text == "left")
        button = 1;
    else if (text == "middle")
        button = 2;
    else if (text == "right")
        button = 3;
    else
        return false;
    return true;
}

// A key: a name from the table, one letter, or a number (decimal or 0x
// hexadecimal) taken as the virtual-key code.
bool ParseKey(std::string_view text, std::int32_t& virtualKey)
{
    for (const NamedKey& key : NamedKeys)
        if (text == key.name) {
            virtualKey = key.virtualKey;
            return true;
        }
    // The cast matters: passing a negative char to isalpha or toupper is undefined. Virtual-key
    // codes of letters are their upper-case ASCII codes, so "a" and "A" both give 65.
    if (text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        virtualKey = std::toupper(static_cast<unsigned char>(text[0]));
        return true;
    }
    // A single digit is a code as well, not the key with that digit on it: "5" means key code 5,
    // while the 5 key is 53 or 0x35.
    std::int64_t code = 0;
    if (!ParseCodeNumber(text, 1, VirtualKeyCount - 1, code))
        return false;
    virtualKey = std::int32_t(code);
    return true;
}

// The key (and whether Shift is held) that types the character, as the
// backend's key translation makes characters; false when no key does.
bool KeyOfCharacter(char character, std::int32_t& virtualKey, bool& shift)
{
    // Searches the backend's translation backwards, trying all keys without Shift before any with
    // it. A character that can be typed both ways therefore gets no Shift, and among several keys
    // the lowest code wins.
    for (int withShift = 0; withShift < 2; ++withShift)
        for (std::int32_t key = 1; key < VirtualKeyCount; ++key)
            if (CharacterOfKey(key, withShift == 1, false, false) == character) {
                virtualKey = key;
                shift = withShift == 1;
                return true;
            }
    return false;
}

// How a message shows a character: itself when printable, else its byte.
std::string ShowCharacter(char character)
{
    // Unsigned, because isprint must not be given a negative value and the byte has to print as
    // two hexadecimal digits. A line feed shows as "the byte 0x0a".
    const unsigned char byte = static_cast<unsigned char>(character);
    if (std::isprint(byte))
        return std::string("'") + character + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", unsigned(byte));
    return std::string("the byte ") + code;
}

} // namespace

InputScript::Parse InputScript::AddOption(const std::string& option, const char* value,
                                          std::string& problem)
{
    const OptionHelp* help = nullptr;
    for (const OptionHelp& known : InputOptions)
        if (option == known.name)
            help = &known;
    // NotMine lets a caller try the option elsewhere and leaves the problem unset; Bad means the
    // option belongs here but its value was refused.
    if (help == nullptr)
        return Parse::NotMine;
    if (value == nullptr) {
        problem = "the value " + std::string(help->value) + " is missing";
        return Parse::Bad;
    }
    const std::string_view text = value;
    // The first equals sign ends the pass, so the text after it may hold more of them: "--type
    // 3=a=b" types "a=b" at pass 3.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        problem = "the value is not " + std::string(help->value);
        return Parse::Bad;
    }
    int pass = 0;
    if (!ParsePass(text.substr(0, equals), pass)) {
        problem = "the pass is not " + PassRangeText();
        return Parse::Bad;
    }
    const std::string_view rest = text.substr(equals + 1);
    const bool keys = option == "--key" || option == "--key-down" || option == "--key-up";
    // The last branch takes the four mouse options: --move, --press, --release and --click.
    const bool taken = option == "--type" ? AddText(pass, rest, problem)
        : option == "--resize"            ? AddResize(pass, rest, problem)
        : option == "--wheel"             ? AddWheel(pass, rest, problem)
        : keys                            ? AddKeys(option, pass, rest, problem)
                                          : AddPointer(option, pass, rest, problem);
    return taken ? Parse::Taken : Parse::Bad;
}

std::span<const InputScript::OptionHelp> InputScript::Options() { return InputOptions; }

void InputScript::AddCommandLineOptions(CLI::App& app)
{
    for (const OptionHelp& option : InputOptions) {
        const std::string name = option.name;
        // The callback keeps a pointer to this script, which must stay in place until the app has
        // been parsed. The name comes from the table, so NotMine cannot occur, and a false result
        // means that the problem has been filled in.
        AddValueOption(app, name, option.value, option.description,
                       [this, name](const std::string& value, std::string& problem) {
                           return AddOption(name, value.c_str(), problem) == Parse::Taken;
                       })
            ->group(CommandLineGroup);
    }
}

bool InputScript::AddPointer(const std::string& option, int pass, std::string_view text,
                             std::string& problem)
{
    const bool move = option == "--move";
    const std::vector<std::string_view> fields = SplitFields(text, ',');
    // Two fields suit every pointer option; a third, the button, suits all but --move.
    if (fields.size() != 2 && (move || fields.size() != 3)) {
        problem = move ? "the value is not PASS=X,Y" : "the value is not PASS=X,Y[,BUTTON]";
        return false;
    }
    Event event;
    if (!ParseCoordinate(fields[0], "X", event.x, problem) ||
        !ParseCoordinate(fields[1], "Y", event.y, problem))
        return false;
    // Without a third field the button keeps the value a new Event starts with.
    if (fields.size() == 3 && !ParseButton(fields[2], event.button)) {
        problem = "the button is not left, middle or right";
        return false;
    }
    // Indexing creates the pass's entry, so it has to wait until the value has passed every check;
    // an entry without events would still count in LastPass.
    std::vector<Event>& events = events_[pass];
    // A copy, since the event itself goes on to become the press and the release. "--click
    // 3=10,20" adds three events to pass 3: a move to (10, 20), the button down there, and the
    // button up.
    Event moveEvent = event;
    moveEvent.kind = Kind::Move;
    if (move || option == "--click")
        events.push_back(moveEvent);
    event.kind = Kind::Button;
    if (option == "--press" || option == "--click") {
        event.down = true;
        events.push_back(event);
    }
    if (option == "--release" || option == "--click") {
        event.down = false;
        events.push_back(event);
    }
    return true;
}

bool InputScript::AddKeys(const std::string& option, int pass, std::string_view text,
                          std::string& problem)
{
    Event event;
    event.kind = Kind::Key;
    if (!ParseKey(text, event.virtualKey)) {
        problem = "the key is not a key name, a letter or a virtual-key number from 1 to " +
            std::to_string(VirtualKeyCount - 1);
        return false;
    }
    std::vector<Event>& events = events_[pass];
    // Each test leaves out the opposite option, so --key passes both and adds the press before the
    // release.
    if (option != "--key-up") {
        event.down = true;
        events.push_back(event);
    }
    if (option != "--key-down") {
        event.down = false;
        events.push_back(event);
    }
    return true;
}

bool InputScript::AddResize(int pass, std::string_view text, std::string& problem)
{
    const std::vector<std::string_view> fields = SplitFields(text, ',');
    if (fields.size() != 2) {
        problem = "the value is not PASS=W,H";
        return false;
    }
    Event event;
    event.kind = Kind::Resize;
    // A resize event carries the width in x and the height in y. Sides that pass one by one can
    // still be too large together: 16384 x 16384 is 268435456 pixels and is refused, while 8192 x
    // 4096 is exactly 33554432 and is taken.
    if (!ParseClientSide(fields[0], "W", event.x, problem) ||
        !ParseClientSide(fields[1], "H", event.y, problem))
        return false;
    // The backend keeps the client pixels, and the window's frame is an
    // image of the client size: neither may grow past an image's limit.
    if (std::int64_t(event.x) * event.y > std::int64_t(MaxImagePixels)) {
        problem = "the client area of " + std::to_string(event.x) + " x " +
            std::to_string(event.y) + " is more than " + std::to_string(MaxImagePixels) + " pixels";
        return false;
    }
    events_[pass].push_back(event);
    return true;
}

bool InputScript::AddWheel(int pass, std::string_view text, std::string& problem)
{
    const std::vector<std::string_view> fields = SplitFields(text, ',');
    if (fields.size() != 3) {
        problem = "the value is not PASS=X,Y,NOTCHES";
        return false;
    }
    Event event;
    event.kind = Kind::Wheel;
    if (!ParseCoordinate(fields[0], "X", event.x, problem) ||
        !ParseCoordinate(fields[1], "Y", event.y, problem))
        return false;
    std::int64_t notches = 0;
    // Zero parses as a number but turns nothing, so it is refused with the same message as a value
    // out of range.
    if (!ParseWholeNumber(fields[2], -LargestNotches, LargestNotches, notches) || notches == 0) {
        problem = "NOTCHES is not a whole number from " + std::to_string(-LargestNotches) + " to " +
            std::to_string(LargestNotches) + " other than 0";
        return false;
    }
    event.notches = std::int32_t(notches);
    events_[pass].push_back(event);
    return true;
}

bool InputScript::AddText(int pass, std::string_view text, std::string& problem)
{
    // Counts the characters that could not be converted. A single one refuses the whole text, so
    // no substitute is ever typed.
    std::size_t replaced = 0;
    const std::string latin1 = Latin1FromUtf8(text, &replaced);
    if (replaced != 0) {
        problem = std::to_string(replaced) + (replaced == 1 ? " character is" : " characters are") +
            " not Latin-1 (or not UTF-8)";
        return false;
    }
    // Events are gathered here first, because a later character may still be refused and the pass
    // must then stay unchanged.
    std::vector<Event> typed;
    for (char character : latin1) {
        Event event;
        event.kind = Kind::Key;
        bool shift = false;
        if (!KeyOfCharacter(character, event.virtualKey, shift)) {
            // Printable characters past ASCII come without a key; control
            // codes only from their keys.
            if (static_cast<unsigned char>(character) < FirstLatin1Letter) {
                problem = "no key types " + ShowCharacter(character);
                return false;
            }
            // Such an event has no press or release; Deliver hands the character itself to the
            // backend.
            event.kind = Kind::Character;
            event.character = character;
            typed.push_back(event);
            continue;
        }
        // Shift is pressed and released around each character that needs it, not held across
        // several. One such character gives four events: Shift down, key down, key up, Shift up.
        // Two in a row give eight.
        Event shiftKey = event;
        shiftKey.virtualKey = VirtualKeys::Shift;
        if (shift) {
            shiftKey.down = true;
            typed.push_back(shiftKey);
        }
        event.down = true;
        typed.push_back(event);
        event.down = false;
        typed.push_back(event);
        if (shift) {
            shiftKey.down = false;
            typed.push_back(shiftKey);
        }
    }
    // Nothing to type adds no event, so the pass does not lengthen a run.
    if (typed.empty())
        return true;
    // Appended, so the text follows whatever earlier options put into the same pass.
    std::vector<Event>& events = events_[pass];
    events.insert(events.end(), typed.begin(), typed.end());
    return true;
}

void InputScript::Deliver(MemoryBackend& backend, WindowHandle window, int pass) const
{
    // A lookup by find adds no entry for a pass without input, which indexing would do. Nothing is
    // removed after delivery either, so a second call for the same pass would inject its events
    // again.
    auto scripted = events_.find(pass);
    if (scripted == events_.end())
        return;
    for (const Event& event : scripted->second) {
        switch (event.kind) {
        case Kind::Move: backend.InjectMouseMove(window, event.x, event.y); break;
        case Kind::Button:
            backend.InjectButton(window, event.button, event.down, event.x, event.y);
            break;
        // Keys and characters are injected without a window, unlike the mouse and resize events
        // around them.
        case Kind::Key: backend.InjectKey(event.virtualKey, event.down); break;
        case Kind::Character: backend.InjectCharacter(event.character); break;
        case Kind::Resize: backend.InjectResize(window, event.x, event.y); break;
        case Kind::Wheel: backend.InjectWheel(window, event.notches, event.x, event.y); break;
        }
    }
}

// Relies on events_ being ordered by pass, so that its last entry has the highest one. Without
// events the result is -1, which is below any number of passes and so never lengthens a run; with
// input at passes 2 and 7 it is 7, and the run needs at least 8 passes.
int InputScript::LastPass() const { return events_.empty() ? -1 : events_.rbegin()->first; }
