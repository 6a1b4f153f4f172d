// DecalFrame: the rectangle the layers of a decal are resolved in: the
// widget's resolved rectangle grown by the decal's four margins (the
// margins rectangle's x1, y1, x2, y2 are the left, top, right and bottom
// margins). An absolute rectangle, held by value.
#pragma once

#include "core/Rect.h"

using DecalFrame = C_Rect;

// The widget's resolved rectangle grown by the margins (x1 left, y1 top, x2 right, y2 bottom).
DecalFrame ComputeDecalFrame(const C_Rect& widgetRect, const C_Rect& margins);
