// C_Layer_Text: a layer that draws a text (its own, or the owning widget's
// caption) in a rectangle of the decal frame, with the caret and scroll
// position a text box edits. It owns its strings and keeps its TextLayout
// between frames (layout rectangle, kept index, sizes) and between edits
// (caret). Owned by its decal's layer collection; drawing thread only.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "core/Rect.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "gui/ColorSource.h"
#include "gui/DecalFrame.h"
#include "text/FontType.h"
#include "text/TextFormat.h"
#include "text/TextLayout.h"

class C_GraphicApi;
class C_Widget;
struct GuiDrawContext;

class C_Layer_Text : public C_Object {
public:
    C_Layer_Text() = default;
    C_Layer_Text(const C_Layer_Text&) = delete;
    C_Layer_Text& operator=(const C_Layer_Text&) = delete;

    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::LayerText; }
    using C_Object::CopyTo;
    // Copies every stored field and the whole layout.
    virtual void CopyTo(C_Layer_Text* destination);

    // Copies multiLine and password into the format, as every draw and
    // text command needs.
    void SyncFormat();
    // The text this layer shows for the widget: its caption when useCaption
    // is 1 (and there is a widget), else the own text.
    const C_String* ShownText(const C_Widget* widget) const;
    // Draws the text with the font named by fontType's face; no such font
    // draws nothing. Keeps the layout rectangle, kept index and sizes.
    void Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
              const C_Widget* widget);

    C_String text; // the layer's own text
    C_FontType fontType; // its face picks the font
    C_TextFormat format; // alignment and layout options
    C_Color textColor; // the glyphs' colour
    ColorSource textSource = 0; // where textColor comes from
    C_Color color2; // stored and copied, read by no drawing
    ColorSource source2 = 0; // stored and copied, read by no drawing
    std::uint8_t extra1 = 0; // stored and copied, read by no drawing
    C_Vector2D origin; // pen origin inside the resolved rect; editing scrolls it
    C_Rect rect; // the text box, placed in the decal frame
    // The point of the text block that lands on origin: an Anchors code (see
    // C_GraphicApi::DrawTextBox).
    std::uint8_t blockAnchor = 0;
    std::uint8_t wrapX = 0; // 1: glyph x wraps around the measured width
    std::uint8_t wrapY = 0; // 1: glyph y wraps around the measured height
    std::uint8_t useCaption = 0; // 1: shows the widget's caption, not text
    std::uint32_t extra2 = 0; // stored and copied, read by no drawing
    C_Color color3; // stored after password
    ColorSource source3 = 0; // stored last
    std::uint8_t multiLine = 0; // into format before each draw; 1: scrolls vertically
    std::uint8_t showCaret = 0; // 1: the caret shows while the widget has the focus
    std::uint8_t password = 0; // into format before each draw
    TextLayout layout; // never stored
};
