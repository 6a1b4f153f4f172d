// The GUI graphics of "guigfx.pak": the index table through which image and
// brush layers address the collection's surfaces, and the size of each
// image. The order of the table is the order of the collection in the file;
// templates store these indices, so entries are only ever appended.
#pragma once

#include <cstdint>

namespace GuiImages {
// Bevelled faces of buttons, step buttons and title buttons, one per visual
// state; drawn in nine pieces with FaceBorder-pixel edges.
inline constexpr std::uint32_t FaceNormal = 0;
inline constexpr std::uint32_t FaceHover = 1;
inline constexpr std::uint32_t FacePressed = 2;
inline constexpr std::uint32_t FaceInactive = 3;
// The sunken white field of text boxes and scroll spaces.
inline constexpr std::uint32_t FieldNormal = 4;
inline constexpr std::uint32_t FieldInactive = 5;
// Frame edges: the window frame of forms and the raised edge of panels.
inline constexpr std::uint32_t FrameWindow = 6;
inline constexpr std::uint32_t FramePanel = 7;
// Title-bar strips, uniform along their width so that they tile.
inline constexpr std::uint32_t TitleActive = 8;
inline constexpr std::uint32_t TitleInactive = 9;
// The round box of option buttons, and the dot a selected one shows in it.
inline constexpr std::uint32_t OptionRingNormal = 10;
inline constexpr std::uint32_t OptionRingHover = 11;
inline constexpr std::uint32_t OptionRingPressed = 12;
inline constexpr std::uint32_t OptionRingInactive = 13;
inline constexpr std::uint32_t OptionDot = 14;
// The square box of check boxes, and the mark a checked one shows in it.
inline constexpr std::uint32_t CheckBoxNormal = 15;
inline constexpr std::uint32_t CheckBoxHover = 16;
inline constexpr std::uint32_t CheckBoxPressed = 17;
inline constexpr std::uint32_t CheckBoxInactive = 18;
inline constexpr std::uint32_t CheckMark = 19;
// The arrows of the scroll bars' step buttons.
inline constexpr std::uint32_t ArrowLeft = 20;
inline constexpr std::uint32_t ArrowRight = 21;
inline constexpr std::uint32_t ArrowUp = 22;
inline constexpr std::uint32_t ArrowDown = 23;
// The scroll thumb's face and its grips (ridges across the direction of
// travel).
inline constexpr std::uint32_t ScrollThumb = 24;
inline constexpr std::uint32_t GripHorizontal = 25;
inline constexpr std::uint32_t GripVertical = 26;
// The symbols of a form's title buttons.
inline constexpr std::uint32_t GlyphMinimise = 27;
inline constexpr std::uint32_t GlyphMaximise = 28;
inline constexpr std::uint32_t GlyphRestore = 29;

inline constexpr std::uint32_t Count = 30;
} // namespace GuiImages

struct GuiImageInfo {
    const char* name; // the surface's resource name
    std::int32_t width;
    std::int32_t height;
};

// Width of the edges of faces, fields, panel frames and the scroll thumb
// when they are drawn in nine pieces; the window frame's edges are wider.
inline constexpr float FaceBorder = 2;
inline constexpr float WindowFrameBorder = 4;

// Entry `index` of the table; index < GuiImages::Count.
const GuiImageInfo& GuiImageAt(std::uint32_t index);
