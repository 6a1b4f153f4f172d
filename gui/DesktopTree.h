// Private to the desktop's sources: how its walks move through the widget
// tree. A child is visited only when it is linked to the widget at that
// index, which the desktop's link pass guarantees for exactly one place of
// every widget, so a walk can neither loop nor visit a widget twice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/Collection.h"
#include "core/Rect.h"
#include "gui/Form.h"
#include "gui/SiblingScan.h"
#include "gui/Widget.h"
#include "platform/RenderTarget.h"
#include "render/GraphicApi.h"

namespace DesktopTree {

// The action codes of a press on a zone; the resize and move ranges.
inline bool IsDrag(std::int32_t action)
{
    return action >= ZoneActions::Move && action <= ZoneActions::MoveVertically;
}
inline bool NeedsMovable(std::int32_t action)
{
    return action == ZoneActions::Move || action == ZoneActions::MoveHorizontally ||
        action == ZoneActions::MoveVertically;
}

inline bool IsPaged(const C_Widget* widget) { return widget != nullptr && widget->pageIndex != -1; }

// Child i of the widget when the link pass placed it there, else none.
inline C_Widget* LinkedChild(const C_Widget* widget, std::uint32_t index)
{
    C_Widget* child = widget->ChildAt(index);
    return child != nullptr && child->parent == widget &&
            child->indexInParent == std::int32_t(index)
        ? child
        : nullptr;
}

// Child `index` (any integer) of the widget when it is linked, else none.
inline C_Widget* LinkedChildAt(const C_Widget* widget, std::int64_t index)
{
    if (index < 0 || index >= std::int64_t(widget->ChildCount()))
        return nullptr;
    return LinkedChild(widget, std::uint32_t(index));
}

// The visible page of a paged widget (child pageIndex + 1), or none.
inline C_Widget* ShownPage(const C_Widget* widget)
{
    return LinkedChildAt(widget, std::int64_t(widget->pageIndex) + 1);
}

// A form in the minimised or collapsed state shows its page only.
inline bool HidesContent(const C_Widget* widget)
{
    auto* form = dynamic_cast<const C_Form*>(widget);
    return form != nullptr &&
        (form->formState == FormStates::Minimised || form->formState == FormStates::Collapsed);
}

// Asks for the cache lines of child `index` when there is one, ahead of
// its turn in a walk: the walks wait mostly for memory, and read fields
// all over a widget. A hint only; it changes nothing (an entry of another
// class is asked for as far as a widget would reach, which reads nothing).
inline void PrefetchChild(const C_Widget* widget, std::uint32_t index)
{
    const C_Object* next = widget->children != nullptr ? widget->children->At(index) : nullptr;
    if (next == nullptr)
        return;
    const char* start = reinterpret_cast<const char*>(next);
    for (std::size_t at = 0; at < sizeof(C_Widget); at += 64)
        __builtin_prefetch(start + at);
}

// Calls visit(child) for the children that painting and hit testing reach,
// in their order: every child, or the shown page and then the content.
// Runs of empty slots are passed in bulk, as in every walk of the tree.
template <typename Visit> void ForEachShownChild(const C_Widget* widget, Visit visit)
{
    if (widget->pageIndex == -1) {
        for (std::uint32_t i : PresentEntries(widget->children)) {
            PrefetchChild(widget, i + 1);
            if (C_Widget* child = LinkedChild(widget, i))
                visit(child);
        }
        return;
    }
    if (C_Widget* shownPage = ShownPage(widget))
        visit(shownPage);
    if (!HidesContent(widget))
        if (C_Widget* content = LinkedChild(widget, 0))
            visit(content);
}

// One step up the tree as raising, focusing and the activity pass take it:
// to the parent, or past it to the grandparent when that one is paged.
inline C_Widget* StepUp(const C_Widget* widget)
{
    C_Widget* up = widget->parent;
    if (up != nullptr && IsPaged(up->parent))
        up = up->parent;
    return up;
}

// The widget at `index` of a siblings list, when it is one.
inline C_Widget* SiblingAt(const C_Collection* siblings, std::uint32_t index)
{
    return AsWidget(siblings->At(index));
}

// The first visible sibling after the widget, resolved against the
// reference; with none, the reference's bottom-right corner.
inline C_Rect NextNeighbour(SiblingScan& scan, const C_Widget& widget, const C_Rect& reference)
{
    const C_Rect none;
    if (const C_Collection* siblings = widget.siblings) {
        const std::int64_t next = scan.NextVisible(*siblings, widget.indexInParent);
        if (next >= 0) {
            C_Rect resolved = SiblingAt(siblings, std::uint32_t(next))->working;
            ResolveRect(&resolved, reference, &none, &none);
            return resolved;
        }
    }
    C_Rect corner(0, 0, 0, 0, Anchors::Right | Anchors::Bottom, Anchors::Right | Anchors::Bottom,
                  C_Vector2D());
    ResolveRect(&corner, reference, &none, &none);
    return corner;
}

// Whether resolving the rectangle reads its first neighbour (a corner
// after neighbour A: code 8 on the first corner) or its second (code 9 on
// the second corner). A rectangle that reads neither resolves the same
// whatever its neighbours are, so the walks look them up only when read.
inline bool ReadsPrevious(const C_Rect& rect)
{
    return !rect.IsResolved() &&
        ((rect.anchor1 & 0x0F) == Anchors::NeighbourAX ||
         (rect.anchor1 & 0xF0) == Anchors::NeighbourAY);
}
inline bool ReadsNext(const C_Rect& rect)
{
    return !rect.IsResolved() &&
        ((rect.anchor2 & 0x0F) == Anchors::NeighbourBX ||
         (rect.anchor2 & 0xF0) == Anchors::NeighbourBY);
}

// The placed rectangle of the last visible sibling before the widget, or
// all zero.
inline C_Rect PreviousNeighbour(SiblingScan& scan, const C_Widget& widget)
{
    if (const C_Collection* siblings = widget.siblings) {
        const std::int64_t previous = scan.PreviousVisible(*siblings, widget.indexInParent);
        if (previous >= 0)
            return SiblingAt(siblings, std::uint32_t(previous))->placed;
    }
    return C_Rect();
}

// The window rectangle of a widget drawn or hit-tested through its
// parent's API A: its working rectangle (first resolved in A's view
// rectangle when A's target shows one), then against A's effective
// viewport with its neighbours. Also stored as the widget's placed.
inline C_Rect WindowRect(SiblingScan& scan, C_GraphicApi* parentApi, C_Widget& widget)
{
    const C_Rect none;
    C_Rect rect = widget.working;
    const RenderTarget* target = parentApi->target;
    if (target != nullptr && target->viewFlag != 0) {
        ResolveRect(&rect, target->viewRect, &none, &none);
        rect.anchor1 = 0;
        rect.anchor2 = 0;
    }
    const C_Rect& viewport = parentApi->effectiveViewport;
    const C_Rect next = ReadsNext(rect) ? NextNeighbour(scan, widget, viewport) : none;
    const C_Rect previous = ReadsPrevious(rect) ? PreviousNeighbour(scan, widget) : none;
    ResolveRect(&rect, viewport, &previous, &next);
    widget.placed = rect;
    return rect;
}

// A rectangle resolved against an API's effective viewport (a zero
// reference without an API), with empty neighbours.
inline C_Rect ResolvedIn(const C_GraphicApi* api, const C_Rect& rect)
{
    const C_Rect none;
    C_Rect resolved = rect;
    ResolveRect(&resolved, api != nullptr ? api->effectiveViewport : none, &none, &none);
    return resolved;
}

} // namespace DesktopTree
