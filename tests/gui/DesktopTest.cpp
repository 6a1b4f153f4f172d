#include <gtest/gtest.h>

#include <vector>

#include "DesktopTestSupport.h"
#include "core/ErrorState.h"
#include "gui/Form.h"
#include "gui/TextBox.h"
#include "support/StreamBytes.h"

namespace {

using Desktop = DesktopFixture;

const C_Color RedInk(1, 0, 0, 1);
const C_Color GreenInk(0, 1, 0, 1);
const C_Color BlueInk(0, 0, 1, 1);
constexpr std::uint32_t RedPixel = 0xFFFF0000u;
constexpr std::uint32_t GreenPixel = 0xFF00FF00u;
constexpr std::uint32_t BluePixel = 0xFF0000FFu;

std::vector<C_Widget*> moved;
void RecordMoved(C_Widget* widget, const C_Rect&) { moved.push_back(widget); }

} // namespace

TEST_F(Desktop, InstallFillsTheDesktopsBankAndLeavesOnCloseAlone)
{
    C_Desktop fresh;
    EXPECT_EQ(fresh.state, DesktopStates::Created);
    EXPECT_FALSE(fresh.Start()); // only an installed desktop starts
    EXPECT_EQ(fresh.state, DesktopStates::Created);

    const WindowCallbackBank& bank = window->callbacks.desktop;
    EXPECT_EQ(window->target.desktop, desktop.get());
    EXPECT_EQ(desktop->state, DesktopStates::Running);
    for (auto entry : {bank.OnActivate, bank.OnDeactivate, bank.OnFocus, bank.OnFocusLost,
                       bank.OnCreate, bank.OnDestroy, bank.OnSizeLate, bank.OnSizeEarly})
        EXPECT_NE(entry, nullptr);
    EXPECT_NE(bank.OnKeyDown, nullptr);
    EXPECT_NE(bank.OnKeyUp, nullptr);
    EXPECT_NE(bank.OnButtonDown, nullptr);
    EXPECT_NE(bank.OnMouseMove, nullptr);
    EXPECT_NE(bank.OnButtonUp, nullptr);
    EXPECT_NE(bank.OnTimer, nullptr);
    EXPECT_NE(bank.OnButtonNumberUp, nullptr);
    EXPECT_NE(bank.OnDoubleClick, nullptr);
    EXPECT_EQ(bank.OnClose, nullptr);
    EXPECT_FALSE(desktop->Start()); // already running
    EXPECT_STREQ(Page()->name.c_str(), "Gui Page");
    EXPECT_EQ(Page()->rect.anchor2, 0x11);
}

TEST_F(Desktop, NeighbourAnchorsFollowTheVisibleSiblings)
{
    C_Widget* first = AddBox(Page(), Place(10, 10, 40, 20, 0x00, 0x33));
    C_Widget* second = AddBox(Page(), Place(5, 10, 30, 20, 0x08, 0x33));
    C_Widget* hidden = AddBox(Page(), Place(0, 0, 10, 10));
    hidden->visible = 0;
    C_Widget* last = AddBox(Page(), Place(0, 40, -10, 60, 0x00, 0x09));
    C_Widget* afterHidden = AddBox(Page(), Place(0, 0, 10, 10));
    afterHidden->visible = 0;
    desktop->OpenPage();
    desktop->Layout();

    EXPECT_EQ(first->placed.x2, 50);
    EXPECT_EQ(second->placed.x1, 55); // 5 right of the first one's x2
    EXPECT_EQ(second->placed.x2, 85);
    // No visible sibling after it: the right edge of the page's client area.
    EXPECT_EQ(last->placed.x2, Width - 10);
    EXPECT_EQ(last->placed.y2, 60);
}

TEST_F(Desktop, AScrollContentAreaMovesItsChildrenButKeepsSizes)
{
    C_Widget* content = AddBox(Page(), Whole());
    content->part = WidgetParts::ContentArea;
    C_Widget* corners = AddBox(content, Place(0, 50, 20, 70));
    C_Widget* sized = AddBox(content, Place(30, 50, 20, 20, 0x00, 0x33));
    desktop->OpenPage();
    content->scroll = C_Vector2D(0, 40);
    desktop->Layout();

    EXPECT_EQ(corners->placed.y1, 10);
    EXPECT_EQ(corners->placed.y2, 30);
    EXPECT_EQ(sized->placed.y1, 10);
    EXPECT_EQ(sized->placed.y2 - sized->placed.y1, 20);
    EXPECT_EQ(sized->rect.y1, 50); // the stored rectangle stays
}

TEST_F(Desktop, TheFirstPositionPassReportsEveryVisibleWidgetOnce)
{
    C_Widget* box = AddBox(Page(), Place(10, 10, 50, 40));
    AddBox(box, Place(1, 1, 5, 5));
    AddBox(Page(), Place(0, 0, 5, 5))->visible = 0;
    moved.clear();
    desktop->hooks.onMoved = RecordMoved;
    desktop->OpenPage();
    EXPECT_EQ(moved.size(), 3u); // the page, the box and its child

    moved.clear();
    Frame();
    Frame();
    Frame();
    moved.clear();
    desktop->PositionPass(Page());
    EXPECT_TRUE(moved.empty()); // nothing moved since
    box->rect.x1 = 12;
    Frame();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.front(), box);
}

TEST_F(Desktop, APagedWidgetLaysOutItsContentWithThePagesContentRect)
{
    C_Widget* paged = AddBox(Page(), Whole());
    C_Widget* content = AddBox(paged, Place(0, 0, 1, 1));
    C_Widget* otherPage = AddBox(paged, Whole());
    C_Widget* shownPage = AddBox(paged, Whole());
    shownPage->contentRect = Place(5, 6, -5, -6, 0x00, 0x11);
    paged->pageIndex = 1;
    desktop->OpenPage();
    desktop->Layout();

    EXPECT_EQ(otherPage->api, nullptr);
    ASSERT_NE(shownPage->api, nullptr);
    ASSERT_NE(content->api, nullptr);
    EXPECT_EQ(content->working.x1, 5);
    EXPECT_EQ(content->placed.x1, 5);
    EXPECT_EQ(content->placed.y1, 6);
    EXPECT_EQ(content->placed.x2, Width - 5);
    EXPECT_EQ(content->placed.y2, Height - 6);
}

// Decal choice by state: slot 3 empty falls back to 0; an inactive widget
// in state 0 shows slot 1 when it has one; a selected widget its decal's
// selected list.
TEST_F(Desktop, PaintingChoosesTheDecalOfTheState)
{
    C_Widget* widget = AddBox(Page(), Place(10, 10, 60, 40));
    AddFill(widget, 0, RedInk);
    AddFill(widget, 0, BlueInk, true);
    desktop->OpenPage();
    Page()->activeChild = widget; // active: not drawn inactive
    Frame();
    EXPECT_EQ(Pixel(30, 20), RedPixel);

    widget->state = WidgetStates::Pressed; // slot 3 is empty
    Frame();
    EXPECT_EQ(Pixel(30, 20), RedPixel);

    widget->state = WidgetStates::Normal;
    Page()->activeChild = nullptr; // now inactive, without an inactive look
    Frame();
    EXPECT_EQ(widget->inactive, 1);
    EXPECT_EQ(Pixel(30, 20), RedPixel);
    AddFill(widget, WidgetStates::Inactive, GreenInk);
    Frame();
    EXPECT_EQ(Pixel(30, 20), GreenPixel);

    Page()->activeChild = widget;
    widget->selected = 1;
    Frame();
    EXPECT_EQ(Pixel(30, 20), BluePixel);
}

TEST_F(Desktop, HiddenWidgetsAndMinimisedFormContentAreNotDrawn)
{
    C_Widget* hidden = AddBox(Page(), Place(0, 0, 50, 50));
    AddFill(hidden, 0, RedInk);
    C_Widget* inside = AddBox(hidden, Whole());
    AddFill(inside, 0, RedInk);
    hidden->visible = 0;

    auto* form = AddBox<C_Form>(Page(), Place(100, 10, 190, 100));
    C_Widget* content = AddBox(form, Whole());
    AddFill(content, 0, BlueInk);
    for (std::uint16_t part : {4, 5, 6, 7}) {
        C_Widget* page = AddBox(form, Place(0, 0, 0, 20, 0x00, 0x01));
        page->part = part;
        AddFill(page, 0, part == 5 ? GreenInk : RedInk);
    }
    desktop->OpenPage();
    form->formState = FormStates::Minimised;
    form->SelectStatePage();
    Frame();
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(Pixel(x, y), 0xFF000000u) << x << ", " << y;
    EXPECT_EQ(form->pageIndex, 1);
    EXPECT_EQ(Pixel(150, 15), GreenPixel);
    EXPECT_EQ(Pixel(150, 50), 0xFF000000u); // no content below the page
}

TEST_F(Desktop, DamagedTreesNeitherHangNorOverflow)
{
    // A cycle: the box is its own grandchild.
    C_Widget* box = AddBox(Page(), Place(0, 0, 50, 50));
    AddZone(box, ZoneActions::Button);
    C_Widget* inner = AddBox(box, Whole());
    inner->children = new C_Collection();
    inner->children->Insert(0, box);
    // A widget listed twice.
    C_Widget* twice = AddBox(Page(), Place(60, 0, 80, 20));
    Page()->children->Insert(Page()->children->count, twice);
    // A chain far deeper than the walks go.
    C_Widget* chain = AddBox(Page(), Place(100, 0, 150, 50));
    C_Widget* end = chain;
    for (int i = 0; i < 10 * C_Desktop::MaxTreeDepth; ++i)
        end = AddBox(end, Whole());

    EXPECT_TRUE(desktop->OpenPage());
    Frame();
    Move(10, 10);
    Press(10, 10);
    Release(10, 10);
    EXPECT_EQ(desktop->captured, box);
    EXPECT_EQ(box->parent, Page());
    EXPECT_EQ(end->api, nullptr); // never laid out
    EXPECT_TRUE(desktop->ClosePage());

    inner->children->RemoveAt(0); // the tree owns each widget once again
    Page()->children->RemoveAt(2); // the second entry of the widget listed twice
}

TEST(DesktopFile, SavesAndLoadsItsThreeCollections)
{
    C_Desktop saved;
    saved.graphics = new C_Collection();
    saved.graphics->Insert(0, new C_String("image"));
    std::vector<std::uint8_t> bytes = SavedBytes(saved);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 126);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 100);

    C_Desktop loaded;
    loaded.state = DesktopStates::Running;
    C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_TRUE(loaded.Load(stream, 0));
    EXPECT_EQ(stream->position, bytes.size());
    ReleaseStream(stream);
    EXPECT_EQ(loaded.state, DesktopStates::Created);
    ASSERT_NE(loaded.graphics, nullptr);
    ASSERT_EQ(loaded.graphics->count, 1u);
    EXPECT_STREQ(static_cast<C_String*>(loaded.graphics->At(0))->c_str(), "image");
    ASSERT_NE(loaded.extraList1, nullptr);
    EXPECT_EQ(loaded.extraList1->count, 0u);
    delete loaded.extraList1; // the desktop never releases its extra lists
    delete loaded.extraList2;

    bytes[0] = 109;
    C_Desktop wrong;
    stream = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_FALSE(wrong.Load(stream, 0));
    ReleaseStream(stream);
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
}

// Visible widgets between long runs of hidden siblings take the same
// neighbours as between short runs, and every walk looks at each sibling a
// bounded number of times: a run of n hidden siblings costs O(n) per walk,
// not O(n) per widget.
TEST_F(Desktop, LongRunsOfHiddenSiblingsCostLinearWork)
{
    for (int hiddenRun : {3, 20000}) {
        SCOPED_TRACE(hiddenRun);
        desktop->ClosePage();
        desktop->CreatePage();
        auto addHidden = [&] {
            for (int i = 0; i < hiddenRun; ++i)
                AddBox(Page(), Place(0, 0, 10, 10))->visible = 0;
        };
        C_Widget* first = AddBox(Page(), Place(10, 10, 40, 20));
        addHidden();
        // After the first one's x2, before the last one's x1.
        C_Widget* middle = AddBox(Page(), Place(5, 30, -10, 40, 0x08, 0x09));
        addHidden();
        // No visible sibling after it: before the page's right edge.
        C_Widget* last = AddBox(Page(), Place(120, 50, -7, 60, 0x00, 0x09));
        addHidden();
        for (C_Widget* shown : {first, middle, last}) {
            AddFill(shown, 0, RedInk);
            AddZone(shown, ZoneActions::Button);
        }
        const std::uint64_t siblings = Page()->ChildCount();
        ASSERT_TRUE(desktop->OpenPage());

        const std::uint64_t before = desktop->NeighbourSteps();
        Frame();
        Move(50, 35);
        const std::uint64_t steps = desktop->NeighbourSteps() - before;
        // A frame and a move walk each list a few dozen times at most; the
        // old scan took about 1.2e9 looks for 20,000 hidden siblings.
        EXPECT_LE(steps, 48 * siblings);
        EXPECT_EQ(desktop->hovered, middle);

        const struct {
            C_Widget* widget;
            float x1, x2;
        } expected[] = {{first, 10, 40}, {middle, 45, 110}, {last, 120, Width - 7}};
        for (const auto& [widget, x1, x2] : expected) {
            EXPECT_EQ(widget->placed.x1, x1);
            EXPECT_EQ(widget->placed.x2, x2);
        }
        EXPECT_EQ(Pixel(44, 35), 0xFF000000u);
        EXPECT_EQ(Pixel(45, 35), RedPixel);
        EXPECT_EQ(Pixel(109, 35), RedPixel);
        EXPECT_EQ(Pixel(Width - 8, 55), RedPixel);
        EXPECT_EQ(Pixel(Width - 7, 55), 0xFF000000u);
    }
}

// Runs of empty slots in a child list, of lengths that end at every place
// of the blocks the walks pass them in, are walked over as if absent: the
// widgets between them are linked, placed after their visible neighbours,
// painted and hit.
TEST_F(Desktop, RunsOfEmptySlotsAreWalkedOverAsIfAbsent)
{
    Page()->children = new C_Collection();
    auto addEmpty = [&](int slots) {
        for (int i = 0; i < slots; ++i)
            Page()->children->Insert(Page()->children->count, nullptr);
    };
    addEmpty(5);
    C_Widget* first = AddBox(Page(), Place(10, 10, 40, 20));
    addEmpty(3);
    C_Widget* middle = AddBox(Page(), Place(5, 30, -10, 40, 0x08, 0x09));
    addEmpty(21);
    C_Widget* last = AddBox(Page(), Place(120, 50, -7, 60, 0x00, 0x09));
    addEmpty(1000);
    for (C_Widget* shown : {first, middle, last}) {
        AddFill(shown, 0, RedInk);
        AddZone(shown, ZoneActions::Button);
    }
    ASSERT_TRUE(desktop->OpenPage());
    Frame();
    Move(50, 35);
    EXPECT_EQ(desktop->hovered, middle);
    EXPECT_EQ(middle->indexInParent, 9);
    EXPECT_EQ(last->parent, Page());
    const struct {
        C_Widget* widget;
        float x1, x2;
    } expected[] = {{first, 10, 40}, {middle, 45, 110}, {last, 120, Width - 7}};
    for (const auto& [widget, x1, x2] : expected) {
        EXPECT_EQ(widget->placed.x1, x1);
        EXPECT_EQ(widget->placed.x2, x2);
    }
    EXPECT_EQ(Pixel(45, 35), RedPixel);
    EXPECT_EQ(Pixel(Width - 8, 55), RedPixel);
    EXPECT_EQ(Pixel(Width - 7, 55), 0xFF000000u);
}

namespace {

// A second running desktop in a window of its own, set up as the fixture's.
struct Scene {
    Scene()
    {
        window.borderless = 1;
        window.geometry = C_Rect(0, 0, 200, 150, 0, 0, C_Vector2D());
        window.Open();
        window.target.window = &window;
        api.SetMode(200, 150, 32, 0, 1, 0);
        api.SetPlacement(0, 0, 0);
        api.Attach(&window.target);
        api.Start();
        desktop.Install(&api);
        desktop.CreatePage();
        desktop.Start();
    }
    ~Scene()
    {
        desktop.ClosePage();
        desktop.Free();
        desktop.Init();
        api.Stop();
    }
    void Frame()
    {
        desktop.Layout();
        desktop.PositionPass(desktop.page);
    }
    C_Window window;
    C_GraphicApi api;
    C_Desktop desktop;
};

// An API of another class that changes nothing: it keeps the activity pass
// a walk of its own.
class OtherApi : public C_GraphicApi { };

// Forms and text boxes from the templates, neighbour anchors, a hidden
// sibling, a paged widget with a page that is not shown, children that
// follow their parent's activity and one that is its parent's active child.
void BuildTree(C_Widget* page, C_Form& form, C_TextBox& box)
{
    AddClone(page, form, Place(5, 5, 90, 70, 0x00, 0x33));
    C_Widget* row = AddBox(page, Place(100, 5, 40, 30, 0x00, 0x33));
    AddBox(row, Place(2, 2, 10, 10, 0x00, 0x33))->visible = 0;
    AddBox(row, Place(4, 2, 10, 10, 0x08, 0x33))->activeMode = 1;
    C_Widget* last = AddBox(row, Place(4, 2, -2, -2, 0x08, 0x99));
    row->activeChild = last;
    AddClone(page, box, Place(5, 80, 120, 60, 0x00, 0x33));
    C_Widget* paged = AddBox(page, Place(130, 80, 60, 60, 0x00, 0x33));
    AddBox(paged, Place(0, 0, 1, 1));
    AddBox(paged, Whole());
    AddBox(paged, Whole())->contentRect = Place(3, 4, -3, -4, 0x00, 0x11);
    paged->pageIndex = 1;
}

// Every widget of both trees, in pre-order, with what the walks leave on
// it: the same in both.
void ExpectSameWalkResults(C_Widget* a, C_Widget* b, const C_GraphicApi* rootA,
                           const C_GraphicApi* rootB)
{
    auto same = [](const C_Rect& x, const C_Rect& y) {
        return x.x1 == y.x1 && x.y1 == y.y1 && x.x2 == y.x2 && x.y2 == y.y2 &&
            x.anchor1 == y.anchor1 && x.anchor2 == y.anchor2;
    };
    SCOPED_TRACE(a->name.c_str());
    EXPECT_EQ(a->inactive, b->inactive);
    EXPECT_TRUE(same(a->working, b->working));
    EXPECT_TRUE(same(a->placed, b->placed));
    EXPECT_TRUE(same(a->reported, b->reported));
    EXPECT_TRUE(same(a->clientTarget.area, b->clientTarget.area));
    EXPECT_TRUE(same(a->clientTarget.viewRect, b->clientTarget.viewRect));
    EXPECT_TRUE(same(a->frameTarget.area, b->frameTarget.area));
    ASSERT_EQ(a->api == nullptr, b->api == nullptr);
    if (a->api != nullptr) {
        EXPECT_EQ(a->api->state, b->api->state);
        EXPECT_EQ(a->api->root == rootA, b->api->root == rootB);
        EXPECT_TRUE(same(a->api->effectiveViewport, b->api->effectiveViewport));
        EXPECT_TRUE(same(a->api->effectiveClip, b->api->effectiveClip));
    }
    ASSERT_EQ(a->ChildCount(), b->ChildCount());
    for (std::uint32_t i = 0; i < a->ChildCount(); ++i)
        if (a->ChildAt(i) != nullptr && b->ChildAt(i) != nullptr)
            ExpectSameWalkResults(a->ChildAt(i), b->ChildAt(i), rootA, rootB);
}

} // namespace

// The activity pass rides on the layout walk unless something keeps it
// apart; either way every widget ends each frame the same, also while the
// focus and the active children change between frames.
TEST_F(Desktop, TheActivityStepsGiveTheSameResultsInTheLayoutWalkAsApart)
{
    auto form = LoadTemplate<C_Form>("widgets/form.wgt");
    auto box = LoadTemplate<C_TextBox>("widgets/textbox.wgt");
    Scene joined, apart;
    BuildTree(joined.desktop.page, *form, *box);
    BuildTree(apart.desktop.page, *form, *box);
    joined.desktop.OpenPage();
    apart.desktop.OpenPage();
    // The APIs of a widget without children (no other target refers to
    // them) made anew, one of them of another class.
    C_Widget* joinedLeaf = joined.desktop.page->ChildAt(1)->ChildAt(2);
    C_Widget* apartLeaf = apart.desktop.page->ChildAt(1)->ChildAt(2);
    delete joinedLeaf->api;
    joinedLeaf->api = new C_GraphicApi();
    delete apartLeaf->api;
    apartLeaf->api = new OtherApi();
    // The window opened last has the focus: both start without it.
    joined.window.target.focus = 0;
    apart.window.target.focus = 0;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 2)
            for (Scene* scene : {&joined, &apart}) {
                scene->window.target.focus = 1;
                C_Widget* row = scene->desktop.page->ChildAt(1);
                row->activeChild = row->ChildAt(1);
                scene->desktop.page->activeChild = row;
            }
        joined.Frame();
        apart.Frame();
        ExpectSameWalkResults(joined.desktop.page, apart.desktop.page, &joined.api, &apart.api);
    }
}

// A widget API is restarted on its target every layout: the fields the
// restart resets come back whichever way it takes, and an API that holds a
// viewport of its own loses it.
TEST_F(Desktop, EveryLayoutRestartsTheWidgetApisAsNew)
{
    C_Widget* box = AddBox(Page(), Place(10, 10, 50, 40, 0x00, 0x33));
    desktop->OpenPage();
    Frame();
    C_GraphicApi* own = box->api;
    ASSERT_NE(own, nullptr);
    for (bool withViewport : {false, true}) {
        SCOPED_TRACE(withViewport);
        own->windowAnchor = 0x11;
        own->imageAnchor = 0x10;
        own->secondaryImage = 1;
        own->frameCallback = [](C_GraphicApi*) { return std::int32_t(0); };
        own->root = nullptr;
        box->clientTarget.attachedApi = nullptr;
        box->clientTarget.resizeHook = nullptr;
        box->clientTarget.paintHook = nullptr;
        if (withViewport)
            own->SetViewport(Place(1, 2, 3, 4));
        desktop->Layout();
        EXPECT_EQ(box->api, own);
        EXPECT_EQ(own->state, ApiStates::Started);
        EXPECT_EQ(own->target, &box->clientTarget);
        EXPECT_EQ(own->root, api.get());
        EXPECT_EQ(own->windowAnchor, 0x22);
        EXPECT_EQ(own->imageAnchor, 0x22);
        EXPECT_EQ(own->secondaryImage, 0);
        EXPECT_EQ(own->frameCallback, nullptr);
        EXPECT_EQ(own->viewport, nullptr);
        EXPECT_EQ(box->clientTarget.attachedApi, own);
        EXPECT_EQ(box->clientTarget.resizeHook, &ResizeApiTarget);
        EXPECT_EQ(box->clientTarget.paintHook, &PaintApiTarget);
    }
}

// Link passes are told apart across desktops: a widget taken from one
// desktop's tree into another's is linked there on the next pass.
TEST_F(Desktop, AWidgetMovedToAnotherDesktopIsLinkedThere)
{
    C_Widget* box = AddBox(Page(), Place(10, 10, 50, 40, 0x00, 0x33));
    desktop->OpenPage();
    Frame();
    Scene other;
    other.desktop.OpenPage();
    other.Frame();
    Page()->children->RemoveAt(0);
    C_Widget* otherPage = other.desktop.page;
    otherPage->children = new C_Collection();
    otherPage->children->Insert(0, box);
    other.Frame();
    Frame();
    EXPECT_EQ(box->parent, otherPage);
    ASSERT_NE(box->api, nullptr);
    EXPECT_EQ(box->api->root, &other.api);
    EXPECT_EQ(box->placed.x1, 10);
}
