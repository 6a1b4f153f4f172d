// The visible-neighbour lookup over long runs of hidden siblings: its
// tables must follow a list that changes under them during a walk.
#include <gtest/gtest.h>

#include "core/Collection.h"
#include "gui/SiblingScan.h"
#include "gui/Widget.h"

namespace {

// Forty hidden widgets, so that lookups from the front go past the short
// run stepped over in place and through a table.
struct HiddenList {
    HiddenList()
    {
        for (int i = 0; i < 40; ++i) {
            auto* widget = new C_Widget();
            widget->visible = 0;
            list.Insert(list.count, widget);
        }
    }
    ~HiddenList() { list.DestroyAll(); }
    C_Widget& At(std::uint32_t i) { return *static_cast<C_Widget*>(list.At(i)); }
    C_Collection list;
};

TEST(SiblingScan, TabledAnswersFollowWidgetsHiddenOrReplacedDuringAWalk)
{
    HiddenList siblings;
    siblings.At(30).visible = 1;
    SiblingScan scan;
    scan.Restart();
    EXPECT_EQ(scan.NextVisible(siblings.list, 0), 30);
    EXPECT_EQ(scan.PreviousVisible(siblings.list, 39), 30);

    // Hidden after the list was tabled, with another shown further on.
    siblings.At(30).visible = 0;
    siblings.At(35).visible = 1;
    EXPECT_EQ(scan.NextVisible(siblings.list, 0), 35);
    EXPECT_EQ(scan.PreviousVisible(siblings.list, 39), 35);

    // Replaced by an entry that is no widget at all.
    delete siblings.list.RemoveAt(35);
    siblings.list.Insert(35, nullptr);
    EXPECT_EQ(scan.NextVisible(siblings.list, 0), -1);
    EXPECT_EQ(scan.PreviousVisible(siblings.list, 39), -1);
}

} // namespace
