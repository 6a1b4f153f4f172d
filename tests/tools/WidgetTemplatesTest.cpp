// The nine widget templates that the build makes, loaded as the program
// loads them, each into a fresh object of its class: their kinds and
// parts, the form's pages and buttons, the scroll bars' parts along the
// track, the text box's editable text, the zones with their actions and
// cursors, the decals of the visual states, the text layers' font, the
// image and brush layers' entries of guigfx.pak; and loads of every kind
// of truncation.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gui/ColorSource.h"
#include "gui/Decal.h"
#include "gui/Form.h"
#include "gui/LayerBrush.h"
#include "gui/LayerImage.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
#include "gui/WidgetCodes.h"
#include "render/Surface.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/Glyph.h"
#include "tools/GuiDataTestSupport.h"

namespace {

using TypePart = std::pair<std::uint16_t, std::uint16_t>;

struct TemplateCase {
    const char* file;
    std::function<C_Widget*()> make; // the class the program loads it into
    ClassId classId;
    std::uint16_t type;
    std::vector<TypePart> children; // (type, part) of every direct child, in order
};

const std::vector<TemplateCase>& Templates()
{
    using namespace WidgetTypes;
    using namespace WidgetParts;
    static const std::vector<TemplateCase> cases = {
        {"widgets/form.wgt",
         [] { return new C_Form(); },
         ClassIds::Form,
         Form,
         {{Plain, None},
          {Plain, NormalPage},
          {Plain, MinimisedPage},
          {Plain, MaximisedPage},
          {Plain, CollapsedPage}}},
        {"widgets/frame.wgt",
         [] { return new C_Form(); },
         ClassIds::Form,
         Form,
         {{Plain, None}, {Plain, NormalPage}}},
        {"widgets/button.wgt", [] { return new C_Widget(); }, ClassIds::Widget, Button, {}},
        {"widgets/option.wgt", [] { return new C_Widget(); }, ClassIds::Widget, Option, {}},
        {"widgets/checkbox.wgt", [] { return new C_Widget(); }, ClassIds::Widget, CheckBox, {}},
        {"widgets/hscroll.wgt",
         [] { return new C_ScrollBar(); },
         ClassIds::ScrollBar,
         HorizontalScrollBar,
         {{Plain, StepBack},
          {Plain, PageBack},
          {Button, Thumb},
          {Plain, PageForward},
          {Plain, StepForward}}},
        {"widgets/vscroll.wgt",
         [] { return new C_ScrollBar(); },
         ClassIds::ScrollBar,
         VerticalScrollBar,
         {{Plain, StepBack},
          {Plain, PageBack},
          {Button, Thumb},
          {Plain, PageForward},
          {Plain, StepForward}}},
        {"widgets/textbox.wgt",
         [] { return new C_TextBox(); },
         ClassIds::TextBox,
         TextBox,
         {{Plain, TextArea},
          {HorizontalScrollBar, TextHorizontalBar},
          {VerticalScrollBar, TextVerticalBar}}},
        {"widgets/scrollspace.wgt",
         [] { return new C_Widget(); },
         ClassIds::Widget,
         ScrollSpace,
         {{Plain, ContentArea},
          {HorizontalScrollBar, SpaceHorizontalBar},
          {VerticalScrollBar, SpaceVerticalBar}}},
    };
    return cases;
}

std::unique_ptr<C_Widget> LoadTemplate(const TemplateCase& c, const std::string& folder = "")
{
    std::unique_ptr<C_Widget> widget(c.make());
    const std::string file = folder + c.file;
    EXPECT_TRUE(LoadObjectFromFile(widget.get(), DataFilePath(file.c_str()).c_str())) << file;
    widget->LinkChildren();
    return widget;
}

std::unique_ptr<C_Widget> LoadTemplate(const char* file)
{
    for (const TemplateCase& c : Templates())
        if (std::string(c.file) == file)
            return LoadTemplate(c);
    ADD_FAILURE() << file;
    return nullptr;
}

std::vector<C_Layer_Zone*> ZonesOf(C_Widget& widget)
{
    std::vector<C_Layer_Zone*> zones;
    ForEachLayer(widget, [&](int slot, bool selected, C_Object& layer) {
        if (slot == WidgetStates::Normal && !selected)
            if (auto* zone = dynamic_cast<C_Layer_Zone*>(&layer))
                zones.push_back(zone);
    });
    return zones;
}

C_Rect Resolved(C_Rect rect, const C_Rect& reference)
{
    const C_Rect none;
    ResolveRect(&rect, reference, &none, &none);
    return rect;
}

std::vector<float> Numbers(const C_Rect& r) { return {r.x1, r.y1, r.x2, r.y2}; }

TEST(WidgetTemplatesTest, EveryTemplateLoadsIntoItsClassWithItsKindAndParts)
{
    for (const TemplateCase& c : Templates()) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<C_Widget> widget = LoadTemplate(c);
        EXPECT_EQ(widget->GetClassId(), c.classId);
        EXPECT_EQ(widget->type, c.type);
        EXPECT_EQ(widget->part, WidgetParts::None);
        EXPECT_EQ(widget->visible, 1);
        EXPECT_EQ(widget->id, 0u);
        ASSERT_EQ(widget->ChildCount(), c.children.size());
        for (std::uint32_t i = 0; i < c.children.size(); ++i) {
            EXPECT_EQ(widget->ChildAt(i)->type, c.children[i].first) << "child " << i;
            EXPECT_EQ(widget->ChildAt(i)->part, c.children[i].second) << "child " << i;
        }
    }
}

// A form shows the page of its state, with the buttons that leave that
// state, and hands its caption to every page.
TEST(WidgetTemplatesTest, TheFormShowsItsNormalPageAndEachPageHasItsButtons)
{
    using namespace WidgetParts;
    std::unique_ptr<C_Widget> form = LoadTemplate("widgets/form.wgt");
    auto& f = static_cast<C_Form&>(*form);
    EXPECT_EQ(f.formState, FormStates::Normal);
    EXPECT_EQ(form->ChildAt(std::uint32_t(form->pageIndex + 1)), form->FindChild(0, NormalPage));
    EXPECT_EQ(form->raiseOnClick, 1);
    EXPECT_EQ(form->activeMode, 0);

    const std::map<std::uint16_t, std::vector<std::uint16_t>> buttons = {
        {NormalPage, {CollapseButton, MinimiseButton, MaximiseButton}},
        {MinimisedPage, {RestoreButton, MaximiseButton}},
        {MaximisedPage, {MinimiseButton, RestoreButton}},
        {CollapsedPage, {RestoreButton, MinimiseButton}},
    };
    for (const auto& [part, expected] : buttons) {
        C_Widget* page = form->FindChild(0, part);
        ASSERT_NE(page, nullptr) << part;
        EXPECT_STREQ(page->caption.c_str(), form->caption.c_str()) << part;
        ASSERT_EQ(page->ChildCount(), expected.size()) << part;
        for (std::uint32_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(page->ChildAt(i)->type, WidgetTypes::Button) << part;
            EXPECT_EQ(page->ChildAt(i)->part, expected[i]) << part;
            // Title buttons leave the focus inside the form.
            EXPECT_EQ(page->ChildAt(i)->focusable, 0) << part;
        }
    }
    // The docked strip and the collapsed height come from the pages.
    const C_Widget& minimised = *form->FindChild(0, MinimisedPage);
    EXPECT_EQ(minimised.rect.anchor2, 0x33);
    EXPECT_GT(minimised.rect.x2, 100);
    EXPECT_GT(minimised.rect.y2, 20);
    const C_Widget& collapsed = *form->FindChild(0, CollapsedPage);
    EXPECT_EQ(collapsed.rect.anchor2 & 0xF0, Anchors::SizeY);
    EXPECT_EQ(collapsed.rect.y2, minimised.rect.y2);
    // Moving and resizing are allowed on the normal page only (moving also
    // on the collapsed one); the drag works on the form.
    EXPECT_EQ(form->FindChild(0, NormalPage)->movable, 1);
    EXPECT_EQ(form->FindChild(0, NormalPage)->resizable, 1);
    EXPECT_EQ(form->FindChild(0, MaximisedPage)->movable, 0);
    EXPECT_EQ(form->FindChild(0, MinimisedPage)->movable, 0);
    EXPECT_EQ(form->FindChild(0, CollapsedPage)->movable, 1);
    EXPECT_GT(form->minWidth, 0);
    EXPECT_GT(form->minHeight, 0);

    std::unique_ptr<C_Widget> frame = LoadTemplate("widgets/frame.wgt");
    EXPECT_EQ(frame->ChildAt(std::uint32_t(frame->pageIndex + 1)), frame->FindChild(0, NormalPage));
    EXPECT_EQ(frame->raiseOnClick, 0);
    EXPECT_EQ(frame->FindChild(0, NormalPage)->movable, 0);
}

// The zones of the form's normal page in a 240 x 160 form: the whole page,
// the title bar, then the four edges and four corners that resize it,
// each with the cursor of its direction.
TEST(WidgetTemplatesTest, TheFormPageZonesCoverTheTitleAndTheEdges)
{
    using namespace ZoneActions;
    using namespace ZoneCursors;
    std::unique_ptr<C_Widget> form = LoadTemplate("widgets/form.wgt");
    const C_Rect frame = AbsoluteRect(0, 0, 240, 160);
    struct Expected {
        std::uint8_t action, cursor;
        std::vector<float> rect;
    };
    const Expected expected[] = {
        {None, Arrow, {0, 0, 240, 160}},
        {Move, Arrow, {4, 4, 236, 22}},
        {ResizeTop, SizeNs, {8, 0, 232, 4}},
        {ResizeBottom, SizeNs, {8, 156, 232, 160}},
        {ResizeLeft, SizeWe, {0, 8, 4, 152}},
        {ResizeRight, SizeWe, {236, 8, 240, 152}},
        {ResizeTopLeft, SizeNwSe, {0, 0, 8, 8}},
        {ResizeTopRight, SizeNeSw, {232, 0, 240, 8}},
        {ResizeBottomLeft, SizeNeSw, {0, 152, 8, 160}},
        {ResizeBottomRight, SizeNwSe, {232, 152, 240, 160}},
    };
    std::vector<C_Layer_Zone*> zones = ZonesOf(*form->FindChild(0, WidgetParts::NormalPage));
    ASSERT_EQ(zones.size(), std::size(expected));
    for (std::size_t i = 0; i < zones.size(); ++i) {
        EXPECT_EQ(zones[i]->action, expected[i].action) << i;
        EXPECT_EQ(zones[i]->cursor, expected[i].cursor) << i;
        EXPECT_EQ(Numbers(Resolved(zones[i]->rect, frame)), expected[i].rect) << i;
    }
}

// The parts of a 160-unit bar laid out in order: the step buttons at the
// ends, the thumb at the track's start, and the page areas reaching from
// the part before them to the part after them.
TEST(WidgetTemplatesTest, ScrollBarPartsFollowEachOtherAlongTheTrack)
{
    for (const char* file : {"widgets/hscroll.wgt", "widgets/vscroll.wgt"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<C_Widget> bar = LoadTemplate(file);
        const bool horizontal = bar->type == WidgetTypes::HorizontalScrollBar;
        const C_Rect client =
            horizontal ? AbsoluteRect(0, 0, 160, 16) : AbsoluteRect(0, 0, 16, 160);
        std::vector<C_Rect> placed = LayOutChildren(*bar, client);
        // Along the bar: start and end of each part, in order.
        auto along = [horizontal](const C_Rect& r) {
            return horizontal ? std::vector<float>{r.x1, r.x2} : std::vector<float>{r.y1, r.y2};
        };
        auto across = [horizontal](const C_Rect& r) {
            return horizontal ? std::vector<float>{r.y1, r.y2} : std::vector<float>{r.x1, r.x2};
        };
        const std::vector<std::vector<float>> expected = {
            {0, 16}, {16, 15}, {15, 39}, {39, 144}, {144, 160}};
        ASSERT_EQ(placed.size(), expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(along(placed[i]), expected[i])
                << "part " << bar->ChildAt(std::uint32_t(i))->part;
            EXPECT_EQ(across(placed[i]), (std::vector<float>{0, 16}));
        }
        // The track runs from the back button's inner edge to the forward
        // button's; the thumb moves in it.
        EXPECT_EQ(along(Resolved(bar->limits, client)), (std::vector<float>{15, 145}));
        C_Widget* thumb = bar->FindChild(WidgetTypes::Button, WidgetParts::Thumb);
        EXPECT_EQ(thumb->movable, 1);
        EXPECT_EQ(thumb->rect.anchor2 & (horizontal ? 0x0F : 0xF0),
                  horizontal ? Anchors::SizeX : Anchors::SizeY);
        ASSERT_EQ(ZonesOf(*thumb).size(), 1u);
        EXPECT_EQ(ZonesOf(*thumb)[0]->action,
                  horizontal ? ZoneActions::MoveHorizontally : ZoneActions::MoveVertically);
        for (std::uint16_t part : {WidgetParts::StepBack, WidgetParts::StepForward,
                                   WidgetParts::PageBack, WidgetParts::PageForward}) {
            std::vector<C_Layer_Zone*> zones = ZonesOf(*bar->FindChild(0, part));
            ASSERT_EQ(zones.size(), 1u) << part;
            EXPECT_EQ(zones[0]->action, ZoneActions::Button) << part;
        }
    }
}

// The text area's first text layer holds the text box's caption, caret
// and scroll position; it is the only look the area has, so what is drawn
// is what editing changed. The bars wait hidden for the box's update.
TEST(WidgetTemplatesTest, TheTextBoxEditsItsCaptionInTheTextAreasFirstTextLayer)
{
    std::unique_ptr<C_Widget> widget = LoadTemplate("widgets/textbox.wgt");
    auto& box = static_cast<C_TextBox&>(*widget);
    EXPECT_EQ(box.syncScrollBars, 1);
    C_Widget* area = box.FindChild(0, WidgetParts::TextArea);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->decals[0], nullptr);
    for (int slot = 1; slot < DecalSlotCount; ++slot)
        EXPECT_EQ(area->decals[slot], nullptr) << slot;
    C_Layer_Text* text = nullptr;
    for (std::uint32_t i = 0; i < area->decals[0]->layers->count && text == nullptr; ++i)
        text = dynamic_cast<C_Layer_Text*>(area->decals[0]->layers->At(i));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->useCaption, 1);
    EXPECT_EQ(text->showCaret, 1);
    EXPECT_EQ(text->multiLine, 1);
    EXPECT_EQ(text->format.ellipsis, 0);
    // Editing scrolls by moving the origin, from 0 at the box's top left.
    EXPECT_EQ(text->origin.x, 0);
    EXPECT_EQ(text->origin.y, 0);
    EXPECT_EQ(text->origin.anchor, 0);
    ASSERT_EQ(ZonesOf(*area).size(), 1u);
    EXPECT_EQ(ZonesOf(*area)[0]->action, ZoneActions::PlaceCaret);
    EXPECT_EQ(area->focusable, 1);
    // The update sets the far corners of the area and the bars to -16 or 0
    // from the right and bottom edges.
    for (C_Widget* part : {area, box.FindChild(16, WidgetParts::TextHorizontalBar),
                           box.FindChild(17, WidgetParts::TextVerticalBar)}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->rect.anchor2, Anchors::Right | Anchors::Bottom) << part->name.c_str();
    }
    EXPECT_EQ(box.FindChild(16, WidgetParts::TextHorizontalBar)->visible, 0);
    EXPECT_EQ(box.FindChild(17, WidgetParts::TextVerticalBar)->visible, 0);
}

TEST(WidgetTemplatesTest, ZonesHaveKnownActionsAndCursorsAndLiveInTheNormalDecal)
{
    for (const TemplateCase& c : Templates()) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<C_Widget> widget = LoadTemplate(c);
        ForEachWidget(widget.get(), [](C_Widget& w) {
            ForEachLayer(w, [&](int slot, bool selected, C_Object& layer) {
                auto* zone = dynamic_cast<C_Layer_Zone*>(&layer);
                if (zone == nullptr)
                    return;
                // The hit test takes zones from the normal decal's list only.
                EXPECT_TRUE(slot == WidgetStates::Normal && !selected) << w.name.c_str();
                EXPECT_LE(zone->action, ZoneActions::PlaceCaret) << w.name.c_str();
                EXPECT_GE(zone->cursor, ZoneCursors::AppStarting) << w.name.c_str();
                EXPECT_LE(zone->cursor, ZoneCursors::Wait) << w.name.c_str();
            });
        });
    }
}

// What is pressed like a button has a button zone over all of it and a
// look for every state the desktop gives it; option buttons and check
// boxes show their mark only in the lists drawn while selected.
TEST(WidgetTemplatesTest, ClickableWidgetsHaveALookForEveryState)
{
    const std::map<std::uint16_t, std::uint32_t> markOf = {
        {WidgetTypes::Option, GuiGfxIndexOf("option.dot")},
        {WidgetTypes::CheckBox, GuiGfxIndexOf("check.mark")}};
    for (const TemplateCase& c : Templates()) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<C_Widget> widget = LoadTemplate(c);
        ForEachWidget(widget.get(), [&](C_Widget& w) {
            bool button = false;
            for (C_Layer_Zone* zone : ZonesOf(w))
                button = button || zone->action == ZoneActions::Button;
            const bool page = w.part == WidgetParts::PageBack || w.part == WidgetParts::PageForward;
            if (!button || page)
                return;
            ASSERT_EQ(ZonesOf(w).size(), 1u) << w.name.c_str();
            EXPECT_EQ(Numbers(ZonesOf(w)[0]->rect), (std::vector<float>{0, 0, 0, 0}));
            EXPECT_EQ(ZonesOf(w)[0]->rect.anchor2, Anchors::Right | Anchors::Bottom);
            for (int slot : {WidgetStates::Normal, WidgetStates::Inactive, WidgetStates::Pressed,
                             WidgetStates::Hover})
                EXPECT_NE(w.decals[slot], nullptr) << w.name.c_str() << " slot " << slot;
            const bool boxed = w.type == WidgetTypes::Option || w.type == WidgetTypes::CheckBox;
            if (!boxed)
                return;
            const std::uint32_t mark = markOf.at(w.type);
            for (int slot : {WidgetStates::Normal, WidgetStates::Inactive, WidgetStates::Pressed,
                             WidgetStates::Hover}) {
                ASSERT_NE(w.decals[slot]->selectedLayers, nullptr) << slot;
                int inLayers = 0, inSelected = 0;
                for (auto [list, count] : {std::pair{w.decals[slot]->layers, &inLayers},
                                           std::pair{w.decals[slot]->selectedLayers, &inSelected}})
                    for (std::uint32_t i = 0; i < list->count; ++i)
                        if (auto* image = dynamic_cast<C_Layer_Image*>(list->At(i)))
                            *count += image->imageIndex == mark;
                EXPECT_EQ(inLayers, 0) << slot;
                EXPECT_EQ(inSelected, 1) << slot;
            }
        });
    }
}

// Text layers show captions in "MS Sans Serif", fonts.pak's second font,
// at size 10 with a default font type's tag, in a variant every glyph has.
TEST(WidgetTemplatesTest, TextLayersShowCaptionsInMsSansSerif)
{
    C_Collection fonts;
    ASSERT_TRUE(LoadObjectFromFile(&fonts, DataFilePath("fonts.pak").c_str()));
    const std::int32_t face = fonts.IndexOfName("MS Sans Serif");
    ASSERT_EQ(face, 1);
    const C_Glyph* glyph = static_cast<C_Font*>(fonts.At(std::uint32_t(face)))->FindGlyph('A');
    ASSERT_NE(glyph, nullptr);
    int textLayers = 0;
    for (const TemplateCase& c : Templates()) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<C_Widget> widget = LoadTemplate(c);
        ForEachWidget(widget.get(), [&](C_Widget& w) {
            ForEachLayer(w, [&](int, bool, C_Object& layer) {
                auto* text = dynamic_cast<C_Layer_Text*>(&layer);
                if (text == nullptr)
                    return;
                ++textLayers;
                EXPECT_STREQ(text->fontType.face.c_str(), "MS Sans Serif");
                EXPECT_EQ(text->fontType.size, 10.0f);
                EXPECT_EQ(text->fontType.variant, 0);
                EXPECT_EQ(text->useCaption, 1);
                EXPECT_EQ(text->textSource, ColorOwn);
                EXPECT_EQ(text->textColor.alpha, 1.0f);
                bool found = false;
                for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                    const C_BitmapGlyph& variant = *glyph->VariantAt(v);
                    found = found ||
                        (variant.size == 10 && variant.variant == 0 &&
                         variant.style == text->fontType.StyleCode());
                }
                EXPECT_TRUE(found) << w.name.c_str();
            });
        });
    }
    EXPECT_GT(textLayers, 20);
    fonts.DestroyAll();
}

// Image and brush layers address guigfx.pak by index: every index names a
// surface, the kept name is the name of that place in the index table, the
// source rectangle lies inside the image, and the layer is drawn opaque.
TEST(WidgetTemplatesTest, ImageAndBrushLayersNameGuiGfxEntries)
{
    C_Collection graphics;
    ASSERT_TRUE(LoadObjectFromFile(&graphics, DataFilePath("guigfx.pak").c_str()));
    std::set<std::uint32_t> used;
    for (const TemplateCase& c : Templates()) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<C_Widget> widget = LoadTemplate(c);
        ForEachWidget(widget.get(), [&](C_Widget& w) {
            ForEachLayer(w, [&](int slot, bool, C_Object& layer) {
                std::uint32_t index = 0;
                const C_Rect* source = nullptr;
                const C_String* name = nullptr;
                float opacity = 0;
                if (auto* image = dynamic_cast<C_Layer_Image*>(&layer)) {
                    index = image->imageIndex, source = &image->source, name = &image->imageName;
                    opacity = image->opacity;
                } else if (auto* brush = dynamic_cast<C_Layer_Brush*>(&layer)) {
                    index = brush->imageIndex, source = &brush->source, name = &brush->imageName;
                    opacity = brush->opacity;
                    EXPECT_LE(brush->fillModeX, 1);
                    EXPECT_LE(brush->fillModeY, 1);
                } else {
                    return;
                }
                used.insert(index);
                ASSERT_LT(index, graphics.count) << w.name.c_str() << " slot " << slot;
                auto* surface = dynamic_cast<C_Surface*>(graphics.At(index));
                ASSERT_NE(surface, nullptr) << index;
                ASSERT_LT(index, std::size(GuiGfxEntries));
                EXPECT_STREQ(name->c_str(), GuiGfxEntries[index].name) << index;
                EXPECT_TRUE(0 <= source->x1 && source->x1 < source->x2 &&
                            source->x2 <= float(surface->width) && 0 <= source->y1 &&
                            source->y1 < source->y2 && source->y2 <= float(surface->height))
                    << name->c_str() << " " << source->x1 << "," << source->y1 << "," << source->x2
                    << "," << source->y2;
                EXPECT_GT(opacity, 0.0f) << w.name.c_str();
                EXPECT_LE(opacity, 1.0f) << w.name.c_str();
            });
        });
    }
    // Every image of the collection is used by some template.
    EXPECT_EQ(used.size(), graphics.count);
    graphics.DestroyAll();
}

// Walks what a damaged file left behind the way painting and hit testing
// would: every widget, decal and layer.
int TouchTree(C_Widget* root)
{
    int layers = 0;
    ForEachWidget(root, [&](C_Widget& w) {
        ForEachLayer(w, [&](int, bool, C_Object& layer) { layers += layer.GetClassId() != 0; });
    });
    return layers;
}

// Every truncation of every template loads without a fault into its class.
// An empty file fails; the whole file loads with all its layers.
TEST(WidgetTemplatesTruncationTest, EveryTruncationLoadsCleanly)
{
    for (const TemplateCase& c : Templates()) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> bytes = ReadFileBytes(DataFilePath(c.file));
        ASSERT_GT(bytes.size(), 64u);
        std::unique_ptr<C_Widget> whole = LoadTemplate(c);
        const int wholeLayers = TouchTree(whole.get());
        std::set<std::size_t> lengths;
        for (std::size_t length = 0; length < 48; ++length)
            lengths.insert(length);
        constexpr std::size_t Points = 150;
        for (std::size_t i = 1; i <= Points; ++i)
            lengths.insert(bytes.size() * i / Points - (i % 3));
        lengths.insert(bytes.size());
        for (std::size_t length : lengths) {
            std::unique_ptr<C_Widget> widget(c.make());
            C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(length));
            const bool loaded = widget->Load(stream, 0);
            ReleaseStream(stream);
            if (length < 2) {
                EXPECT_FALSE(loaded) << length; // no whole class id
            }
            widget->LinkChildren();
            const int layers = TouchTree(widget.get());
            if (length == bytes.size()) {
                EXPECT_TRUE(loaded);
                EXPECT_EQ(layers, wholeLayers);
            }
        }
    }
}

} // namespace

// The dark theme's templates come from the same builder code: the same
// trees of widgets with the same rectangles, decals and kinds of layers;
// only colours (and so the bytes) differ.
void ExpectSameTree(C_Widget& light, C_Widget& dark, const std::string& path)
{
    SCOPED_TRACE(path);
    EXPECT_STREQ(light.name.c_str(), dark.name.c_str());
    EXPECT_EQ(light.type, dark.type);
    EXPECT_EQ(light.part, dark.part);
    EXPECT_EQ(SavedBytes(light.rect), SavedBytes(dark.rect));
    EXPECT_EQ(SavedBytes(light.clientRect), SavedBytes(dark.clientRect));
    for (std::size_t slot = 0; slot < std::size(light.decals); ++slot) {
        const C_Decal* a = light.decals[slot];
        const C_Decal* b = dark.decals[slot];
        ASSERT_EQ(a == nullptr, b == nullptr) << "decal " << slot;
        if (a == nullptr)
            continue;
        const std::uint32_t count = a->layers != nullptr ? a->layers->count : 0;
        ASSERT_EQ(count, b->layers != nullptr ? b->layers->count : 0) << "decal " << slot;
        for (std::uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(a->layers->At(i)->GetClassId(), b->layers->At(i)->GetClassId())
                << "decal " << slot << " layer " << i;
    }
    ASSERT_EQ(light.ChildCount(), dark.ChildCount());
    for (std::uint32_t i = 0; i < light.ChildCount(); ++i)
        ExpectSameTree(*light.ChildAt(i), *dark.ChildAt(i),
                       path + "/" + light.ChildAt(i)->name.c_str());
}

TEST(WidgetTemplatesTest, TheDarkThemesTemplatesAreTheSameTreesInOtherColours)
{
    for (const TemplateCase& c : Templates()) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<C_Widget> light = LoadTemplate(c);
        std::unique_ptr<C_Widget> dark = LoadTemplate(c, "themes/dark/");
        ExpectSameTree(*light, *dark, light->name.c_str());
        // Every template but the frame, which draws images only, stores
        // colours of its own.
        if (std::string(c.file) != "widgets/frame.wgt") {
            EXPECT_NE(SavedBytes(*light), SavedBytes(*dark)) << "the dark colours are its own";
        }
    }
}
