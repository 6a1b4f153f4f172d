// Private to gui/: whole copies of the text value objects that GUI classes
// hold by value (C_FontType cannot be copied by assignment: it owns its
// face text).
#pragma once

#include "text/FontType.h"
#include "text/TextFormat.h"

inline void CopyFontType(const C_FontType& source, C_FontType& destination)
{
    destination.face.Assign(source.face.c_str());
    destination.size = source.size;
    destination.variant = source.variant;
    destination.style1 = source.style1;
    destination.style2 = source.style2;
}

inline void CopyTextFormat(const C_TextFormat& source, C_TextFormat& destination)
{
    destination = source;
}
