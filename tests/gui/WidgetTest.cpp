/*
 * Checks the stored form of widgets byte by byte, then how widgets clone, link, route children and
 * captions, open and close, and come out of the class registry. The payload tests build the
 * expected bytes by hand with PayloadBuilder, compare them with what SavedBytes writes, and load
 * them into a second widget. Fill supplies a widget whose values differ from the defaults, and
 * Members writes the same values in stream order, so a new stored member has to be added to both.
 * TemplateBytes wraps Members with markers and two empty collections for cases that vary just the
 * decal list or the final count. Tests that look at ErrorState clear it before the load, since it
 * is shared between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "gui/Decal.h"
#include "gui/Form.h"
#include "gui/LayerRect.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"

namespace {

// One margin value goes to all four sides, so decals made with different values also save as
// different bytes. The single layer keeps the layer list from being empty. The caller takes
// ownership, normally by placing the decal in a widget's slot.
C_Decal* NewDecal(float margin)
{
    auto* decal = new C_Decal();
    decal->layers = new C_Collection();
    decal->layers->Insert(0, new C_Layer_Rect());
    decal->margins = C_Rect(margin, margin, margin, margin, 0, 0, C_Vector2D());
    return decal;
}

// A widget with every stored member away from its default.
void Fill(C_Widget& w)
{
    w.name.Assign("Panel");
    w.id = 42;
    w.type = 5;
    w.part = 6;
    w.rect = C_Rect(1, 2, 3, 4, 0x01, 0x33, C_Vector2D(1, 1, 0x22));
    w.clientRect = C_Rect(5, 6, 7, 8, 0x10, 0x11, C_Vector2D());
    w.limits = C_Rect(-5, -6, 7, 8, 0x02, 0x20, C_Vector2D(2, 2, 0));
    w.color1 = C_Color(0.1f, 0.2f, 0.3f, 0.4f);
    w.source1 = 9;
    w.childColor = C_Color(0.5f, 0.6f, 0.7f, 0.8f);
    w.childSource = 33;
    w.caption.Assign("Caption");
    w.flag1 = 1;
    w.visible = 1;
    w.flag2 = 2;
    w.selected = 1;
    w.movable = 1;
    // A fresh or reset widget has -1 here, so 0 counts as a changed value. For the same reason
    // focusable is cleared below: it starts as 1.
    w.pageIndex = 0;
    w.minWidth = 30;
    w.minHeight = 20;
    w.opacity = 0.5f;
    w.resizable = 1;
    w.raiseOnClick = 1;
    w.focusable = 0;
    w.activeMode = 1;
    w.contentRect = C_Rect(9, 9, -9, -9, 0x00, 0x11, C_Vector2D());
    // Slots 0 and 3 leave a gap, so a format that merely listed decals in order, without their
    // slot numbers, would put the second one back in the wrong place.
    w.decals[0] = NewDecal(1);
    w.decals[3] = NewDecal(3);
    w.extraObjects = new C_Collection();
    w.extraObjects->Insert(0, new C_String("kept"));
    w.children = new C_Collection();
    // The children cover nesting and subclassing: a child with its own child, then a scroll bar,
    // which has to come back from a load as a C_ScrollBar and not as a plain widget.
    auto* child = NewWidget(0, 28, "Child");
    w.children->Insert(0, child);
    Append(child, NewWidget(0, 0, "Grandchild"));
    w.children->Insert(1, NewWidget<C_ScrollBar>(16, 29, "Bar"));
}

// Items 6 to 25 of the template format.
void Members(PayloadBuilder& b, C_Widget& w)
{
    // The template arguments fix the stored width whatever the member's own type is: id takes four
    // bytes, type and part two each. The order of the calls is the order in the stream.
    b.Object(w.name).Put<std::uint32_t>(w.id).Put<std::uint16_t>(w.type).Put<std::uint16_t>(w.part);
    b.Object(w.rect).Object(w.clientRect).Object(w.limits);
    b.Object(w.color1)
        .Put<std::uint32_t>(w.source1)
        .Object(w.childColor)
        .Put<std::uint32_t>(w.childSource);
    b.Object(w.caption);
    b.Put<std::uint8_t>(w.flag1).Put<std::uint8_t>(w.visible).Put<std::uint8_t>(w.flag2);
    b.Put<std::uint8_t>(w.selected).Put<std::uint8_t>(w.movable);
    b.Put<std::int32_t>(w.pageIndex)
        .Put<float>(w.minWidth)
        .Put<float>(w.minHeight)
        .Put<float>(w.opacity);
    b.Put<std::uint8_t>(w.resizable)
        .Put<std::uint8_t>(w.raiseOnClick)
        .Put<std::uint8_t>(w.focusable);
    b.Put<std::uint16_t>(w.activeMode).Object(w.contentRect);
}

Bytes EmptyCollection()
{
    // Class id 22 in two bytes, then a 32-bit count of zero: six bytes in all, the last four being
    // the count.
    return PayloadBuilder().Put<std::uint16_t>(22).Put<std::uint32_t>(0).bytes();
}

// A template without decals whose items come from `w`, with empty
// collections, and the bytes between the marker and the name as given.
Bytes TemplateBytes(C_Widget& w, const Bytes& decalList)
{
    // The extra objects come first and the children last, so the final four bytes of the result
    // are the children's count. HugeCountsAndDeepNestingFailCleanly cuts off exactly those four
    // bytes and depends on this order.
    PayloadBuilder b;
    b.Put<std::uint16_t>(109).Put<std::uint16_t>(100).Raw(decalList);
    Members(b, w);
    b.Raw(EmptyCollection()).Raw(EmptyCollection());
    return b.bytes();
}

std::vector<std::string> NamesOf(C_Widget& w)
{
    // Each child has to be a widget: ChildAt gives null for a listed object that is not one, and
    // the name is read without a check.
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < w.ChildCount(); ++i)
        names.push_back(w.ChildAt(i)->name.c_str());
    return names;
}

} // namespace

TEST(WidgetPayload, TheTemplateFormatHoldsEveryStoredMemberInOrder)
{
    C_Widget w;
    Fill(w);
    PayloadBuilder b;
    // 109 is the class id, 100 the marker that lets the content follow, and 0x7F opens the decal
    // list. Each entry is then 0x81, a slot number and the decal, and 0x80 closes the list.
    b.Put<std::uint16_t>(109).Put<std::uint16_t>(100).Put<std::uint8_t>(0x7F);
    b.Put<std::uint8_t>(0x81).Put<std::uint8_t>(0).Object(*w.decals[0]);
    b.Put<std::uint8_t>(0x81).Put<std::uint8_t>(3).Object(*w.decals[3]);
    b.Put<std::uint8_t>(0x80);
    Members(b, w);
    b.Object(*w.extraObjects).Object(*w.children);
    EXPECT_EQ(SavedBytes(w), b.bytes());

    C_Widget loaded;
    LoadResult result = LoadCounting(loaded, b.bytes());
    EXPECT_TRUE(result.loaded);
    // Reading must stop exactly at the end, since in a nested widget the next bytes belong to
    // whatever follows it.
    EXPECT_EQ(result.consumed, b.bytes().size());
    // Saving the loaded widget again compares its stored members in one step, including the decal
    // slots and the nested children.
    EXPECT_EQ(SavedBytes(loaded), b.bytes());
    EXPECT_EQ(loaded.parent, nullptr); // loading links nothing
    EXPECT_EQ(loaded.ChildAt(0)->parent, nullptr);
    EXPECT_NE(dynamic_cast<C_ScrollBar*>(loaded.ChildAt(1)), nullptr);
}

TEST(WidgetPayload, AbsentCollectionsAreSavedEmpty)
{
    C_Widget w;
    const Bytes saved = SavedBytes(w);
    // Null collections and empty ones give the same bytes, so the difference is lost in a round
    // trip: the loaded widget below has real, empty collections where this one had null.
    EXPECT_EQ(saved, TemplateBytes(w, {0x7F, 0x80}));
    C_Widget loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, saved));
    ASSERT_NE(loaded.children, nullptr);
    EXPECT_EQ(loaded.children->count, 0u);
    ASSERT_NE(loaded.extraObjects, nullptr);
}

// The decal list: a first byte other than 0x7F means no list (and is not
// read again), stray bytes inside the list are skipped, a second entry for
// a slot replaces the first, a slot beyond the ten is read and dropped,
// and the end of the data inside the list ends it.
TEST(WidgetPayload, TheDecalListToleratesWhatTemplatesMayHold)
{
    // Name and type are stored after the decal list. Finding them intact shows that the reader
    // left the list at the right byte in each case.
    C_Widget names;
    names.name.Assign("Named");
    names.type = 3;
    C_Decal first, second, beyond;
    // The three margins 1, 2 and 10 tell which decal ended up in a slot.
    first.margins.x1 = 1;
    second.margins.x1 = 2;
    beyond.margins.x1 = 10;
    auto entry = [](std::uint8_t slot, C_Decal& decal) {
        return PayloadBuilder().Put<std::uint8_t>(0x81).Put(slot).Object(decal).bytes();
    };
    struct Case {
        const char* what;
        Bytes list;
        float slot2Margin; // -1: slot 2 empty
    };
    // Gives 0x7F, slot 2 with margin 1, the stray bytes 0x00 and 0x33, slot 2 again with margin 2,
    // then 0x80. The later entry must win, so margin 2 is expected.
    Bytes twice = {0x7F};
    for (const Bytes& part : {entry(2, first), Bytes{0x00, 0x33}, entry(2, second), Bytes{0x80}})
        twice.insert(twice.end(), part.begin(), part.end());
    // Slot 10 is the first past the valid 0 to 9, and 255 is the largest a byte can hold. Their
    // decals still have to be read in full, or the decal bytes would be taken for list entries.
    Bytes tooHigh = {0x7F};
    for (const Bytes& part : {entry(10, beyond), entry(255, beyond), Bytes{0x80}})
        tooHigh.insert(tooHigh.end(), part.begin(), part.end());
    const Case cases[] = {
        {"no list", {0x05}, -1},
        {"two in one slot", twice, 2},
        {"slots 10 and 255", tooHigh, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C_Widget loaded;
        ASSERT_TRUE(LoadFromBytes(loaded, TemplateBytes(names, c.list)));
        EXPECT_STREQ(loaded.name.c_str(), "Named");
        EXPECT_EQ(loaded.type, 3);
        if (c.slot2Margin < 0) {
            // Looking at each slot, not just slot 2, also catches an out-of-range entry that was
            // stored under some other index.
            for (C_Decal* decal : loaded.decals)
                EXPECT_EQ(decal, nullptr);
        } else {
            ASSERT_NE(loaded.decals[2], nullptr);
            EXPECT_EQ(loaded.decals[2]->margins.x1, c.slot2Margin);
        }
    }

    // Data ending inside the list: what was read is kept.
    Bytes cut = PayloadBuilder().Put<std::uint16_t>(109).Put<std::uint16_t>(100).bytes();
    // Neither the closing 0x80 nor the members follow this entry, yet the load is expected to
    // report success and keep slot 4.
    Bytes list = entry(4, first);
    cut.push_back(0x7F);
    cut.insert(cut.end(), list.begin(), list.end());
    C_Widget loaded;
    EXPECT_TRUE(LoadFromBytes(loaded, cut));
    ASSERT_NE(loaded.decals[4], nullptr);
    EXPECT_EQ(loaded.decals[4]->margins.x1, 1);
}

TEST(WidgetPayload, AMarkerOf99LeavesTheWidgetResetAndAWrongIdUntouched)
{
    C_Widget w;
    Fill(w);
    // The class id matches, but marker 99 ends the load right there. Two 16-bit values make the
    // four bytes consumed, and the trailing 0x7F must stay unread.
    Bytes stop = PayloadBuilder()
                     .Put<std::uint16_t>(109)
                     .Put<std::uint16_t>(99)
                     .Put<std::uint8_t>(0x7F)
                     .bytes();
    LoadResult result = LoadCounting(w, stop);
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.consumed, 4u);
    // The widget was filled beforehand, so these defaults can only come from the load itself: a
    // stopping marker still clears the old content.
    EXPECT_EQ(w.children, nullptr);
    EXPECT_EQ(w.decals[0], nullptr);
    EXPECT_EQ(w.opacity, 1.0f);
    EXPECT_EQ(w.pageIndex, -1);
    EXPECT_STREQ(w.caption.c_str(), "");

    C_Widget kept;
    Fill(kept);
    const Bytes before = SavedBytes(kept);
    // Clears the shared error state so that the -1 expected below comes from this load and not
    // from an earlier test.
    SetError(0, 0, 0);
    // 110 is the id of C_Form. A mismatch has to be noticed before the widget is reset, which the
    // unchanged bytes at the end confirm.
    Bytes other = PayloadBuilder().Put<std::uint16_t>(110).Put<std::uint16_t>(100).bytes();
    EXPECT_FALSE(LoadFromBytes(kept, other));
    EXPECT_EQ(ErrorState.code, -1);
    EXPECT_EQ(SavedBytes(kept), before);
}

// A hostile template cannot make a huge table or recurse without bound:
// collection counts are checked against the bytes left, and nesting stops
// at a fixed depth with the error recorded.
TEST(WidgetPayload, HugeCountsAndDeepNestingFailCleanly)
{
    C_Widget w;
    Bytes huge = TemplateBytes(w, {0x7F, 0x80});
    huge.resize(huge.size() - 4); // children: count of 0x40000000 with no entries
    PayloadBuilder tail;
    tail.Put<std::uint32_t>(0x40000000);
    huge.insert(huge.end(), tail.bytes().begin(), tail.bytes().end());
    C_Widget loaded;
    // The impossible count is not a failure of the load: it succeeds and the widget simply has no
    // children.
    EXPECT_TRUE(LoadFromBytes(loaded, huge));
    EXPECT_EQ(loaded.ChildCount(), 0u);

    // 5000 widgets each holding the next as its only child.
    Bytes prefix = TemplateBytes(w, {0x7F, 0x80});
    // With the final count of 0 replaced by 1, the bytes that come next are read as the one child.
    // Repeating the prefix 5000 times and closing with a childless widget therefore gives a single
    // chain.
    prefix.resize(prefix.size() - 4);
    PayloadBuilder one;
    one.Put<std::uint32_t>(1);
    prefix.insert(prefix.end(), one.bytes().begin(), one.bytes().end());
    Bytes deep;
    const int levels = 5000;
    for (int i = 0; i < levels; ++i)
        deep.insert(deep.end(), prefix.begin(), prefix.end());
    Bytes innermost = TemplateBytes(w, {0x7F, 0x80});
    deep.insert(deep.end(), innermost.begin(), innermost.end());
    SetError(0, 0, 0);
    C_Widget top;
    // Reaching the depth limit still returns true, so the error code is the sign that the tree was
    // cut short.
    EXPECT_TRUE(LoadFromBytes(top, deep));
    EXPECT_EQ(ErrorState.code, -1);
    int depth = 0;
    for (C_Widget* at = &top; at->ChildCount() > 0; at = at->ChildAt(0))
        ++depth;
    // The lower bound makes sure that ordinary nesting is still accepted, and the upper one that
    // the chain was cut near the guard's limit and not kept at 5000 levels.
    EXPECT_GT(depth, 10);
    EXPECT_LE(depth, NestingGuard::MaxDepth);
    std::unique_ptr<C_Object> clone(top.Clone()); // the bounded tree copies and frees
    EXPECT_NE(clone, nullptr);
}

TEST(WidgetClone, ACloneCopiesEverythingStoredButOpacityAndLinksItsChildren)
{
    C_Widget parent;
    C_Widget w;
    Fill(w);
    // Only the pointer is set; the parent does not list this widget. The clone is expected to
    // carry the same pointer.
    w.parent = &parent;
    // extraValue and attachment are not among the saved bytes, so comparing those would miss them.
    // They get checks of their own below.
    w.extraValue = 77;
    w.attachment = new C_String("attached");
    std::unique_ptr<C_Object> made(w.Clone());
    auto* clone = dynamic_cast<C_Widget*>(made.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->opacity, 1.0f);
    // The clone starts at full opacity. Once that is checked, the value is copied by hand so that
    // the rest can be compared as whole byte strings.
    clone->opacity = w.opacity;
    EXPECT_EQ(SavedBytes(*clone), SavedBytes(w));
    EXPECT_EQ(clone->parent, &parent);
    EXPECT_EQ(clone->extraValue, 77u);
    // Equal bytes would also result from sharing pointers. Decals, children and attachment must be
    // separate objects, because both widgets release their own decals and children.
    EXPECT_NE(clone->decals[3], w.decals[3]);
    EXPECT_NE(clone->children, w.children);
    // Unlike loading, cloning sets parent, index and sibling list, and does so down to the
    // grandchild.
    EXPECT_EQ(clone->ChildAt(0)->parent, clone);
    EXPECT_EQ(clone->ChildAt(1)->indexInParent, 1);
    EXPECT_EQ(clone->ChildAt(1)->siblings, clone->children);
    EXPECT_EQ(clone->ChildAt(0)->ChildAt(0)->parent, clone->ChildAt(0));
    ASSERT_NE(clone->attachment, nullptr);
    EXPECT_NE(clone->attachment, w.attachment);
    delete w.attachment; // attachments are released by nobody
    delete clone->attachment;
}

TEST(WidgetClone, SubclassesCloneAsThemselvesWithTheirOwnMembers)
{
    C_Form form;
    form.formState = 2;
    C_ScrollBar bar;
    bar.value = 12;
    bar.step = 3;
    C_TextBox box;
    box.syncScrollBars = 1;
    box.fontType.face.Assign("Tiny");
    box.format.align = 4;
    std::unique_ptr<C_Object> f(form.Clone()), b(bar.Clone()), t(box.Clone());
    // A subclass that merely inherited the widget's Clone would return a plain C_Widget, and this
    // cast would give null.
    ASSERT_NE(dynamic_cast<C_Form*>(f.get()), nullptr);
    EXPECT_EQ(dynamic_cast<C_Form*>(f.get())->formState, 2);
    auto* barCopy = dynamic_cast<C_ScrollBar*>(b.get());
    ASSERT_NE(barCopy, nullptr);
    EXPECT_EQ(barCopy->value, 12);
    EXPECT_EQ(barCopy->step, 3);
    auto* boxCopy = dynamic_cast<C_TextBox*>(t.get());
    ASSERT_NE(boxCopy, nullptr);
    EXPECT_EQ(boxCopy->syncScrollBars, 1);
    EXPECT_STREQ(boxCopy->fontType.face.c_str(), "Tiny");
    EXPECT_EQ(boxCopy->format.align, 4);
}

TEST(WidgetSubclassPayload, EachSubclassAppendsItsOwnPart)
{
    C_Form form;
    form.formState = 3;
    Bytes formBytes = SavedBytes(form);
    ASSERT_GE(formBytes.size(), 3u);
    // Values are stored low byte first, so id 110 shows in byte 0. The tail is the form's own
    // part: marker 100 as the bytes 100 and 0, then the state 3 in one byte.
    EXPECT_EQ(formBytes[0], 110);
    EXPECT_EQ(Bytes(formBytes.end() - 3, formBytes.end()), (Bytes{100, 0, 3}));

    C_ScrollBar bar;
    bar.value = 40;
    bar.maximum = 10;
    Bytes barBytes = SavedBytes(bar);
    EXPECT_EQ(Bytes(barBytes.end() - 2, barBytes.end()), (Bytes{100, 0}));
    C_ScrollBar loadedBar;
    // Set away from its default so that the 50 expected below proves a reset by the load, not a
    // value nobody touched.
    loadedBar.page = 3;
    ASSERT_TRUE(LoadFromBytes(loadedBar, barBytes));
    EXPECT_EQ(loadedBar.value, 0); // the values are never stored
    EXPECT_EQ(loadedBar.maximum, 300);
    EXPECT_EQ(loadedBar.page, 50);
    EXPECT_EQ(loadedBar.step, 1);

    C_TextBox box;
    box.fontType.face.Assign("Tiny");
    box.fontType.size = 12;
    box.format.align = 1;
    box.syncScrollBars = 1;
    box.extra1 = 7;
    box.extra2 = 8;
    C_Widget plain;
    Bytes widgetPart = SavedBytes(plain);
    // The widget part of a text box equals that of a plain widget except for the class id.
    // Changing the low byte from 109 to 112 is enough because the high byte is 0 for both.
    widgetPart[0] = 112;
    Bytes expected = PayloadBuilder()
                         .Raw(widgetPart)
                         .Put<std::uint16_t>(100)
                         .Object(box.fontType)
                         .Object(box.format)
                         .Put<std::uint8_t>(1)
                         .Put<std::uint8_t>(7)
                         .Put<std::uint8_t>(8)
                         .bytes();
    EXPECT_EQ(SavedBytes(box), expected);
    C_TextBox loadedBox;
    ASSERT_TRUE(LoadFromBytes(loadedBox, expected));
    EXPECT_EQ(SavedBytes(loadedBox), expected);

    C_Form loadedForm;
    ASSERT_TRUE(LoadFromBytes(loadedForm, formBytes));
    EXPECT_EQ(loadedForm.formState, 3);
    // A subclass marker other than 100 ends the load with success.
    formBytes[formBytes.size() - 3] = 99;
    ASSERT_TRUE(LoadFromBytes(loadedForm, formBytes));
    EXPECT_EQ(loadedForm.formState, 0);
}

TEST(WidgetTree, FindByNameSearchesPreOrderAndComparesCase)
{
    C_Widget page;
    C_Widget* first = Append(&page, NewWidget(0, 0, "Group"));
    C_Widget* nested = Append(first, NewWidget(14, 0, "Option1"));
    C_Widget* later = Append(&page, NewWidget(14, 0, "Option1"));
    // A near match with the id 0 that the first Option2 lookup asks for. If case were ignored,
    // that lookup would return this widget instead of null.
    Append(&page, NewWidget(14, 0, "option2"));
    C_Widget* other = Append(&page, NewWidget(14, 0, "Option2"));
    other->id = 5;

    // The arguments are name, id, type and whether to descend. Group's subtree is searched before
    // Group's next sibling, so the nested widget wins; with a last argument of 0 only direct
    // children count and the later one is found.
    EXPECT_EQ(page.FindByName("Option1", 0, 14, 1), nested);
    EXPECT_EQ(page.FindByName("Option1", 0, 14, 0), later);
    EXPECT_EQ(page.FindByName("OPTION1", 0, 14, 1), nullptr);
    EXPECT_EQ(page.FindByName("Option2", 0, 14, 1), nullptr); // its id is 5
    EXPECT_EQ(page.FindByName("Option2", 5, 14, 1), other);
    EXPECT_EQ(page.FindByName("Option1", 0, 13, 1), nullptr);
    // FindChild matches type and part among direct children, so it passes over Group, which has
    // type 0, and the option nested inside it.
    EXPECT_EQ(page.FindChild(14, 0), later);
    EXPECT_EQ(page.FindChild(14, 1), nullptr);
}

TEST(WidgetTree, AddChildRoutesToTheContentOfPagedWidgetsAndScrollSpaces)
{
    // A plain widget appends and makes the child its active child.
    C_Widget plain;
    C_Widget* a = NewWidget(0, 0, "a");
    plain.AddChild(a);
    plain.AddChild(nullptr);
    EXPECT_EQ(NamesOf(plain), (std::vector<std::string>{"a"}));
    EXPECT_EQ(plain.activeChild, a);

    // A paged widget hands children to its child 0.
    C_Widget paged;
    paged.pageIndex = 0;
    C_Widget* content = Append(&paged, NewWidget(0, 0, "content"));
    Append(&paged, NewWidget(0, 4, "page"));
    C_Widget* b = NewWidget(0, 0, "b");
    paged.AddChild(b);
    EXPECT_EQ(NamesOf(*content), (std::vector<std::string>{"b"}));
    // The widget that was asked records the active child, although the content holds it. Scroll
    // spaces differ: there the content area records it.
    EXPECT_EQ(paged.activeChild, b);
    EXPECT_EQ(content->activeChild, nullptr);

    // A paged widget with an empty list has no child 0: it keeps the child.
    C_Widget empty;
    empty.pageIndex = 0;
    empty.children = new C_Collection();
    C_Widget* c = NewWidget(0, 0, "c");
    empty.AddChild(c);
    EXPECT_EQ(NamesOf(empty), (std::vector<std::string>{"c"}));
    EXPECT_EQ(empty.activeChild, c);

    // A scroll space hands children to its content area (part 28).
    C_Widget space;
    space.type = 27;
    // The bar comes first so that the content area sits at index 1: it has to be found by its
    // part, not by its position.
    Append(&space, NewWidget<C_ScrollBar>(16, 29, "h"));
    C_Widget* area = Append(&space, NewWidget(0, 28, "area"));
    C_Widget* d = NewWidget(0, 0, "d");
    space.AddChild(d);
    EXPECT_EQ(NamesOf(*area), (std::vector<std::string>{"d"}));
    EXPECT_EQ(area->activeChild, d);
    EXPECT_EQ(space.ChildCount(), 2u);

    // Without a content area the scroll space is a plain widget.
    C_Widget bare;
    bare.type = 27;
    C_Widget* e = NewWidget(0, 0, "e");
    bare.AddChild(e);
    EXPECT_EQ(NamesOf(bare), (std::vector<std::string>{"e"}));
}

TEST(WidgetTree, SetCaptionReachesTheCarrierPartsAndNoTextChangesNone)
{
    C_Widget form;
    form.type = 2;
    std::vector<C_Widget*> pages;
    // Parts 4 to 7 carry the form's caption. Part 8 and the content with part 0 are there to show
    // where it stops.
    for (std::uint16_t part : {4, 5, 6, 7, 8})
        pages.push_back(Append(&form, NewWidget(0, part)));
    C_Widget* content = Append(&form, NewWidget(0, 0));
    form.SetCaption("Title");
    EXPECT_STREQ(form.caption.c_str(), "Title");
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(pages[i]->caption.c_str(), "Title") << i;
    EXPECT_STREQ(pages[4]->caption.c_str(), "");
    EXPECT_STREQ(content->caption.c_str(), "");

    C_TextBox box;
    box.type = 23;
    C_Widget* area = Append(&box, NewWidget(0, 24));
    // Has the right part but type 1 instead of 0, so matching on the part alone would wrongly give
    // it the text.
    C_Widget* notArea = Append(&box, NewWidget(1, 24));
    box.SetCaption("typed");
    EXPECT_STREQ(area->caption.c_str(), "typed");
    EXPECT_STREQ(notArea->caption.c_str(), "");

    C_Widget plain;
    // Part 4 carries the caption inside a form of type 2, but not here: the parent's type decides.
    C_Widget* child = Append(&plain, NewWidget(0, 4));
    plain.SetCaption("only mine");
    EXPECT_STREQ(child->caption.c_str(), "");

    // No text assigns nothing: every caption stays as it was.
    form.SetCaption(nullptr);
    box.SetCaption(nullptr);
    plain.SetCaption(nullptr);
    EXPECT_STREQ(form.caption.c_str(), "Title");
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(pages[i]->caption.c_str(), "Title") << i;
    EXPECT_STREQ(box.caption.c_str(), "typed");
    EXPECT_STREQ(area->caption.c_str(), "typed");
    EXPECT_STREQ(plain.caption.c_str(), "only mine");
}

TEST(WidgetTree, ActivateOpensOnceAndSubclassesThatNeverOpen)
{
    std::vector<C_Widget*> opened;
    // The hook lambda captures nothing, so it reaches the local vector through this static
    // pointer.
    static std::vector<C_Widget*>* log = nullptr;
    log = &opened;
    WidgetHook hook = [](C_Widget* w) { log->push_back(w); };

    C_Widget root;
    root.rect = C_Rect(1, 2, 3, 4, 0x11, 0x33, C_Vector2D(5, 6, 7));
    C_Widget* child = Append(&root, NewWidget(0, 0));
    C_ScrollBar* bar = static_cast<C_ScrollBar*>(Append(&root, NewWidget<C_ScrollBar>(16, 0)));
    root.Activate(hook);
    root.Activate(hook);
    // Parent before child, one call each despite the second Activate. The scroll bar never opens,
    // so the hook does not see it.
    EXPECT_EQ(opened, (std::vector<C_Widget*>{&root, child}));
    EXPECT_EQ(root.opened, 1);
    EXPECT_EQ(bar->opened, 0);
    // Opening gives the working rectangle the anchors of rect, including the one inside its
    // hotspot.
    EXPECT_EQ(root.working.anchor2, 0x33);
    EXPECT_EQ(root.working.hotspot.anchor, 7);

    opened.clear();
    root.Deactivate(hook);
    root.Deactivate(hook);
    EXPECT_EQ(opened, (std::vector<C_Widget*>{&root, child}));
    EXPECT_EQ(child->opened, 0);
}

TEST(WidgetTree, InitWidgetDockingAndLinking)
{
    C_Widget page;
    page.raiseOnClick = 1;
    const C_Rect fill(0, 0, 0, 0, 0x00, 0x11, C_Vector2D());
    InitWidget(&page, "Gui Page", fill, fill);
    EXPECT_STREQ(page.name.c_str(), "Gui Page");
    EXPECT_EQ(page.visible, 1);
    EXPECT_EQ(page.flag1, 1);
    EXPECT_EQ(page.raiseOnClick, 0);
    EXPECT_EQ(page.rect.anchor2, 0x11);

    C_Form form;
    AddDocked(&page, &form);
    // Docking the same form twice is not filtered and leaves two entries. One RemoveDocked call
    // takes out both, so the count goes from 2 to 0.
    AddDocked(&page, &form);
    ASSERT_NE(page.docked, nullptr);
    EXPECT_EQ(page.docked->count, 2u);
    RemoveDocked(&page, &form);
    EXPECT_EQ(page.docked->count, 0u);

    C_Widget* a = Append(&page, NewWidget());
    C_Widget* b = Append(a, NewWidget());
    // Linking does not stop at direct children: b is a grandchild of the page and still gets its
    // parent, list and index.
    page.LinkChildren();
    EXPECT_EQ(a->parent, &page);
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(b->siblings, a->children);
    EXPECT_EQ(b->indexInParent, 0);
}

TEST(GuiRegistry, EveryGuiClassIsCreatedUnderItsOwnId)
{
    // 104 is missing from the ids on purpose: the check after the loop expects it to create
    // nothing.
    for (unsigned id : {101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 112}) {
        std::unique_ptr<C_Object> object(CreateObject(id));
        ASSERT_NE(object, nullptr) << "id " << id;
        EXPECT_EQ(object->GetClassId(), id);
    }
    EXPECT_EQ(CreateObject(104), nullptr);
    std::unique_ptr<C_Object> bar(CreateObject(111));
    EXPECT_EQ(dynamic_cast<C_ScrollBar*>(bar.get())->maximum, 300);
    std::unique_ptr<C_Object> widget(CreateObject(109));
    EXPECT_EQ(dynamic_cast<C_Widget*>(widget.get())->focusable, 1);
    EXPECT_EQ(dynamic_cast<C_Widget*>(widget.get())->limits.x2, 65535);
}

// The walks tell widgets from other objects by class id; the answer is
// dynamic_cast's for every class the registry creates (widgets of each
// subclass, layers, decals, collections and the rest), and none for none.
TEST(GuiRegistry, AsWidgetAgreesWithDynamicCastForEveryRegisteredClass)
{
    EXPECT_EQ(AsWidget(nullptr), nullptr);
    int widgets = 0, others = 0;
    // Ids without a class give null and are skipped, so the range can be far wider than the ids in
    // use.
    for (unsigned id = 0; id < 4096; ++id) {
        std::unique_ptr<C_Object> object(CreateObject(id));
        if (object == nullptr)
            continue;
        SCOPED_TRACE(id);
        C_Widget* expected = dynamic_cast<C_Widget*>(object.get());
        EXPECT_EQ(AsWidget(object.get()), expected);
        ++(expected != nullptr ? widgets : others);
    }
    // The four are C_Widget, C_Form, C_ScrollBar and C_TextBox, ids 109 to 112. Registering
    // another widget subclass in this range changes the count.
    EXPECT_EQ(widgets, 4);
    EXPECT_GT(others, 0);
}

// Collections own only their tables, but a damaged template may list a
// collection among a widget's children or a decal's layers: what it holds
// is destroyed with the widget (the sanitizer build sees any leak).
TEST(WidgetPayload, CollectionsInsideOwnedListsAreDestroyedWithTheirEntries)
{
    C_Widget w;
    w.children = new C_Collection();
    auto* inner = new C_Collection();
    inner->Insert(0, NewWidget(0, 0, "held"));
    w.children->Insert(0, inner);
    w.decals[0] = new C_Decal();
    w.decals[0]->layers = new C_Collection();
    auto* innerLayers = new C_Collection();
    innerLayers->Insert(0, new C_Layer_Rect());
    w.decals[0]->layers->Insert(0, innerLayers);
    const Bytes saved = SavedBytes(w);
    EXPECT_EQ(w.ChildAt(0), nullptr); // listed, but not a widget

    C_Widget loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, saved));
    EXPECT_EQ(SavedBytes(loaded), saved);
    std::unique_ptr<C_Object> clone(loaded.Clone());
    // No opacity has to be copied first, as in the other clone test, because it was never changed
    // here. The original, the loaded widget and the clone each hold their own nested collections
    // and destroy them at the end of the test.
    EXPECT_EQ(SavedBytes(*clone), saved);
}
