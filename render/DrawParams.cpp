#include "render/DrawParams.h"

namespace {

DrawParams MakeProgramDefault()
{
    DrawParams params;
    params.keyColour = C_Color();
    params.tintColour = C_Color();
    return params;
}

} // namespace

DrawParams& DefaultDrawParams()
{
    // Built on first use, so that static initialisers of other modules can
    // reach it; released at exit.
    static DrawParams params = MakeProgramDefault();
    return params;
}
