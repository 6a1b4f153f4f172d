/*
 * Maps a virtual key and its modifiers to a character by testing key ranges first, then single
 * keys, then the punctuation table.
 */
#include "platform/VirtualKeys.h"

namespace {

// Punctuation keys with their plain and shifted characters.
struct PunctuationKey {
    std::int32_t virtualKey;
    char plain;
    char shifted;
};

constexpr PunctuationKey PunctuationKeys[] = {
    {VirtualKeys::Semicolon, ';', ':'},  {VirtualKeys::Plus, '=', '+'},
    {VirtualKeys::Comma, ',', '<'},      {VirtualKeys::Minus, '-', '_'},
    {VirtualKeys::Period, '.', '>'},     {VirtualKeys::Slash, '/', '?'},
    {VirtualKeys::Grave, '`', '~'},      {VirtualKeys::LeftBracket, '[', '{'},
    {VirtualKeys::Backslash, '\\', '|'}, {VirtualKeys::RightBracket, ']', '}'},
    {VirtualKeys::Quote, '\'', '"'},
};

// Indexed by the digit: Shift with 2 gives '@'.
constexpr char ShiftedDigits[] = ")!@#$%^&*(";

// Keys of the numeric keypad other than the digits.
constexpr char KeypadOperators[] = {'*', '+', 0, '-', '.', '/'};

} // namespace

char CharacterOfKey(std::int32_t virtualKey, bool shift, bool capsLock, bool control)
{
    if (virtualKey >= VirtualKeys::A && virtualKey <= VirtualKeys::Z) {
        // C is 0x43, so Control with C gives 0x43 - 0x41 + 1 = 3, whatever Shift and Caps Lock
        // are.
        if (control)
            return char(virtualKey - VirtualKeys::A + 1);
        // Shift and Caps Lock cancel each other. Adding 0x20 makes the lower-case letter: 0x41
        // becomes 0x61, 'a'.
        bool upper = shift != capsLock;
        return char(upper ? virtualKey : virtualKey + 0x20);
    }
    if (virtualKey >= VirtualKeys::Digit0 && virtualKey <= VirtualKeys::Digit0 + 9) {
        if (control)
            return 0;
        return shift ? ShiftedDigits[virtualKey - VirtualKeys::Digit0] : char(virtualKey);
    }
    if (virtualKey >= VirtualKeys::Numpad0 && virtualKey <= VirtualKeys::Numpad0 + 9)
        return char('0' + virtualKey - VirtualKeys::Numpad0);
    // Subtract is 0x6D - 0x6A = index 3, '-'. Separator has 0 in the table and so gives no
    // character.
    if (virtualKey >= VirtualKeys::Multiply && virtualKey <= VirtualKeys::Divide)
        return KeypadOperators[virtualKey - VirtualKeys::Multiply];
    switch (virtualKey) {
    case VirtualKeys::Back:
    case VirtualKeys::Tab:
    case VirtualKeys::Return:
    case VirtualKeys::Escape: return char(virtualKey);
    case VirtualKeys::Space: return ' ';
    default: break;
    }
    // Placed after the keypad and the switch, so those keys keep their character while Control is
    // held and punctuation loses it.
    if (control)
        return 0;
    for (const PunctuationKey& key : PunctuationKeys)
        if (key.virtualKey == virtualKey)
            return shift ? key.shifted : key.plain;
    return 0;
}
