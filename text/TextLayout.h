// TextLayout: what an editable text and the text drawing exchange: the
// point to hit-test, the caret and selection to draw, and back the hit
// position, caret geometry, kept top line, scroll hints and measured
// sizes. A plain record owned by its text layer (or a caller's stack),
// zeroed when built; the owner keeps it from frame to frame.
#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "core/ValueTypes.h"

struct TextLayout {
    C_Vector2D hitPoint; // in: point to hit-test
    C_Vector2D scrollAdjustment; // out: each part written only when a move is needed
    C_Rect layoutRect; // left, right: box edges of the previous call; bottom: top-line offset
    // out: the caret's top, in target pixels.
    float caretTop = 0;
    // out: the caret's bottom (its top plus the line height).
    float caretBottom = 0;
    // out: the caret's left, in target pixels.
    float caretX = 0;
    std::int32_t caretIndex = 0; // in: caret before this character; n after the last; -1 none
    std::int32_t hitIndex = 0; // out: character under the hit point (owners start it at -1)
    std::int32_t workingValue = 0; // read by no drawing
    std::int32_t selectionStart = 0; // in: selected from start up to end, end excluded
    // in: the first character after the selection; equal to selectionStart for none.
    std::int32_t selectionEnd = 0;
    float topLineOffset = 0; // out: offset recorded for the kept index
    std::int32_t keptIndex = 0; // in / out: first character of the top line
    C_Size measuredSize; // out: the measuring pass's width and height
    C_Size boxSize; // out: the resolved box
    std::uint8_t measureFlag = 0; // in: 1 forces the measuring pass
};
