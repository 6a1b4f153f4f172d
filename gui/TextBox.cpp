/*
 * Stores and copies the text box's own fields on top of what C_Widget handles. Load and Save run
 * the widget part first and then a second marker with the same fields in the same order, so the
 * two must change together.
 */
#include "gui/TextBox.h"

#include <new>

#include "gui/GuiCopy.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"

C_Object* C_TextBox::Clone()
{
    auto* copy = new (std::nothrow) C_TextBox();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_TextBox::Load(C_Stream* stream, std::uint32_t option)
{
    if (!C_Widget::Load(stream, option))
        return false;
    // Without the second marker the load still succeeds, and these fields keep the values they had
    // before, as the widget reset does not touch them.
    if (!ReadPayloadMarker(stream))
        return true;
    ReadObject(stream, fontType);
    ReadObject(stream, format);
    ReadField(stream, syncScrollBars);
    ReadField(stream, extra1);
    ReadField(stream, extra2);
    return true;
}

bool C_TextBox::Save(C_Stream* stream, std::uint32_t option)
{
    bool saved = C_Widget::Save(stream, option);
    WritePayloadMarker(stream);
    WriteObject(stream, fontType);
    WriteObject(stream, format);
    WriteField(stream, syncScrollBars);
    WriteField(stream, extra1);
    WriteField(stream, extra2);
    return saved;
}

// Because opened stays 0, the inherited Deactivate returns at once too, without calling its hook.
void C_TextBox::Activate(WidgetHook) { }

void C_TextBox::CopyTo(C_TextBox* destination)
{
    // Copying onto itself is refused before any member is touched.
    if (destination == nullptr || destination == this)
        return;
    C_Widget::CopyTo(destination);
    CopyFontType(fontType, destination->fontType);
    CopyTextFormat(format, destination->format);
    destination->syncScrollBars = syncScrollBars;
    destination->extra1 = extra1;
    destination->extra2 = extra2;
}
