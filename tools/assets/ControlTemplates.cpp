// The control templates: "button.wgt", "option.wgt", "checkbox.wgt",
// "hscroll.wgt", "vscroll.wgt", "textbox.wgt" and "scrollspace.wgt". Each
// is one widget tree built from named parts and saved whole.
#include "gui/ColorSource.h"
#include "gui/Decal.h"
#include "gui/LayerImage.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/WidgetCodes.h"
#include "tools/assets/DataFiles.h"
#include "tools/assets/GuiGraphics.h"
#include "tools/assets/GuiLooks.h"
#include "tools/assets/TemplateParts.h"
#include "tools/assets/Theme.h"

namespace {

using namespace Anchors;

// Captions keep this far from a button's edges.
constexpr float ButtonPadding = 3;

// How an option button or a check box looks in one visual state: the box
// it shows on the left, and the ink of its caption and of its mark.
struct BoxLook {
    std::int32_t slot;
    std::uint32_t box;
    std::uint32_t textInk;
    float markOpacity;
};

using BoxLooks = std::array<BoxLook, 4>;

// The looks of the boxes in the four states (normal, inactive, pressed,
// hover), in the theme's inks.
BoxLooks BoxedLooks(const Theme& theme, std::uint32_t normal, std::uint32_t inactive,
                    std::uint32_t pressed, std::uint32_t hover)
{
    const std::uint32_t ink = theme.textInk;
    return {{
        {WidgetStates::Normal, normal, ink, 1.0f},
        {WidgetStates::Inactive, inactive, theme.inactiveTextInk, theme.inactiveInkOpacity},
        {WidgetStates::Pressed, pressed, ink, 1.0f},
        {WidgetStates::Hover, hover, ink, 1.0f},
    }};
}
BoxLooks OptionLooks(const Theme& theme)
{
    return BoxedLooks(theme, GuiImages::OptionRingNormal, GuiImages::OptionRingInactive,
                      GuiImages::OptionRingPressed, GuiImages::OptionRingHover);
}
BoxLooks CheckBoxLooks(const Theme& theme)
{
    return BoxedLooks(theme, GuiImages::CheckBoxNormal, GuiImages::CheckBoxInactive,
                      GuiImages::CheckBoxPressed, GuiImages::CheckBoxHover);
}

// The box stands this far from the widget's left edge, centred in its
// height; the caption starts this far right of the box.
constexpr float BoxLeft = 2;
constexpr float CaptionGap = 6;

void AddBoxedLayers(LayerList& layers, const BoxLook& look, std::uint32_t mark, bool selected)
{
    const GuiImageInfo& box = GuiImageAt(look.box);
    const C_Vector2D at(BoxLeft, -float(box.height / 2), Left | CentreY);
    layers.Add(NewImageLayer(look.box, at));
    if (selected)
        layers.Add(NewImageLayer(mark, at, look.markOpacity));
    const float captionLeft = BoxLeft + float(box.width) + CaptionGap;
    layers.Add(NewCaption(Inset(captionLeft, 0, 0, 0), CaptionPlacement::Left, Rgb(look.textInk)));
}

// Option buttons and check boxes: a box beside the caption, with its mark
// in the list drawn while the widget is selected, and one button zone over
// the whole widget, which the desktop turns into selecting or toggling.
void AddBoxedLooks(C_Widget* widget, const BoxLooks& looks, std::uint32_t mark)
{
    for (const BoxLook& look : looks) {
        LayerList layers, selectedLayers;
        AddBoxedLayers(layers, look, mark, false);
        AddBoxedLayers(selectedLayers, look, mark, true);
        if (look.slot == WidgetStates::Normal)
            layers.Add(NewZone(WholeFrame(), ZoneActions::Button, ZoneCursors::Arrow));
        SetDecal(widget, look.slot, NewDecal(layers, &selectedLayers));
    }
}

// The default sizes of templates that the application places itself.
constexpr float ButtonWidth = 75, ButtonHeight = 23;
constexpr float BoxedWidth = 120, BoxedHeight = 20;
constexpr float BarLength = 160;
constexpr float TextBoxWidth = 160, TextBoxHeight = 64;
constexpr float SpaceWidth = 200, SpaceHeight = 150;

// Text boxes and scroll spaces: a sunken field, with the parts inside its
// two-pixel edge. Its zone takes the presses that no part takes, so that
// they do not reach what lies behind the field.
void AddFieldLooks(C_Widget* widget)
{
    LayerList normal, inactive;
    normal.AddNineSlice(GuiImages::FieldNormal, FaceBorder);
    normal.Add(NewZone(WholeFrame(), ZoneActions::None, ZoneCursors::Arrow));
    inactive.AddNineSlice(GuiImages::FieldInactive, FaceBorder);
    SetDecal(widget, WidgetStates::Normal, NewDecal(normal));
    SetDecal(widget, WidgetStates::Inactive, NewDecal(inactive));
    widget->clientRect = Inset(FaceBorder, FaceBorder, FaceBorder, FaceBorder);
}

// The bars a text box or scroll space shows only when its content needs
// them (its update makes them visible and makes room for them).
C_ScrollBar* BottomBar(const Theme& theme, std::uint16_t part)
{
    return MakeScrollBar(theme, Orientation::Horizontal, part, "HScroll",
                         Place(0, -ScrollBarThickness, 0, 0, Left | Bottom, Right | Bottom), 0);
}
C_ScrollBar* RightBar(const Theme& theme, std::uint16_t part)
{
    return MakeScrollBar(theme, Orientation::Vertical, part, "VScroll",
                         Place(-ScrollBarThickness, 0, 0, 0, Right | Top, Right | Bottom), 0);
}

// The text of a text box: its caption, wrapped at the box's width, with
// the caret while it has the focus. The pen starts at the box's top-left
// corner: editing scrolls it by moving the origin, never right of 0.
C_Layer_Text* EditedText(const Theme& theme)
{
    auto* text = new C_Layer_Text();
    text->useCaption = 1;
    text->showCaret = 1;
    text->multiLine = 1;
    text->format.align = TextAlign::Left;
    text->format.ellipsis = 0;
    text->textColor = Rgb(theme.textInk);
    text->textSource = ColorOwn;
    text->rect = Inset(3, 2, 3, 2);
    return text;
}

} // namespace

bool BuildButtonTemplate(const AssetOptions& options)
{
    C_Widget* button = NewPart(WidgetTypes::Button, WidgetParts::None, "Button",
                               SizedBox(0, 0, ButtonWidth, ButtonHeight));
    AddFaceLooks(
        button, ButtonFaceLooks(*options.theme),
        [](LayerList& layers, const FaceLook& look) {
            const float s = look.shift, p = ButtonPadding;
            layers.Add(NewCaption(Inset(p + s, p + s, p - s, p - s), CaptionPlacement::Centred,
                                  Rgb(look.textInk)));
        },
        ZoneActions::Button);
    button->SetCaption("Button");
    return SaveTemplate(button, options, "widgets/button.wgt");
}

bool BuildOptionTemplate(const AssetOptions& options)
{
    C_Widget* option = NewPart(WidgetTypes::Option, WidgetParts::None, "Option",
                               SizedBox(0, 0, BoxedWidth, BoxedHeight));
    AddBoxedLooks(option, OptionLooks(*options.theme), GuiImages::OptionDot);
    option->SetCaption("Option");
    return SaveTemplate(option, options, "widgets/option.wgt");
}

bool BuildCheckBoxTemplate(const AssetOptions& options)
{
    C_Widget* checkBox = NewPart(WidgetTypes::CheckBox, WidgetParts::None, "CheckBox",
                                 SizedBox(0, 0, BoxedWidth, BoxedHeight));
    AddBoxedLooks(checkBox, CheckBoxLooks(*options.theme), GuiImages::CheckMark);
    checkBox->SetCaption("Check box");
    return SaveTemplate(checkBox, options, "widgets/checkbox.wgt");
}

bool BuildHScrollTemplate(const AssetOptions& options)
{
    C_ScrollBar* bar = MakeScrollBar(*options.theme, Orientation::Horizontal, WidgetParts::None,
                                     "HScroll", SizedBox(0, 0, BarLength, ScrollBarThickness), 1);
    return SaveTemplate(bar, options, "widgets/hscroll.wgt");
}

bool BuildVScrollTemplate(const AssetOptions& options)
{
    C_ScrollBar* bar = MakeScrollBar(*options.theme, Orientation::Vertical, WidgetParts::None,
                                     "VScroll", SizedBox(0, 0, ScrollBarThickness, BarLength), 1);
    return SaveTemplate(bar, options, "widgets/vscroll.wgt");
}

bool BuildTextBoxTemplate(const AssetOptions& options)
{
    auto* box = NewPart<C_TextBox>(WidgetTypes::TextBox, WidgetParts::None, "TextBox",
                                   SizedBox(0, 0, TextBoxWidth, TextBoxHeight));
    AddFieldLooks(box);
    box->syncScrollBars = 1;

    C_Widget* area =
        Append(box, NewPart(WidgetTypes::Plain, WidgetParts::TextArea, "TextArea", WholeFrame()));
    // One look only: the text layer of the normal decal keeps the caret and
    // the scroll position, and a second look would show its own copy.
    LayerList layers;
    C_Layer_Text* text = EditedText(*options.theme);
    layers.Add(text);
    layers.Add(NewZone(WholeFrame(), ZoneActions::PlaceCaret, ZoneCursors::Arrow));
    SetDecal(area, WidgetStates::Normal, NewDecal(layers));
    // The box keeps the font type and format its text is drawn with.
    box->fontType.face.Assign(text->fontType.face.c_str());
    box->fontType.size = text->fontType.size;
    box->format = text->format;

    Append(box, BottomBar(*options.theme, WidgetParts::TextHorizontalBar));
    Append(box, RightBar(*options.theme, WidgetParts::TextVerticalBar));
    return SaveTemplate(box, options, "widgets/textbox.wgt");
}

bool BuildScrollSpaceTemplate(const AssetOptions& options)
{
    C_Widget* space = NewPart(WidgetTypes::ScrollSpace, WidgetParts::None, "ScrollSpace",
                              SizedBox(0, 0, SpaceWidth, SpaceHeight));
    AddFieldLooks(space);
    // The content area has no look of its own: its children scroll in it.
    Append(space, NewPart(WidgetTypes::Plain, WidgetParts::ContentArea, "Content", WholeFrame()));
    Append(space, BottomBar(*options.theme, WidgetParts::SpaceHorizontalBar));
    Append(space, RightBar(*options.theme, WidgetParts::SpaceVerticalBar));
    return SaveTemplate(space, options, "widgets/scrollspace.wgt");
}
