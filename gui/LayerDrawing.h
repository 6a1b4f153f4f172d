// Drawing one layer of any of the six classes: the decal's draw loop and
// the tests call this for each entry of a layer list. Line and zone layers
// and entries that are not layers draw nothing.
#pragma once

#include "gui/DecalFrame.h"

class C_GraphicApi;
class C_Object;
class C_Widget;
struct GuiDrawContext;

// Draws one layer of a decal through the API, resolved in the frame, for the widget (its opacity
// and colours); a layer of no drawing class (line, zone) draws nothing.
void DrawLayer(const GuiDrawContext& context, C_GraphicApi* api, C_Object* layer,
               const DecalFrame& frame, const C_Widget* widget);
