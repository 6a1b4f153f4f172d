// What widgets do when the tree changes or their parts are used: the
// per-kind update (scroll bar thumbs, text box and scroll space bars), the
// reactions of a parent to an event at one of its children, and the scroll
// bar operations they run. The desktop calls these from its passes and
// notifications; `desktop` is handed on to the events they raise and may
// be none. Frame loop thread only.
#pragma once

#include <cstdint>

#include "gui/WidgetEvents.h"

class C_Desktop;
class C_Widget;

// The per-kind update: scroll bars (types 16, 17) place their thumb, text
// boxes (23) with syncScrollBars follow their text, scroll spaces (27)
// follow their content. Other types do nothing.
void UpdateWidget(C_Desktop* desktop, C_Widget* widget);

// The reaction of the parent to an event at its child, without the hook:
// a click on a scroll bar's part steps it, a thumb's release or move sets
// the value from the thumb, a bar's value change scrolls its owner, a move
// inside a scroll content area updates the scroll space.
void ReactToChild(C_Desktop* desktop, WidgetEvent event, C_Widget* parent, C_Widget* child);

// A press on part 19 to 22 of a scroll bar: steps the value within the
// range, raises ValueChanged and updates the bar. Other parts only update
// the bar; a widget that is not a scroll bar does nothing.
void StepScrollBar(C_Desktop* desktop, C_Widget* bar, std::uint16_t part);
// The value from the thumb's position in the track, then ValueChanged
// (`dragEnded` 1) or ValueChanging (0) of the bar.
void ThumbToValue(C_Desktop* desktop, C_Widget* bar, C_Widget* thumb, std::uint8_t dragEnded);
// A text box's or scroll space's bar changed: its owner scrolls to the value.
void ValueToScroll(C_Widget* owner, C_Widget* bar);
