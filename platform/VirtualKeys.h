// Virtual-key codes carried by key messages (the codes the GUI and the demo
// test), and the translation of a key into its character on a US keyboard
// layout: the in-memory backend's whole translation, and the real one's for
// the keys its layout gives no text (control codes).
#pragma once

#include <cstdint>

// The codes of keys and mouse buttons that key messages carry.
namespace VirtualKeys {
// Each code is named after its key.
//@{
inline constexpr std::int32_t LeftButton = 0x01;
inline constexpr std::int32_t RightButton = 0x02;
inline constexpr std::int32_t MiddleButton = 0x04;
inline constexpr std::int32_t Back = 0x08;
inline constexpr std::int32_t Tab = 0x09;
inline constexpr std::int32_t Return = 0x0D;
inline constexpr std::int32_t Shift = 0x10;
inline constexpr std::int32_t Control = 0x11;
inline constexpr std::int32_t Menu = 0x12; // Alt
inline constexpr std::int32_t Pause = 0x13;
inline constexpr std::int32_t CapsLock = 0x14;
inline constexpr std::int32_t Escape = 0x1B;
inline constexpr std::int32_t Space = 0x20;
inline constexpr std::int32_t Prior = 0x21; // page up
inline constexpr std::int32_t Next = 0x22; // page down
inline constexpr std::int32_t End = 0x23;
inline constexpr std::int32_t Home = 0x24;
inline constexpr std::int32_t Left = 0x25;
inline constexpr std::int32_t Up = 0x26;
inline constexpr std::int32_t Right = 0x27;
inline constexpr std::int32_t Down = 0x28;
inline constexpr std::int32_t Insert = 0x2D;
inline constexpr std::int32_t Delete = 0x2E;
inline constexpr std::int32_t Digit0 = 0x30; // to 0x39
inline constexpr std::int32_t A = 0x41; // to 0x5A
inline constexpr std::int32_t Q = 0x51;
inline constexpr std::int32_t Z = 0x5A;
inline constexpr std::int32_t Numpad0 = 0x60; // to 0x69
inline constexpr std::int32_t Multiply = 0x6A;
inline constexpr std::int32_t Add = 0x6B;
inline constexpr std::int32_t Separator = 0x6C;
inline constexpr std::int32_t Subtract = 0x6D;
inline constexpr std::int32_t Decimal = 0x6E;
inline constexpr std::int32_t Divide = 0x6F;
inline constexpr std::int32_t F1 = 0x70; // to F12 = 0x7B
inline constexpr std::int32_t NumLock = 0x90;
inline constexpr std::int32_t LeftShift = 0xA0;
inline constexpr std::int32_t RightShift = 0xA1;
inline constexpr std::int32_t LeftControl = 0xA2;
inline constexpr std::int32_t RightControl = 0xA3;
inline constexpr std::int32_t LeftMenu = 0xA4;
inline constexpr std::int32_t RightMenu = 0xA5;
inline constexpr std::int32_t Semicolon = 0xBA; // ; :
inline constexpr std::int32_t Plus = 0xBB; // = +
inline constexpr std::int32_t Comma = 0xBC; // , <
inline constexpr std::int32_t Minus = 0xBD; // - _
inline constexpr std::int32_t Period = 0xBE; // . >
inline constexpr std::int32_t Slash = 0xBF; // / ?
inline constexpr std::int32_t Grave = 0xC0; // ` ~
inline constexpr std::int32_t LeftBracket = 0xDB;
inline constexpr std::int32_t Backslash = 0xDC;
inline constexpr std::int32_t RightBracket = 0xDD;
inline constexpr std::int32_t Quote = 0xDE;
inline constexpr std::int32_t Oem102 = 0xE2; // the key beside left Shift: < > on many layouts
// A character that comes without a key of its own (composed, or typed by a
// script); its key messages carry the character.
inline constexpr std::int32_t Packet = 0xE7;
//@}
} // namespace VirtualKeys

// The character a key gives with the modifier state, 0 when it gives none.
// Letters follow Shift and Caps Lock; with Control held they give control
// codes 1 to 26; keys without a character (arrows, Delete, F keys) give 0.
char CharacterOfKey(std::int32_t virtualKey, bool shift, bool capsLock, bool control);
