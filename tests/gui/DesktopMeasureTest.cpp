// Measuring text areas along their path during the position pass and the
// open walk against walking the whole tree for every measure: the same
// scripted sessions on the same pages leave every widget, every API and the
// desktop in the same state, bit for bit, and draw the same frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "gui/Form.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "platform/VirtualKeys.h"

namespace {

std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void Put(std::ostream& out, const C_Rect& rect)
{
    out << std::hex << Bits(rect.x1) << ',' << Bits(rect.y1) << ',' << Bits(rect.x2) << ','
        << Bits(rect.y2) << std::dec << ' ';
}

class DesktopMeasure : public DesktopFixture {
protected:
    // The page: clones of the nine built templates in a grid that starts at
    // the window's corner, text boxes with captions too wide and too long
    // for them, one box hidden and one inside a form.
    void BuildPage()
    {
        UseBuiltFonts();
        templates.clear();
        templates.push_back(LoadTemplate<C_Form>("widgets/form.wgt"));
        templates.push_back(LoadTemplate<C_Widget>("widgets/button.wgt"));
        templates.push_back(LoadTemplate<C_TextBox>("widgets/textbox.wgt"));
        templates.push_back(LoadTemplate<C_Widget>("widgets/option.wgt"));
        templates.push_back(LoadTemplate<C_Widget>("widgets/scrollspace.wgt"));
        templates.push_back(LoadTemplate<C_ScrollBar>("widgets/hscroll.wgt"));
        templates.push_back(LoadTemplate<C_TextBox>("widgets/textbox.wgt"));
        templates.push_back(LoadTemplate<C_Widget>("widgets/checkbox.wgt"));
        templates.push_back(LoadTemplate<C_ScrollBar>("widgets/vscroll.wgt"));
        const char* captions[] = {"Velmora", "", "a much longer line than the box can show",
                                  "one\ntwo\nthree\nfour\nfive\nsix"};
        for (int i = 0; i < 24; ++i) {
            C_Widget& from = *templates[std::size_t(i) % templates.size()];
            C_Widget* clone = AddClone(Page(), from,
                                       Place(float(i % 4) * 50, float(i / 4) * 24, 56, 30, 0x00,
                                             0x33));
            clone->SetCaption(captions[i % 4]);
            if (i == 14)
                clone->visible = 0;
        }
        // A text box inside the first form's content.
        auto* form = dynamic_cast<C_Widget*>(Page()->ChildAt(0));
        ASSERT_NE(form, nullptr);
        C_Widget* inner = AddClone(form, *templates[2], Place(4, 4, 40, 20, 0x00, 0x33));
        inner->SetCaption("one\ntwo\nthree");
        // A single-line box whose area already leaves the room of the bar
        // across, hidden: the fit shows the bar without changing the room.
        if (auto* box = dynamic_cast<C_Widget*>(Page()->ChildAt(11))) {
            box->SetCaption(captions[2]);
            C_Widget* area = box->FindChild(WidgetTypes::Plain, WidgetParts::TextArea);
            ASSERT_NE(area, nullptr);
            area->rect.y2 = -16;
            for (std::uint32_t i = 0; i < area->decals[0]->layers->count; ++i)
                if (auto* text = dynamic_cast<C_Layer_Text*>(area->decals[0]->layers->At(i)))
                    text->format.align = TextAlign::SingleLine;
            if (C_Widget* across = box->FindChild(WidgetTypes::HorizontalScrollBar,
                                                  WidgetParts::TextHorizontalBar))
                across->visible = 0;
        }
        // Scroll spaces whose content outgrows them: one holds a button, one
        // a text box, so that their bars show during the passes.
        for (int i : {4, 13}) {
            auto* space = dynamic_cast<C_Widget*>(Page()->ChildAt(std::uint32_t(i)));
            ASSERT_NE(space, nullptr);
            C_Widget* content = space->FindChild(WidgetTypes::Plain, WidgetParts::ContentArea);
            ASSERT_NE(content, nullptr);
            C_Widget* held = AddClone(content, *templates[i == 4 ? 1 : 2],
                                      Place(0, 0, 90, 70, 0x00, 0x33));
            held->SetCaption(captions[3]);
        }
    }

    // Every widget of the tree in order, its APIs and the desktop's own
    // pointers (as positions in that order).
    void Collect(C_Widget* widget, std::vector<C_Widget*>& order, int depth)
    {
        if (widget == nullptr || depth > C_Desktop::MaxTreeDepth)
            return;
        order.push_back(widget);
        for (std::uint32_t i = 0; i < widget->ChildCount(); ++i)
            Collect(dynamic_cast<C_Widget*>(widget->ChildAt(i)), order, depth + 1);
    }
    std::string Snapshot()
    {
        std::vector<C_Widget*> order;
        Collect(Page(), order, 0);
        auto at = [&](const C_Widget* widget) {
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i] == widget)
                    return int(i);
            return widget == nullptr ? -1 : -2;
        };
        std::ostringstream out;
        for (C_Widget* widget : order) {
            out << int(widget->visible) << int(widget->state) << int(widget->underMouse)
                << int(widget->selected)
                << ' ';
            Put(out, widget->rect);
            Put(out, widget->working);
            Put(out, widget->placed);
            Put(out, widget->reported);
            if (auto* bar = dynamic_cast<C_ScrollBar*>(widget))
                out << std::hex << Bits(bar->value) << ',' << Bits(bar->maximum) << std::dec
                    << ' ';
            if (widget->api != nullptr) {
                Put(out, widget->api->effectiveViewport);
                Put(out, widget->api->effectiveClip);
            }
            if (widget->decals[0] != nullptr && widget->decals[0]->layers != nullptr)
                for (std::uint32_t i = 0; i < widget->decals[0]->layers->count; ++i)
                    if (auto* text =
                            dynamic_cast<C_Layer_Text*>(widget->decals[0]->layers->At(i))) {
                        const TextLayout& layout = text->layout;
                        out << std::hex << Bits(layout.measuredSize.width) << ','
                            << Bits(layout.measuredSize.height) << ','
                            << Bits(layout.boxSize.width) << ',' << Bits(layout.boxSize.height)
                            << ',' << Bits(text->origin.x) << ',' << Bits(text->origin.y)
                            << std::dec << ',' << layout.caretIndex << ' ';
                    }
            out << '\n';
        }
        out << "desktop " << at(desktop->hovered) << ' ' << at(desktop->lastHover) << ' '
            << at(desktop->captured) << ' ' << at(desktop->focus) << ' '
            << at(desktop->editWidget) << ' ' << at(desktop->pressedTarget) << ' '
            << desktop->action << '\n';
        return out.str();
    }
    std::string Frame32()
    {
        Frame();
        C_Image& image = *api->GetSurface()->FindImage(1);
        std::uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                hash = (hash ^ PixelAt(image, x, y)) * 1099511628211ull;
        return "frame " + std::to_string(hash) + '\n';
    }

    // The session: opening, frames, pointer moves and presses, typing, a
    // widget moved and a box resized, the page closed and opened again.
    // `hooks` sets the moved and open hooks, which move a widget and count
    // the calls.
    std::vector<std::string> Session(bool alongPath, bool hooks)
    {
        std::vector<std::string> states;
        BuildPage();
        desktop->measureAlongPath = alongPath;
        static int calls = 0;
        calls = 0;
        static C_Widget* moved = nullptr;
        moved = dynamic_cast<C_Widget*>(Page()->ChildAt(6));
        if (hooks) {
            desktop->hooks.onMoved = [](C_Widget*, const C_Rect&) {
                if (++calls % 5 == 0 && moved != nullptr)
                    moved->rect.x1 += 1;
            };
            desktop->hooks.onOpen = [](C_Widget* widget) {
                ++calls;
                if (widget == moved)
                    moved->rect.y1 += 2;
            };
        }
        desktop->OpenPage();
        states.push_back(Snapshot());
        states.push_back(Frame32() + Snapshot());
        for (const auto& point : {std::pair{0, 0}, {5, 5}, {60, 10}, {120, 60}, {30, 100}}) {
            Move(point.first, point.second);
            states.push_back(Snapshot());
        }
        Click(112, 60);
        Key(VirtualKeys::A);
        Key(VirtualKeys::Return);
        Key(VirtualKeys::A + 1);
        states.push_back(Frame32() + Snapshot());
        if (auto* box = dynamic_cast<C_Widget*>(Page()->ChildAt(2))) {
            box->rect.x2 = 120;
            box->rect.y2 = 70;
        }
        moved->rect.x1 += 7;
        states.push_back(Frame32() + Snapshot());
        Press(10, 30);
        Move(40, 50);
        states.push_back(Snapshot());
        Release(40, 50);
        states.push_back(Frame32() + Snapshot());
        desktop->ClosePage();
        desktop->OpenPage();
        states.push_back(Snapshot());
        states.push_back(Frame32() + Snapshot());
        states.push_back("calls " + std::to_string(calls));
        desktop->hooks.onMoved = nullptr;
        desktop->hooks.onOpen = nullptr;
        return states;
    }

    // A fresh window, desktop and fonts.
    void Restart()
    {
        TearDown();
        fonts.reset();
        SetUp();
    }

    std::vector<std::unique_ptr<C_Widget>> templates;
};

TEST_F(DesktopMeasure, MeasuresAlongThePathLeaveWhatFullWalksLeave)
{
    for (bool hooks : {false, true}) {
        const std::vector<std::string> full = Session(false, hooks);
        Restart();
        const std::vector<std::string> path = Session(true, hooks);
        Restart();
        ASSERT_EQ(full.size(), path.size());
        for (std::size_t i = 0; i < full.size(); ++i)
            EXPECT_EQ(full[i], path[i]) << "hooks " << hooks << ", state " << i;
    }
}

} // namespace
