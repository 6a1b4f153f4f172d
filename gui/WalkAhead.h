// WalkAhead: asks ahead for the memory of the widgets a walk of the tree
// is about to reach. The link, layout and position passes go over every
// widget in the same pre-order, and on a large page they wait mostly for
// memory: each widget, its API and its child list lie in lines of their
// own, reached one pointer after another. The link pass records where every
// widget it links lies, in its order; a later walk at a widget then asks
// for the lines of the widget a few places after it in that order, and the
// link pass itself for those of the widget the previous pass met there. The
// addresses are hints only, never followed: one that went stale (a widget
// moved or deleted since) costs a wasted request and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Collection.h"
#include "gui/Widget.h"
#include "render/GraphicApi.h"

class WalkAhead {
public:
    // Starts a link pass: the list of the previous one is kept to ask by.
    void BeginLink()
    {
        previous_.swap(order_);
        order_.clear();
    }
    // Records the widget as the next one the link pass linked, gives it its
    // walkIndex, and asks for the lines the link pass reads of the widget
    // the previous pass met that far ahead of it.
    void Linked(C_Widget& widget)
    {
        const std::size_t index = order_.size();
        widget.walkIndex = std::uint32_t(index);
        const C_Collection* children = widget.children;
        order_.push_back({Address(&widget), Address(widget.api), Address(children),
                          Address(children != nullptr ? children->entries : nullptr)});
        if (index + LinkDistance < previous_.size()) {
            const Place& ahead = previous_[index + LinkDistance];
            AskBytes(ahead.widget, LinkReach);
            AskBytes(ahead.api, 1);
            AskList(ahead);
        }
    }
    // At a widget in the layout pass: the fields of the widget a few
    // places further, its API and its child list.
    void AheadOfLayout(const C_Widget& widget) const
    {
        if (const Place* ahead = Ahead(widget, LayoutDistance)) {
            AskBytes(ahead->widget, LayoutReach);
            AskBytes(ahead->api, sizeof(C_GraphicApi));
            AskList(*ahead);
        }
    }
    // At a widget in the position pass: the lines it reads further on.
    void AheadOfPosition(const C_Widget& widget) const
    {
        if (const Place* ahead = Ahead(widget, PositionDistance)) {
            AskBytes(ahead->widget, PositionReach);
            if (ahead->api != 0)
                AskBytes(ahead->api + ViewportAt, sizeof(C_Rect));
            AskList(*ahead);
        }
    }

private:
    static constexpr std::size_t Line = 64;
    // Widgets asked ahead by each walk: far enough that the memory arrives
    // before the walk does (the link and position passes spend less time on
    // a widget than the layout pass), near enough that the lines are still
    // there when it does.
    static constexpr std::size_t LinkDistance = 12;
    static constexpr std::size_t LayoutDistance = 4;
    static constexpr std::size_t PositionDistance = 16;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The walks' fields lead C_Widget: the link pass's reach to the end of
    // rect and docked, the position pass's to the end of reported, the
    // layout pass's to the end of frameTarget.
    static constexpr std::size_t LinkReach = offsetof(C_Widget, docked) + sizeof(C_Collection*);
    static constexpr std::size_t PositionReach = offsetof(C_Widget, reported) + sizeof(C_Rect);
    static constexpr std::size_t LayoutReach =
        offsetof(C_Widget, frameTarget) + sizeof(RenderTarget);
    static constexpr std::size_t ViewportAt = offsetof(C_GraphicApi, effectiveViewport);
#pragma GCC diagnostic pop

    // Where one linked widget lay: it, its API, its child list and the
    // list's table (0 for none).
    struct Place {
        std::uintptr_t widget;
        std::uintptr_t api;
        std::uintptr_t children;
        std::uintptr_t entries;
    };

    static std::uintptr_t Address(const void* object) { return std::uintptr_t(object); }
    static void Ask(std::uintptr_t address)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(address));
    }
    static void AskBytes(std::uintptr_t start, std::size_t bytes)
    {
        if (start == 0)
            return;
        for (std::uintptr_t at = start & ~std::uintptr_t(Line - 1); at < start + bytes; at += Line)
            Ask(at);
    }
    static void AskList(const Place& place)
    {
        AskBytes(place.children, sizeof(C_Collection));
        if (place.entries != 0)
            Ask(place.entries);
    }
    const Place* Ahead(const C_Widget& widget, std::size_t distance) const
    {
        const std::size_t index = std::size_t(widget.walkIndex) + distance;
        return index < order_.size() ? &order_[index] : nullptr;
    }

    std::vector<Place> order_; // the current link pass's widgets, in pre-order
    std::vector<Place> previous_; // the previous pass's
};
