// What the gallery's scenes do to its widgets, read from the widgets
// themselves at the scene's capture pass: these hold whatever the data
// files look like, so they run also when the golden images are skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "gallery/GalleryHeadless.h"
#include "gallery/GalleryPage.h"
#include "gallery/GalleryState.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/Form.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/Widget.h"
#include "gui/WidgetCodes.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"

namespace {

// A test hands RunScene a scene name and a lambda. The scene's script drives a headless gallery,
// and the lambda reads the widgets through the global Gallery during the run. Expectations
// therefore belong inside the lambda, and RunScene comes last in each test, because a failed
// ASSERT in it returns only from RunScene.
class GalleryBehaviour : public ::testing::Test {
protected:
    // The working directory belongs to the whole process and isn't put back afterwards. A fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(chdir(VELMORA_DATA_DIR), 0); }

    // Runs the scene and calls `check` at its capture pass, while the
    // gallery is still up.
    void RunScene(const char* name, const std::function<void()>& check)
    {
        const GalleryScene* scene = FindGalleryScene(name);
        ASSERT_NE(scene, nullptr) << name;
        InputScript script;
        std::string problem;
        ASSERT_TRUE(SceneScript(*scene, script, problem)) << problem;
        // Without this flag, a run that never reached the capture pass would call no checks and
        // still succeed.
        bool checked = false;
        // Passes count from 0, so reaching pass N takes N + 1 of them, just as the 16 passes of
        // the resize test end with pass 15.
        ASSERT_TRUE(RunHeadlessGallery(script, scene->capturePass + 1,
                                       [&](int pass, MemoryBackend&, C_Window*) {
                                           if (pass == scene->capturePass) {
                                               check();
                                               // A failed ASSERT inside the check leaves only the
                                               // check, so the flag still means that it was called.
                                               checked = true;
                                           }
                                       }));
        EXPECT_TRUE(checked);
    }

    static C_Widget* Find(const char* name, std::uint16_t type)
    {
        return Gallery.desktop->page->FindByName(name, 0, type, 1);
    }
    static std::string Caption(C_Widget* widget)
    {
        // A missing widget gives a readable mismatch instead of a null dereference.
        return widget != nullptr ? widget->caption.c_str() : "(none)";
    }
};

TEST_F(GalleryBehaviour, HoldingTheRepeatingButtonCountsEveryRepeat)
{
    // Three passes last exactly 0.05 s, which is not yet past the time, so repeats come four
    // passes apart. Passes 27 to 59 hold nine of them, and the press itself makes ten.
    RunScene("held", [] {
        const GalleryWidgets& w = Gallery.widgets;
        // The press on pass 2, then a repeat after 0.4 s and every 0.05 s
        // after that, each at the first 60 Hz pass past its time: passes
        // 27, 31, 35 ... 59.
        EXPECT_EQ(w.repeats, 10);
        EXPECT_EQ(Caption(w.repeatLabel), "Repeats: 10");
        EXPECT_EQ(w.repeatButton->state, WidgetStates::Pressed);
        // The button is still down at capture, and neither the press nor its repeats count as a
        // click.
        EXPECT_EQ(w.clicks, 0);
    });
}

TEST_F(GalleryBehaviour, AClickOnAnOptionChoosesItAloneAndTheHookShowsIt)
{
    RunScene("option", [] {
        EXPECT_EQ(Find("Red", WidgetTypes::Option)->selected, 0);
        EXPECT_EQ(Find("Green", WidgetTypes::Option)->selected, 1);
        EXPECT_EQ(Find("Blue", WidgetTypes::Option)->selected, 0);
        EXPECT_EQ(Caption(Gallery.widgets.choiceLabel), "Choice: Green");
    });
}

TEST_F(GalleryBehaviour, TypingPastTheEndScrollsTheSingleLineBox)
{
    RunScene("typed", [] {
        C_Widget* box = Gallery.widgets.lineBox;
        C_Widget* area = box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
        EXPECT_EQ(Caption(area), "Type here and then some more, until the line scrolls");
        // The drawn text is the first layer of the area's first decal; the cast gives null if that
        // layer is of another kind.
        auto* text = dynamic_cast<C_Layer_Text*>(area->decals[0]->layers->At(0));
        ASSERT_NE(text, nullptr);
        EXPECT_LT(text->origin.x, 0) << "the text scrolled left";
        auto* across = dynamic_cast<C_ScrollBar*>(
            box->FindChild(WidgetTypes::HorizontalScrollBar, WidgetParts::TextHorizontalBar));
        ASSERT_NE(across, nullptr);
        EXPECT_EQ(across->visible, 1);
        // The bar counts forwards while the origin moves left, hence the sign: an origin of -40
        // needs a value of 40.
        EXPECT_EQ(across->value, -text->origin.x);
    });
}

TEST_F(GalleryBehaviour, DragsMoveTheEditorAndResizeTheSecondForm)
{
    RunScene("dragged", [] {
        const C_Rect& editor = Gallery.widgets.editorForm->rect;
        EXPECT_EQ(editor.x1, 300);
        EXPECT_EQ(editor.y1, 50);
        // x2 and y2 hold a width and a height, not a far corner, which is why x2 can be smaller
        // than x1.
        EXPECT_EQ(editor.x2, 290) << "a move keeps the width";
        const C_Rect& second = Gallery.widgets.secondForm->rect;
        EXPECT_EQ(second.x1, 420);
        EXPECT_EQ(second.x2, 280);
        EXPECT_EQ(second.y2, 210);
    });
}

TEST_F(GalleryBehaviour, MinimisedAndCollapsedFormsChangeState)
{
    RunScene("minimised", [] {
        auto* editor = dynamic_cast<C_Form*>(Gallery.widgets.editorForm);
        auto* second = dynamic_cast<C_Form*>(Gallery.widgets.secondForm);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(editor->formState, FormStates::Minimised);
        EXPECT_EQ(second->formState, FormStates::Collapsed);
        C_Collection* docked = Gallery.desktop->page->docked;
        ASSERT_NE(docked, nullptr);
        // One entry means that the collapsed form isn't docked; only the minimised one is. The
        // ASSERT also guards At(0).
        ASSERT_EQ(docked->count, 1u);
        EXPECT_EQ(docked->At(0), editor);
    });
}

TEST_F(GalleryBehaviour, PagingTheScrollSpaceScrollsItsContent)
{
    RunScene("scrolled", [] {
        C_Widget* content =
            Gallery.widgets.scrollSpace->FindChild(WidgetTypes::Plain, WidgetParts::ContentArea);
        ASSERT_NE(content, nullptr);
        // Only the direction is checked, on both axes, so the size of a page step may change
        // freely.
        EXPECT_GT(content->scroll.x, 0);
        EXPECT_GT(content->scroll.y, 0);
    });
}

// Not a scene: the user drags the window's frame, and the page, with the
// maximised form filling it, follows the new client size.
TEST_F(GalleryBehaviour, AMaximisedFormFollowsTheWindowAsItIsResized)
{
    InputScript script;
    std::string problem;
    // Each value starts with the pass it acts on, so the click comes before both resizes.
    for (const ScriptOption& option : std::vector<ScriptOption>{
             {"--click", "1=626,233"}, {"--resize", "5=800,600"}, {"--resize", "11=1100,640"}})
        ASSERT_EQ(script.AddOption(option.option, option.value, problem), InputScript::Parse::Taken)
            << problem;
    // In turn: no height, a zero width, a negative height and a number too many. The run below
    // uses the same script, so none of these may add a resize to it.
    for (const char* bad : {"5=800", "5=0,600", "5=800,-1", "5=800,600,1"})
        EXPECT_EQ(script.AddOption("--resize", bad, problem), InputScript::Parse::Bad) << bad;
    // Holds copies, because the values are compared only after the run has ended.
    struct Seen {
        std::int32_t width, height;
        C_Rect placed;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(RunHeadlessGallery(script, 16, [&](int pass, MemoryBackend& backend, C_Window*) {
        // Each sample is taken four passes after its resize, 5 + 4 and 11 + 4, which gives the
        // page time to follow.
        if (pass != 9 && pass != 15)
            return;
        Seen now{};
        backend.ClientPixels(Gallery.window->platform.window, &now.width, &now.height);
        now.placed = Gallery.widgets.secondForm->placed;
        seen.push_back(now);
    }));
    // The loop below indexes both samples, so a missing one must stop the test here.
    ASSERT_EQ(seen.size(), 2u);
    const std::int32_t sizes[2][2] = {{800, 600}, {1100, 640}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].width, sizes[i][0]);
        EXPECT_EQ(seen[i].height, sizes[i][1]);
        EXPECT_EQ(seen[i].placed.x1, 0);
        EXPECT_EQ(seen[i].placed.y1, 0);
        EXPECT_EQ(seen[i].placed.x2, float(sizes[i][0]));
        EXPECT_EQ(seen[i].placed.y2, float(sizes[i][1]));
    }
}

} // namespace
