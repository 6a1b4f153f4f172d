// Scripted input: a table of option values, each taken or refused (with
// what is wrong named in the problem), covering the strict parse of every
// number, the coordinate and client-size limits and the key codes; and
// the delivery of a pass's events, across options, in the order they were
// added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformFixture.h"
#include "platform/VirtualKeys.h"
#include "tools/common/InputScript.h"

namespace {

// Feeds option strings to an InputScript and checks what it accepts, what it reports and which
// window messages it later produces. The table test gives each row its own script and compares the
// parse result, the problem text and, for refusals, that nothing was stored. A second test covers
// an option the script does not own, a missing value and empty text. The delivery test opens a
// window, clears its message queue, adds options for several passes, then delivers one pass at a
// time and compares the messages it reads back.
struct OptionCase {
    const char* option;
    const char* value;
    const char* problem; // a part of the problem, or nullptr when taken
};

// Several rows sit on exact limits. 16384 x 2048 is 33554432 pixels and is taken, while 8192 x
// 8192 is 67108864 and is refused although each side is in range. 100000,100000 breaks both rules
// and must be reported for W, so the sides are checked before the area. Pass 4294967297 is 2^32 +
// 1, which would wrap to an acceptable 1 in 32 bits. The byte 0x01 is written in octal because a
// hex escape would swallow the b after it.
constexpr OptionCase OptionCases[] = {
    {"--move", "0=10,20", nullptr},
    {"--move", "9999999=-100000,100000", nullptr},
    {"--click", "1=374,573", nullptr},
    {"--press", "1=5,5,middle", nullptr},
    {"--release", "1=5,5,right", nullptr},
    {"--key", "1=escape", nullptr},
    {"--key", "1=Q", nullptr},
    {"--key", "1=0x41", nullptr},
    {"--key", "1=255", nullptr},
    {"--key-down", "1=shift", nullptr},
    {"--type", "1=Hello, world!", nullptr},
    {"--type", "1=", nullptr},
    {"--resize", "1=16384,2048", nullptr},
    {"--resize", "1=1,1", nullptr},
    {"--wheel", "1=10,20,-3", nullptr},
    {"--wheel", "1=-100000,100000,100", nullptr},
    // The pass.
    {"--move", "10000000=1,2", "the pass is not a whole number from 0 to 9999999"},
    {"--move", "4294967297=1,2", "the pass"},
    {"--move", "-1=1,2", "the pass"},
    {"--move", " 1=1,2", "the pass"},
    {"--move", "+1=1,2", "the pass"},
    {"--move", "1.5=1,2", "the pass"},
    {"--move", "=1,2", "the pass"},
    {"--move", "1,2", "the value is not PASS=X,Y"},
    // Coordinates.
    {"--move", "1=100001,2", "X is not a whole number from -100000 to 100000"},
    {"--move", "1=1,-100001", "Y is not"},
    {"--move", "1=1x,2", "X is not"},
    {"--move", "1=1,2 ", "Y is not"},
    {"--move", "1=1, 2", "Y is not"},
    {"--move", "1=1.5,2", "X is not"},
    {"--move", "1=,2", "X is not"},
    {"--move", "1=1", "the value is not PASS=X,Y"},
    {"--move", "1=1,2,left", "the value is not PASS=X,Y"},
    {"--click", "1=1,2,3,4", "the value is not PASS=X,Y[,BUTTON]"},
    {"--click", "1=1,2,up", "the button is not left, middle or right"},
    {"--press", "1=1,2,", "the button"},
    // Keys.
    {"--key", "1=0", "the key is not"},
    {"--key", "1=256", "the key is not"},
    {"--key", "1=0x100", "the key is not"},
    {"--key", "1=+5", "the key is not"},
    {"--key", "1= 5", "the key is not"},
    {"--key", "1=ab", "the key is not"},
    {"--key-up", "1=", "the key is not"},
    // Text.
    {"--type", "1=caf\xc3\xa9 \xc3\xb1", nullptr}, // UTF-8 é and ñ
    {"--type", "1=5 \xe2\x82\xac", "1 character is not Latin-1"}, // the euro sign
    {"--type", "1=\xe9t\xe9", "2 characters are not Latin-1 (or not UTF-8)"},
    {"--type", "1=\xc2\x85", "no key types the byte 0x85"}, // a control code past ASCII
    {"--type", "1=a\001b", "no key types the byte 0x01"},
    // The wheel.
    {"--wheel", "1=10,20,0", "NOTCHES is not a whole number from -100 to 100 other than 0"},
    {"--wheel", "1=10,20,101", "NOTCHES is not"},
    {"--wheel", "1=10,20,+1", "NOTCHES is not"},
    {"--wheel", "1=10,20", "the value is not PASS=X,Y,NOTCHES"},
    {"--wheel", "1=10,x,1", "Y is not"},
    // Client sizes.
    {"--resize", "1=0,600", "W is not a whole number from 1 to 16384"},
    {"--resize", "1=800,-1", "H is not"},
    {"--resize", "1=16385,1", "W is not"},
    {"--resize", "1=100000,100000", "W is not"},
    {"--resize", "1=8192,8192", "the client area of 8192 x 8192 is more than 33554432 pixels"},
    {"--resize", "1=800", "the value is not PASS=W,H"},
    {"--resize", "1=800,600,1", "the value is not PASS=W,H"},
};

} // namespace

TEST(InputScript, TakesOrRefusesEachValueAndSaysWhatIsWrong)
{
    for (const OptionCase& c : OptionCases) {
        // A fresh script for each row keeps events from an accepted row out of the Empty check of
        // a refused one.
        InputScript script;
        std::string problem;
        const InputScript::Parse parse = script.AddOption(c.option, c.value, problem);
        const std::string where = std::string(c.option) + " " + c.value;
        // Taken rows leave here before the search below, which needs a non-null string. Emptiness
        // is not checked for them, since "1=" for --type is taken yet adds nothing.
        if (c.problem == nullptr) {
            EXPECT_EQ(parse, InputScript::Parse::Taken) << where << ": " << problem;
            continue;
        }
        EXPECT_EQ(parse, InputScript::Parse::Bad) << where;
        // The match is a substring, so a short entry such as "Y is not" pins down which part was
        // refused without repeating the full range.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << where << ": " << problem;
        EXPECT_TRUE(script.Empty()) << where;
    }
}

TEST(InputScript, OtherOptionsAndMissingValuesAreNotTaken)
{
    InputScript script;
    std::string problem;
    EXPECT_EQ(script.AddOption("--frames", "3", problem), InputScript::Parse::NotMine);
    // A null value for an option the script knows counts as Bad, not NotMine.
    EXPECT_EQ(script.AddOption("--click", nullptr, problem), InputScript::Parse::Bad);
    EXPECT_NE(problem.find("missing"), std::string::npos) << problem;
    // Nothing to type adds nothing, not even its pass.
    EXPECT_EQ(script.AddOption("--type", "40=", problem), InputScript::Parse::Taken);
    EXPECT_TRUE(script.Empty());
    // With no events stored the last pass is -1, which no option can name because passes start at
    // 0.
    EXPECT_EQ(script.LastPass(), -1);
    // The value "x" need not be valid for these options: the loop only proves that every option
    // listed in the help is recognised by AddOption.
    for (const InputScript::OptionHelp& option : InputScript::Options())
        EXPECT_NE(script.AddOption(option.name, "x", problem), InputScript::Parse::NotMine)
            << option.name;
}

class InputScriptDelivery : public PlatformTest { };

// One message reduced to the parts worth comparing, so that a whole queue can be checked with a
// single vector comparison.
struct Delivered {
    MessageId id;
    std::int32_t detail; // the virtual key, the button or the client width
    std::int32_t character = -1; // a key's character, -1 for the key table's
    bool operator==(const Delivered&) const = default;
};

TEST_F(InputScriptDelivery, APassDeliversItsEventsInTheOrderTheirOptionsWereAdded)
{
    C_Window window;
    OpenWindow(window);
    const WindowHandle handle = window.platform.window;
    backend->InjectFocus(handle, true);
    WindowMessage message;
    // Whatever opening and focusing the window queued is drained first, otherwise it would show up
    // in front of the first delivered pass.
    while (backend->QueuedMessageCount() > 0)
        backend->PeekMessage(message);

    InputScript script;
    std::string problem;
    // Passes are deliberately mixed (2, 1, 2, 2, 2, 7, 2), so delivery has to pick out one pass
    // and still keep the order in which its options were added.
    const char* options[][2] = {
        {"--key", "2=a"},          {"--key-up", "1=b"},       {"--click", "2=10,20,right"},
        {"--type", "2=B\xc3\xa9"}, {"--resize", "2=300,200"}, {"--key-down", "7=up"},
        {"--wheel", "2=30,40,-2"},
    };
    for (const auto& option : options)
        ASSERT_EQ(script.AddOption(option[0], option[1], problem), InputScript::Parse::Taken)
            << option[0] << " " << option[1] << ": " << problem;
    // The last option added is for pass 2, so 7 shows that LastPass gives the highest pass, not
    // the most recent one.
    EXPECT_EQ(script.LastPass(), 7);

    // Delivers one pass and empties the queue before returning, so each call reports only its own
    // messages.
    auto deliver = [&](int pass) {
        script.Deliver(*backend, handle, pass);
        std::vector<Delivered> delivered;
        while (backend->QueuedMessageCount() > 0 && backend->PeekMessage(message)) {
            const bool mouse =
                message.id == MessageId::ButtonDown || message.id == MessageId::ButtonUp;
            // The detail depends on the message kind. A MouseMove takes the final branch and
            // reports its virtual key, expected to be 0; the coordinates are not compared.
            delivered.push_back({message.id,
                                 message.id == MessageId::Size             ? message.x
                                     : message.id == MessageId::MouseWheel ? message.value
                                     : mouse                               ? message.button
                                                                           : message.virtualKey,
                                 message.character});
        }
        return delivered;
    };
    // The key a gives a plain press and release, while the typed capital B is wrapped in Shift.
    // The two UTF-8 bytes C3 A9 become one character, 0xE9, sent as a Packet key. The right click
    // becomes a move, then button 3 down and up.
    const std::vector<Delivered> second = {
        {MessageId::KeyDown, 'A'},
        {MessageId::KeyUp, 'A'},
        {MessageId::MouseMove, 0},
        {MessageId::ButtonDown, 3},
        {MessageId::ButtonUp, 3},
        {MessageId::KeyDown, VirtualKeys::Shift},
        {MessageId::KeyDown, 'B'},
        {MessageId::KeyUp, 'B'},
        {MessageId::KeyUp, VirtualKeys::Shift},
        {MessageId::KeyDown, VirtualKeys::Packet, 0xE9},
        {MessageId::KeyUp, VirtualKeys::Packet, 0xE9},
        {MessageId::Size, 300},
        {MessageId::MouseWheel, -2},
    };
    EXPECT_EQ(deliver(2), second);
    // Pass 1 is delivered after pass 2 and still yields its event, so delivering a later pass does
    // not discard earlier ones.
    EXPECT_EQ(deliver(1), (std::vector<Delivered>{{MessageId::KeyUp, 'B'}}));
    // Pass 3 lies between used passes but has no options, so nothing is queued.
    EXPECT_TRUE(deliver(3).empty());
    EXPECT_EQ(deliver(7), (std::vector<Delivered>{{MessageId::KeyDown, VirtualKeys::Up}}));
    window.Close();
}
