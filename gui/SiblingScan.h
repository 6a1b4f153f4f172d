// SiblingScan: finds the visible neighbours of widgets in their sibling
// lists for the walks that place every widget between the previous and the
// next visible sibling (layout, painting, hit testing). A short run of
// hidden siblings is stepped over in place; a list met with a longer run
// gets, once per walk, a table of the nearest visible entry on either side
// of every index, so that a list of n siblings costs O(n) per walk however
// many of them are hidden. The desktop owns one and restarts it at the head
// of every walk; the tables are built from the lists as they stand then,
// and a list whose length has changed since, or whose tabled answer is no
// longer a visible widget (a hook hid or replaced it), is tabled anew.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Collection.h"
#include "gui/Widget.h"

class SiblingScan {
public:
    // Forgets the previous walk's tables (their storage is kept).
    void Restart();
    // Index of the first visible widget after `index` in the list, or -1.
    std::int64_t NextVisible(const C_Collection& list, std::int64_t index)
    {
        const std::int64_t start = index + 1;
        const std::int64_t count = list.count;
        if (start < 0 || start >= count)
            return -1;
        const std::int64_t shortEnd = std::min(count, start + ShortRun);
        for (std::int64_t i = start; i < shortEnd; ++i)
            if (IsVisibleAt(list, i))
                return i;
        return shortEnd == count ? -1 : NextFromTable(list, shortEnd);
    }
    // Index of the last visible widget before `index` (at most the list's
    // end), or -1.
    std::int64_t PreviousVisible(const C_Collection& list, std::int64_t index)
    {
        const std::int64_t last = std::min<std::int64_t>(index, list.count);
        if (last <= 0)
            return -1;
        const std::int64_t shortEnd = std::max<std::int64_t>(0, last - ShortRun);
        for (std::int64_t i = last - 1; i >= shortEnd; --i)
            if (IsVisibleAt(list, i))
                return i;
        return shortEnd == 0 ? -1 : PreviousFromTable(list, shortEnd);
    }
    // Entries of sibling lists looked at since construction, counted so that
    // a test can see that the walks stay linear.
    std::uint64_t Steps() const { return steps_; }

private:
    // Hidden siblings stepped over in place before the list is tabled:
    // enough for the few hidden parts of an ordinary widget, small enough
    // that a long run costs a constant before the table takes over.
    static constexpr std::int64_t ShortRun = 16;

    // For index i of a tabled list: the first visible index >= i and the
    // last visible index < i, -1 when there is none.
    struct Nearest {
        std::int64_t nextFrom;
        std::int64_t previousBefore;
    };
    struct Table {
        std::uint32_t count;
        std::size_t offset; // of entry 0 in nearest_; count + 1 entries
    };
    const Nearest* TableOf(const C_Collection& list);
    std::int64_t NextFromTable(const C_Collection& list, std::int64_t from);
    std::int64_t PreviousFromTable(const C_Collection& list, std::int64_t before);
    bool IsVisibleAt(const C_Collection& list, std::int64_t index)
    {
        ++steps_;
        const C_Widget* sibling = AsWidget(list.At(std::uint32_t(index)));
        return sibling != nullptr && sibling->visible == 1;
    }

    std::unordered_map<const C_Collection*, Table> tables_;
    std::vector<Nearest> nearest_;
    std::uint64_t steps_ = 0;
};
