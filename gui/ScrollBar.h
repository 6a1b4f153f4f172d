// C_ScrollBar: a widget holding a value between a minimum and a maximum,
// shown by a thumb (part 18) that moves inside the bar's `limits` (the
// track), with step buttons (parts 19, 20) and page areas (21, 22). Type 16
// is horizontal, 17 vertical. The five values are never stored: a loaded
// bar has the defaults. Ownership as C_Widget; frame loop thread only.
#pragma once

#include <cstdint>

#include "gui/Widget.h"

class C_ScrollBar : public C_Widget {
public:
    C_ScrollBar();
    ~C_ScrollBar() override = default;

    // The widget reset, then the five values to 0, 0, 300, 50, 1.
    void Init() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::ScrollBar; }
    using C_Widget::CopyTo;
    // A scroll bar is never opened: its hook is not called.
    void Activate(WidgetHook hook) override;
    // The widget copy, then the five values.
    virtual void CopyTo(C_ScrollBar* destination);

    // True for type WidgetTypes::HorizontalScrollBar.
    bool IsHorizontal() const { return type == WidgetTypes::HorizontalScrollBar; }
    // True for type WidgetTypes::VerticalScrollBar.
    bool IsVertical() const { return type == WidgetTypes::VerticalScrollBar; }
    // The track: limits resolved against the bar's own API's effective
    // viewport; all zero without an API.
    C_Rect Track() const;
    // Sets the thumb's length and position from the value (type 16 or 17).
    void PlaceThumb();

    float value = 0; // the position, minimum to maximum
    float minimum = 0; // the value at the track's start
    float maximum = 300.0f; // the value at its end
    float page = 50.0f; // page step; also sets the thumb length
    float step = 1.0f; // the step of a step button or a wheel notch
};
