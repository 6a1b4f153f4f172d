// C_TextBox: an editable caption shown in a text area (part 24, whose first
// text layer holds the text, caret and scroll position) with a horizontal
// (part 25) and a vertical (part 26) scroll bar. Type 23. Its own font
// type and format are kept only; the text layer's are drawn. Ownership as
// C_Widget; frame loop thread only.
#pragma once

#include <cstdint>

#include "gui/Widget.h"
#include "text/FontType.h"
#include "text/TextFormat.h"

class C_TextBox : public C_Widget {
public:
    C_TextBox() = default;
    ~C_TextBox() override = default;

    // Keeps the widget reset: fontType, format and the three bytes keep
    // their values across a reset.
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::TextBox; }
    using C_Widget::CopyTo;
    // A text box is never opened: its hook is not called.
    void Activate(WidgetHook hook) override;
    // The widget copy, then font type and format whole and the three bytes.
    virtual void CopyTo(C_TextBox* destination);

    C_FontType fontType; // stored and copied; drawing uses the text layer's own
    C_TextFormat format; // stored and copied; drawing uses the text layer's own
    std::uint8_t syncScrollBars = 0; // 1: UpdateWidget keeps the bars in step
    std::uint8_t extra1 = 0; // stored and copied, read by nobody
    std::uint8_t extra2 = 0; // stored and copied, read by nobody
    // Run time, never stored or copied: 1 while the last update could not
    // measure the text area (no frame to measure in yet, as at the open
    // walk before the window's graphics API has started); the position
    // pass then updates the box again.
    std::uint8_t fitPending = 0;
};
