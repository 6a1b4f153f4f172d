// The form templates: "form.wgt", a window with a title bar, a frame to
// move and resize it by, and the buttons that minimise, maximise, collapse
// and restore it; and "frame.wgt", the same kind of widget used as a plain
// framed panel. A form shows its content (child 0) inside the page of its
// state (parts 4 to 7); the buttons sit in the pages.
#include "gui/Form.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/WidgetCodes.h"
#include "tools/assets/DataFiles.h"
#include "tools/assets/GuiGraphics.h"
#include "tools/assets/GuiLooks.h"
#include "tools/assets/Theme.h"
#include "tools/assets/TemplateParts.h"

namespace {

using namespace Anchors;

// Window geometry: the frame edge, the title bar inside it, the title
// buttons at the title bar's right end, and the content below the title.
constexpr float Edge = WindowFrameBorder;
constexpr float TitleHeight = 18;
constexpr float TitleTextLeft = Edge + 5;
constexpr float TitleButtonWidth = 16, TitleButtonHeight = 14;
constexpr float TitleButtonGap = 2;
constexpr float TitleButtonTop = Edge + (TitleHeight - TitleButtonHeight) / 2;
constexpr float ContentTop = Edge + TitleHeight + 1;
// A minimised form is a title bar this wide; collapsed and minimised
// forms are as high as their title bar and frame.
constexpr float MinimisedWidth = 160;
constexpr float StripHeight = Edge + TitleHeight + Edge;
// Corner zones reach this far along the edges.
constexpr float CornerReach = 8;

// A button of the title bar, with the symbol of what it does.
struct TitleButton {
    std::uint16_t part;
    const char* name;
    std::uint32_t glyph;
};

constexpr TitleButton Minimise{WidgetParts::MinimiseButton, "Minimise", GuiImages::GlyphMinimise};
constexpr TitleButton Maximise{WidgetParts::MaximiseButton, "Maximise", GuiImages::GlyphMaximise};
constexpr TitleButton Restore{WidgetParts::RestoreButton, "Restore", GuiImages::GlyphRestore};
constexpr TitleButton Collapse{WidgetParts::CollapseButton, "Collapse", GuiImages::ArrowUp};
// Restoring a collapsed form rolls it down again.
constexpr TitleButton Unroll{WidgetParts::RestoreButton, "Restore", GuiImages::ArrowDown};

C_Rect TitleBar() { return Place(Edge, Edge, -Edge, TitleHeight, Left | Top, Right | SizeY); }

// The title buttons' share of the title bar's right end.
float TitleButtonsWidth(int count)
{
    return count > 0 ? TitleButtonGap + float(count) * (TitleButtonWidth + TitleButtonGap) : 0;
}

// Button i of n, counted from the left, placed from the title bar's right.
C_Widget* MakeTitleButton(const Theme& theme, const TitleButton& button, int i, int n)
{
    const float fromRight = Edge + TitleButtonsWidth(n - i) - TitleButtonGap;
    // The window keeps the focus inside it when a title button is pressed.
    C_Widget* widget = NewPart(WidgetTypes::Button, button.part, button.name,
                               Place(-fromRight, TitleButtonTop, TitleButtonWidth,
                                     TitleButtonHeight, Right | Top, SizeX | SizeY),
                               0);
    AddFaceLooks(widget, ButtonFaceLooks(theme), Symbol(button.glyph), ZoneActions::Button);
    return widget;
}

// The zones of a page in drawing order, later ones winning: the whole page
// (a press anywhere raises and focuses the form), the title bar to move
// it, then the edges and corners to resize it.
void AddWindowZones(LayerList& layers, bool movable, bool resizable)
{
    layers.Add(NewZone(WholeFrame(), ZoneActions::None, ZoneCursors::Arrow));
    if (movable)
        layers.Add(NewZone(TitleBar(), ZoneActions::Move, ZoneCursors::Arrow));
    if (!resizable)
        return;
    constexpr float R = CornerReach;
    struct EdgeZone {
        C_Rect rect;
        std::uint8_t action, cursor;
    };
    const EdgeZone zones[] = {
        {Place(R, 0, -R, Edge, Left | Top, Right | SizeY), ZoneActions::ResizeTop,
         ZoneCursors::SizeNs},
        {Place(R, -Edge, -R, Edge, Left | Bottom, Right | SizeY), ZoneActions::ResizeBottom,
         ZoneCursors::SizeNs},
        {Place(0, R, Edge, -R, Left | Top, SizeX | Bottom), ZoneActions::ResizeLeft,
         ZoneCursors::SizeWe},
        {Place(-Edge, R, Edge, -R, Right | Top, SizeX | Bottom), ZoneActions::ResizeRight,
         ZoneCursors::SizeWe},
        {Place(0, 0, R, R, Left | Top, SizeX | SizeY), ZoneActions::ResizeTopLeft,
         ZoneCursors::SizeNwSe},
        {Place(-R, 0, R, R, Right | Top, SizeX | SizeY), ZoneActions::ResizeTopRight,
         ZoneCursors::SizeNeSw},
        {Place(0, -R, R, R, Left | Bottom, SizeX | SizeY), ZoneActions::ResizeBottomLeft,
         ZoneCursors::SizeNeSw},
        {Place(-R, -R, R, R, Right | Bottom, SizeX | SizeY), ZoneActions::ResizeBottomRight,
         ZoneCursors::SizeNwSe},
    };
    for (const EdgeZone& zone : zones)
        layers.Add(NewZone(zone.rect, zone.action, zone.cursor));
}

struct PageRecipe {
    std::uint16_t part;
    const char* name;
    C_Rect rect;
    bool movable;
    bool resizable;
    std::initializer_list<TitleButton> buttons; // from left to right
};

// A page of the form: the window frame, the title bar (blue while the form
// is active, grey while not) with the form's caption in bold, the title
// buttons, and the zones that its movable and resizable flags allow.
C_Widget* MakeWindowPage(const Theme& theme, const PageRecipe& recipe)
{
    C_Widget* page = NewPart(WidgetTypes::Plain, recipe.part, recipe.name, recipe.rect);
    // The desktop checks these on the page whose zone was pressed; the
    // drag moves or resizes the form.
    page->movable = recipe.movable ? 1 : 0;
    page->resizable = recipe.resizable ? 1 : 0;
    page->contentRect = Inset(Edge, ContentTop, Edge, Edge);

    const int n = int(recipe.buttons.size());
    const C_Rect titleText = Place(TitleTextLeft, Edge, -(Edge + TitleButtonsWidth(n) + 2),
                                   TitleHeight, Left | Top, Right | SizeY);
    struct TitleLook {
        std::int32_t slot;
        std::uint32_t strip;
        std::uint32_t ink;
    };
    for (const TitleLook& look :
         {TitleLook{WidgetStates::Normal, GuiImages::TitleActive, theme.activeTitleInk},
          TitleLook{WidgetStates::Inactive, GuiImages::TitleInactive, theme.inactiveTitleInk}}) {
        LayerList layers;
        layers.AddNineSlice(GuiImages::FrameWindow, Edge);
        layers.AddTiled(look.strip, TitleBar());
        layers.Add(NewCaption(titleText, CaptionPlacement::Left, Rgb(look.ink), true));
        if (look.slot == WidgetStates::Normal)
            AddWindowZones(layers, recipe.movable, recipe.resizable);
        SetDecal(page, look.slot, NewDecal(layers));
    }
    int i = 0;
    for (const TitleButton& button : recipe.buttons)
        Append(page, MakeTitleButton(theme, button, i++, n));
    return page;
}

// Child 0 of a form: where its children go. The form's page places it.
C_Widget* MakeContent()
{
    return NewPart(WidgetTypes::Plain, WidgetParts::None, "Content", WholeFrame());
}

// The form's pageIndex points one before the page of its state.
void ShowPage(C_Form* form, std::uint16_t part)
{
    C_Widget* page = form->FindChild(WidgetTypes::Plain, part);
    for (std::uint32_t i = 0; i < form->ChildCount(); ++i) {
        if (form->ChildAt(i) == page)
            form->pageIndex = std::int32_t(i) - 1;
    }
}

} // namespace

bool BuildFormTemplate(const AssetOptions& options)
{
    auto* form =
        NewPart<C_Form>(WidgetTypes::Form, WidgetParts::None, "Form", SizedBox(40, 40, 240, 160));
    form->formState = FormStates::Normal;
    // A window: it comes to the front when pressed and looks active only
    // while it is its parent's active child.
    form->raiseOnClick = 1;
    form->activeMode = 0;
    form->movable = 1;
    form->resizable = 1;
    form->minWidth = MinimisedWidth;
    form->minHeight = ContentTop + Edge + TitleHeight;

    Append(form, MakeContent());
    Append(form,
           MakeWindowPage(*options.theme, {WidgetParts::NormalPage,
                           "NormalPage",
                           WholeFrame(),
                           true,
                           true,
                           {Collapse, Minimise, Maximise}}));
    Append(form,
           MakeWindowPage(*options.theme, {WidgetParts::MinimisedPage,
                           "MinimisedPage",
                           SizedBox(0, 0, MinimisedWidth, StripHeight),
                           false,
                           false,
                           {Restore, Maximise}}));
    Append(form,
           MakeWindowPage(*options.theme, {WidgetParts::MaximisedPage,
                           "MaximisedPage",
                           WholeFrame(),
                           false,
                           false,
                           {Minimise, Restore}}));
    // Collapsed, the form keeps its width and is as high as this page.
    Append(form,
           MakeWindowPage(*options.theme, {WidgetParts::CollapsedPage,
                           "CollapsedPage",
                           Place(0, 0, 0, StripHeight, Left | Top, Right | SizeY),
                           true,
                           false,
                           {Unroll, Minimise}}));
    ShowPage(form, WidgetParts::NormalPage);
    // Forms hand their caption to the four pages, whose titles show it.
    form->SetCaption("Form");
    return SaveTemplate(form, options, "widgets/form.wgt");
}

bool BuildFrameTemplate(const AssetOptions& options)
{
    auto* frame =
        NewPart<C_Form>(WidgetTypes::Form, WidgetParts::None, "Frame", SizedBox(0, 0, 200, 120));
    frame->formState = FormStates::Normal;
    Append(frame, MakeContent());
    // One page, never changed: a raised edge around the window face. Its
    // zone takes presses on the panel, so they do not reach what lies
    // behind it.
    C_Widget* page =
        Append(frame, NewPart(WidgetTypes::Plain, WidgetParts::NormalPage, "Panel", WholeFrame()));
    constexpr float Padding = FaceBorder + 1;
    page->contentRect = Inset(Padding, Padding, Padding, Padding);
    LayerList layers;
    layers.AddNineSlice(GuiImages::FramePanel, FaceBorder);
    layers.Add(NewZone(WholeFrame(), ZoneActions::None, ZoneCursors::Arrow));
    SetDecal(page, WidgetStates::Normal, NewDecal(layers));
    ShowPage(frame, WidgetParts::NormalPage);
    return SaveTemplate(frame, options, "widgets/frame.wgt");
}
