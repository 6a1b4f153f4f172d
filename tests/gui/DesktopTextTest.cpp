#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DesktopTestSupport.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/WidgetReactions.h"
#include "platform/VirtualKeys.h"

namespace {

// A text box cloned from the built template at (10, 10), 160 x 64, with the
// built fonts; a click on its text area gives it the keyboard focus.
class DesktopText : public DesktopFixture {
protected:
    void SetUpBox(bool multiLine)
    {
        UseBuiltFonts();
        auto boxTemplate = LoadTemplate<C_TextBox>("widgets/textbox.wgt");
        box = AddClone(Page(), *boxTemplate, Place(10, 10, 160, 64, 0x00, 0x33));
        area = box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
        ASSERT_NE(area, nullptr);
        text = dynamic_cast<C_Layer_Text*>(area->decals[0]->layers->At(0));
        ASSERT_NE(text, nullptr);
        text->multiLine = multiLine ? 1 : 0;
        if (!multiLine)
            text->format.align = TextAlign::SingleLine;
        desktop->OpenPage();
        Frame();
        Click(20, 20);
        ASSERT_EQ(desktop->focus, area);
    }
    void Type(const char* characters)
    {
        for (const char* at = characters; *at != '\0'; ++at) {
            const char c = *at;
            Key(c >= 'a' && c <= 'z' ? VirtualKeys::A + (c - 'a')
                    : c == ' '       ? VirtualKeys::Space
                                     : c);
        }
    }
    std::string Caption() const { return area->caption.c_str(); }
    std::int32_t Caret() const { return text->layout.caretIndex; }

    C_TextBox* box = nullptr;
    C_Widget* area = nullptr;
    C_Layer_Text* text = nullptr;
};

} // namespace

TEST_F(DesktopText, TypingAndBackSpaceEditTheCaptionAtTheCaret)
{
    SetUpBox(false);
    Type("ab");
    EXPECT_EQ(Caption(), "ab");
    EXPECT_EQ(Caret(), 2);
    Key(VirtualKeys::Back);
    EXPECT_EQ(Caption(), "a");
    EXPECT_EQ(Caret(), 1);
    Key(VirtualKeys::Left);
    Key(VirtualKeys::Back); // at the start: nothing to remove
    EXPECT_EQ(Caption(), "a");
    EXPECT_EQ(Caret(), 0);
    Key(VirtualKeys::Delete);
    EXPECT_EQ(Caption(), "");
    Key(VirtualKeys::Delete); // at the end: nothing
    EXPECT_EQ(Caret(), 0);
}

// Return and tab insert only into a multi-line box.
TEST_F(DesktopText, ReturnAndTabNeedAMultiLineBox)
{
    struct Case {
        bool multiLine;
        const char* expected;
        std::int32_t caret;
    };
    for (const Case& c : {Case{false, "ab", 2}, Case{true, "a\n\tb", 4}}) {
        SCOPED_TRACE(c.multiLine ? "multi-line" : "single line");
        SetUpBox(c.multiLine);
        Type("a");
        Key(VirtualKeys::Return);
        Key(VirtualKeys::Tab);
        Type("b");
        EXPECT_EQ(Caption(), c.expected);
        EXPECT_EQ(Caret(), c.caret);
        desktop->CreatePage();
    }
}

// Typing past the right edge scrolls a single line left; moving the caret
// back to the start scrolls it back, but never right of its start.
TEST_F(DesktopText, ASingleLineScrollsToKeepTheCaretInView)
{
    SetUpBox(false);
    Type("the quick brown fox jumps over the lazy dog and on");
    EXPECT_LT(text->origin.x, 0);
    EXPECT_LE(text->layout.caretX, 10 + 160);
    while (Caret() > 0) {
        Key(VirtualKeys::Left);
        ASSERT_LE(text->origin.x, 0);
        Frame();
    }
    EXPECT_EQ(text->origin.x, 0);
    Key(VirtualKeys::Left);
    EXPECT_EQ(text->origin.x, 0);
    EXPECT_EQ(Caret(), 0);
}

TEST_F(DesktopText, UpOnTheFirstLineLeavesTheCaret)
{
    SetUpBox(true);
    Type("one");
    Key(VirtualKeys::Return);
    Type("two");
    const std::int32_t onSecondLine = Caret();
    Key(VirtualKeys::Up);
    EXPECT_LT(Caret(), onSecondLine);
    const std::int32_t onFirstLine = Caret();
    Key(VirtualKeys::Up);
    EXPECT_EQ(Caret(), onFirstLine);
    Key(VirtualKeys::Down);
    EXPECT_GT(Caret(), 3);
}

// A text layer whose font size is 0 gives its bars finite values: the
// horizontal page divides by the size.
TEST_F(DesktopText, AFontSizeOfZeroKeepsTheBarsFinite)
{
    SetUpBox(false);
    text->fontType.size = 0;
    Type("some text that is wider than the box is, by far, surely");
    Frame();
    UpdateWidget(desktop.get(), box);
    for (std::uint16_t part : {WidgetParts::TextHorizontalBar, WidgetParts::TextVerticalBar}) {
        auto* bar = dynamic_cast<C_ScrollBar*>(
            box->FindChild(part == WidgetParts::TextHorizontalBar ? 16 : 17, part));
        ASSERT_NE(bar, nullptr);
        for (float value : {bar->value, bar->minimum, bar->maximum, bar->page, bar->step})
            EXPECT_TRUE(std::isfinite(value)) << part;
        if (C_Widget* thumb = bar->FindChild(WidgetTypes::Button, WidgetParts::Thumb)) {
            for (float edge : {thumb->rect.x1, thumb->rect.y1, thumb->rect.x2, thumb->rect.y2})
                EXPECT_TRUE(std::isfinite(edge)) << part;
        }
    }
    EXPECT_TRUE(std::isfinite(text->origin.x));
}

TEST_F(DesktopText, KeysDoNothingWithoutAFocusWidget)
{
    SetUpBox(false);
    desktop->focus = nullptr;
    Type("x");
    EXPECT_EQ(Caption(), "");
}
