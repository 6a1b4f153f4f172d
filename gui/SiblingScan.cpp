/*
 * Answers neighbour queries for long runs of hidden siblings from a table built once per list. The
 * two lookup methods get their table from TableOf, which builds it on first use or when the list's
 * length has changed, and check that the answer is still visible before returning it. All tables
 * share one vector, so a pointer from TableOf holds only until the next table is built or Restart
 * runs.
 */
#include "gui/SiblingScan.h"

#include "core/Collection.h"
#include "gui/Widget.h"

void SiblingScan::Restart()
{
    tables_.clear();
    nearest_.clear();
}

const SiblingScan::Nearest* SiblingScan::TableOf(const C_Collection& list)
{
    auto found = tables_.find(&list);
    if (found != tables_.end() && found->second.count == list.count)
        return nearest_.data() + found->second.offset;
    const std::uint32_t count = list.count;
    const std::size_t offset = nearest_.size();
    // One entry more than the list has, so that an index equal to the count can be asked too.
    // Growing the vector may move it, which is why tables are remembered by offset.
    nearest_.resize(offset + std::size_t(count) + 1);
    Nearest* table = nearest_.data() + offset;
    std::int64_t last = -1;
    // Stored before the entry itself is tested, so an index never answers with itself; the
    // backward pass below tests first and may. With entries 1 and 3 of four visible,
    // previousBefore is -1, -1, 1, 1, 3 and nextFrom is 1, 1, 3, 3, -1.
    for (std::int64_t i = 0; i < std::int64_t(count); ++i) {
        table[i].previousBefore = last;
        if (IsVisibleAt(list, i))
            last = i;
    }
    table[count].previousBefore = last;
    std::int64_t first = -1;
    table[count].nextFrom = -1;
    for (std::int64_t i = std::int64_t(count) - 1; i >= 0; --i) {
        const C_Widget* sibling = AsWidget(list.At(std::uint32_t(i)));
        if (sibling != nullptr && sibling->visible == 1)
            first = i;
        table[i].nextFrom = first;
    }
    steps_ += count;
    tables_[&list] = Table{count, offset};
    return table;
}

std::int64_t SiblingScan::NextFromTable(const C_Collection& list, std::int64_t from)
{
    ++steps_;
    std::int64_t found = TableOf(list)[from].nextFrom;
    if (found >= 0 && !IsVisibleAt(list, found)) {
        // The list changed since it was tabled (a hook hid or replaced a
        // widget): table it again rather than answer from the old table.
        tables_.erase(&list);
        found = TableOf(list)[from].nextFrom;
    }
    return found;
}

std::int64_t SiblingScan::PreviousFromTable(const C_Collection& list, std::int64_t before)
{
    ++steps_;
    std::int64_t found = TableOf(list)[before].previousBefore;
    if (found >= 0 && !IsVisibleAt(list, found)) {
        // Dropping the entry forces a rebuild, since the unchanged length alone would let TableOf
        // return the old table.
        tables_.erase(&list);
        found = TableOf(list)[before].previousBefore;
    }
    return found;
}
