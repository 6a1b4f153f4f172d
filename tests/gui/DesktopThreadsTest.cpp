// Four desktops at once, each on a thread of its own with its own window
// target, graphics API, fonts, GUI graphics and templates. Every thread
// runs the same session (load, clone, layout, paint, input, notifications,
// a failed load) and must end exactly as the same session run alone: the
// same hook counts, widget states and frame. What the framework keeps for
// the whole process must not mix the threads up: the error record is each
// thread's own, and the memory statistics count every thread's buffers.
// Under `make tsan` the thread sanitizer watches the same run for races.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DesktopTestSupport.h"
#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Resource.h"
#include "gui/Form.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr int Desktops = 4;
constexpr int Width = 320;
constexpr int Height = 160;
// Sessions each thread runs one after the other, every one from loading the
// data files to deleting the desktop.
constexpr int Sessions = 2;

// What the hooks saw. The hooks are plain functions, so each thread counts
// into its own record.
struct HookCounts {
    int clicks = 0;
    int releases = 0;
    int mouseDowns = 0;
    int mouseUps = 0;
    int valueChanges = 0;
    int moving = 0; // onMoving, from drags
    int moves = 0; // onMoved, from the position passes
    int opens = 0;
    bool operator==(const HookCounts&) const = default;
};
thread_local HookCounts hooksSeen;

std::int32_t OnClick(C_Widget*, std::int32_t)
{
    ++hooksSeen.clicks;
    return 0;
}
std::int32_t OnRelease(C_Widget*, std::int32_t)
{
    ++hooksSeen.releases;
    return 0;
}
std::int32_t OnMouseDown(C_Widget*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t)
{
    ++hooksSeen.mouseDowns;
    return 0;
}
std::int32_t OnMouseUp(C_Widget*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t)
{
    ++hooksSeen.mouseUps;
    return 0;
}
void OnValueChanged(C_Widget*) { ++hooksSeen.valueChanges; }
void OnMoving(C_Widget*, const C_Rect&) { ++hooksSeen.moving; }
void OnMoved(C_Widget*, const C_Rect&) { ++hooksSeen.moves; }
void OnOpen(C_Widget*) { ++hooksSeen.opens; }

// How one session ended.
struct Outcome {
    bool loaded = false;
    std::int32_t errorAtStart = 0; // the thread's error record when it began
    std::int32_t errorAfterFailedLoad = 0;
    HookCounts hooks;
    std::uint8_t optionSelected = 0;
    float scrollValue = 0;
    std::string caption;
    C_Rect formRect;
    std::vector<std::uint32_t> frame; // top row first
};

void BindAll(C_GraphicApi& api, C_Collection& resources)
{
    ResourceBinding* binding = api.CreateBinding();
    for (std::uint32_t i = 0; i < resources.count; ++i)
        if (auto* resource = dynamic_cast<C_Resource*>(resources.At(i)))
            resource->Bind(binding);
    delete binding;
}

// One session on the window, which was opened on the thread that pumps the
// backend's messages: the desktop and everything it draws with belong to
// the calling thread.
void RunSession(C_Window& window, Outcome& outcome)
{
    outcome.errorAtStart = ErrorState.code;
    hooksSeen = HookCounts();

    C_GraphicApi api;
    api.SetMode(Width, Height, 32, 0, 1, 0);
    api.SetPlacement(0, 0, 0);
    api.Attach(&window.target);
    api.Start();

    C_Collection fonts;
    auto button = std::make_unique<C_Widget>();
    auto option = std::make_unique<C_Widget>();
    auto bar = std::make_unique<C_ScrollBar>();
    auto box = std::make_unique<C_TextBox>();
    auto form = std::make_unique<C_Form>();
    auto desktop = std::make_unique<C_Desktop>();
    desktop->Install(&api);
    desktop->graphics = new C_Collection();
    desktop->fonts = &fonts;
    outcome.loaded = LoadObjectFromFile(&fonts, DemoDataPath("fonts.pak").c_str()) &&
        LoadObjectFromFile(desktop->graphics, DemoDataPath("guigfx.pak").c_str()) &&
        LoadObjectFromFile(button.get(), DemoDataPath("widgets/button.wgt").c_str()) &&
        LoadObjectFromFile(option.get(), DemoDataPath("widgets/option.wgt").c_str()) &&
        LoadObjectFromFile(bar.get(), DemoDataPath("widgets/hscroll.wgt").c_str()) &&
        LoadObjectFromFile(box.get(), DemoDataPath("widgets/textbox.wgt").c_str()) &&
        LoadObjectFromFile(form.get(), DemoDataPath("widgets/form.wgt").c_str());
    BindAll(api, fonts);
    BindAll(api, *desktop->graphics);
    for (std::uint32_t i = 0; i < fonts.count; ++i)
        if (auto* font = dynamic_cast<C_Font*>(fonts.At(i)))
            font->Prepare();

    desktop->CreatePage();
    C_Widget* page = desktop->page;
    AddClone(page, *button, Place(10, 10, 80, 30, 0x00, 0x33));
    C_Widget* optionClone = AddClone(page, *option, Place(100, 10, 80, 20, 0x00, 0x33));
    auto* barClone = AddClone(page, *bar, Place(10, 50, 180, 16, 0x00, 0x33));
    auto* boxClone = AddClone(page, *box, Place(10, 76, 180, 64, 0x00, 0x33));
    auto* formClone = AddClone(page, *form, Place(200, 10, 110, 120, 0x00, 0x33));
    DesktopHooks& hooks = desktop->hooks;
    hooks.onClick = OnClick;
    hooks.onRelease = OnRelease;
    hooks.onMouseDown = OnMouseDown;
    hooks.onMouseUp = OnMouseUp;
    hooks.onValueChanged = OnValueChanged;
    hooks.onMoving = OnMoving;
    hooks.onMoved = OnMoved;
    hooks.onOpen = OnOpen;
    desktop->Start();
    desktop->OpenPage();

    const ButtonStates left{1, 0, 0};
    const ButtonStates none;
    auto frame = [&] {
        api.BeginFrame();
        api.Clear(C_Color(0, 0, 0, 1));
        api.EndFrame();
        desktop->Layout();
        desktop->PositionPass(page);
        desktop->Paint();
        api.Present();
    };
    auto click = [&](int x, int y) {
        desktop->OnMouseMove(none, x, y);
        desktop->OnButtonDown(left, x, y);
        desktop->OnButtonUp(none, x, y);
        frame();
    };
    frame();
    click(30, 20); // the button
    click(140, 20); // the option
    for (int step = 0; step < 3; ++step)
        click(185, 58); // the scroll bar's step right
    click(20, 90); // the text box's text area takes the focus
    for (const char c : std::string("threads"))
        desktop->OnKeyDown(c, VirtualKeys::A + (c - 'a'));
    desktop->OnKeyDown(0, VirtualKeys::Back);
    // The form dragged by its title bar.
    desktop->OnMouseMove(none, 250, 18);
    desktop->OnButtonDown(left, 250, 18);
    desktop->OnMouseMove(left, 245, 30);
    desktop->OnMouseMove(left, 240, 40);
    desktop->OnButtonUp(none, 240, 40);
    desktop->OnTimer(30, 20);
    frame();

    // A template file is no collection: the load fails on this thread.
    C_Collection wrong;
    LoadObjectFromFile(&wrong, DemoDataPath("widgets/button.wgt").c_str());
    outcome.errorAfterFailedLoad = ErrorState.code;

    outcome.hooks = hooksSeen;
    outcome.optionSelected = optionClone->selected;
    outcome.scrollValue = barClone->value;
    outcome.formRect = formClone->rect;
    if (C_Widget* area = boxClone->FindChild(WidgetTypes::Plain, WidgetParts::TextArea))
        outcome.caption = area->caption.c_str();
    const C_Image& image = *api.GetSurface()->FindImage(ChannelIds::Colour);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            outcome.frame.push_back(PixelAt(image, x, image.height - 1 - y));

    desktop->ClosePage();
    desktop.reset();
    api.Stop();
    fonts.DestroyAll();
}

class DesktopThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMemoryBackend(1280, 1024);
        for (std::unique_ptr<C_Window>& window : windows) {
            window = std::make_unique<C_Window>();
            window->borderless = 1;
            window->geometry = C_Rect(0, 0, Width, Height, 0, 0, C_Vector2D());
            window->Open();
            window->target.window = window.get();
        }
        // Opening a window activates it and takes the focus from the one
        // before; the sessions are to draw alike, all as in a focused window.
        for (std::unique_ptr<C_Window>& window : windows)
            window->SetFocusFlag(1);
    }

    std::array<std::unique_ptr<C_Window>, Desktops> windows;
};

} // namespace

TEST_F(DesktopThreads, FourDesktopsOnFourThreadsEndAsOneAlone)
{
    ErrorState = ErrorRecord();
    Outcome alone;
    RunSession(*windows[0], alone);
    ASSERT_TRUE(alone.loaded);
    // The session did what it meant to: every part of it took effect.
    EXPECT_EQ(alone.errorAtStart, 0);
    EXPECT_EQ(alone.errorAfterFailedLoad, ErrorCodes::Failed);
    EXPECT_EQ(alone.optionSelected, 1);
    EXPECT_GT(alone.scrollValue, 0);
    EXPECT_EQ(alone.caption, "thread");
    EXPECT_EQ(alone.hooks.valueChanges, 3);
    // Seven presses released where they began: the button, the option,
    // three steps, the text area and the form's title bar.
    EXPECT_EQ(alone.hooks.clicks, 7);
    EXPECT_EQ(alone.hooks.releases, 7);
    EXPECT_EQ(alone.hooks.mouseDowns, 7);
    EXPECT_EQ(alone.hooks.mouseUps, 7);
    EXPECT_EQ(alone.formRect.x1, 190);
    EXPECT_EQ(alone.formRect.y1, 32);
    EXPECT_EQ(alone.hooks.moving, 2);
    EXPECT_GT(alone.hooks.moves, 0);
    EXPECT_GT(alone.hooks.opens, 0);

    // This thread's failure stays its own: every thread starts clean.
    ASSERT_EQ(ErrorState.code, ErrorCodes::Failed);
    const std::uint32_t memoryBefore = MemoryStats.total;

    std::array<std::array<Outcome, Sessions>, Desktops> outcomes;
    std::vector<std::thread> threads;
    for (int d = 0; d < Desktops; ++d)
        threads.emplace_back([&, d] {
            for (Outcome& outcome : outcomes[d])
                RunSession(*windows[d], outcome);
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int d = 0; d < Desktops; ++d)
        for (int s = 0; s < Sessions; ++s) {
            SCOPED_TRACE("desktop " + std::to_string(d) + ", session " + std::to_string(s));
            const Outcome& outcome = outcomes[d][s];
            ASSERT_TRUE(outcome.loaded);
            EXPECT_EQ(outcome.errorAtStart, s == 0 ? 0 : ErrorCodes::Failed);
            EXPECT_EQ(outcome.errorAfterFailedLoad, ErrorCodes::Failed);
            EXPECT_EQ(outcome.hooks, alone.hooks);
            EXPECT_EQ(outcome.optionSelected, alone.optionSelected);
            EXPECT_EQ(outcome.scrollValue, alone.scrollValue);
            EXPECT_EQ(outcome.caption, alone.caption);
            EXPECT_EQ(outcome.formRect.x1, alone.formRect.x1);
            EXPECT_EQ(outcome.formRect.y1, alone.formRect.y1);
            ASSERT_EQ(outcome.frame.size(), alone.frame.size());
            std::size_t differing = 0;
            while (differing < alone.frame.size() &&
                   outcome.frame[differing] == alone.frame[differing])
                ++differing;
            EXPECT_EQ(differing, alone.frame.size())
                << "first differing pixel at (" << differing % Width << ", " << differing / Width
                << ")";
        }
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    // Every buffer the threads made was counted and released again.
    EXPECT_EQ(MemoryStats.total, memoryBefore);
}
