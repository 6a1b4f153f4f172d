/*
 * Drives the update and reaction functions of scroll bars, text boxes, scroll spaces and forms by
 * direct calls on small widget trees built by hand, and checks the rectangles, values and states
 * they leave. No desktop is created: a function that takes one gets null. What layout, measuring
 * and placing would supply is written into the fields beforehand, as viewports, text sizes and
 * placed rectangles. Append only inserts into the child list, so a tree whose code climbs from a
 * child to its owner needs LinkChildren after the last Append. The tests share the desktop link,
 * so a test that sets a hook there must clear it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/Decal.h"
#include "gui/Form.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/WidgetEvents.h"
#include "gui/WidgetReactions.h"

namespace {

// A graphics API whose effective viewport is the given rectangle, as the
// layout pass leaves it.
C_GraphicApi* ApiWithViewport(float x1, float y1, float x2, float y2)
{
    // The API is never attached or started; the effective viewport is all that the tests fill in.
    auto* api = new C_GraphicApi();
    api->effectiveViewport = AbsoluteRect(x1, y1, x2, y2);
    return api;
}

// A horizontal bar on a 100-unit track (limits fill the bar's area) with
// its thumb (x2 a width) and the four step parts.
struct HorizontalBar {
    // The tests count on the bar's default values: a range of 0 to 300, a page of 50 and a step of
    // 1.
    C_ScrollBar bar;
    C_Widget* thumb;
    HorizontalBar()
    {
        bar.type = WidgetTypes::HorizontalScrollBar;
        bar.limits = C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D());
        bar.api = ApiWithViewport(0, 0, 100, 16);
        thumb = Append(&bar, NewWidget(WidgetTypes::Button, WidgetParts::Thumb));
        // In an anchor byte the low digit governs x and the high digit y. With 0x13 the thumb's x2
        // is a width, while its y2 follows the bottom edge of the bar.
        thumb->rect = C_Rect(0, 0, 16, 0, 0x00, 0x13, C_Vector2D());
        for (std::uint16_t part : {19, 20, 21, 22})
            Append(&bar, NewWidget(WidgetTypes::Button, part));
        bar.LinkChildren();
    }
};

// Records the events raised through the desktop link.
struct RecordedEvent {
    WidgetEvent event;
    C_Widget* widget;
};
// The router lambda captures nothing, so what it sees has to go into a list at namespace scope.
std::vector<RecordedEvent> recorded;

// Installs a recording router for the life of the object. The destructor must take it out again:
// with no router set a value change goes straight to the bar's parent, which the scrolling test
// below relies on.
class RouterScope {
public:
    RouterScope()
    {
        recorded.clear();
        GetDesktopLink().router = [](C_Desktop*, WidgetEvent event, C_Widget* widget) {
            recorded.push_back({event, widget});
        };
    }
    ~RouterScope() { GetDesktopLink().router = nullptr; }
};

} // namespace

TEST(ScrollBarUpdate, TheThumbIsAtLeast16LongAndEndsTheTrackAtTheMaximum)
{
    HorizontalBar h;
    // In the length formula 50 is the default page and 350 is the range plus the page.
    h.bar.value = 300;
    UpdateWidget(nullptr, &h.bar);
    // trunc(100 x 50 / 350) = 14, raised to 16; (300 - 0) x (100 - 16) / 300 = 84.
    EXPECT_EQ(h.thumb->rect.x2, 16);
    EXPECT_EQ(h.thumb->rect.x1, 84);
    h.bar.value = 150;
    h.bar.page = 300;
    // A longer thumb has less room to move, so the same formula now gives 150 x (100 - 50) / 300 =
    // 25.
    UpdateWidget(nullptr, &h.bar);
    EXPECT_EQ(h.thumb->rect.x2, 50); // trunc(100 x 300 / 600)
    EXPECT_EQ(h.thumb->rect.x1, 25);

    C_ScrollBar vertical;
    vertical.type = WidgetTypes::VerticalScrollBar;
    // The limits take 4 off each end of the viewport, so the track is 208 - 8 = 200 long. The
    // thumb's start includes the upper 4: 4 + 150 x 172 / 300 = 90.
    vertical.limits = C_Rect(0, 4, 0, -4, 0x00, 0x11, C_Vector2D());
    vertical.api = ApiWithViewport(0, 0, 16, 208);
    C_Widget* thumb = Append(&vertical, NewWidget(WidgetTypes::Button, WidgetParts::Thumb));
    vertical.value = 150;
    UpdateWidget(nullptr, &vertical);
    EXPECT_EQ(thumb->rect.y2, 28); // trunc(200 x 50 / 350)
    EXPECT_EQ(thumb->rect.y1, 4 + 150 * (200 - 28) / 300.0f);
}

// The degenerate ranges: no range, and no range with no page, leave the
// thumb finite and at the start of the track.
TEST(ScrollBarUpdate, AnEmptyRangeOrAnEmptyPageKeepsTheThumbFiniteInTheTrack)
{
    // The first four fields set up the bar, the last two are the thumb length and start expected
    // from them.
    struct Case {
        float minimum, maximum, page, value;
        float length, x1;
    };
    // In the second case range plus page is 0, so the plain length formula would divide 0 by 0. In
    // the third the length comes to 0 and is raised to 16, which leaves 84 to move in, and the
    // value at the maximum uses all of it.
    const Case cases[] = {
        {10, 10, 50, 10, 100, 0}, // trunc(100 x 50 / 50); nowhere to move
        {10, 10, 0, 10, 100, 0}, // the thumb fills the track
        {0, 300, 0, 300, 16, 84}, // a page of 0 gives the smallest thumb
        {0, 300, 50, 0, 16, 0},
    };
    for (const Case& c : cases) {
        HorizontalBar h;
        h.bar.minimum = c.minimum;
        h.bar.maximum = c.maximum;
        h.bar.page = c.page;
        h.bar.value = c.value;
        UpdateWidget(nullptr, &h.bar);
        EXPECT_TRUE(std::isfinite(h.thumb->rect.x1));
        EXPECT_EQ(h.thumb->rect.x2, c.length) << c.minimum << " " << c.maximum << " " << c.page;
        EXPECT_EQ(h.thumb->rect.x1, c.x1);
    }
    // Without an API the track is empty: still finite.
    C_ScrollBar noApi;
    // The smallest length of 16 holds even on a track of length 0, where the thumb is longer than
    // its track.
    noApi.type = WidgetTypes::HorizontalScrollBar;
    C_Widget* thumb = Append(&noApi, NewWidget(WidgetTypes::Button, WidgetParts::Thumb));
    UpdateWidget(nullptr, &noApi);
    EXPECT_EQ(thumb->rect.x2, 16);
    EXPECT_TRUE(std::isfinite(thumb->rect.x1));
}

TEST(ScrollBarSteps, StepsStayInTheRangeAndRaiseValueChanged)
{
    RouterScope router;
    HorizontalBar h;
    // One step of 1 would give 300.5, so the value is held at the maximum. A step cut short in
    // this way still raises its event.
    h.bar.value = 299.5f;
    StepScrollBar(nullptr, &h.bar, WidgetParts::StepForward);
    EXPECT_EQ(h.bar.value, 300);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].event, WidgetEvent::ValueChanged);
    EXPECT_EQ(recorded[0].widget, &h.bar);
    EXPECT_EQ(h.thumb->rect.x1, 84); // the bar was updated

    struct Case {
        std::uint16_t part;
        float from, to;
    };
    // Parts 19 and 21 go back by the step and by the page, part 22 goes forward by the page. Both
    // ends hold: 30 - 50 stops at 0 and 270 + 50 stops at 300.
    const Case cases[] = {{19, 0.5f, 0}, {19, 10, 9},    {21, 30, 0},
                          {21, 70, 20},  {22, 270, 300}, {22, 10, 60}};
    for (const Case& c : cases) {
        h.bar.value = c.from;
        StepScrollBar(nullptr, &h.bar, c.part);
        EXPECT_EQ(h.bar.value, c.to) << c.part << " from " << c.from;
    }
    // The steps in the loop raised events too; they must go before the check that the thumb part
    // raises none.
    recorded.clear();
    h.bar.value = 40;
    StepScrollBar(nullptr, &h.bar, WidgetParts::Thumb); // not a step part: only the update
    EXPECT_EQ(h.bar.value, 40);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(h.thumb->rect.x1, 40 * 84 / 300.0f);

    C_ScrollBar wrongType; // type 0: not a bar
    wrongType.value = 5;
    StepScrollBar(nullptr, &wrongType, WidgetParts::StepForward);
    EXPECT_EQ(wrongType.value, 5);
}

TEST(ScrollBarSteps, TheThumbPositionGivesTheValueAndAFullTrackGivesTheMinimum)
{
    RouterScope router;
    HorizontalBar h;
    // The thumb is still 16 long from the constructor, so it can move by 100 - 16 = 84 and 42 is
    // half way. ThumbToValue reads the thumb's rectangle as it stands, without an update first.
    h.thumb->rect.x1 = 42;
    ThumbToValue(nullptr, &h.bar, h.thumb, 0);
    EXPECT_EQ(h.bar.value, 150); // 42 x 300 / 84
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].event, WidgetEvent::ValueChanging);
    // The last argument selects the event: 0 reports a change still under way, 1 a finished one.
    // The value is worked out in both cases.
    ThumbToValue(nullptr, &h.bar, h.thumb, 1);
    EXPECT_EQ(recorded.back().event, WidgetEvent::ValueChanged);

    // A thumb as long as the track has 0 to move in, and dividing by that must be avoided. The
    // minimum of 7 tells the intended result from a plain 0.
    h.bar.minimum = 7;
    h.thumb->rect.x2 = 100; // as long as the track
    ThumbToValue(nullptr, &h.bar, h.thumb, 1);
    EXPECT_EQ(h.bar.value, 7);
}

// A value change bubbles to the owner of the bar, which scrolls: a text
// box moves its text layer's origin, a scroll space its content area.
TEST(ScrollBarSteps, ValueChangesScrollTheOwner)
{
    C_Widget space;
    space.type = WidgetTypes::ScrollSpace;
    C_Widget* content = Append(&space, NewWidget(0, WidgetParts::ContentArea));
    auto* across = static_cast<C_ScrollBar*>(
        Append(&space, NewWidget<C_ScrollBar>(16, WidgetParts::SpaceHorizontalBar)));
    auto* down = static_cast<C_ScrollBar*>(
        Append(&space, NewWidget<C_ScrollBar>(17, WidgetParts::SpaceVerticalBar)));
    // StepScrollBar is given only the bar and has to reach the scroll space through the parent
    // link.
    space.LinkChildren();
    across->value = 20;
    // A page forward adds the default 50 to the 20 set above, and the content's scroll takes over
    // the 70.
    StepScrollBar(nullptr, across, WidgetParts::PageForward); // no router: the parent reacts
    EXPECT_EQ(content->scroll.x, 70);
    down->value = 5;
    // The owner also follows ValueChanging, so the content moves during a drag and not only at its
    // end.
    ReactToChild(nullptr, WidgetEvent::ValueChanging, &space, down);
    EXPECT_EQ(content->scroll.y, 5);

    C_TextBox box;
    box.type = WidgetTypes::TextBox;
    C_Widget* area = Append(&box, NewWidget(0, WidgetParts::TextArea));
    area->decals[0] = new C_Decal();
    area->decals[0]->layers = new C_Collection();
    auto* text = new C_Layer_Text();
    area->decals[0]->layers->Insert(0, text);
    auto* bar = static_cast<C_ScrollBar*>(
        Append(&box, NewWidget<C_ScrollBar>(17, WidgetParts::TextVerticalBar)));
    bar->value = 12;
    // The origin moves against the bar: a value of 12 shifts the text up by 12. The owner is
    // passed in, so this tree needs no parent links.
    ValueToScroll(&box, bar);
    EXPECT_EQ(text->origin.y, -12);
    EXPECT_EQ(text->origin.x, 0);
}

TEST(DockedForms, ThreeFormsOfWidth100FillRowsOf250FromTheBottom)
{
    C_Widget parent;
    parent.api = ApiWithViewport(0, 0, 250, 200);
    Append(&parent, NewWidget());
    std::vector<C_Form*> forms;
    for (int i = 0; i < 3; ++i) {
        // The forms go into the docked list only and are not children of the parent. That list
        // must not own them, since the test deletes them while the parent is still alive.
        auto* form = new C_Form();
        C_Widget* page = Append(form, NewWidget(0, WidgetParts::MinimisedPage));
        page->working = C_Rect(0, 0, 100, 20, 0, 0, C_Vector2D());
        forms.push_back(form);
        AddDocked(&parent, form);
    }
    ArrangeDockedForms(&parent);
    // Rows grow upwards from the bottom edge, so y is negative. Two forms fill 200 of the 250; a
    // third would end at 300 and starts a new row 20 higher.
    const float expected[3][4] = {{0, -20, 100, 0}, {100, -20, 200, 0}, {0, -40, 100, -20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(forms[i]->inactive, 1);
        const C_Rect& w = forms[i]->working;
        EXPECT_EQ(w.x1, expected[i][0]) << i;
        EXPECT_EQ(w.y1, expected[i][1]) << i;
        EXPECT_EQ(w.x2, expected[i][2]) << i;
        EXPECT_EQ(w.y2, expected[i][3]) << i;
    }
    for (C_Form* form : forms)
        delete form;
}

// A form with a content child followed by one page for each state, parts 4 to 7, each with one
// button. The content child makes a page's child index one more than its pageIndex. The page
// heights differ, from 40 to 70, so a height taken from the wrong page shows. The button array is
// indexed by the part of the page, not of the button.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new C_Form();
        form->type = WidgetTypes::Form;
        Append(form, NewWidget(0, 0, "content"));
        for (std::uint16_t part = 4; part <= 7; ++part) {
            C_Widget* page = Append(form, NewWidget(0, part));
            page->rect = C_Rect(0, 0, 0, 10.0f * part, 0, 0x11, C_Vector2D());
            button[part] = Append(page, NewWidget(WidgetTypes::Button, std::uint16_t(part + 4)));
        }
        // With both anchors 0, x2 and y2 are positions and not sizes: the form is 100 x 100.
        form->rect = C_Rect(10, 20, 110, 120, 0, 0, C_Vector2D());
        parent.AddChild(form);
        parent.LinkChildren();
    }
    C_Widget parent;
    C_Form* form = nullptr;
    C_Widget* button[8] = {};
};

TEST_F(FormTest, ActivateSelectsThePageOfTheLoadedState)
{
    form->formState = FormStates::Collapsed;
    form->Activate(nullptr);
    EXPECT_EQ(form->pageIndex, 4 - 1); // the part-7 page is child 4
    // The form's y2 is an edge here, so the height of 70 is added to the top at 20. The old edge
    // of 120 has to be saved in restoreRect before it is overwritten.
    EXPECT_EQ(form->rect.y2, 70 + 20);
    EXPECT_EQ(form->restoreRect.y2, 120);
    EXPECT_EQ(form->opened, 1);

    C_Form loose; // not in a tree: no page is chosen
    loose.formState = FormStates::Maximised;
    loose.Activate(nullptr);
    EXPECT_EQ(loose.pageIndex, -1);
}

TEST_F(FormTest, TheFourButtonsChangeTheStateAndThePage)
{
    form->Activate(nullptr);
    EXPECT_EQ(form->pageIndex, 0);
    RunFormButton(nullptr, button[4], nullptr); // minimise
    EXPECT_EQ(form->formState, FormStates::Minimised);
    EXPECT_EQ(form->pageIndex, 1);
    // Anchors of 0x10 tie y to the parent's bottom edge and leave x counted from the left, which
    // is how docked forms are laid out.
    EXPECT_EQ(form->rect.anchor1, 0x10);
    EXPECT_EQ(form->rect.anchor2, 0x10);
    EXPECT_EQ(form->restoreRect.x2, 110);
    // Docking does not look for an entry already there, so restoring has to remove all of the
    // form's entries and not just the first.
    RunFormButton(nullptr, button[4], nullptr); // again: docked twice
    ASSERT_NE(parent.docked, nullptr);
    EXPECT_EQ(parent.docked->count, 2u);

    RunFormButton(nullptr, button[5], nullptr); // restore removes every entry
    EXPECT_EQ(parent.docked->count, 0u);
    EXPECT_EQ(form->formState, FormStates::Normal);
    EXPECT_EQ(form->pageIndex, 0);
    EXPECT_EQ(form->rect.x2, 110);
    EXPECT_EQ(form->rect.anchor1, 0);

    RunFormButton(nullptr, button[6], nullptr); // maximise
    EXPECT_EQ(form->formState, FormStates::Maximised);
    EXPECT_EQ(form->pageIndex, 2);
    EXPECT_EQ(form->rect.x2, 0);
    EXPECT_EQ(form->rect.anchor2, 0x11);
    EXPECT_EQ(form->restoreRect.x2, 110);

    // The 99 is a marker. The rectangle of a maximised form must not replace the stored one, or
    // the form could not return to its normal size.
    form->restoreRect.y2 = 99;
    RunFormButton(nullptr, button[7], nullptr); // collapse from 2 keeps restoreRect
    EXPECT_EQ(form->formState, FormStates::Collapsed);
    EXPECT_EQ(form->pageIndex, 3);
    EXPECT_EQ(form->restoreRect.y2, 99);
}

TEST_F(FormTest, ACollapsedFormWhoseHeightIsStoredTakesThePageHeight)
{
    // With 0x33 y2 is a height, so it becomes the page's 70 itself, without the top of 20 added.
    form->rect = C_Rect(10, 20, 100, 100, 0, 0x33, C_Vector2D());
    form->formState = FormStates::Collapsed;
    form->SelectStatePage();
    EXPECT_EQ(form->rect.y2, 70);
    // The index 5 belongs to no page here; it shows that an unknown state leaves the field
    // untouched.
    form->formState = 9; // no such state: nothing
    form->pageIndex = 5;
    form->SelectStatePage();
    EXPECT_EQ(form->pageIndex, 5);
}

TEST_F(FormTest, AFormWithoutParentDocksOnThePage)
{
    C_Widget page;
    C_Form loose;
    C_Widget* p = Append(&loose, NewWidget(0, 4));
    C_Widget* minimise = Append(p, NewWidget(WidgetTypes::Button, WidgetParts::MinimiseButton));
    // The button finds its form by climbing the parent links through the page. The form itself has
    // no parent, so the widget passed as the last argument takes the docked entry.
    loose.LinkChildren();
    RunFormButton(nullptr, minimise, &page);
    ASSERT_NE(page.docked, nullptr);
    EXPECT_EQ(page.docked->At(0), &loose);
}

// The text box follows the measured text: a text narrower than its box
// by more than 10 hides the horizontal bar and gives the area the height.
class TextBoxUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.type = WidgetTypes::TextBox;
        // The update leaves the box alone while this flag is 0.
        box.syncScrollBars = 1;
        area = Append(&box, NewWidget(0, WidgetParts::TextArea));
        area->decals[0] = new C_Decal();
        area->decals[0]->layers = new C_Collection();
        text = new C_Layer_Text();
        text->fontType.size = 10;
        area->decals[0]->layers->Insert(0, text);
        across = static_cast<C_ScrollBar*>(Append(&box, NewWidget<C_ScrollBar>(16, 25)));
        down = static_cast<C_ScrollBar*>(Append(&box, NewWidget<C_ScrollBar>(17, 26)));
        // These sizes stand for a finished measurement. Each test adds the measured size, which is
        // compared with this box of 100 x 20.
        text->layout.boxSize = C_Size(100, 20);
    }
    C_TextBox box;
    C_Widget* area = nullptr;
    C_Layer_Text* text = nullptr;
    C_ScrollBar* across = nullptr;
    C_ScrollBar* down = nullptr;
};

TEST_F(TextBoxUpdateTest, ANarrowTextHidesBothBars)
{
    text->layout.measuredSize = C_Size(50, 12);
    UpdateWidget(nullptr, &box);
    // The horizontal maximum is the text width less the box width plus 10: 50 - 100 + 10 = -40. A
    // negative maximum hides the bar. The height gets no such extra: 12 in a box of 20 fits.
    EXPECT_EQ(across->maximum, -40);
    EXPECT_EQ(across->visible, 0);
    EXPECT_EQ(area->rect.y2, 0);
    EXPECT_EQ(down->rect.y2, 0);
    EXPECT_EQ(down->visible, 0);
    EXPECT_EQ(area->rect.x2, 0);
}

TEST_F(TextBoxUpdateTest, AWideTextShowsTheHorizontalBarAndClampsTheOrigin)
{
    text->layout.measuredSize = C_Size(300, 12);
    // The bar takes its value from the origin with the sign turned. 500 is beyond the maximum of
    // 300 - 100 + 10 = 210, so both the value and the origin are brought back to it.
    text->origin.x = -500;
    UpdateWidget(nullptr, &box);
    EXPECT_EQ(across->maximum, 210);
    EXPECT_EQ(across->value, 210);
    EXPECT_EQ(text->origin.x, -210);
    EXPECT_EQ(across->page, 10);
    EXPECT_EQ(across->step, 10);
    EXPECT_EQ(across->visible, 1);
    // The visible bar takes 16 off the bottom of the text area, and off the vertical bar as well,
    // although that one is not shown yet.
    EXPECT_EQ(area->rect.y2, -16);
    EXPECT_EQ(down->rect.y2, -16);

    text->layout.measuredSize = C_Size(300, 50);
    text->fontType.size = 0; // a hostile size keeps the page finite
    UpdateWidget(nullptr, &box);
    EXPECT_TRUE(std::isfinite(across->page));
    // The height exceeds the box by 50 - 20 = 30. With both bars visible each gives up 16 at its
    // end, so they do not overlap in the corner.
    EXPECT_EQ(down->maximum, 30);
    EXPECT_EQ(down->visible, 1);
    EXPECT_EQ(area->rect.x2, -16);
    EXPECT_EQ(across->rect.x2, -16);
}

// The text layer is looked for in decal 0 only: with that slot empty and
// the layer in slot 1 the update has no text to follow, and neither the
// bars, the area nor the layer change; nor does a bar's value scroll it.
TEST_F(TextBoxUpdateTest, OnlyTheFirstDecalHoldsTheText)
{
    area->decals[1] = area->decals[0];
    area->decals[0] = nullptr;
    text->layout.measuredSize = C_Size(300, 50);
    text->origin = C_Vector2D(-500, -40);
    UpdateWidget(nullptr, &box);
    // The maxima of 300 are the bars' default, which shows that no range was worked out.
    EXPECT_EQ(across->maximum, 300);
    EXPECT_EQ(across->value, 0);
    EXPECT_EQ(down->maximum, 300);
    EXPECT_EQ(area->rect.x2, 0);
    EXPECT_EQ(area->rect.y2, 0);
    EXPECT_EQ(text->origin.x, -500);
    EXPECT_EQ(text->origin.y, -40);

    across->value = 20;
    ValueToScroll(&box, across);
    EXPECT_EQ(text->origin.x, -500);
}

TEST_F(TextBoxUpdateTest, TheDesktopsMeasureHookRunsFirstOnTheTextArea)
{
    // The hook captures nothing, so it reports through static variables. It copies the command
    // during the call, which shows what the area held when the hook ran.
    static C_Widget* measured = nullptr;
    static std::int32_t command = 0;
    GetDesktopLink().measureText = [](C_Desktop*, C_Widget* a) {
        measured = a;
        command = a->command;
    };
    box.syncScrollBars = 0;
    UpdateWidget(nullptr, &box);
    EXPECT_EQ(measured, nullptr); // without syncScrollBars nothing happens
    box.syncScrollBars = 1;
    UpdateWidget(nullptr, &box);
    // The link outlives this test; a hook left in it would run in later text box updates.
    GetDesktopLink().measureText = nullptr;
    EXPECT_EQ(measured, area);
    EXPECT_EQ(command, TextCommands::Measure);
}

TEST(ScrollSpaceUpdate, BarsAppearWhenTheContentOutgrowsTheView)
{
    C_Widget space;
    space.type = WidgetTypes::ScrollSpace;
    C_Widget* content = Append(&space, NewWidget(0, WidgetParts::ContentArea));
    auto* across = static_cast<C_ScrollBar*>(Append(&space, NewWidget<C_ScrollBar>(16, 29)));
    auto* down = static_cast<C_ScrollBar*>(Append(&space, NewWidget<C_ScrollBar>(17, 30)));
    // The content's placed rectangle is the view, and its visible children's placed rectangles
    // give the extent to scroll over.
    content->placed = AbsoluteRect(0, 0, 100, 100);
    C_Widget* a = Append(content, NewWidget());
    a->visible = 1;
    a->placed = AbsoluteRect(10, 0, 60, 250);
    C_Widget* hidden = Append(content, NewWidget());
    hidden->placed = AbsoluteRect(-500, -500, 500, 500); // invisible: not counted
    // Both offsets are too large. The child is 250 high in a view of 100, so y is held at 150; its
    // width of 50 fits, so x returns to 0.
    content->scroll = C_Vector2D(30, 400);
    UpdateWidget(nullptr, &space);
    EXPECT_EQ(down->visible, 1);
    EXPECT_EQ(down->maximum, 150);
    EXPECT_EQ(down->value, 150); // clamped with the scroll
    EXPECT_EQ(content->scroll.y, 150);
    EXPECT_EQ(down->page, 100);
    // The vertical bar takes 16 off the right of the content and of the horizontal bar, even
    // though the latter is hidden.
    EXPECT_EQ(content->rect.x2, -16);
    EXPECT_EQ(across->rect.x2, -16);
    EXPECT_EQ(across->visible, 0); // 50 wide in a view of 100
    EXPECT_EQ(content->scroll.x, 0);
    EXPECT_EQ(content->rect.y2, 0);
}
