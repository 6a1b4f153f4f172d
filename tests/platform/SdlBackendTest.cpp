#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlBackend.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Without a display SDL comes up on a driver that shows nothing, which the
// backend refuses. It must then give back everything SDL took, also what
// SDL keeps per thread (its error text), when that thread ends: the
// sanitizer build's leak check finds anything left.
TEST(SdlBackend, WithoutADisplayRefusesWindowsAndLeavesNothingOfSdlBehind)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
        unsetenv(name);
    std::string failure;
    WindowHandle window = 1;
    std::thread application([&] {
        SdlBackend backend;
        WindowCreateParams params;
        params.title = "no display";
        params.width = 64;
        params.height = 48;
        window = backend.CreateWindow(params);
        failure = backend.LastFailure();
        if (window != 0) {
            backend.DestroyWindow(window);
            return;
        }
        // Asking again does not start SDL again.
        EXPECT_EQ(backend.CreateWindow(params), 0u);
    });
    application.join();
    if (window != 0)
        GTEST_SKIP() << "SDL found a display of its own (a console driver)";
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(SDL_WasInit(0), 0u);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

namespace {

struct KeyMessage {
    MessageId id;
    std::int32_t virtualKey;
    std::int32_t character;
    bool operator==(const KeyMessage&) const = default;
};

std::intptr_t IgnoreMessage(WindowMessage&) { return 0; }

SDL_Event KeyEvent(std::uint32_t type, SDL_Keycode sym, SDL_Scancode scancode,
                   std::uint16_t modifiers = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event TextEvent(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    return event;
}

} // namespace

// The events as SDL hands them over for a layout other than US: a key press
// takes the text input that follows it as its character (a Latin-1 byte),
// and its release carries the same; a key without text gives a control
// code or nothing; text without a key press comes on the Packet key.
TEST(SdlBackend, KeyPressesCarryTheCharacterTheirLayoutTyped)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    {
        SdlBackend backend;
        ASSERT_TRUE(backend.RegisterWindowClass("keys", IgnoreMessage));
        WindowCreateParams params;
        params.className = "keys";
        params.title = "keys";
        params.width = 64;
        params.height = 48;
        const WindowHandle window = backend.CreateWindow(params);
        if (window == 0) {
            unsetenv("SDL_VIDEODRIVER");
            GTEST_SKIP() << "no dummy video driver: " << backend.LastFailure();
        }
        backend.SetFocus(window);
        SDL_Event events[] = {
            KeyEvent(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2), // French: é on the 2 key
            TextEvent("\xC3\xA9"),
            KeyEvent(SDL_KEYUP, SDLK_2, SDL_SCANCODE_2),
            KeyEvent(SDL_KEYDOWN, 0xFC, SDL_SCANCODE_LEFTBRACKET), // German ü
            TextEvent("\xC3\xBC"),
            KeyEvent(SDL_KEYDOWN, SDLK_CARET, SDL_SCANCODE_GRAVE), // a dead key: no text
            KeyEvent(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E), // composed with it
            TextEvent("\xC3\xAA"),
            KeyEvent(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL), // Control+V
            KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
            KeyEvent(SDL_KEYDOWN, SDLK_k, SDL_SCANCODE_K), // a character outside Latin-1
            TextEvent("\xE2\x82\xAC"),
            TextEvent("\xE2\x82\xAC\xC3\xB1"), // an input method's text: only ñ is Latin-1
        };
        for (SDL_Event& event : events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<KeyMessage> messages;
        WindowMessage message;
        while (backend.PeekMessage(message))
            if (message.id == MessageId::KeyDown || message.id == MessageId::KeyUp)
                messages.push_back({message.id, message.virtualKey, message.character});
        const std::vector<KeyMessage> expected = {
            {MessageId::KeyDown, VirtualKeys::Digit0 + 2, 0xE9},
            {MessageId::KeyUp, VirtualKeys::Digit0 + 2, 0xE9},
            {MessageId::KeyDown, VirtualKeys::LeftBracket, 0xFC},
            {MessageId::KeyDown, VirtualKeys::Grave, 0},
            {MessageId::KeyDown, VirtualKeys::A + 4, 0xEA},
            {MessageId::KeyDown, VirtualKeys::A + 21, 22},
            {MessageId::KeyDown, VirtualKeys::Return, 13},
            {MessageId::KeyDown, VirtualKeys::A + 10, 0},
            {MessageId::KeyDown, VirtualKeys::Packet, 0xF1},
            {MessageId::KeyUp, VirtualKeys::Packet, 0xF1},
        };
        EXPECT_EQ(messages, expected);
        char character = 0;
        EXPECT_EQ(backend.TranslateKey(VirtualKeys::Packet, 0, &character), 1);
        EXPECT_EQ(character, char(0xF1)) << "the last key message taken decides";
        // The clipboard is SDL's, in UTF-8.
        ASSERT_TRUE(backend.SetClipboardText("caf\xC3\xA9"));
        std::string clipboard;
        ASSERT_TRUE(backend.GetClipboardText(clipboard));
        EXPECT_EQ(clipboard, "caf\xC3\xA9");
        backend.DestroyWindow(window);
    }
    unsetenv("SDL_VIDEODRIVER");
}
