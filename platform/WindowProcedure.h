// The window procedure that serves every C_Window, the message pump, and
// the cursor and client-rectangle helpers it uses. All of it runs on the
// thread that created the windows and pumps their messages.
#pragma once

#include <cstdint>

#include "platform/Backend.h"

// Cursor numbers a window's cursor member may hold.
namespace CursorNumbers {
// Each number is named after its shape.
//@{
inline constexpr std::uint16_t AppStarting = 64;
inline constexpr std::uint16_t Arrow = 65; // the default cursor of a window
inline constexpr std::uint16_t Cross = 66;
inline constexpr std::uint16_t Help = 67;
inline constexpr std::uint16_t Icon = 68;
inline constexpr std::uint16_t No = 69;
inline constexpr std::uint16_t Size = 70;
inline constexpr std::uint16_t SizeAll = 71;
inline constexpr std::uint16_t SizeNeSw = 72;
inline constexpr std::uint16_t SizeNs = 73;
inline constexpr std::uint16_t SizeNwSe = 74;
inline constexpr std::uint16_t SizeWe = 75;
inline constexpr std::uint16_t UpArrow = 76;
inline constexpr std::uint16_t Wait = 77;
//@}
} // namespace CursorNumbers

// Name of the window property through which the procedure finds its C_Window.
inline constexpr const char* WindowProperty = "widget";

// Turns a message into calls of the window's callbacks (the desktop's bank
// first, then the application's). A window without its C_Window property
// gets the default handling only.
std::intptr_t WindowProcedure(WindowMessage& message);

// Handles at most one waiting message; false when it is the quit message,
// which is not dispatched. Never waits: an empty queue returns true at once.
bool PumpMessage();

// The window's client rectangle in screen coordinates.
PlatformRect ClientRectOnScreen(WindowHandle window);

// Shows the system cursor of a cursor number; other numbers do nothing.
void SetCursorShape(std::int32_t number);
