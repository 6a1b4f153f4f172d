// Registers the factories of the GUI layer's classes before main runs, so
// that collections can create layers, decals and widgets while loading.
#include "core/ClassRegistry.h"
#include "gui/Decal.h"
#include "gui/Form.h"
#include "gui/LayerBrush.h"
#include "gui/LayerImage.h"
#include "gui/LayerLine.h"
#include "gui/LayerRect.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"

namespace {

const bool registered = [] {
    InitRegistry();
    RegisterClass<C_Layer_Rect>(ClassIds::LayerRect);
    RegisterClass<C_Layer_Line>(ClassIds::LayerLine);
    RegisterClass<C_Layer_Text>(ClassIds::LayerText);
    RegisterClass<C_Layer_Image>(ClassIds::LayerImage);
    RegisterClass<C_Layer_Brush>(ClassIds::LayerBrush);
    RegisterClass<C_Layer_Zone>(ClassIds::LayerZone);
    RegisterClass<C_Decal>(ClassIds::Decal);
    RegisterClass<C_Widget>(ClassIds::Widget);
    RegisterClass<C_Form>(ClassIds::Form);
    RegisterClass<C_ScrollBar>(ClassIds::ScrollBar);
    RegisterClass<C_TextBox>(ClassIds::TextBox);
    return true;
}();

} // namespace
