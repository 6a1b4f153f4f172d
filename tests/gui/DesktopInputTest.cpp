#include <gtest/gtest.h>

#include <vector>

#include "DesktopTestSupport.h"
#include "gui/Form.h"
#include "platform/Timer.h"

namespace {

using DesktopInput = DesktopFixture;

int clicks = 0;
int releases = 0;
std::int32_t CountClick(C_Widget*, std::int32_t)
{
    ++clicks;
    return 0;
}
std::int32_t CountRelease(C_Widget*, std::int32_t)
{
    ++releases;
    return 0;
}

} // namespace

// Two option buttons cloned from the built template, side by side: a
// release over an option selects it and clears the other; pressing it again
// changes nothing; a press released outside changes nothing.
TEST_F(DesktopInput, OptionButtonsFormAGroup)
{
    auto optionTemplate = LoadTemplate<C_Widget>("widgets/option.wgt");
    C_Widget* first = AddClone(Page(), *optionTemplate, Place(10, 10, 80, 20, 0x00, 0x33));
    C_Widget* second = AddClone(Page(), *optionTemplate, Place(100, 10, 80, 20, 0x00, 0x33));
    ASSERT_EQ(first->type, WidgetTypes::Option);
    desktop->hooks.onRelease = CountRelease;
    releases = 0;
    desktop->OpenPage();
    Frame();

    Click(40, 20);
    EXPECT_EQ(first->selected, 1);
    EXPECT_EQ(second->selected, 0);
    EXPECT_EQ(releases, 1);
    Click(40, 20);
    EXPECT_EQ(first->selected, 1);
    EXPECT_EQ(second->selected, 0);

    Move(140, 20);
    Press(140, 20);
    EXPECT_EQ(second->state, WidgetStates::Pressed);
    Move(140, 100); // off the button: it falls back to normal
    EXPECT_EQ(second->state, WidgetStates::Normal);
    Release(140, 100);
    EXPECT_EQ(second->selected, 0);
    EXPECT_EQ(first->selected, 1);
    EXPECT_EQ(releases, 2);

    Click(140, 20);
    EXPECT_EQ(first->selected, 0);
    EXPECT_EQ(second->selected, 1);
    EXPECT_EQ(desktop->mouseHeld, 0);
}

// A held button clicks at the press, again once 0.4 s have passed, and
// then every 0.05 s, on the window's timer ticks.
TEST_F(DesktopInput, AHeldButtonRepeatsAfterFourTenthsThenEveryTwentieth)
{
    auto buttonTemplate = LoadTemplate<C_Widget>("widgets/button.wgt");
    AddClone(Page(), *buttonTemplate, Place(10, 10, 80, 30, 0x00, 0x33));
    desktop->hooks.onClick = CountClick;
    clicks = 0;
    desktop->OpenPage();
    Frame();
    Move(30, 20);
    Press(30, 20);
    EXPECT_EQ(clicks, 1);
    struct Step {
        std::uint32_t milliseconds; // since the previous step
        int clicks; // in total afterwards
    };
    // Ticks land at 0.39, 0.41, 0.45, 0.47, 0.51, 0.53 s after the press.
    const Step steps[] = {{390, 1}, {20, 2}, {40, 2}, {20, 3}, {40, 3}, {20, 4}};
    for (const Step& step : steps) {
        Tick(step.milliseconds);
        EXPECT_EQ(clicks, step.clicks) << "after " << step.milliseconds << " ms more";
    }
    Release(30, 20);
    Tick(1000);
    EXPECT_EQ(clicks, 4);
}

// On the capture tool's scripted clock (a pass is 100000 ticks of a
// counter running at 60 x 100000 a second, with one timer tick a pass) a
// button pressed on pass 0 clicks then, on pass 25 (0.4167 s after the
// press), and then on every fourth pass: three passes after a repeat the
// press time, set back by 0.35 s, lies exactly 0.4 s back, which is not
// more than the delay, so no repeat drifts to the third pass.
TEST_F(DesktopInput, AHeldButtonRepeatsOnFixedPassesOfA60HertzClock)
{
    constexpr std::int64_t TicksPerPass = 100000;
    constexpr int Passes = 75;
    // The counter stays chosen for this test only; the others read the
    // millisecond clock, as before any InitTimer.
    struct CounterClock {
        MemoryBackend& backend;
        explicit CounterClock(MemoryBackend& b)
            : backend(b)
        {
            backend.SetCounterFrequency(60 * TicksPerPass);
            backend.SetCounter(0);
            InitTimer();
        }
        ~CounterClock()
        {
            backend.SetCounterAvailable(false);
            InitTimer();
            backend.SetCounterAvailable(true);
        }
    } clock(*backend);
    auto buttonTemplate = LoadTemplate<C_Widget>("widgets/button.wgt");
    AddClone(Page(), *buttonTemplate, Place(10, 10, 80, 30, 0x00, 0x33));
    desktop->hooks.onClick = CountClick;
    clicks = 0;
    desktop->OpenPage();
    Frame();
    Move(30, 20);
    Press(30, 20);
    std::vector<int> clickPasses;
    if (clicks == 1)
        clickPasses.push_back(0);
    for (int pass = 1; pass < Passes; ++pass) {
        backend->AdvanceTicks(TicksPerPass);
        const int before = clicks;
        PumpMessage();
        if (clicks != before)
            clickPasses.push_back(pass);
    }
    EXPECT_EQ(clickPasses,
              (std::vector<int>{0, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61, 65, 69, 73}));
}

class DesktopDrag : public DesktopFixture {
protected:
    // A parent at (20, 20)-(120, 120) whose children may be dragged inside
    // its client area less 10 on each side, and the dragged child.
    void SetUpDrag(const C_Rect& childRect, std::uint8_t action)
    {
        parent = AddBox(Page(), Place(20, 20, 120, 120));
        parent->limits = Place(10, 10, -10, -10, 0x00, 0x11);
        child = AddBox(parent, childRect);
        child->movable = 1;
        child->resizable = 1;
        AddZone(child, action);
        desktop->OpenPage();
        Frame();
    }
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Move(fromX, fromY);
        Press(fromX, fromY);
        Move(toX, toY);
        Release(toX, toY);
    }
    C_Widget* parent = nullptr;
    C_Widget* child = nullptr;
};

TEST_F(DesktopDrag, AMovePastTheLimitsStopsOnTheirEdge)
{
    SetUpDrag(Place(30, 30, 40, 20, 0x00, 0x33), ZoneActions::Move);
    Drag(60, 60, 10, 60); // 50 left: 30 past the limit at 10
    EXPECT_EQ(child->rect.x1, 10);
    EXPECT_EQ(child->rect.x2, 40); // still 40 wide
    EXPECT_EQ(child->rect.y1, 30);
    EXPECT_EQ(child->restoreRect.x1, 10);

    Drag(40, 60, 40, 200); // far down: the bottom edge stops at 90
    EXPECT_EQ(child->rect.y1 + child->rect.y2, 90);
}

TEST_F(DesktopDrag, WithoutPermissionNothingMoves)
{
    SetUpDrag(Place(30, 30, 40, 20, 0x00, 0x33), ZoneActions::Move);
    child->movable = 0;
    Drag(60, 60, 70, 70);
    EXPECT_EQ(child->rect.x1, 30);
    EXPECT_EQ(child->rect.y1, 30);
}

// A resize from the left edge that would leave less than the minimum width
// keeps the right edge and the minimum width, for both kinds of x2.
TEST_F(DesktopDrag, ALeftResizeBelowTheMinimumWidthKeepsTheRightEdge)
{
    struct Case {
        C_Rect rect;
        float x1, x2;
    };
    const Case cases[] = {
        {Place(30, 30, 70, 50), 50, 70}, // corners: right edge at 70
        {Place(30, 30, 40, 20, 0x00, 0x33), 50, 20}, // x2 a width: 30 + 40 - 20
    };
    for (const Case& c : cases) {
        SetUpDrag(c.rect, ZoneActions::ResizeLeft);
        child->minWidth = 20;
        Drag(55, 60, 90, 60); // 35 right
        EXPECT_EQ(child->rect.x1, c.x1);
        EXPECT_EQ(child->rect.x2, c.x2);
        desktop->CreatePage(); // a fresh page for the next case
    }
}

TEST_F(DesktopDrag, TheRightButtonTurnsAnEdgeResizeIntoAMove)
{
    SetUpDrag(Place(30, 30, 40, 20, 0x00, 0x33), ZoneActions::ResizeLeft);
    Move(55, 60);
    Press(55, 60, 3);
    EXPECT_EQ(desktop->action, ZoneActions::MoveHorizontally);
    Move(65, 70);
    Release(65, 70, 3);
    EXPECT_EQ(child->rect.x1, 40);
    EXPECT_EQ(child->rect.y1, 30);
    EXPECT_EQ(child->rect.x2, 40);
}

// A press on a form's title page captures the form (the page's parent is
// paged), so the page's move zone moves the whole form when the page is
// movable.
TEST_F(DesktopInput, APressOnAFormsTitlePageCapturesTheForm)
{
    auto* form = AddBox<C_Form>(Page(), Place(20, 20, 100, 80, 0x00, 0x33));
    AddBox(form, Whole());
    C_Widget* title = AddBox(form, Whole());
    title->part = WidgetParts::NormalPage;
    title->movable = 1;
    AddZone(title, ZoneActions::Move, CursorNumbers::SizeAll, Place(0, 0, 0, 20, 0x00, 0x01));
    desktop->OpenPage();
    EXPECT_EQ(form->pageIndex, 0);
    Frame();

    Move(50, 30);
    EXPECT_EQ(window->cursor, CursorNumbers::SizeAll);
    Press(50, 30);
    EXPECT_EQ(desktop->captured, form);
    EXPECT_EQ(desktop->pressedTarget, title);
    Move(60, 45);
    Release(60, 45);
    EXPECT_EQ(form->rect.x1, 30);
    EXPECT_EQ(form->rect.y1, 35);
    EXPECT_EQ(form->restoreRect.x1, 30);
}

TEST_F(DesktopInput, HoverSetsTheZonesCursorAndTheArrowOverNoZone)
{
    C_Widget* box = AddBox(Page(), Place(10, 10, 50, 50));
    AddZone(box, ZoneActions::Button, CursorNumbers::Cross);
    desktop->OpenPage();
    Frame();
    Move(20, 20);
    EXPECT_EQ(window->cursor, CursorNumbers::Cross);
    EXPECT_EQ(box->state, WidgetStates::Hover);
    EXPECT_EQ(backend->Cursor(), CursorShape(CursorNumbers::Cross - CursorNumbers::AppStarting));
    Move(150, 120);
    EXPECT_EQ(window->cursor, CursorNumbers::Arrow);
    EXPECT_EQ(box->state, WidgetStates::Normal);
}

TEST_F(DesktopInput, APressRaisesAndFocusesThroughTheTree)
{
    C_Widget* lower = AddBox(Page(), Place(10, 10, 60, 60));
    lower->raiseOnClick = 1;
    C_Widget* inner = AddBox(lower, Whole());
    AddZone(inner, ZoneActions::Button);
    C_Widget* upper = AddBox(Page(), Place(100, 10, 150, 60));
    desktop->OpenPage();
    Frame();
    Click(20, 20);
    EXPECT_EQ(Page()->children->At(1), lower); // drawn last now
    EXPECT_EQ(lower->indexInParent, 1);
    EXPECT_EQ(upper->indexInParent, 0);
    EXPECT_EQ(Page()->activeChild, lower);
    EXPECT_EQ(lower->activeChild, inner);
    EXPECT_EQ(desktop->focus, inner);

    Click(180, 140); // nothing there: the press ends without action
    EXPECT_EQ(desktop->action, -1);
    EXPECT_EQ(desktop->mouseHeld, 0);
}

TEST_F(DesktopInput, NothingHappensUnlessTheDesktopRuns)
{
    C_Widget* box = AddBox(Page(), Place(10, 10, 50, 50));
    AddZone(box, ZoneActions::Button);
    desktop->OpenPage();
    Frame();
    desktop->state = DesktopStates::Attached;
    Click(20, 20);
    EXPECT_EQ(desktop->captured, nullptr);
    EXPECT_EQ(box->state, WidgetStates::Normal);
    desktop->state = DesktopStates::Running;
}

namespace {

// Layers of classes derived from the toolkit's: still a zone and a drawing
// layer to the hit test.
class DerivedZone : public C_Layer_Zone { };
class DerivedRect : public C_Layer_Rect { };

} // namespace

// The hit test tells zones among the layers of every class: a zone of a
// derived class is hit, a drawing layer above a zone hides nothing, and a
// drawing layer of a derived class is no zone.
TEST_F(DesktopInput, TheHitTestFindsZonesOfEveryClass)
{
    C_Widget* derived = AddBox(Page(), Place(0, 0, 50, 50));
    auto* zone = new DerivedZone();
    zone->rect = Whole();
    zone->action = ZoneActions::Button;
    DecalOf(derived, 0)->layers->Insert(0, zone);
    C_Widget* plain = AddBox(Page(), Place(60, 0, 50, 50, 0x00, 0x33));
    C_Layer_Zone* plainZone = AddZone(plain, ZoneActions::Button);
    AddFill(plain, 0, C_Color(1, 0, 0, 1));
    C_Widget* drawnOnly = AddBox(Page(), Place(120, 0, 50, 50, 0x00, 0x33));
    auto* rect = new DerivedRect();
    rect->rect = Whole();
    DecalOf(drawnOnly, 0)->layers->Insert(0, rect);
    desktop->OpenPage();
    Frame();

    const HitResult onDerived = desktop->HitTest(C_Vector2D(10, 10));
    EXPECT_EQ(onDerived.widget, derived);
    EXPECT_EQ(onDerived.zone, zone);
    const HitResult onPlain = desktop->HitTest(C_Vector2D(70, 10));
    EXPECT_EQ(onPlain.widget, plain);
    EXPECT_EQ(onPlain.zone, plainZone);
    EXPECT_EQ(desktop->HitTest(C_Vector2D(130, 10)).widget, nullptr);
}
