/*
 * Stores, loads and duplicates a line's end points, colour and extra values. Load reads back what
 * Save writes in the same order, and Clone fills a new object through CopyTo.
 */
#include "gui/LayerLine.h"

#include <new>

#include "core/ErrorState.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"

C_Object* C_Layer_Line::Clone()
{
    auto* copy = new (std::nothrow) C_Layer_Line();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Layer_Line::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // A payload without the marker ends here with success and the fields keep their present
    // values.
    if (!ReadPayloadMarker(stream))
        return true;
    ReadObject(stream, start);
    ReadObject(stream, end);
    ReadObject(stream, color);
    ReadField(stream, colorSource);
    ReadField(stream, extra1);
    ReadField(stream, extra2);
    ReadField(stream, extra3);
    return true;
}

bool C_Layer_Line::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    WriteObject(stream, start);
    WriteObject(stream, end);
    WriteObject(stream, color);
    WriteField(stream, colorSource);
    WriteField(stream, extra1);
    WriteField(stream, extra2);
    WriteField(stream, extra3);
    return true;
}

void C_Layer_Line::CopyTo(C_Layer_Line* destination)
{
    // Copying to null or onto itself changes nothing, so callers need no check of their own.
    if (destination == nullptr || destination == this)
        return;
    destination->start = start;
    destination->end = end;
    destination->color = color;
    destination->colorSource = colorSource;
    destination->extra1 = extra1;
    destination->extra2 = extra2;
    destination->extra3 = extra3;
}
