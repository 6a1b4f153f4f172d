// The desktop's passes over the widget tree: linking, the working pass, the
// activity pass, the layout pass that gives every widget its own graphics
// API, the position pass that reports moved widgets, the open walk and the
// release of the APIs.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <typeinfo>

#include "core/Collection.h"
#include "gui/Desktop.h"
#include "gui/DesktopTree.h"
#include "gui/Form.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
#include "gui/WidgetReactions.h"
#include "render/GraphicApi.h"

using namespace DesktopTree;

namespace {

// Link passes are numbered across every desktop of the process, so that a
// widget moved from one desktop's tree to another's is never taken for
// linked already. The counter is atomic, so desktops on different threads
// take their numbers from it side by side; it is the only state of these
// walks that desktops share. (Moving a widget between the trees of two
// threads' desktops is still the program's to order: the trees themselves
// are not locked.)
std::atomic<std::uint64_t> lastLinkPass{0};

// Shifts a content area's child by the area's scroll, except where the
// child's corner follows a neighbour (x1, y1) or is a size (x2, y2).
void ScrollWorking(C_Rect& working, const C_Vector2D& scroll)
{
    if ((working.anchor1 & 0x0F) != Anchors::NeighbourAX)
        working.x1 -= scroll.x;
    if ((working.anchor1 & 0xF0) != Anchors::NeighbourAY)
        working.y1 -= scroll.y;
    if ((working.anchor2 & 0x0F) != Anchors::SizeX)
        working.x2 -= scroll.x;
    if ((working.anchor2 & 0xF0) != Anchors::SizeY)
        working.y2 -= scroll.y;
}

// The reference a widget is laid out in through the parent API A: A's view
// rectangle when its target shows one, else A's area moved to the origin.
C_Rect LayoutReference(const C_GraphicApi& parentApi)
{
    const RenderTarget* target = parentApi.target;
    if (target == nullptr)
        return C_Rect();
    if (target->viewFlag != 0)
        return target->viewRect;
    const C_Rect& area = target->area;
    return C_Rect(0, 0, area.x2 - area.x1, area.y2 - area.y1, area.anchor1, area.anchor2,
                  area.hotspot);
}

// The widget's own API restarted on its client target: an existing one is
// stopped, released and reset rather than made anew.
C_GraphicApi* RestartApi(C_Widget& widget)
{
    C_GraphicApi* api = widget.api;
    if (api != nullptr && &typeid(*api) == &typeid(C_GraphicApi) &&
        api->state == ApiStates::Started && api->target == &widget.clientTarget &&
        widget.clientTarget.window == nullptr && api->auxObject == nullptr &&
        api->surface == nullptr && api->savedSurface == nullptr && api->viewport == nullptr &&
        api->clip == nullptr) {
        // Last frame's API, started on the same target and holding nothing
        // to release: stopping, releasing, resetting, attaching and starting
        // it again comes to these stores.
        api->windowAnchor = 0x22;
        api->imageAnchor = 0x22;
        api->secondaryImage = 0;
        api->frameCallback = nullptr;
        RenderTarget& target = widget.clientTarget;
        api->root = target.parent != nullptr ? target.parent->root : nullptr;
        target.attachedApi = api;
        target.resizeHook = ResizeApiTarget;
        target.paintHook = PaintApiTarget;
        return api;
    }
    if (widget.api != nullptr) {
        widget.api->Stop();
        widget.api->Release();
        widget.api->Reset();
    } else {
        widget.api = new (std::nothrow) C_GraphicApi();
        if (widget.api == nullptr)
            return nullptr;
    }
    widget.api->Attach(&widget.clientTarget);
    widget.api->frameCallback = nullptr;
    widget.api->Start();
    return widget.api;
}

} // namespace

void C_Desktop::Layout()
{
    if (api == nullptr || page == nullptr)
        return;
    SpinLockGuard guard(walkLock);
    page->siblings = nullptr;
    page->indexInParent = 0;
    // The working pass rides on the link pass: both go pre-order over the
    // same linked widgets, so one walk over the tree does for both.
    LinkTree(true);
    siblingScan_.Restart();
    api->BeginFrame();
    if (!activityApart_) {
        // Nothing docked and only the desktop's own APIs: the activity pass
        // reads and writes nothing the layout pass touches, so both ride on
        // one walk, each widget's activity step ahead of its layout step
        // and in the activity pass's order among themselves.
        LayoutPass(api, page, 0, true);
        api->EndFrame();
        return;
    }
    ActivityPass(page, 0);
    api->EndFrame();
    LayoutPass(api, page, 0, false);
}

void C_Desktop::LinkTree(bool setWorking)
{
    linkPass_ = lastLinkPass.fetch_add(1, std::memory_order_relaxed) + 1;
    treeSound_ = true;
    activityApart_ = false;
    if (page == nullptr)
        return;
    walkAhead_.BeginLink();
    MarkVisited(page);
    walkAhead_.Linked(*page);
    NoteActivity(page);
    if (setWorking)
        page->working = page->rect;
    LinkChildrenOf(page, 0, setWorking);
}

void C_Desktop::NoteActivity(const C_Widget* widget)
{
    // Docked forms are placed by the activity pass in their docking
    // widget's viewport, and may sit anywhere in the tree; an API of
    // another class may do anything in its frame calls.
    if ((widget->ChildCount() > 0 && widget->docked != nullptr && widget->docked->count > 0) ||
        (widget->api != nullptr && &typeid(*widget->api) != &typeid(C_GraphicApi)))
        activityApart_ = true;
}

bool C_Desktop::MarkVisited(C_Widget* widget)
{
    if (widget->linkPass == linkPass_)
        return false;
    widget->linkPass = linkPass_;
    return true;
}

void C_Desktop::LinkChildrenOf(C_Widget* widget, int depth, bool setWorking)
{
    for (std::uint32_t i : PresentEntries(widget->children)) {
        C_Widget* child = widget->ChildAt(i);
        if (child == nullptr)
            continue;
        // A widget met a second time keeps the place it was linked to first;
        // the walks skip it everywhere else.
        if (!MarkVisited(child)) {
            treeSound_ = false;
            continue;
        }
        if (depth + 1 >= MaxTreeDepth) {
            child->parent = nullptr;
            treeSound_ = false;
            continue;
        }
        child->siblings = widget->children;
        child->indexInParent = std::int32_t(i);
        child->parent = widget;
        walkAhead_.Linked(*child);
        NoteActivity(child);
        if (setWorking)
            child->working = child->rect;
        LinkChildrenOf(child, depth + 1, setWorking);
    }
    if (setWorking && widget->part == WidgetParts::ContentArea)
        ScrollChildren(widget);
}

void C_Desktop::ScrollChildren(C_Widget* widget)
{
    for (std::uint32_t i : PresentEntries(widget->children))
        if (C_Widget* child = LinkedChild(widget, i))
            ScrollWorking(child->working, widget->scroll);
}

void C_Desktop::UpdateInactive(C_Widget* widget)
{
    if (const C_Widget* up = StepUp(widget)) {
        if (widget->activeMode == 0)
            widget->inactive = widget != up->activeChild ? 1 : 0;
        else if (widget->activeMode == 1)
            widget->inactive = up->inactive;
        if (up->inactive == 1)
            widget->inactive = 1;
    } else {
        widget->inactive = api->HasFocus() == 1 ? 0 : 1;
    }
    if (IsPaged(widget->parent))
        widget->inactive = widget->parent->inactive;
}

void C_Desktop::ActivityPass(C_Widget* widget, int depth)
{
    C_GraphicApi* own = widget->api;
    if (own == nullptr || depth >= MaxTreeDepth)
        return;
    own->BeginFrame();
    UpdateInactive(widget);
    if (widget->ChildCount() > 0 && widget->docked != nullptr && widget->docked->count > 0)
        ArrangeDockedForms(widget);
    for (std::uint32_t i : PresentEntries(widget->children))
        if (C_Widget* child = LinkedChild(widget, i))
            ActivityPass(child, depth + 1);
    own->EndFrame();
}

void C_Desktop::LayoutPass(C_GraphicApi* parentApi, C_Widget* widget, int depth, bool active)
{
    if (parentApi == nullptr || widget == nullptr || depth >= MaxTreeDepth)
        return;
    walkAhead_.AheadOfLayout(*widget);
    // The activity step (see ActivityPass) of a widget the activity pass
    // reaches: its API is begun and, its state put back, reset its root
    // after the subtree as its end of frame would.
    bool activeBelow = false;
    C_GraphicApi* resetRoot = nullptr;
    if (active && widget->api != nullptr) {
        C_GraphicApi* before = widget->api;
        before->BeginFrame();
        UpdateInactive(widget);
        if (before->state == ApiStates::InFrame) {
            if (!before->IsWindowTarget() && before->root != nullptr && before->root != before)
                resetRoot = before->root;
            before->state = ApiStates::Started;
        }
        activeBelow = true;
    }
    const C_Rect none;
    const C_Rect reference = LayoutReference(*parentApi);
    const C_Rect& working = widget->working;
    const C_Rect next = ReadsNext(working) ? NextNeighbour(siblingScan_, *widget, reference) : none;
    const C_Rect previous =
        ReadsPrevious(working) ? PreviousNeighbour(siblingScan_, *widget) : none;
    widget->placed = widget->working;
    ResolveRect(&widget->placed, reference, &previous, &next);
    C_Rect client = widget->clientRect;
    ResolveRect(&client, widget->placed, &none, &none);

    RenderTarget& clientTarget = widget->clientTarget;
    clientTarget.window = nullptr;
    clientTarget.parent = parentApi;
    if (widget->pageIndex == -1) {
        clientTarget.area = client;
        clientTarget.viewFlag = 0;
    } else {
        clientTarget.area = reference;
        clientTarget.viewFlag = 1;
        clientTarget.viewRect = client;
    }
    C_GraphicApi* own = RestartApi(*widget);
    if (own == nullptr)
        return;

    RenderTarget& frameTarget = widget->frameTarget;
    frameTarget.window = nullptr;
    frameTarget.area = widget->placed;
    frameTarget.parent = parentApi;
    if (frameTarget.attachedApi != nullptr)
        frameTarget.attachedApi->root = own->root;

    if (widget->pageIndex == -1) {
        for (std::uint32_t i : PresentEntries(widget->children))
            if (C_Widget* child = LinkedChild(widget, i)) {
                child->siblings = widget->children;
                LayoutPass(own, child, depth + 1, activeBelow);
            }
    } else {
        // The activity pass takes every child of a paged widget in turn; the
        // layout pass the shown page and the content only, so the children
        // have their activity steps first.
        if (activeBelow)
            for (std::uint32_t i : PresentEntries(widget->children))
                if (C_Widget* child = LinkedChild(widget, i))
                    ActivityPass(child, depth + 1);
        C_Widget* shownPage = ShownPage(widget);
        if (shownPage != nullptr) {
            shownPage->siblings = widget->siblings;
            LayoutPass(own, shownPage, depth + 1, false);
        }
        if (C_Widget* content = LinkedChild(widget, 0)) {
            content->siblings = widget->siblings;
            if (shownPage != nullptr)
                content->working = shownPage->contentRect;
            LayoutPass(own, content, depth + 1, false);
        }
    }
    if (resetRoot != nullptr) {
        resetRoot->ResetViewport();
        resetRoot->ResetClip();
    }
}

void C_Desktop::PositionPass(C_Widget* widget)
{
    if (api == nullptr || widget == nullptr)
        return;
    BeginMeasureBatch();
    PositionPassAt(widget, 0);
    EndMeasureBatch();
}

void C_Desktop::PositionPassAt(C_Widget* widget, int depth)
{
    if (widget->visible != 1 || depth >= MaxTreeDepth)
        return;
    walkAhead_.AheadOfPosition(*widget);
    const C_GraphicApi* parentApi = widget->parent != nullptr ? widget->parent->api : api;
    C_Rect now = widget->working;
    if (parentApi != nullptr) {
        const C_Rect none;
        ResolveRect(&now, parentApi->effectiveViewport, &none, &none);
    }
    const C_Rect& before = widget->reported;
    if (now.x1 != before.x1 || now.y1 != before.y1 || now.x2 != before.x2 || now.y2 != before.y2) {
        UpdateWidget(this, widget);
        NotifyMoved(widget, widget->reported);
    } else if (widget->type == WidgetTypes::TextBox) {
        // A text box that could not measure its text yet fits its bars now.
        if (auto* box = dynamic_cast<C_TextBox*>(widget); box != nullptr && box->fitPending)
            UpdateWidget(this, widget);
    }
    widget->reported = now;
    for (std::uint32_t i : PresentEntries(widget->children))
        if (C_Widget* child = LinkedChild(widget, i))
            PositionPassAt(child, depth + 1);
}

void C_Desktop::OpenWalk(C_Widget* widget)
{
    if (widget == nullptr)
        return;
    BeginMeasureBatch();
    OpenWalkAt(widget, 0);
    EndMeasureBatch();
}

void C_Desktop::OpenWalkAt(C_Widget* widget, int depth)
{
    if (depth >= MaxTreeDepth)
        return;
    UpdateWidget(this, widget);
    if (hooks.onOpen != nullptr) {
        hooks.onOpen(widget);
        WalkWholeTreeNext();
    }
    for (std::uint32_t i : PresentEntries(widget->children))
        if (C_Widget* child = LinkedChild(widget, i))
            OpenWalkAt(child, depth + 1);
}

void C_Desktop::ReleaseApis(C_Widget* widget)
{
    if (widget != nullptr)
        ReleaseApisAt(widget, 0);
}

void C_Desktop::ReleaseApisAt(C_Widget* widget, int depth)
{
    if (depth >= MaxTreeDepth)
        return;
    widget->clientTarget.window = nullptr;
    widget->clientTarget.parent = nullptr;
    if (widget->api != nullptr) {
        widget->api->Stop();
        delete widget->api;
        widget->api = nullptr;
    }
    for (std::uint32_t i : PresentEntries(widget->children))
        if (C_Widget* child = LinkedChild(widget, i))
            ReleaseApisAt(child, depth + 1);
}
