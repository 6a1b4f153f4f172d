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
    // The selected part of the caption, "" when nothing is selected.
    std::string Selected() const
    {
        const TextLayout& layout = text->layout;
        if (layout.selectionStart < 0 || layout.selectionStart >= layout.selectionEnd)
            return "";
        return Caption().substr(std::size_t(layout.selectionStart),
                                std::size_t(layout.selectionEnd - layout.selectionStart));
    }
    // Control held with the letter's key.
    void ControlKey(char letter)
    {
        backend->InjectKey(VirtualKeys::Control, true);
        Key(VirtualKeys::A + (letter - 'a'));
        backend->InjectKey(VirtualKeys::Control, false);
        Pump();
    }
    std::string Clipboard()
    {
        std::string utf8;
        return backend->GetClipboardText(utf8) ? utf8 : "(no text)";
    }
    void ShiftKey(std::int32_t virtualKey)
    {
        backend->InjectKey(VirtualKeys::Shift, true);
        Key(virtualKey);
        backend->InjectKey(VirtualKeys::Shift, false);
        Pump();
    }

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

// Shift with the caret keys grows a selection from where it began; a caret
// key without Shift ends it; typing, back space and delete replace it.
TEST_F(DesktopText, ShiftWithCaretKeysSelectsAndTypingReplacesTheSelection)
{
    SetUpBox(false);
    Type("one two");
    ShiftKey(VirtualKeys::Left);
    ShiftKey(VirtualKeys::Left);
    EXPECT_EQ(Selected(), "wo");
    EXPECT_EQ(Caret(), 5);
    ShiftKey(VirtualKeys::Right);
    EXPECT_EQ(Selected(), "o");
    ShiftKey(VirtualKeys::Home);
    EXPECT_EQ(Selected(), "one two");
    EXPECT_EQ(Caret(), 0);
    Type("x");
    EXPECT_EQ(Caption(), "x");
    EXPECT_EQ(Caret(), 1);
    EXPECT_EQ(Selected(), "");
    Key(VirtualKeys::Home);
    ShiftKey(VirtualKeys::End);
    EXPECT_EQ(Selected(), "x");
    Key(VirtualKeys::Back);
    EXPECT_EQ(Caption(), "");
    Type("yz");
    ShiftKey(VirtualKeys::Home);
    Key(VirtualKeys::Delete);
    EXPECT_EQ(Caption(), "");
    Type("ab");
    ShiftKey(VirtualKeys::Left);
    Key(VirtualKeys::Left); // the caret moves from where it is, and the selection ends
    EXPECT_EQ(Caret(), 0);
    EXPECT_EQ(Selected(), "");
}

// Home and End go to the start and end of the caret's line.
TEST_F(DesktopText, HomeAndEndGoToTheEndsOfTheLine)
{
    SetUpBox(true);
    Type("one");
    Key(VirtualKeys::Return);
    Type("two");
    Key(VirtualKeys::Left);
    Key(VirtualKeys::Home);
    EXPECT_EQ(Caret(), 4);
    Key(VirtualKeys::End);
    EXPECT_EQ(Caret(), 7);
    Key(VirtualKeys::Up);
    Key(VirtualKeys::End);
    EXPECT_EQ(Caret(), 3) << "before the line feed";
    Key(VirtualKeys::Home);
    EXPECT_EQ(Caret(), 0);
}

// A press and drag over the text selects from the press to the mouse; two
// presses close together in time and place select the word under them, a
// third starts over; the selection shows in the selection grey.
TEST_F(DesktopText, DraggingAndDoubleClickingSelect)
{
    SetUpBox(false);
    Type("alpha beta");
    backend->AdvanceMilliseconds(600); // too late to make the set-up's click a double one
    Click(16, 20); // before the first letter
    EXPECT_EQ(Caret(), 0);
    backend->AdvanceMilliseconds(600); // too late to count as a second press
    Move(16, 20);
    Press(16, 20);
    Move(40, 20);
    Move(300, 20); // past the end of the line
    Release(300, 20);
    EXPECT_EQ(Selected(), "alpha beta");
    Frame();
    int grey = 0;
    for (int x = 10; x < 170; ++x)
        grey += Pixel(x, 24) == 0xFF808080u ? 1 : 0;
    EXPECT_GT(grey, 20) << "the selection is drawn";

    backend->AdvanceMilliseconds(600);
    Click(20, 20);
    EXPECT_EQ(Selected(), "");
    Click(20, 20);
    EXPECT_EQ(Selected(), "alpha");
    EXPECT_EQ(Caret(), 5);
    Click(20, 20);
    EXPECT_EQ(Selected(), "");
    Frame();
    for (int x = 10; x < 170; ++x)
        ASSERT_NE(Pixel(x, 24), 0xFF808080u) << x;
}

// Control with C, X and V copies, cuts and pastes the selection through the
// clipboard, which holds UTF-8; a paste replaces the selection and puts the
// caret after what it inserted; Control with A selects everything.
TEST_F(DesktopText, TheClipboardCopiesCutsAndPastesTheSelection)
{
    SetUpBox(false);
    Type("caf");
    backend->InjectCharacter(char(0xE9));
    Type(" noir");
    EXPECT_EQ(Caption(), "caf\xE9 noir");
    Key(VirtualKeys::Home);
    for (int i = 0; i < 4; ++i)
        ShiftKey(VirtualKeys::Right);
    ControlKey('c');
    EXPECT_EQ(Clipboard(), "caf\xC3\xA9");
    EXPECT_EQ(Caption(), "caf\xE9 noir");
    Key(VirtualKeys::End);
    ControlKey('v');
    EXPECT_EQ(Caption(), "caf\xE9 noircaf\xE9");
    EXPECT_EQ(Caret(), 13);
    ControlKey('a');
    EXPECT_EQ(Selected(), "caf\xE9 noircaf\xE9");
    ControlKey('x');
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(Clipboard(), "caf\xC3\xA9 noircaf\xC3\xA9");
    // A single line drops line ends and control codes; what Latin-1 lacks is "?".
    Type("xy");
    ShiftKey(VirtualKeys::Left);
    backend->SetClipboardText("one\r\ntwo\t\xE2\x82\xAC");
    ControlKey('v');
    EXPECT_EQ(Caption(), "xonetwo?");
    EXPECT_EQ(Caret(), 8);
    ControlKey('c'); // nothing selected: the clipboard keeps its text
    EXPECT_EQ(Clipboard(), "one\r\ntwo\t\xE2\x82\xAC");
}

TEST_F(DesktopText, AMultiLineBoxKeepsPastedLineEndsAndTabs)
{
    SetUpBox(true);
    backend->SetClipboardText("a\r\nb\tc\rd\n");
    ControlKey('v');
    EXPECT_EQ(Caption(), "a\nb\tc\nd\n");
    EXPECT_EQ(Caret(), 8);
}

// A password box's text never reaches the clipboard; pasting into it works.
TEST_F(DesktopText, APasswordBoxGivesNothingToTheClipboard)
{
    SetUpBox(false);
    text->password = 1;
    Type("secret");
    backend->SetClipboardText("kept");
    ControlKey('a');
    ControlKey('c');
    ControlKey('x');
    EXPECT_EQ(Clipboard(), "kept");
    EXPECT_EQ(Caption(), "secret");
    ControlKey('v');
    EXPECT_EQ(Caption(), "kept");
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

namespace {

// Text boxes cloned from the built template with their own captions, for
// the fit of their scroll bars.
class TextBoxBars : public DesktopFixture {
protected:
    C_TextBox* AddTextBox(const C_Rect& rect, const char* caption, bool multiLine)
    {
        UseBuiltFonts();
        if (boxTemplate == nullptr)
            boxTemplate = LoadTemplate<C_TextBox>("widgets/textbox.wgt");
        C_TextBox* box = AddClone(Page(), *boxTemplate, rect);
        box->SetCaption(caption);
        C_Layer_Text* text = TextOf(box);
        EXPECT_NE(text, nullptr);
        if (text != nullptr) {
            text->format.align = TextAlign::SingleLine;
            text->multiLine = multiLine ? 1 : 0;
        }
        return box;
    }
    static C_Widget* Area(C_TextBox* box)
    {
        return box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
    }
    static C_Layer_Text* TextOf(C_TextBox* box)
    {
        C_Widget* area = Area(box);
        return area != nullptr ? dynamic_cast<C_Layer_Text*>(area->decals[0]->layers->At(0))
                               : nullptr;
    }
    static C_Widget* Bar(C_TextBox* box, std::uint16_t type, std::uint16_t part)
    {
        return box->FindChild(type, part);
    }
    // Which bars show, and the room the text area leaves them.
    static void ExpectBars(C_TextBox* box, bool across, bool down, const char* what)
    {
        C_Widget* h = Bar(box, WidgetTypes::HorizontalScrollBar, WidgetParts::TextHorizontalBar);
        C_Widget* v = Bar(box, WidgetTypes::VerticalScrollBar, WidgetParts::TextVerticalBar);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(h->visible, across ? 1 : 0) << what;
        EXPECT_EQ(v->visible, down ? 1 : 0) << what;
        EXPECT_EQ(Area(box)->rect.y2, across ? -16.0f : 0.0f) << what;
        EXPECT_EQ(Area(box)->rect.x2, down ? -16.0f : 0.0f) << what;
        EXPECT_EQ(box->fitPending, 0) << what;
    }

    std::unique_ptr<C_TextBox> boxTemplate;
};

} // namespace

// At start-up the page is opened before the window's graphics API starts:
// the open walk cannot measure any text. The boxes must not keep the bars
// a 0 x 0 measure would give them; the first frame fits them.
TEST_F(TextBoxBars, BoxesOpenedBeforeTheWindowDrawsFitTheirBarsOnTheFirstFrame)
{
    C_TextBox* fits = AddTextBox(Place(10, 10, 160, 40, 0x00, 0x33), "short", false);
    C_TextBox* overflows =
        AddTextBox(Place(10, 60, 120, 60, 0x00, 0x33),
                   "a first line much wider than the box is\n2\n3\n4\n5\n6\n7\n8", true);
    api->Stop();
    desktop->OpenPage();
    EXPECT_EQ(fits->fitPending, 1) << "nothing could be measured yet";
    api->Start();
    Frame();
    ExpectBars(fits, false, false, "a short line");
    ExpectBars(overflows, true, true, "long lines, more than fit");
    Frame();
    ExpectBars(fits, false, false, "a short line, second frame");
}

// A fit that takes back the room of one bar measures again, so a bar that
// only the smaller box needed goes too.
TEST_F(TextBoxBars, BarsShownForASmallerBoxGoWhenTheTextFits)
{
    C_TextBox* box = AddTextBox(Place(10, 10, 160, 36, 0x00, 0x33), "short", false);
    desktop->OpenPage();
    Frame();
    ExpectBars(box, false, false, "after the first frame");
    // Both bars shown, as an earlier, longer text left them: the text area
    // is then lower than one line.
    for (std::uint16_t type : {WidgetTypes::HorizontalScrollBar, WidgetTypes::VerticalScrollBar})
        Bar(box, type,
            type == WidgetTypes::HorizontalScrollBar ? WidgetParts::TextHorizontalBar
                                                     : WidgetParts::TextVerticalBar)
            ->visible = 1;
    Area(box)->rect.x2 = -16;
    Area(box)->rect.y2 = -16;
    Frame();
    UpdateWidget(desktop.get(), box);
    ExpectBars(box, false, false, "after one update");
}
