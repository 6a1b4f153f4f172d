// The 16-bit identifiers written at the head of every serialised object.
// Several classes answer an id that is not their own (noted below); those
// classes are never created from a stream under that id.
#pragma once

#include <cstdint>

// The number that heads every stored object and picks its factory in the class registry.
using ClassId = std::uint16_t;

// The ids of the framework's classes.
namespace ClassIds {
// Each id is named after its class.
//@{
inline constexpr ClassId Color = 1;
inline constexpr ClassId FontType = 2; // also answered by C_TextFormat
inline constexpr ClassId BitmapGlyph = 5;
inline constexpr ClassId Glyph = 6;
inline constexpr ClassId Font = 7;
inline constexpr ClassId Image = 8;
inline constexpr ClassId Circle = 10;
inline constexpr ClassId Rect = 11;
inline constexpr ClassId String = 13;
inline constexpr ClassId Surface = 15;
inline constexpr ClassId Complex = 16;
inline constexpr ClassId Vector2D = 18;
inline constexpr ClassId Vector3D = 19;
inline constexpr ClassId Vector4D = 20;
inline constexpr ClassId Object = 21; // also answered by C_Channel
inline constexpr ClassId Collection = 22;
inline constexpr ClassId Array = 23;
inline constexpr ClassId Resource = 24;
inline constexpr ClassId Thread = 25;
inline constexpr ClassId Pointer = 26; // also answered by C_Window
inline constexpr ClassId Size = 27;
inline constexpr ClassId LayerRect = 101;
inline constexpr ClassId LayerLine = 102;
inline constexpr ClassId LayerText = 103;
inline constexpr ClassId LayerImage = 105;
inline constexpr ClassId LayerBrush = 106;
inline constexpr ClassId LayerZone = 107;
inline constexpr ClassId Decal = 108;
inline constexpr ClassId Widget = 109;
inline constexpr ClassId Form = 110;
inline constexpr ClassId ScrollBar = 111;
inline constexpr ClassId TextBox = 112;
inline constexpr ClassId Desktop = 126; // never created by the registry
//@}
} // namespace ClassIds
