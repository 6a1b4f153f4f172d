#include "gui/LayerText.h"

#include <new>

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "gui/GuiCopy.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"
#include "gui/Widget.h"
#include "render/GraphicApi.h"
#include "text/Font.h"

namespace {

const C_Color SelectionGrey(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
const C_Color UnusedBlack(0.0f, 0.0f, 0.0f, 1.0f);

// The layout a draw works with: nothing hit, nothing selected, no caret,
// no forced measuring; the box edges and the top line carried over from
// the previous frame so that the text keeps its scroll position.
TextLayout WorkingLayout(const TextLayout& kept)
{
    TextLayout working{};
    working.hitIndex = -1;
    working.selectionStart = -1;
    working.selectionEnd = -1;
    working.topLineOffset = -1.0f;
    working.caretIndex = -1;
    working.measureFlag = 0;
    // These two fields alone come from the previous frame; the caret stays at -1 until Draw
    // decides that it may show.
    working.layoutRect = kept.layoutRect;
    working.keptIndex = kept.keptIndex;
    return working;
}

C_Font* FindFont(const C_Collection* fonts, const C_String& face)
{
    if (fonts == nullptr)
        return nullptr;
    // A negative index means the name was not found, so it has to be tested before the cast to
    // unsigned.
    std::int32_t index = fonts->IndexOfName(face.c_str());
    return index < 0 ? nullptr : ObjectAs<C_Font>(fonts->At(std::uint32_t(index)));
}

} // namespace

C_Object* C_Layer_Text::Clone()
{
    auto* copy = new (std::nothrow) C_Layer_Text();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Layer_Text::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // A differing marker leaves the fields as they are and still reports success.
    if (!ReadPayloadMarker(stream))
        return true;
    ReadObject(stream, text);
    ReadObject(stream, fontType);
    ReadObject(stream, format);
    ReadObject(stream, textColor);
    ReadField(stream, textSource);
    ReadObject(stream, color2);
    ReadField(stream, source2);
    ReadField(stream, extra1);
    ReadObject(stream, origin);
    ReadObject(stream, rect);
    ReadField(stream, blockAnchor);
    ReadField(stream, wrapX);
    ReadField(stream, wrapY);
    ReadField(stream, useCaption);
    ReadField(stream, extra2);
    ReadField(stream, multiLine);
    ReadField(stream, showCaret);
    ReadField(stream, password);
    ReadObject(stream, color3);
    ReadField(stream, source3);
    return true;
}

bool C_Layer_Text::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    WriteObject(stream, text);
    WriteObject(stream, fontType);
    WriteObject(stream, format);
    WriteObject(stream, textColor);
    WriteField(stream, textSource);
    WriteObject(stream, color2);
    WriteField(stream, source2);
    WriteField(stream, extra1);
    WriteObject(stream, origin);
    WriteObject(stream, rect);
    WriteField(stream, blockAnchor);
    WriteField(stream, wrapX);
    WriteField(stream, wrapY);
    WriteField(stream, useCaption);
    WriteField(stream, extra2);
    WriteField(stream, multiLine);
    WriteField(stream, showCaret);
    WriteField(stream, password);
    WriteObject(stream, color3);
    WriteField(stream, source3);
    return true;
}

void C_Layer_Text::CopyTo(C_Layer_Text* destination)
{
    if (destination == nullptr || destination == this)
        return;
    text.CopyTo(&destination->text);
    CopyFontType(fontType, destination->fontType);
    CopyTextFormat(format, destination->format);
    destination->textColor = textColor;
    destination->textSource = textSource;
    destination->color2 = color2;
    destination->source2 = source2;
    destination->extra1 = extra1;
    destination->origin = origin;
    destination->rect = rect;
    destination->blockAnchor = blockAnchor;
    destination->wrapX = wrapX;
    destination->wrapY = wrapY;
    destination->useCaption = useCaption;
    destination->extra2 = extra2;
    destination->color3 = color3;
    destination->source3 = source3;
    destination->multiLine = multiLine;
    destination->showCaret = showCaret;
    destination->password = password;
    destination->layout = layout;
}

void C_Layer_Text::SyncFormat()
{
    // The layer's own flags win over the ones loaded or copied with the format.
    format.multiLine = multiLine;
    format.password = password;
}

const C_String* C_Layer_Text::ShownText(const C_Widget* widget) const
{
    return useCaption == 1 && widget != nullptr ? &widget->caption : &text;
}

void C_Layer_Text::Draw(const GuiDrawContext& context, C_GraphicApi* api, const DecalFrame& frame,
                        const C_Widget* widget)
{
    if (api == nullptr)
        return;
    const C_Rect none;
    C_Rect box = rect;
    ResolveRect(&box, frame, &none, &none);
    C_Font* font = FindFont(context.fonts, fontType.face);
    if (font == nullptr)
        return;
    C_Color colour = ResolveColor(textColor, textSource, widget);
    colour.alpha *= widget != nullptr ? widget->opacity : 1.0f;
    SyncFormat();

    TextLayout working = WorkingLayout(layout);
    const bool focused = widget != nullptr && widget == context.focus;
    if (focused && showCaret == 1 && context.desktopApi != nullptr &&
        context.desktopApi->HasFocus() == 1) {
        working.caretIndex = layout.caretIndex;
        // A selection the editing made shows with the caret, while it lies
        // inside the text.
        const std::uint32_t length = ShownText(widget)->length;
        if (layout.selectionStart >= 0 && layout.selectionStart < layout.selectionEnd &&
            std::uint32_t(layout.selectionEnd) <= length) {
            working.selectionStart = layout.selectionStart;
            working.selectionEnd = layout.selectionEnd;
        }
    }

    api->DrawTextEx(ShownText(widget), font, &fontType, &format, colour, UnusedBlack, 0.0f, origin,
                    blockAnchor, box, wrapX, wrapY, SelectionGrey, 0, 0, 0, &working, 0);

    layout.layoutRect = working.layoutRect;
    layout.keptIndex = working.keptIndex;
    layout.measuredSize = working.measuredSize;
    layout.boxSize = working.boxSize;
}
