#include "gallery/GalleryPage.h"

#include <string>

#include "core/Collection.h"
#include "core/Rect.h"
#include "gui/ColorSource.h"
#include "gui/Decal.h"
#include "gui/Form.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
#include "gui/WidgetCodes.h"
#include "platform/DataFileSearch.h"
#include "text/TextFormat.h"

namespace {

// Gives the template table a plain function pointer per class; the caller owns the new object.
template <typename W> C_Widget* Create() { return new W(); }

using namespace Anchors;

// A box in its parent's client area: the top-left corner and the size.
C_Rect Box(float x, float y, float width, float height)
{
    // SizeX and SizeY make the last two numbers a size; MakeLabel's text layer uses Right and
    // Bottom there instead, to pin the far edges.
    return C_Rect(x, y, width, height, Left | Top, SizeX | SizeY, C_Vector2D());
}

// A clone of the template, named, captioned and placed; the caller adds it.
C_Widget* Make(C_Widget* model, const char* name, const char* caption, const C_Rect& rect)
{
    // A null model gives a null widget, which Add and the builders accept, so a template that is
    // not loaded leaves a gap on the page.
    auto* widget = model != nullptr ? static_cast<C_Widget*>(model->Clone()) : nullptr;
    if (widget == nullptr)
        return nullptr;
    widget->name.Assign(name);
    widget->id = 0;
    // A null caption leaves the clone with the caption it came with.
    if (caption != nullptr)
        widget->SetCaption(caption);
    widget->rect = rect;
    widget->flag1 = 1;
    widget->visible = 1;
    return widget;
}

// Returns the child, null included, so a widget can be made, added and stored in one expression.
// Just the child is checked: the builders test the parent before they add to it.
C_Widget* Add(C_Widget* parent, C_Widget* child)
{
    if (child != nullptr)
        parent->AddChild(child);
    return child;
}

// The ink of the labels: the gallery's own dark ink on the default look;
// with another theme the ink of that theme's text boxes, so that labels
// read on its forms and panels whatever their colours.
C_Color labelInk(0.1f, 0.12f, 0.2f, 1.0f);

// A label: a plain widget whose only look is its caption, in the label ink,
// left-aligned and centred in its height. It has no zone, so presses pass
// through it to what lies behind.
C_Widget* MakeLabel(const char* name, const char* caption, const C_Rect& rect)
{
    auto* text = new C_Layer_Text();
    text->useCaption = 1;
    text->rect = C_Rect(0, 0, 0, 0, Left | Top, Right | Bottom, C_Vector2D());
    text->origin = C_Vector2D(0, 1, Left | CentreY);
    text->blockAnchor = Left | CentreY;
    text->textColor = labelInk;
    text->textSource = ColorOwn;
    auto* layers = new C_Collection();
    layers->Insert(0, text);
    auto* look = new C_Decal();
    look->layers = layers;

    auto* label = new C_Widget();
    label->name.Assign(name);
    label->SetCaption(caption);
    label->rect = rect;
    label->flag1 = 1;
    label->visible = 1;
    label->focusable = 0;
    label->decals[WidgetStates::Normal] = look;
    return label;
}

// The text layer of a text box: the first text layer of its text area's
// normal look, which holds the caret and the scroll position.
C_Layer_Text* EditedText(C_Widget* box)
{
    // Each step allows for a missing piece: a null box, no text area or no normal look all end in
    // null, and MakeTextBox then skips its settings.
    C_Widget* area =
        box != nullptr ? box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea) : nullptr;
    C_Decal* look = area != nullptr ? area->decals[WidgetStates::Normal] : nullptr;
    if (look == nullptr || look->layers == nullptr)
        return nullptr;
    for (std::uint32_t i = 0; i < look->layers->count; ++i)
        if (auto* text = dynamic_cast<C_Layer_Text*>(look->layers->At(i)))
            return text;
    return nullptr;
}

// The three ways a text box edits: one line that scrolls sideways, lines
// broken only at line feeds (so both bars can show), and a hidden line.
enum class BoxKind { SingleLine, Lines, Password };

// The template's text is drawn in the default font type, whose capitals
// fonts.pak renders this tall at its size.
constexpr float TextSize = 10;
constexpr float TextCapitalHeight = 7;

C_Widget* MakeTextBox(C_Widget* model, const char* name, const char* caption, const C_Rect& rect,
                      BoxKind kind)
{
    C_Widget* box = Make(model, name, caption, rect);
    if (C_Layer_Text* text = EditedText(box)) {
        text->format.align = TextAlign::SingleLine;
        text->multiLine = kind == BoxKind::Lines ? 1 : 0;
        text->password = kind == BoxKind::Password ? 1 : 0;
        // A box of one line shows it in the middle of its height: the pen
        // stands on the middle of the box's left edge (editing scrolls it
        // sideways only), and the glyph row (its baseline one size below)
        // is raised until the capitals' middle lies on it, less half a
        // pixel, as the templates' captions are (glyph rows drop the
        // fraction of a pixel). Caret and hit rows move with the glyphs.
        if (kind != BoxKind::Lines) {
            text->origin.anchor = Left | CentreY;
            text->format.lineOffset = TextCapitalHeight / 2 + 0.5f - TextSize;
        }
    }
    return box;
}

void SetRange(C_Widget* bar, float maximum, float page, float step)
{
    // A null bar fails the cast too, so callers need no check. The minimum and the current value
    // stay as the template has them.
    if (auto* scrollBar = dynamic_cast<C_ScrollBar*>(bar)) {
        scrollBar->maximum = maximum;
        scrollBar->page = page;
        scrollBar->step = step;
    }
}

// The framed panel with the plain controls and the labels the hooks fill.
void BuildControlsPanel(C_Widget* page, const GalleryTemplates& t, GalleryWidgets& widgets)
{
    // The boxes below are measured from this panel, not from the page: the click button's (8, 8)
    // lies inside a panel that is itself at (10, 10).
    C_Widget* panel =
        Add(page, Make(t[GalleryTemplates::Frame], "Controls", nullptr, Box(10, 10, 300, 300)));
    if (panel == nullptr)
        return;
    widgets.clickButton = Add(
        panel, Make(t[GalleryTemplates::Button], "ClickButton", "Click me", Box(8, 8, 120, 23)));
    widgets.clickLabel = Add(panel, MakeLabel("ClickLabel", "Clicks: 0", Box(136, 8, 120, 23)));
    widgets.repeatButton = Add(panel,
                               Make(t[GalleryTemplates::Button], GalleryNames::RepeatButton,
                                    "Hold to repeat", Box(8, 38, 120, 23)));
    widgets.repeatLabel = Add(panel, MakeLabel("RepeatLabel", "Repeats: 0", Box(136, 38, 120, 23)));

    const char* colours[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        // Rows start at 72, 96 and 120; the last ends at 140, just above the choice label at 146.
        C_Widget* option = Add(panel,
                               Make(t[GalleryTemplates::Option], colours[i], colours[i],
                                    Box(8, 72 + 24 * float(i), 120, 20)));
        // One option starts selected, and it must be the one the choice label names, because
        // OnRelease rewrites that text only after a release.
        if (option != nullptr)
            option->selected = i == 0 ? 1 : 0;
    }
    widgets.choiceLabel = Add(panel, MakeLabel("ChoiceLabel", "Choice: Red", Box(8, 146, 120, 20)));
    const char* checks[] = {"Bold", "Shadow", "Outline"};
    for (int i = 0; i < 3; ++i) {
        C_Widget* check = Add(panel,
                              Make(t[GalleryTemplates::CheckBox], checks[i], checks[i],
                                   Box(136, 72 + 24 * float(i), 120, 20)));
        // The middle box starts checked, so the page shows both states.
        if (check != nullptr)
            check->selected = i == 1 ? 1 : 0;
    }

    widgets.horizontalBar =
        Add(panel, Make(t[GalleryTemplates::HScroll], "Horizontal", nullptr, Box(8, 180, 240, 16)));
    SetRange(widgets.horizontalBar, 100, 10, 1);
    widgets.horizontalLabel =
        Add(panel, MakeLabel("HorizontalLabel", "Horizontal: 0", Box(8, 200, 240, 20)));
    widgets.verticalBar =
        Add(panel, Make(t[GalleryTemplates::VScroll], "Vertical", nullptr, Box(264, 8, 16, 240)));
    SetRange(widgets.verticalBar, 50, 10, 1);
    widgets.verticalLabel =
        Add(panel, MakeLabel("VerticalLabel", "Vertical: 0", Box(8, 224, 240, 20)));
}

// A scroll space whose thirty buttons need both bars.
void BuildScrollSpace(C_Widget* page, const GalleryTemplates& t, GalleryWidgets& widgets)
{
    C_Widget* space = Add(page,
                          Make(t[GalleryTemplates::ScrollSpace], GalleryNames::ScrollSpace, nullptr,
                               Box(10, 320, 300, 200)));
    widgets.scrollSpace = space;
    if (space == nullptr)
        return;
    // Three columns give ten rows. Item 30 has i = 29, so column 2 and row 9, and lands at (266,
    // 276); its far corner (386, 300) lies outside the 300 by 200 space both ways, which is what
    // brings up the two bars.
    constexpr int Columns = 3, Items = 30;
    for (int i = 0; i < Items; ++i) {
        std::string caption = "Item " + std::to_string(i + 1);
        Add(space,
            Make(t[GalleryTemplates::Button], caption.c_str(), caption.c_str(),
                 Box(6 + 130 * float(i % Columns), 6 + 30 * float(i / Columns), 120, 24)));
    }
}

// Ten lines, so the numbered ones match their position; there is no line feed at the end, which
// would add an empty eleventh.
const char* const NotesText = "Notes: a multi-line box whose lines break only at line feeds,\n"
                              "so a long line scrolls sideways under the horizontal bar\n"
                              "and the lines below scroll under the vertical one.\n"
                              "Line four\nLine five\nLine six\nLine seven\nLine eight\n"
                              "Line nine\nLine ten, the last";

// The form with the three text boxes.
void BuildEditorForm(C_Widget* page, const GalleryTemplates& t, GalleryWidgets& widgets)
{
    C_Widget* form = Add(page,
                         Make(t[GalleryTemplates::Form], GalleryNames::EditorForm, "Text boxes",
                              Box(330, 10, 290, 270)));
    widgets.editorForm = form;
    if (form == nullptr)
        return;
    C_Widget* model = t[GalleryTemplates::TextBox];
    // The boxes stack with gaps of 6: 8 to 50, 56 to 82 and 88 to 234. This is the one whose
    // pointer is kept; the other two can be found by name.
    widgets.lineBox = Add(form,
                          MakeTextBox(model, GalleryNames::LineBox, "Type here", Box(8, 8, 264, 42),
                                      BoxKind::SingleLine));
    Add(form,
        MakeTextBox(model, GalleryNames::PasswordBox, "secret", Box(8, 56, 264, 26),
                    BoxKind::Password));
    Add(form,
        MakeTextBox(model, GalleryNames::NotesBox, NotesText, Box(8, 88, 264, 146),
                    BoxKind::Lines));
}

// A second form over the first one's corner: pressing either raises it
// and makes it the active one (the other's title turns grey).
void BuildSecondForm(C_Widget* page, const GalleryTemplates& t, GalleryWidgets& widgets)
{
    // Covers x 420 to 640 and y 220 to 370. The first form ends at (620, 280), so they share an
    // area of 200 by 60. The right edge stops where the column of drawing samples begins.
    C_Widget* form = Add(page,
                         Make(t[GalleryTemplates::Form], GalleryNames::SecondForm, "Second form",
                              Box(420, 220, 220, 150)));
    widgets.secondForm = form;
    if (form == nullptr)
        return;
    Add(form, MakeLabel("SecondLabel", "Press a form to raise it", Box(8, 6, 190, 20)));
    Add(form, Make(t[GalleryTemplates::Button], "SecondButton", "Button", Box(8, 32, 90, 23)));
    Add(form, Make(t[GalleryTemplates::CheckBox], "SecondCheck", "Check box", Box(8, 62, 120, 20)));
}

} // namespace

// The rows must stay in the order of GalleryTemplates::Kind, whose values index the loaded
// templates: HScroll is 5 and row 5 is the horizontal scroll bar. The frame is built as a C_Form
// like the form itself. A row too many does not compile, but a row too few would leave null
// pointers at the end.
const GalleryTemplates::File GalleryTemplates::Files[Count] = {
    {"widgets/form.wgt", Create<C_Form>},          {"widgets/frame.wgt", Create<C_Form>},
    {"widgets/button.wgt", Create<C_Widget>},      {"widgets/option.wgt", Create<C_Widget>},
    {"widgets/checkbox.wgt", Create<C_Widget>},    {"widgets/hscroll.wgt", Create<C_ScrollBar>},
    {"widgets/vscroll.wgt", Create<C_ScrollBar>},  {"widgets/textbox.wgt", Create<C_TextBox>},
    {"widgets/scrollspace.wgt", Create<C_Widget>},
};

void BuildGalleryPage(C_Widget* page, const GalleryTemplates& templates, GalleryWidgets& widgets)
{
    if (page == nullptr)
        return;
    labelInk = C_Color(0.1f, 0.12f, 0.2f, 1.0f);
    if (!DataTheme().empty())
        if (const C_Layer_Text* text = EditedText(templates[GalleryTemplates::TextBox]))
            labelInk = text->textColor;
    BuildControlsPanel(page, templates, widgets);
    BuildScrollSpace(page, templates, widgets);
    BuildEditorForm(page, templates, widgets);
    BuildSecondForm(page, templates, widgets);
}
