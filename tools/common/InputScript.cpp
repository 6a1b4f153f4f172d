#include "tools/common/InputScript.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/VirtualKeys.h"
#include "platform/memory/MemoryBackend.h"

namespace {

struct NamedKey {
    const char* name;
    std::int32_t virtualKey;
};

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

constexpr std::int32_t VirtualKeyCount = 256;

// "PASS=REST": the pass and a pointer to the rest; false when malformed.
bool SplitPass(const char* text, int& pass, const char*& rest)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '=' || value < 0 || value > 1000000)
        return false;
    pass = int(value);
    rest = end + 1;
    return true;
}

bool ParseInt(const char*& text, std::int32_t& value)
{
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || parsed < -100000 || parsed > 100000)
        return false;
    value = std::int32_t(parsed);
    text = end;
    return true;
}

// A button name: left, middle or right.
bool ParseButton(const char* text, std::int32_t& button)
{
    if (std::strcmp(text, "left") == 0)
        button = 1;
    else if (std::strcmp(text, "middle") == 0)
        button = 2;
    else if (std::strcmp(text, "right") == 0)
        button = 3;
    else
        return false;
    return true;
}

// A key: a name from the table, one letter or digit, or a number (decimal
// or 0x hexadecimal) taken as the virtual-key code.
bool ParseKey(const char* text, std::int32_t& virtualKey)
{
    for (const NamedKey& key : NamedKeys)
        if (std::strcmp(text, key.name) == 0) {
            virtualKey = key.virtualKey;
            return true;
        }
    if (std::strlen(text) == 1 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        virtualKey = std::toupper(static_cast<unsigned char>(text[0]));
        return true;
    }
    char* end = nullptr;
    long value = std::strtol(text, &end, 0);
    if (end == text || *end != '\0' || value <= 0 || value >= VirtualKeyCount)
        return false;
    virtualKey = std::int32_t(value);
    return true;
}

// The key (and whether Shift is held) that types the character, as the
// backend's key translation makes characters; false when no key does.
bool KeyOfCharacter(char character, std::int32_t& virtualKey, bool& shift)
{
    for (int withShift = 0; withShift < 2; ++withShift)
        for (std::int32_t key = 1; key < VirtualKeyCount; ++key)
            if (CharacterOfKey(key, withShift == 1, false, false) == character) {
                virtualKey = key;
                shift = withShift == 1;
                return true;
            }
    return false;
}

} // namespace

InputScript::Parse InputScript::AddOption(const std::string& option, const char* value,
                                          std::string& problem)
{
    const bool pointer =
        option == "--move" || option == "--press" || option == "--release" || option == "--click";
    const bool keys = option == "--key" || option == "--key-down" || option == "--key-up";
    const bool text = option == "--type";
    const bool resize = option == "--resize";
    if (!pointer && !keys && !text && !resize)
        return Parse::NotMine;
    int pass = 0;
    const char* rest = nullptr;
    bool taken = value != nullptr && SplitPass(value, pass, rest);
    if (taken)
        taken = pointer ? AddPointer(option, pass, rest)
            : keys      ? AddKeys(option, pass, rest)
            : resize    ? AddResize(pass, rest)
                        : AddText(pass, rest);
    if (taken)
        return Parse::Taken;
    problem = option +
        (pointer      ? " takes PASS=X,Y (and ,left ,middle or ,right for a button)"
             : keys   ? " takes PASS=KEY (a key name, a letter or a virtual-key number)"
             : resize ? " takes PASS=WIDTH,HEIGHT of the client area, both positive"
                      : " takes PASS=TEXT of characters the keyboard can type");
    return Parse::Bad;
}

const char* InputScript::Usage()
{
    return "  --move PASS=X,Y            the mouse moves to (X, Y) of the client area\n"
           "  --press PASS=X,Y[,BUTTON]  the button (left, middle, right) goes down there\n"
           "  --release PASS=X,Y[,BUTTON] and comes up there\n"
           "  --click PASS=X,Y[,BUTTON]  a move there, a press and a release\n"
           "  --key PASS=KEY             a key pressed and released (escape, return, tab,\n"
           "                             back, delete, space, left, right, up, down, home,\n"
           "                             end, shift, a letter, or a virtual-key number)\n"
           "  --key-down PASS=KEY, --key-up PASS=KEY\n"
           "  --type PASS=TEXT           each character typed (with Shift where needed)\n"
           "  --resize PASS=W,H          the user drags the window's frame until its\n"
           "                             client area is W x H\n";
}

bool InputScript::AddPointer(const std::string& option, int pass, const char* text)
{
    Event event;
    event.pass = pass;
    if (!ParseInt(text, event.x) || *text++ != ',' || !ParseInt(text, event.y))
        return false;
    if (*text == ',') {
        if (option == "--move" || !ParseButton(text + 1, event.button))
            return false;
    } else if (*text != '\0') {
        return false;
    }
    Event move = event;
    move.kind = Kind::Move;
    if (option == "--move" || option == "--click")
        events_.push_back(move);
    event.kind = Kind::Button;
    if (option == "--press" || option == "--click") {
        event.down = true;
        events_.push_back(event);
    }
    if (option == "--release" || option == "--click") {
        event.down = false;
        events_.push_back(event);
    }
    return true;
}

bool InputScript::AddKeys(const std::string& option, int pass, const char* text)
{
    Event event;
    event.pass = pass;
    event.kind = Kind::Key;
    if (!ParseKey(text, event.virtualKey))
        return false;
    if (option != "--key-up") {
        event.down = true;
        events_.push_back(event);
    }
    if (option != "--key-down") {
        event.down = false;
        events_.push_back(event);
    }
    return true;
}

bool InputScript::AddResize(int pass, const char* text)
{
    Event event;
    event.pass = pass;
    event.kind = Kind::Resize;
    if (!ParseInt(text, event.x) || *text++ != ',' || !ParseInt(text, event.y) || *text != '\0' ||
        event.x <= 0 || event.y <= 0)
        return false;
    events_.push_back(event);
    return true;
}

bool InputScript::AddText(int pass, const char* text)
{
    std::vector<Event> typed;
    for (const char* at = text; *at != '\0'; ++at) {
        Event event;
        event.pass = pass;
        event.kind = Kind::Key;
        bool shift = false;
        if (!KeyOfCharacter(*at, event.virtualKey, shift))
            return false;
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
    events_.insert(events_.end(), typed.begin(), typed.end());
    return true;
}

void InputScript::Deliver(MemoryBackend& backend, WindowHandle window, int pass) const
{
    for (const Event& event : events_) {
        if (event.pass != pass)
            continue;
        switch (event.kind) {
        case Kind::Move: backend.InjectMouseMove(window, event.x, event.y); break;
        case Kind::Button:
            backend.InjectButton(window, event.button, event.down, event.x, event.y);
            break;
        case Kind::Key: backend.InjectKey(event.virtualKey, event.down); break;
        case Kind::Resize: backend.InjectResize(window, event.x, event.y); break;
        }
    }
}

int InputScript::LastPass() const
{
    int last = -1;
    for (const Event& event : events_)
        last = event.pass > last ? event.pass : last;
    return last;
}
