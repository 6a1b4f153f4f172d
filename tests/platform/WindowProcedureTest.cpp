// The window procedure and the message pump, driven through the in-memory
// backend: callbacks of both banks, capture, key translation, timers, quit.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlatformFixture.h"
#include "platform/VirtualKeys.h"

namespace {

// Every callback logs its bank, its event and its arguments.
template <char Bank> struct Recorder {
    // Bank is a template argument, so Recorder<'D'> and Recorder<'A'> are two sets of distinct
    // static functions. A plain function pointer thus knows which bank it sits in without being
    // passed any extra data.
    static void Activate(C_Window*) { LogCall("%c activate", Bank); }
    static void Deactivate(C_Window*) { LogCall("%c deactivate", Bank); }
    // The number names the one button let go, 1 for left and 3 for right in these tests, whereas
    // the press, move and release events carry three separate flags.
    static void ButtonNumberUp(C_Window*, std::int32_t b) { LogCall("%c number-up %d", Bank, b); }
    static void DoubleClick(C_Window*, std::int32_t b) { LogCall("%c double %d", Bank, b); }
    // The focus field is logged as it stands during the call, which pins down when it changes: a
    // window gaining focus logs "focus 0" and one losing it logs "focus-lost 1", so the callbacks
    // run before the field is updated.
    static void Focus(C_Window* w) { LogCall("%c focus %d", Bank, w->focus); }
    static void FocusLost(C_Window* w) { LogCall("%c focus-lost %d", Bank, w->focus); }
    // Character first, virtual key second: "down 97 65" is the A key typing 'a'.
    static void KeyDown(C_Window*, std::int32_t c, std::int32_t k)
    {
        LogCall("%c down %d %d", Bank, c, k);
    }
    static void KeyUp(C_Window*, std::int32_t c, std::int32_t k)
    {
        LogCall("%c up %d %d", Bank, c, k);
    }
    static void Create(C_Window*) { LogCall("%c create", Bank); }
    static void Destroy(C_Window*) { LogCall("%c destroy", Bank); }
    // The three flags are printed without separators in the order left, middle, right. On a press
    // they show all the buttons now held: the right button pressed while the left is down gives
    // "press 101".
    static void ButtonDown(C_Window*, std::int32_t l, std::int32_t m, std::int32_t r,
                           std::int32_t x, std::int32_t y)
    {
        LogCall("%c press %d%d%d %d,%d", Bank, l, m, r, x, y);
    }
    static void MouseMove(C_Window*, std::int32_t l, std::int32_t m, std::int32_t r, std::int32_t x,
                          std::int32_t y)
    {
        LogCall("%c move %d%d%d %d,%d", Bank, l, m, r, x, y);
    }
    // Unlike a press, a release flags just the button let go. With left and right both held,
    // releasing the left logs "release 100", not 101 or 001.
    static void ButtonUp(C_Window*, std::int32_t l, std::int32_t m, std::int32_t r, std::int32_t x,
                         std::int32_t y)
    {
        LogCall("%c release %d%d%d %d,%d", Bank, l, m, r, x, y);
    }
    // A tick has the same arguments as a mouse event; the position is the last one the window was
    // told, as the timer test shows.
    static void Timer(C_Window*, std::int32_t l, std::int32_t m, std::int32_t r, std::int32_t x,
                      std::int32_t y)
    {
        LogCall("%c timer %d%d%d %d,%d", Bank, l, m, r, x, y);
    }
    static void SizeLate(C_Window*) { LogCall("%c size-late", Bank); }
    // Logging the width proves that the new area is already in the render target when this
    // callback runs. %g prints a whole number such as 500 without decimals.
    static void SizeEarly(C_Window* w)
    {
        LogCall("%c size-early %g", Bank, double(w->target.area.x2 - w->target.area.x1));
    }
    static void Close(C_Window*) { LogCall("%c close", Bank); }

    // The entries are matched by position, so this order must follow the field order of
    // WindowCallbackBank. ButtonDown, MouseMove, ButtonUp and Timer share one signature, as do
    // several others: swapping two of them would still compile and just log events under the wrong
    // names.
    static WindowCallbackBank Bank17()
    {
        return {Activate, Deactivate, ButtonNumberUp, DoubleClick, Focus,      FocusLost,
                KeyDown,  KeyUp,      Create,         Destroy,     ButtonDown, MouseMove,
                ButtonUp, Timer,      SizeLate,       SizeEarly,   Close};
    }
};

void ResizeHook(RenderTarget*) { LogCall("resize-hook"); }
void PaintHook(RenderTarget*) { LogCall("paint-hook"); }

class WindowProcedureTest : public PlatformTest {
protected:
    // The banks are filled after the window is open and the log is cleared last, so a test's
    // expected log starts from its own first event. The handle exists only once the window has
    // been opened, hence its place after OpenWindow.
    void SetUp() override
    {
        PlatformTest::SetUp();
        OpenWindow(window);
        handle = window.platform.window;
        window.callbacks.desktop = Recorder<'D'>::Bank17();
        window.callbacks.application = Recorder<'A'>::Bank17();
        CallLog().clear();
    }

    // No window is named here: the backend gives keys to whichever window has the focus.
    void Key(std::int32_t virtualKey, bool down) { backend->InjectKey(virtualKey, down); }

    C_Window window;
    WindowHandle handle = 0;
};

using Log = std::vector<std::string>;

// Seven events reach the callbacks, each logged twice, so the log holds 14 lines. Both banks
// finish one event before the next begins.
TEST_F(WindowProcedureTest, EveryEventCallsTheDesktopBankFirstThenTheApplicationBank)
{
    backend->InjectActivate(handle, 0);
    backend->InjectActivate(handle, 1);
    backend->InjectActivate(handle, 2); // activation by a click calls nothing
    backend->InjectFocus(handle, false);
    backend->InjectFocus(handle, true);
    backend->InjectKeyStroke(VirtualKeys::Escape);
    // The double click is built by hand because two quick clicks through InjectButton do not
    // produce this message.
    WindowMessage doubleClick;
    doubleClick.window = handle;
    doubleClick.id = MessageId::DoubleClick;
    doubleClick.button = 3;
    backend->InjectMessage(doubleClick);
    PumpAll();
    EXPECT_EQ(CallLog(),
              (Log{"D deactivate", "A deactivate", "D activate", "A activate", "D focus-lost 1",
                   "A focus-lost 1", "D focus 0", "A focus 0", "D down 27 27", "A down 27 27",
                   "D up 27 27", "A up 27 27", "D double 3", "A double 3"}));
    // The focus was lost and then regained, and the window and its render target must agree on the
    // final state.
    EXPECT_EQ(window.focus, 1);
    EXPECT_EQ(window.target.focus, 1);
}

// Clearing opposite entries in the two banks leaves one line for the press and one for the
// release, so a missing desktop entry cannot block the application's, nor the other way round.
TEST_F(WindowProcedureTest, AnEmptyEntryIsSkippedAndTheOtherBankStillCalled)
{
    window.callbacks.desktop.OnKeyUp = nullptr;
    window.callbacks.application.OnKeyDown = nullptr;
    backend->InjectKeyStroke(VirtualKeys::A);
    PumpAll();
    EXPECT_EQ(CallLog(), (Log{"D down 97 65", "A up 97 65"}));
}

// A close message is just a request: a program that wants the window gone has to close it from its
// own callback.
TEST_F(WindowProcedureTest, CloseRequestCallsOnCloseAndLeavesTheWindowOpen)
{
    backend->InjectClose(handle);
    PumpAll();
    EXPECT_EQ(CallLog(), (Log{"D close", "A close"}));
    EXPECT_EQ(window.open, 1);
    EXPECT_TRUE(backend->IsWindow(handle));
}

// The early callbacks already see the width of 500, so the area is updated before anything is
// called. The resize hook runs between the early and the late callbacks, and the paint hook comes
// last.
TEST_F(WindowProcedureTest, SizeReadsTheAreaBackThenCallsHooksAndCallbacksInOrder)
{
    window.target.resizeHook = ResizeHook;
    window.target.paintHook = PaintHook;
    backend->InjectResize(handle, 500, 300);
    PumpAll();
    EXPECT_EQ(CallLog(),
              (Log{"D size-early 500", "A size-early 500", "resize-hook", "D size-late",
                   "A size-late", "paint-hook"}));
    EXPECT_EQ(window.target.area.y2 - window.target.area.y1, 300);
}

TEST_F(WindowProcedureTest, PressCapturesUntilTheLastButtonIsReleased)
{
    backend->InjectButton(handle, 1, true, 10, 20);
    backend->InjectButton(handle, 3, true, 11, 21);
    PumpAll();
    // The window's own capture flag and the backend's capture are separate states, so both are
    // checked after each step.
    EXPECT_EQ(window.capture, 1.0f);
    EXPECT_EQ(backend->GetCapture(), handle);

    // Released outside the window: the capture still brings it here.
    backend->InjectButton(handle, 1, false, -5, 400);
    PumpAll();
    EXPECT_EQ(window.capture, 1.0f) << "the right button is still held";
    EXPECT_EQ(backend->GetCapture(), handle);

    // At x = -7 the pointer is outside the client area, and the move arrives only through the
    // capture. Its flags are 001, as the left button is already up.
    backend->InjectMouseMove(handle, -7, 300);
    backend->InjectButton(handle, 3, false, -8, 301);
    PumpAll();
    // One button going up makes two events, the release with flags and position and then the
    // number-up, and both banks get the first before either gets the second.
    EXPECT_EQ(
        CallLog(),
        (Log{"D press 100 10,20", "A press 100 10,20", "D press 101 11,21", "A press 101 11,21",
             "D release 100 -5,400", "A release 100 -5,400", "D number-up 1", "A number-up 1",
             "D move 001 -7,300", "A move 001 -7,300", "D release 001 -8,301",
             "A release 001 -8,301", "D number-up 3", "A number-up 3"}));
    EXPECT_EQ(window.capture, 0.0f);
    EXPECT_EQ(backend->GetCapture(), 0u);
}

// The press never reached the window, so no capture was taken. The later move still carries the
// held left button, which the window notes in buttons[0] without calling anyone: a drag begun
// elsewhere must not look like its own.
TEST_F(WindowProcedureTest, MovesWithAButtonHeldFromOutsideReportNothing)
{
    backend->InjectButton(handle, 1, true, -10, -10); // pressed outside: no message
    backend->InjectMouseMove(handle, 30, 40);
    PumpAll();
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(window.buttons[0], 1.0f);

    // A release without capture reports nothing; a move then reports zeros.
    backend->InjectButton(handle, 1, false, 31, 41);
    backend->InjectMouseMove(handle, 32, 42);
    PumpAll();
    EXPECT_EQ(CallLog(), (Log{"D move 000 32,42", "A move 000 32,42"}));
    EXPECT_EQ(window.buttons[0], 0.0f);
}

// The client area is 320 pixels wide, so x = 400 lies past its right edge and x = -1 before its
// left. PumpAll returns how many messages it handled, and 0 shows that the moves were dropped
// before the window procedure.
TEST_F(WindowProcedureTest, MovesOutsideTheWindowWithoutCaptureNeverArrive)
{
    backend->InjectMouseMove(handle, 400, 10);
    backend->InjectMouseMove(handle, -1, 10);
    EXPECT_EQ(PumpAll(), 0);
}

// Five injected events become three messages. The moves to 1,1 and 2,2 are absorbed by the one to
// 3,3, but the press ends the run: the move to 5,5 stays behind it, so the order of move and press
// is kept.
TEST_F(WindowProcedureTest, ConsecutiveMovesArriveAsOneWithTheLastPosition)
{
    backend->InjectMouseMove(handle, 1, 1);
    backend->InjectMouseMove(handle, 2, 2);
    backend->InjectMouseMove(handle, 3, 3);
    backend->InjectButton(handle, 1, true, 4, 4);
    backend->InjectMouseMove(handle, 5, 5);
    EXPECT_EQ(PumpAll(), 3);
    EXPECT_EQ(CallLog(),
              (Log{"D move 000 3,3", "A move 000 3,3", "D press 100 4,4", "A press 100 4,4",
                   "D move 100 5,5", "A move 100 5,5"}));
}

// Both presses log flags 100, since the left button is released in between. Nothing containing
// "double" may appear in either bank.
TEST_F(WindowProcedureTest, AQuickSecondClickArrivesAsAnOrdinaryPress)
{
    for (int click = 0; click < 2; ++click) {
        backend->InjectButton(handle, 1, true, 7, 8);
        backend->InjectButton(handle, 1, false, 7, 8);
    }
    PumpAll();
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "A press 100 7,8"), 2);
    EXPECT_EQ(std::count_if(
                  CallLog().begin(), CallLog().end(),
                  [](const std::string& call) { return call.find("double") != std::string::npos; }),
              0);
}

TEST_F(WindowProcedureTest, AMoveSetsTheWindowCursor)
{
    window.cursor = CursorNumbers::Cross;
    backend->InjectMouseMove(handle, 3, 3);
    PumpAll();
    EXPECT_EQ(backend->Cursor(), CursorShape::Cross);

    // SetCursorShape acts at once, without a message. The two numbers after it have no shape and
    // must leave the Wait cursor in place.
    SetCursorShape(CursorNumbers::Wait);
    EXPECT_EQ(backend->Cursor(), CursorShape::Wait);
    SetCursorShape(63); // not a cursor number
    SetCursorShape(78);
    EXPECT_EQ(backend->Cursor(), CursorShape::Wait);
}

// One row of the key table: shift tells whether Shift is held around the stroke. The two
// characters are kept apart because press and release are translated separately.
struct KeyCase {
    std::int32_t virtualKey;
    bool shift;
    std::int32_t down; // character given to OnKeyDown
    std::int32_t up; // character given to OnKeyUp
};

TEST_F(WindowProcedureTest, KeysCarryTheirTranslatedCharacterAndCode)
{
    // The lowering depends on the key code, not on the character: Shift with the digit 1 key
    // (0x31) gives a plain '!', while keypad 1 (0x61) gives 49 - 32 = 17. F1 + 10 is 0x7A, the
    // last code in that range, and tests its upper end.
    const KeyCase cases[] = {
        {VirtualKeys::A, false, 'a', 'a'},
        {VirtualKeys::A, true, 'A', 'A'},
        {VirtualKeys::Q, false, 'q', 'q'},
        {VirtualKeys::Digit0 + 1, false, '1', '1'},
        {VirtualKeys::Digit0 + 1, true, '!', '!'},
        {VirtualKeys::Back, false, 8, 8},
        {VirtualKeys::Tab, false, 9, 9},
        {VirtualKeys::Return, false, 13, 13},
        {VirtualKeys::Escape, false, 27, 27},
        {VirtualKeys::Space, false, ' ', ' '},
        {VirtualKeys::Left, false, 0, 0},
        {VirtualKeys::Up, false, 0, 0},
        {VirtualKeys::Right, false, 0, 0},
        {VirtualKeys::Down, false, 0, 0},
        {VirtualKeys::Delete, false, 0, 0},
        // Shift lowers the characters of the keys 0x61 to 0x7A by 32 (the
        // keypad's '1' and '/'); F1 has no character and keeps 0.
        {VirtualKeys::Numpad0 + 1, true, '1' - 32, '1' - 32},
        {VirtualKeys::Numpad0 + 1, false, '1', '1'},
        {VirtualKeys::Divide, true, '/' - 32, '/' - 32},
        {VirtualKeys::F1, true, 0, 0},
        {VirtualKeys::F1 + 10, true, 0, 0},
    };
    // With the desktop bank empty, a key event gives one line instead of two.
    window.callbacks.desktop = WindowCallbackBank{};
    for (const KeyCase& c : cases) {
        CallLog().clear();
        if (c.shift)
            Key(VirtualKeys::Shift, true);
        backend->InjectKeyStroke(c.virtualKey);
        if (c.shift)
            Key(VirtualKeys::Shift, false);
        // Shift is pressed and released again before anything is pumped, so the expected 'A' holds
        // only if a key is translated with the Shift state at its own place in the queue, not the
        // state at pumping time.
        PumpAll();
        Log expected;
        if (c.shift)
            expected.push_back("A down 0 16");
        // Characters are compared as numbers, so 'a' is expected as "97" and the control
        // characters stay readable.
        expected.push_back("A down " + std::to_string(c.down) + " " + std::to_string(c.virtualKey));
        expected.push_back("A up " + std::to_string(c.up) + " " + std::to_string(c.virtualKey));
        if (c.shift)
            expected.push_back("A up 0 16");
        EXPECT_EQ(CallLog(), expected) << "key " << c.virtualKey << " shift " << c.shift;
    }
}

// A key message that carries its layout's character (as the real backend's
// do) gives that byte, signed, instead of the key table's; the two
// adjustments still apply. A character without a key comes on Packet.
TEST_F(WindowProcedureTest, KeysCarryTheCharacterTheirLayoutGave)
{
    window.callbacks.desktop = WindowCallbackBank{};
    // InjectKeyStroke takes no character, so the message is filled in by hand, including the
    // layout's character.
    auto key = [&](MessageId id, std::int32_t virtualKey, std::int32_t character) {
        WindowMessage message;
        message.window = handle;
        message.id = id;
        message.virtualKey = virtualKey;
        message.character = character;
        backend->InjectMessage(message);
    };
    key(MessageId::KeyDown, VirtualKeys::Digit0 + 2, 0xE9); // the French layout's é key
    key(MessageId::KeyUp, VirtualKeys::Digit0 + 2, 0xE9);
    key(MessageId::KeyDown, VirtualKeys::Grave, 0); // a dead key types nothing yet
    key(MessageId::KeyUp, VirtualKeys::Grave, 'q'); // a release's q only from the Q key
    key(MessageId::KeyDown, VirtualKeys::Shift, 0);
    key(MessageId::KeyDown, VirtualKeys::Numpad0 + 1, '1');
    key(MessageId::KeyUp, VirtualKeys::Shift, 0);
    // One injected character makes both a press and a release. As a signed byte 0xFC is 252 - 256
    // = -4, just as 0xE9 above becomes 233 - 256 = -23; 231 is the code of Packet.
    backend->InjectCharacter(char(0xFC));
    PumpAll();
    EXPECT_EQ(CallLog(),
              (Log{"A down -23 50", "A up -23 50", "A down 0 192", "A up 0 192", "A down 0 16",
                   "A down 17 97", "A up 0 16", "A down -4 231", "A up -4 231"}));
}

// The wheel entries are fields of their own beside the two banks, so Recorder does not supply them
// and these two functions do.
void DesktopWheel(C_Window*, std::int32_t n, std::int32_t x, std::int32_t y)
{
    LogCall("D wheel %d %d,%d", n, x, y);
}
void ApplicationWheel(C_Window*, std::int32_t n, std::int32_t x, std::int32_t y)
{
    LogCall("A wheel %d %d,%d", n, x, y);
}

// The wheel reaches its own two entries, the desktop's first, and no entry
// of the banks: it is neither a move nor a press.
TEST_F(WindowProcedureTest, TheWheelCallsOnlyItsOwnEntries)
{
    // Both banks are full here, so an empty log shows that the wheel does not fall back on their
    // mouse entries.
    backend->InjectWheel(handle, -2, 50, 60);
    PumpAll();
    EXPECT_TRUE(CallLog().empty()) << "no wheel entries: nothing is called";
    window.callbacks.desktopWheel = DesktopWheel;
    window.callbacks.applicationWheel = ApplicationWheel;
    backend->InjectWheel(handle, 3, 50, 60);
    backend->InjectWheel(handle, 1, 500, 60); // outside the client area: nowhere
    PumpAll();
    EXPECT_EQ(CallLog(), (Log{"D wheel 3 50,60", "A wheel 3 50,60"}));
}

// A count of 0 also shows that taking the focus away like this queues no message of its own.
TEST_F(WindowProcedureTest, KeysGoToTheFocusedWindowOnly)
{
    backend->SetFocus(0);
    backend->InjectKeyStroke(VirtualKeys::A);
    EXPECT_EQ(PumpAll(), 0);
}

// The timer's period is one millisecond. The first pump takes the waiting move although a tick is
// already due, the second takes the tick, and the third finds nothing and still returns true.
// Ticks missed meanwhile are not made up.
TEST_F(WindowProcedureTest, TimerTicksOnlyWhenNothingElseWaitsAndOneAtATime)
{
    backend->InjectMouseMove(handle, 50, 60);
    backend->AdvanceMilliseconds(5);
    ASSERT_TRUE(PumpMessage());
    EXPECT_EQ(CallLog(), (Log{"D move 000 50,60", "A move 000 50,60"}));
    ASSERT_TRUE(PumpMessage()); // the queue is empty: the timer's turn
    ASSERT_TRUE(PumpMessage()); // five periods went by, but one tick was pending
    EXPECT_EQ(
        CallLog(),
        (Log{"D move 000 50,60", "A move 000 50,60", "D timer 000 50,60", "A timer 000 50,60"}));
    // One more period makes one more tick, adding a line for each bank to the four already there.
    backend->AdvanceMilliseconds(1);
    ASSERT_TRUE(PumpMessage());
    EXPECT_EQ(CallLog().size(), 6u);
}

// An empty queue returns true, so a loop on PumpMessage keeps running while idle and ends only on
// the quit message. The log stays at two lines, one per bank for the key press, when that message
// is taken.
TEST_F(WindowProcedureTest, PumpReturnsTrueWhenEmptyAndFalseOnQuitWithoutDispatching)
{
    EXPECT_TRUE(PumpMessage());
    backend->InjectKey(VirtualKeys::A, true);
    backend->PostQuitMessage(0);
    EXPECT_TRUE(PumpMessage()) << "waiting input comes before the quit message";
    EXPECT_EQ(CallLog().size(), 2u);
    EXPECT_FALSE(PumpMessage());
    EXPECT_EQ(CallLog().size(), 2u);
    EXPECT_TRUE(PumpMessage()) << "the quit message is taken once";
}

TEST_F(WindowProcedureTest, DraggingAnImmovableWindowKeepsItInPlace)
{
    PlatformRect before = backend->GetWindowRect(handle);
    window.movable = 0;
    backend->InjectDrag(handle, 200, 150);
    PumpAll();
    EXPECT_EQ(backend->GetWindowRect(handle), before);

    // The same drag now succeeds, which shows that it was the movable flag that held the window
    // before.
    window.movable = 1;
    backend->InjectDrag(handle, 200, 150);
    PumpAll();
    EXPECT_EQ(backend->GetWindowRect(handle).left, 200);
    EXPECT_EQ(backend->GetWindowRect(handle).top, 150);
}

// The callbacks are set before opening, unlike in SetUp, so a create call would be recorded. The
// log is searched by substring because opening and closing may log other events.
TEST_F(WindowProcedureTest, CreateAndDestroyArriveBeforeAndAfterTheWindowIsAttached)
{
    // Creation and destruction are told to the window while it has no
    // C_Window attached, so neither callback runs.
    C_Window other;
    other.callbacks.application = Recorder<'A'>::Bank17();
    OpenWindow(other);
    other.Close();
    for (const std::string& call : CallLog()) {
        EXPECT_EQ(call.find("create"), std::string::npos);
        EXPECT_EQ(call.find("destroy"), std::string::npos);
    }
}

TEST_F(WindowProcedureTest, ClientRectOnScreenIsTheClientAreaMovedToItsScreenPlace)
{
    // A framed, resizable window: an 8-pixel frame and a 23-pixel caption.
    PlatformRect client = ClientRectOnScreen(handle);
    // The window's outer corner is at 0,0, so the client area starts at 8 across and 8 + 23 = 31
    // down. Its 320 x 240 size then puts the right edge at 328 and the bottom at 271.
    EXPECT_EQ(client, (PlatformRect{8, 31, 328, 271}));
}

} // namespace
