#include <gtest/gtest.h>

#include <csignal>

#include "platform/TerminationSignals.h"
#include "platform/memory/MemoryBackend.h"

namespace {

class TerminationSignals : public ::testing::Test {
protected:
    // Each test starts from the default actions, whatever the process
    // inherited, and leaves them so.
    void SetUp() override
    {
        ResetActions();
        backend = &InstallMemoryBackend();
        TakeTerminationRequest();
    }
    void TearDown() override { ResetActions(); }
    static void ResetActions()
    {
        for (int number : {SIGINT, SIGTERM, SIGHUP})
            std::signal(number, SIG_DFL);
    }

    // What the message queue hands out next, as the message pump reads it.
    MessageId NextMessage()
    {
        WindowMessage message;
        return backend->PeekMessage(message) ? message.id : MessageId::None;
    }

    MemoryBackend* backend = nullptr;
};

} // namespace

// Each signal becomes the quit message once, after the messages already
// waiting, as the close callback's PostQuitMessage would.
TEST_F(TerminationSignals, EachSignalPostsTheQuitMessageOnce)
{
    WindowCreateParams params;
    params.className = "signal test";
    ASSERT_TRUE(backend->RegisterWindowClass(params.className,
                                             [](WindowMessage&) -> std::intptr_t { return 0; }));
    WindowHandle window = backend->CreateWindow(params);
    ASSERT_NE(window, 0u);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        InstallTerminationSignals();
        backend->InjectClose(window);
        ASSERT_EQ(std::raise(number), 0); // the process goes on
        EXPECT_EQ(NextMessage(), MessageId::Close);
        EXPECT_EQ(NextMessage(), MessageId::Quit);
        EXPECT_EQ(NextMessage(), MessageId::None);
    }
    backend->DestroyWindow(window);
}

// The handler runs once: a second signal gets the default action, so a
// program that does not get to its end can still be stopped.
TEST_F(TerminationSignals, HandlersGoBackToTheDefaultAfterOneSignal)
{
    InstallTerminationSignals();
    std::raise(SIGTERM);
    EXPECT_TRUE(TakeTerminationRequest());
    EXPECT_FALSE(TakeTerminationRequest());
    EXPECT_EQ(std::signal(SIGTERM, SIG_DFL), SIG_DFL);
    EXPECT_NE(std::signal(SIGINT, SIG_DFL), SIG_DFL); // not yet delivered
}

// A signal ignored by whoever started the program stays ignored.
TEST_F(TerminationSignals, InheritedIgnoredSignalsStayIgnored)
{
    std::signal(SIGHUP, SIG_IGN);
    InstallTerminationSignals();
    std::raise(SIGHUP);
    EXPECT_FALSE(TakeTerminationRequest());
    EXPECT_EQ(std::signal(SIGHUP, SIG_DFL), SIG_IGN);
}

// The first signal is remembered past the quit message it became, so a
// program can tell afterwards that its run was cut short, and by what.
TEST_F(TerminationSignals, TheFirstSignalIsRememberedUntilTheHandlersAreInstalledAgain)
{
    InstallTerminationSignals();
    EXPECT_EQ(ReceivedTerminationSignal(), 0);
    std::raise(SIGHUP);
    std::raise(SIGINT);
    EXPECT_TRUE(TakeTerminationRequest());
    EXPECT_EQ(ReceivedTerminationSignal(), SIGHUP);
    EXPECT_STREQ(TerminationSignalName(ReceivedTerminationSignal()), "SIGHUP");
    InstallTerminationSignals();
    EXPECT_EQ(ReceivedTerminationSignal(), 0);
}
