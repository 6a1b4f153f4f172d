// The link pass numbers every widget it links by its place in pre-order,
// the order by which the layout and position passes ask ahead for memory.
// The numbers follow the tree through edits between frames, and after an
// edit that deleted widgets asked for by the last frame the passes place
// everything as the edited tree says.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DesktopTestSupport.h"

namespace {

class DesktopWalkAhead : public DesktopFixture {
protected:
    // Every widget below the page, pre-order, the page first.
    static void PreOrder(C_Widget* widget, std::vector<C_Widget*>& order)
    {
        order.push_back(widget);
        for (std::uint32_t i = 0; i < widget->ChildCount(); ++i)
            if (C_Widget* child = widget->ChildAt(i))
                PreOrder(child, order);
    }
    void ExpectNumberedInPreOrder()
    {
        std::vector<C_Widget*> order;
        PreOrder(Page(), order);
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i]->walkIndex, i) << "widget " << i;
    }
    // A box of 30 x 20 after its previous visible sibling, with `inner`
    // children of its own, each with one child.
    static C_Widget* AddRowBox(C_Widget* parent, int inner)
    {
        C_Widget* box = AddBox(parent, Place(0, 0, 30, 20, 0x08, 0x33));
        for (int i = 0; i < inner; ++i)
            AddBox(AddBox(box, Place(1, 1, 5, 5, 0x00, 0x33)), Place(0, 0, 2, 2, 0x00, 0x33));
        return box;
    }
};

TEST_F(DesktopWalkAhead, NumbersFollowTheTreeThroughEdits)
{
    C_Widget* first = AddRowBox(Page(), 2);
    AddRowBox(Page(), 0);
    C_Widget* third = AddRowBox(Page(), 1);
    desktop->OpenPage();
    Frame();
    ExpectNumberedInPreOrder();
    EXPECT_EQ(third->placed.x1, 60);

    // The first box and its subtree go, a larger one takes its place and
    // the second is hidden: the widgets the last frame's list points at
    // are deleted.
    Page()->children->RemoveAt(0);
    desktop->ReleaseApis(first);
    delete first;
    C_Widget* added = AddRowBox(Page(), 3);
    Page()->children->RemoveAt(Page()->children->count - 1);
    Page()->children->Insert(0, added);
    C_Widget* second = Page()->ChildAt(1);
    second->visible = 0;
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        ExpectNumberedInPreOrder();
        EXPECT_EQ(added->placed.x1, 0);
        EXPECT_EQ(added->placed.x2, 30);
        EXPECT_EQ(third->placed.x1, 30); // after the added box: the second is hidden
    }
}

} // namespace
