/*
 * Builds the default drawing record, replacing the magenta key and white tint with C_Color().
 */
#include "render/DrawParams.h"

DrawParams MakeDefaultDrawParams()
{
    DrawParams params;
    params.keyColour = C_Color();
    params.tintColour = C_Color();
    return params;
}
