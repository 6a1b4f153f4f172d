// The demo's two option buttons, "Low Velmora" and "High Velmora": how they
// are built from clones of the option template and placed on the page, and
// how the frame loop reads the precision they choose.
#pragma once

#include <cstdint>

class C_Rect;
class C_String;
class C_Widget;

// Names the widget, gives it its caption, id 0 and the rectangle whole,
// and makes it shown, fixed in place and flag1 1. Type, part, selected and
// everything else stay as the clone brought them. Nothing for none.
void BuildOptionButton(const C_Rect& rect, C_Widget* widget, const C_String& name,
                       const C_String& label);

// Clones the option template twice into "Option1" (selected) and
// "Option2" and adds them to the page, side by side above its bottom edge.
void AddOptionButtons(C_Widget* page, C_Widget* optionTemplate);

// The precision the options choose: 0 when "Option1" is selected, 1 when
// "Option2" is (the second wins when both are), else `current`.
std::int32_t ReadPrecision(C_Widget* page, std::int32_t current);

// Selects the page's option button of the precision ("Option1" for 0,
// "Option2" for 1) as a release over it does: the other option buttons of
// the page are cleared, and one already selected changes nothing. Nothing
// for no page, another precision or a missing button.
void SelectPrecision(C_Widget* page, std::int32_t precision);
