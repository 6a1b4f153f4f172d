// Display mode switching and its two message boxes.
#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "platform/DisplayMode.h"

namespace {

using DisplayModeTest = PlatformTest;

// Checks SetDisplayMode against the in-memory backend by its return value, the message boxes it
// raises and what the next PumpMessage answers. The outcomes differ in more than the return value:
// a refused mode still returns true but ends the loop, while an unreadable mode returns false and
// lets the loop go on.
TEST_F(DisplayModeTest, ASupportedModeIsSwitchedTo)
{
    EXPECT_TRUE(SetDisplayMode(800, 600, 32));
    DisplayMode mode;
    ASSERT_TRUE(backend->GetDisplayMode(mode));
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_EQ(mode.bitsPerPixel, 32);
    EXPECT_TRUE(backend->MessageBoxes().empty());
    EXPECT_TRUE(PumpMessage());
}

TEST_F(DisplayModeTest, ARefusedModeShowsOneMessageBoxAndEndsTheLoopAtTheNextPump)
{
    // True even though the mode is refused: the message box and the quit message tell a caller of
    // the refusal, the return value does not.
    EXPECT_TRUE(SetDisplayMode(801, 600, 32));
    ASSERT_EQ(backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(backend->MessageBoxes()[0].text, "Display Mode Not Compatible");
    EXPECT_EQ(backend->MessageBoxes()[0].caption, "Error");
    EXPECT_FALSE(PumpMessage());
    std::int32_t width = 0, height = 0;
    backend->GetScreenSize(width, height);
    // The screen keeps the fixture's width of 1280, so a refused request changes nothing.
    EXPECT_EQ(width, 1280);
}

TEST_F(DisplayModeTest, AnUnreadableModeShowsItsMessageBoxAndFails)
{
    backend->SetDisplayModeReadable(false);
    EXPECT_FALSE(SetDisplayMode(800, 600, 32));
    ASSERT_EQ(backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(backend->MessageBoxes()[0].text, "Could Not Enum Display Settings");
    EXPECT_EQ(backend->MessageBoxes()[0].caption, "Error");
    EXPECT_TRUE(PumpMessage()) << "no quit message";
}

} // namespace
