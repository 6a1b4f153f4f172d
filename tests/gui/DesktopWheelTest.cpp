// The mouse wheel on the in-memory backend: a notch scrolls the text box,
// scroll space or scroll bar under the pointer, or the nearest ancestor that
// can scroll, and never presses, releases or focuses anything.
#include <gtest/gtest.h>

#include <string>

#include "DesktopTestSupport.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"

namespace {

int clicks = 0;
std::int32_t CountClick(C_Widget*, std::int32_t)
{
    ++clicks;
    return 0;
}

class DesktopWheel : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        UseBuiltFonts();
        clicks = 0;
        desktop->hooks.onClick = CountClick;
    }
    void Wheel(int x, int y, int notches)
    {
        backend->InjectWheel(Handle(), notches, x, y);
        Pump();
    }
    // Nothing was pressed, released or focused by the wheel.
    void ExpectNothingPressed()
    {
        EXPECT_EQ(desktop->mouseHeld, 0);
        EXPECT_EQ(desktop->focus, nullptr);
        EXPECT_EQ(desktop->captured, nullptr);
        EXPECT_EQ(clicks, 0);
    }
};

C_ScrollBar* BarOf(C_Widget* owner, std::uint16_t type, std::uint16_t part)
{
    return dynamic_cast<C_ScrollBar*>(owner->FindChild(type, part));
}

} // namespace

// Three lines a notch, the vertical bar and the text's origin in step,
// held inside the bar's range.
TEST_F(DesktopWheel, ATextBoxScrollsThreeLinesANotch)
{
    auto boxTemplate = LoadTemplate<C_TextBox>("widgets/textbox.wgt");
    C_TextBox* box = AddClone(Page(), *boxTemplate, Place(10, 10, 160, 64, 0x00, 0x33));
    std::string lines;
    for (int i = 1; i <= 12; ++i)
        lines += "line " + std::to_string(i) + "\n";
    box->SetCaption(lines.c_str());
    desktop->OpenPage();
    Frame();
    C_ScrollBar* bar = BarOf(box, WidgetTypes::VerticalScrollBar, WidgetParts::TextVerticalBar);
    C_Widget* area = box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
    auto* text = dynamic_cast<C_Layer_Text*>(area->decals[0]->layers->At(0));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->visible, 1);
    const float line = text->fontType.size * 1.5f + 1;

    Wheel(40, 30, -1);
    EXPECT_EQ(bar->value, 3 * line);
    EXPECT_EQ(text->origin.y, -3 * line);
    Wheel(40, 30, 5);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(text->origin.y, 0);
    Wheel(40, 30, -100);
    EXPECT_EQ(bar->value, bar->maximum);
    ExpectNothingPressed();
    EXPECT_NE(area->state, WidgetStates::Pressed);
}

// A button inside a scroll space has nothing to scroll: the space does, by
// its bar's step, and the button is neither pressed nor clicked.
TEST_F(DesktopWheel, TheNearestAncestorThatCanScrollScrolls)
{
    auto spaceTemplate = LoadTemplate<C_Widget>("widgets/scrollspace.wgt");
    auto buttonTemplate = LoadTemplate<C_Widget>("widgets/button.wgt");
    C_Widget* space = AddClone(Page(), *spaceTemplate, Place(10, 10, 150, 100, 0x00, 0x33));
    auto* button = static_cast<C_Widget*>(buttonTemplate->Clone());
    ASSERT_NE(button, nullptr);
    button->rect = Place(5, 5, 100, 300, 0x00, 0x33);
    button->visible = 1;
    space->AddChild(button);
    desktop->OpenPage();
    Frame();
    C_ScrollBar* bar = BarOf(space, WidgetTypes::VerticalScrollBar, WidgetParts::SpaceVerticalBar);
    C_Widget* content = space->FindChild(WidgetTypes::Plain, WidgetParts::ContentArea);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->visible, 1);

    Wheel(40, 30, -2);
    EXPECT_EQ(bar->value, 2 * bar->step);
    EXPECT_EQ(content->scroll.y, 2 * bar->step);
    Frame();
    Wheel(40, 30, 1);
    EXPECT_EQ(content->scroll.y, bar->step);
    ExpectNothingPressed();
    EXPECT_NE(button->state, WidgetStates::Pressed);
}

// A scroll bar moves by its step; a widget with nothing to scroll around it
// takes the wheel without any effect.
TEST_F(DesktopWheel, AScrollBarStepsAndOtherWidgetsStayPut)
{
    auto barTemplate = LoadTemplate<C_ScrollBar>("widgets/vscroll.wgt");
    C_ScrollBar* bar = AddClone(Page(), *barTemplate, Place(10, 10, 16, 120, 0x00, 0x33));
    C_Widget* plain = AddBox(Page(), Place(60, 10, 50, 50, 0x00, 0x33));
    AddZone(plain, ZoneActions::Button);
    desktop->OpenPage();
    Frame();
    Wheel(18, 60, -3);
    EXPECT_EQ(bar->value, 3 * bar->step);
    Wheel(18, 60, 10);
    EXPECT_EQ(bar->value, 0);
    Wheel(80, 30, -1);
    EXPECT_EQ(plain->state, WidgetStates::Normal);
    EXPECT_EQ(bar->value, 0);
    ExpectNothingPressed();
}
