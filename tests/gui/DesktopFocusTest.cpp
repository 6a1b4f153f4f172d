// Keyboard focus on the in-memory backend: Tab and Shift+Tab move the focus
// through the widgets of the active form that take input, in tree order,
// and Space or Return on a focused button, option or check box clicks it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "gui/Form.h"
#include "gui/LayerText.h"
#include "gui/TextBox.h"
#include "platform/VirtualKeys.h"

namespace {

std::vector<std::string> hookCalls;
std::int32_t LogClick(C_Widget* widget, std::int32_t)
{
    hookCalls.push_back(std::string("click ") + widget->name.c_str());
    return 0;
}
std::int32_t LogRelease(C_Widget* widget, std::int32_t)
{
    hookCalls.push_back(std::string("release ") + widget->name.c_str());
    return 0;
}

class DesktopFocus : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        UseBuiltFonts();
        hookCalls.clear();
        desktop->hooks.onClick = LogClick;
        desktop->hooks.onRelease = LogRelease;
    }
    // A clone of the template, named and placed, added to the parent.
    template <typename W = C_Widget>
    W* Add(C_Widget* parent, const char* file, const char* name, const C_Rect& rect)
    {
        auto model = LoadTemplate<W>(file);
        auto* widget = static_cast<W*>(model->Clone());
        widget->name.Assign(name);
        widget->rect = rect;
        widget->visible = 1;
        parent->AddChild(widget);
        return widget;
    }
    void ShiftKey(std::int32_t virtualKey)
    {
        backend->InjectKey(VirtualKeys::Shift, true);
        Key(virtualKey);
        backend->InjectKey(VirtualKeys::Shift, false);
        Pump();
    }
    static C_Widget* AreaOf(C_Widget* box)
    {
        return box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
    }
    static C_Layer_Text* TextOf(C_Widget* box)
    {
        return dynamic_cast<C_Layer_Text*>(AreaOf(box)->decals[0]->layers->At(0));
    }
};

} // namespace

// In tree order, wrapping round, skipping what takes no input.
TEST_F(DesktopFocus, TabAndShiftTabMoveThroughTheWidgetsThatTakeInput)
{
    C_Widget* button = Add(Page(), "widgets/button.wgt", "button", Place(10, 10, 75, 23, 0, 0x33));
    C_Widget* label = AddBox(Page(), Place(100, 10, 50, 20, 0, 0x33), "label");
    C_Widget* check = Add(Page(), "widgets/checkbox.wgt", "check", Place(10, 40, 120, 20, 0, 0x33));
    auto* box =
        Add<C_TextBox>(Page(), "widgets/textbox.wgt", "box", Place(10, 70, 160, 40, 0, 0x33));
    TextOf(box)->multiLine = 0; // a multi-line box would take the tab
    desktop->OpenPage();
    Frame();
    ASSERT_EQ(desktop->focus, nullptr) << "nothing has the focus before a press";
    (void)label;

    const std::vector<C_Widget*> forwards = {button, check, AreaOf(box), button};
    for (C_Widget* expected : forwards) {
        Key(VirtualKeys::Tab);
        EXPECT_EQ(desktop->focus, expected) << expected->name.c_str();
    }
    ShiftKey(VirtualKeys::Tab);
    EXPECT_EQ(desktop->focus, AreaOf(box));
    ShiftKey(VirtualKeys::Tab);
    EXPECT_EQ(desktop->focus, check);
    ShiftKey(VirtualKeys::Tab);
    EXPECT_EQ(desktop->focus, button);
    EXPECT_TRUE(hookCalls.empty()) << "moving the focus clicks nothing";
}

// Space and Return click the focused button, option or check box as a
// press released over it would; in a text box Space is typed.
TEST_F(DesktopFocus, SpaceAndReturnClickTheFocusedControl)
{
    C_Widget* button = Add(Page(), "widgets/button.wgt", "button", Place(10, 10, 75, 23, 0, 0x33));
    C_Widget* first = Add(Page(), "widgets/option.wgt", "first", Place(10, 40, 80, 20, 0, 0x33));
    C_Widget* second = Add(Page(), "widgets/option.wgt", "second", Place(10, 60, 80, 20, 0, 0x33));
    C_Widget* check = Add(Page(), "widgets/checkbox.wgt", "check", Place(100, 40, 80, 20, 0, 0x33));
    auto* box =
        Add<C_TextBox>(Page(), "widgets/textbox.wgt", "box", Place(10, 90, 160, 40, 0, 0x33));
    first->selected = 1;
    desktop->OpenPage();
    Frame();
    Key(VirtualKeys::Tab);
    ASSERT_EQ(desktop->focus, button);
    Key(VirtualKeys::Space);
    Key(VirtualKeys::Return);
    EXPECT_EQ(hookCalls,
              (std::vector<std::string>{"click button", "release button", "click button",
                                        "release button"}));
    Key(VirtualKeys::Tab);
    Key(VirtualKeys::Tab);
    ASSERT_EQ(desktop->focus, second);
    Key(VirtualKeys::Space);
    EXPECT_EQ(second->selected, 1);
    EXPECT_EQ(first->selected, 0);
    Key(VirtualKeys::Tab);
    ASSERT_EQ(desktop->focus, check);
    Key(VirtualKeys::Return);
    EXPECT_EQ(check->selected, 1);
    Key(VirtualKeys::Space);
    EXPECT_EQ(check->selected, 0);
    Key(VirtualKeys::Tab);
    ASSERT_EQ(desktop->focus, AreaOf(box));
    const std::string before = AreaOf(box)->caption.c_str();
    Key(VirtualKeys::Space);
    EXPECT_EQ(std::string(AreaOf(box)->caption.c_str()).size(), before.size() + 1);
}

// The focus goes into a form as a press would, making it the active form
// (the other one shows its inactive look); a multi-line box takes Tab as a
// character; the focus moves only within the active form.
TEST_F(DesktopFocus, TabStaysInAMultiLineBoxAndInTheActiveForm)
{
    auto* other = Add<C_Form>(Page(), "widgets/form.wgt", "other", Place(0, 0, 90, 140, 0, 0x33));
    Add(other, "widgets/button.wgt", "elsewhere", Place(4, 4, 60, 23, 0, 0x33));
    auto* form = Add<C_Form>(Page(), "widgets/form.wgt", "form", Place(95, 0, 105, 140, 0, 0x33));
    C_Widget* one = Add(form, "widgets/button.wgt", "one", Place(4, 4, 60, 23, 0, 0x33));
    auto* notes =
        Add<C_TextBox>(form, "widgets/textbox.wgt", "notes", Place(4, 30, 90, 60, 0, 0x33));
    desktop->OpenPage();
    Frame();
    Key(VirtualKeys::Tab);
    ASSERT_NE(desktop->focus, nullptr);
    EXPECT_STREQ(desktop->focus->name.c_str(), "elsewhere");
    desktop->Layout();
    EXPECT_EQ(other->inactive, 0);
    EXPECT_EQ(form->inactive, 1);
    Frame();
    const C_Rect& placed = AreaOf(notes)->placed;
    Click(int(placed.x1 + placed.x2) / 2, int(placed.y1 + placed.y2) / 2);
    ASSERT_EQ(desktop->focus, AreaOf(notes));
    Key(VirtualKeys::Tab);
    EXPECT_EQ(desktop->focus, AreaOf(notes)) << "a multi-line box types the tab";
    EXPECT_NE(std::string(AreaOf(notes)->caption.c_str()).find('\t'), std::string::npos);
    TextOf(notes)->multiLine = 0;
    Key(VirtualKeys::Tab);
    EXPECT_EQ(desktop->focus, one);
    Key(VirtualKeys::Tab);
    EXPECT_EQ(desktop->focus, AreaOf(notes)) << "round within the form";
    Key(VirtualKeys::Tab);
    EXPECT_EQ(desktop->focus, one);
    desktop->Layout();
    EXPECT_EQ(other->inactive, 1);
    EXPECT_EQ(form->inactive, 0);
}
