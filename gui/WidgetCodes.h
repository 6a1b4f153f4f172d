// The numbers that give GUI data its behaviour: widget type and part codes,
// zone actions, visual states and decal slots, form states and the cursor
// shapes of zones. Templates store these codes; the toolkit tests them.
#pragma once

#include <cstdint>

#include "platform/WindowProcedure.h"

// A widget's `type`: what kind of widget it is. Other values are plain widgets.
namespace WidgetTypes {
inline constexpr std::uint16_t Plain = 0; // no behaviour of its own
inline constexpr std::uint16_t Button = 1; // a form button when its part is 8 to 11
inline constexpr std::uint16_t Form = 2; // captions go to the four state pages too
inline constexpr std::uint16_t Option = 14; // selected on click, the others of its group cleared
inline constexpr std::uint16_t CheckBox = 15; // selected flag toggled on click
inline constexpr std::uint16_t HorizontalScrollBar = 16; // a C_ScrollBar along x
inline constexpr std::uint16_t VerticalScrollBar = 17; // a C_ScrollBar along y
inline constexpr std::uint16_t TextBox = 23; // captions go to the text area too
inline constexpr std::uint16_t ScrollSpace = 27; // new children go to the content area
} // namespace WidgetTypes

// A widget's `part`: its role inside its parent.
namespace WidgetParts {
inline constexpr std::uint16_t None = 0; // no role
inline constexpr std::uint16_t NormalPage = 4; // form page of state 0
inline constexpr std::uint16_t MinimisedPage = 5; // state 1
inline constexpr std::uint16_t MaximisedPage = 6; // state 2
inline constexpr std::uint16_t CollapsedPage = 7; // state 3
inline constexpr std::uint16_t MinimiseButton = 8; // minimises its form
inline constexpr std::uint16_t RestoreButton = 9; // restores its form
inline constexpr std::uint16_t MaximiseButton = 10; // maximises its form
inline constexpr std::uint16_t CollapseButton = 11; // collapses its form
inline constexpr std::uint16_t Thumb = 18; // a scroll bar's draggable thumb
inline constexpr std::uint16_t StepBack = 19; // a scroll bar's button: one step back
inline constexpr std::uint16_t StepForward = 20; // one step forward
inline constexpr std::uint16_t PageBack = 21; // a scroll bar's track before the thumb
inline constexpr std::uint16_t PageForward = 22; // its track after the thumb
inline constexpr std::uint16_t TextArea = 24; // carries the text box's caption
inline constexpr std::uint16_t TextHorizontalBar = 25; // a text box's horizontal scroll bar
inline constexpr std::uint16_t TextVerticalBar = 26; // a text box's vertical scroll bar
inline constexpr std::uint16_t ContentArea = 28; // scrolls its children by its `scroll`
inline constexpr std::uint16_t SpaceHorizontalBar = 29; // a scroll space's horizontal bar
inline constexpr std::uint16_t SpaceVerticalBar = 30; // a scroll space's vertical bar
} // namespace WidgetParts

// A zone layer's `action`: what a press on the zone does.
namespace ZoneActions {
inline constexpr std::uint8_t None = 0; // none: the press only presses the widget
inline constexpr std::uint8_t Move = 1; // dragging moves the widget
inline constexpr std::uint8_t ResizeLeft = 2; // dragging moves its left edge
inline constexpr std::uint8_t ResizeTop = 3; // its top edge
inline constexpr std::uint8_t ResizeRight = 4; // its right edge
inline constexpr std::uint8_t ResizeBottom = 5; // its bottom edge
inline constexpr std::uint8_t ResizeTopLeft = 6; // its top-left corner
inline constexpr std::uint8_t ResizeTopRight = 7; // its top-right corner
inline constexpr std::uint8_t ResizeBottomLeft = 8; // its bottom-left corner
inline constexpr std::uint8_t ResizeBottomRight = 9; // its bottom-right corner
inline constexpr std::uint8_t MoveHorizontally = 10; // dragging moves it along x only
inline constexpr std::uint8_t MoveVertically = 11; // along y only
inline constexpr std::uint8_t Button = 12; // click on release, repeat while held
inline constexpr std::uint8_t PlaceCaret = 13; // the press puts the text caret there
} // namespace ZoneActions

// A zone layer's `cursor`: the window's cursor numbers.
namespace ZoneCursors {
// Each cursor is named after its shape.
//@{
inline constexpr std::uint8_t AppStarting = CursorNumbers::AppStarting;
inline constexpr std::uint8_t Arrow = CursorNumbers::Arrow; // also shown over no zone
inline constexpr std::uint8_t Cross = CursorNumbers::Cross;
inline constexpr std::uint8_t Help = CursorNumbers::Help;
inline constexpr std::uint8_t Icon = CursorNumbers::Icon;
inline constexpr std::uint8_t No = CursorNumbers::No;
inline constexpr std::uint8_t Size = CursorNumbers::Size;
inline constexpr std::uint8_t SizeAll = CursorNumbers::SizeAll;
inline constexpr std::uint8_t SizeNeSw = CursorNumbers::SizeNeSw;
inline constexpr std::uint8_t SizeNs = CursorNumbers::SizeNs;
inline constexpr std::uint8_t SizeNwSe = CursorNumbers::SizeNwSe;
inline constexpr std::uint8_t SizeWe = CursorNumbers::SizeWe;
inline constexpr std::uint8_t UpArrow = CursorNumbers::UpArrow;
inline constexpr std::uint8_t Wait = CursorNumbers::Wait;
//@}
} // namespace ZoneCursors

// A widget's visual `state`; it is also the decal slot drawn for it.
namespace WidgetStates {
inline constexpr std::int32_t Normal = 0; // neither pressed nor under the mouse
inline constexpr std::int32_t Inactive = 1; // a slot only: drawn for an inactive normal widget
inline constexpr std::int32_t Pressed = 3; // held down by a press
inline constexpr std::int32_t Hover = 4; // under the mouse
} // namespace WidgetStates

// Decals a widget holds: one per state, slots 0 to 9.
inline constexpr int DecalSlotCount = 10;

// A form's `formState`.
namespace FormStates {
inline constexpr std::uint8_t Normal = 0; // shows state page 0
inline constexpr std::uint8_t Minimised = 1; // docked as its minimised page
inline constexpr std::uint8_t Maximised = 2; // filling its parent
inline constexpr std::uint8_t Collapsed = 3; // shrunk to its collapsed page
} // namespace FormStates

// The text commands a text area's `command` may hold (executed by the
// desktop's hit-test walk on the edit widget's text layers).
namespace TextCommands {
inline constexpr std::int32_t None = 0; // nothing to do
inline constexpr std::int32_t PlaceCaret = 1; // the caret to the hit point
inline constexpr std::int32_t Measure = 6; // lay out and measure only
// The commands of the editing beyond keys and single presses, numbered apart
// from those: the caret to the start (LineStart) or end (LineEnd) of its
// line, the caret dragged to the mouse point with the selection following
// it (DragCaret), the word at the caret selected (SelectWord).
inline constexpr std::int32_t LineStart = 101;
inline constexpr std::int32_t LineEnd = 102;
inline constexpr std::int32_t DragCaret = 103;
inline constexpr std::int32_t SelectWord = 104;
} // namespace TextCommands
