// The framework's system colour numbers 0 to 32 and their colours. The
// window system's colour table is this layer's own, fixed table, so every
// backend shows the same colours.
#pragma once

#include <cstdint>

#include "core/ValueTypes.h"

// Slots of the system colour table.
namespace SystemColorIndices {
// Each slot is named after what it colours.
//@{
inline constexpr int ScrollBar = 0;
inline constexpr int Background = 1;
inline constexpr int ActiveCaption = 2;
inline constexpr int InactiveCaption = 3;
inline constexpr int Menu = 4;
inline constexpr int Window = 5;
inline constexpr int WindowFrame = 6;
inline constexpr int MenuText = 7;
inline constexpr int WindowText = 8;
inline constexpr int CaptionText = 9;
inline constexpr int ActiveBorder = 10;
inline constexpr int InactiveBorder = 11;
inline constexpr int AppWorkspace = 12;
inline constexpr int Highlight = 13;
inline constexpr int HighlightText = 14;
inline constexpr int Face3D = 15;
inline constexpr int Shadow3D = 16;
inline constexpr int GrayText = 17;
inline constexpr int ButtonText = 18;
inline constexpr int InactiveCaptionText = 19;
inline constexpr int Highlight3D = 20;
inline constexpr int DarkShadow3D = 21;
inline constexpr int Light3D = 22;
inline constexpr int InfoText = 23;
inline constexpr int InfoBackground = 24;
inline constexpr int Count = 25;
//@}
} // namespace SystemColorIndices

// red + green x 256 + blue x 65536 of a system colour slot; black outside
// the table.
std::uint32_t GetSysColor(int index);

// Sets the colour of a framework system colour number: (red / 255,
// green / 255, blue / 255, 1); numbers without a system colour give black.
// Always succeeds.
bool GetSystemColor(std::uint32_t number, C_Color& color);
