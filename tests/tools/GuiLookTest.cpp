// The look of the built GUI data: every template is cloned, placed and
// drawn into a frame of the in-memory backend with the fonts and the GUI
// graphics of the build, decal by decal the way the desktop paints a tree,
// in each of its visual states; and every image of "guigfx.pak" is drawn
// at its own size and enlarged. The tests check that each look draws,
// that captions come out in text, and that the selected looks add their
// mark. With VELMORA_GUI_PNG_DIR set, every sheet is also written there
// as a PNG, to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "gui/Decal.h"
#include "gui/DecalFrame.h"
#include "gui/Form.h"
#include "gui/GuiDrawContext.h"
#include "gui/LayerDrawing.h"
#include "gui/LayerText.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
#include "image/Image.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/Glyph.h"
#include "text/TextFormat.h"
#include "tools/GuiDataTestSupport.h"
#include "png/PngFile.h"

namespace {

constexpr int SheetWidth = 800;
constexpr int SheetHeight = 600;
// The demo's background, light steel blue.
const C_Color Background(176, 196, 222);
constexpr std::uint32_t BackgroundPixel = 0xFFB0C4DEu;

C_Rect Box(float x, float y, float width, float height)
{
    return C_Rect(x, y, width, height, 0x00, 0x33, C_Vector2D());
}

C_Rect Intersect(const C_Rect& a, const C_Rect& b)
{
    return AbsoluteRect(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
                        std::min(a.y2, b.y2));
}

// Lays out and paints a widget tree in frame coordinates as the desktop
// does: each widget resolved in its parent's client area against its
// visible neighbours, drawn with the decal of its state (the inactive one
// for an inactive widget at rest), its children clipped to its client
// area; a paged widget shows its page and, unless it is a minimised or
// collapsed form, its child 0 in the page's content rectangle.
class TreePainter {
public:
    TreePainter(C_GraphicApi* api, const GuiDrawContext& context)
        : api_(api)
        , context_(context)
    {
    }

    void Paint(C_Widget* root, const C_Rect& area)
    {
        root->LinkChildren();
        clip_ = area;
        PaintWidget(root, area, C_Rect(), NextNeighbour(nullptr, 0, area));
        api_->ResetClip();
    }

private:
    // The first visible sibling after index i resolved against the
    // reference, or the reference's bottom-right corner.
    static C_Rect NextNeighbour(C_Widget* parent, std::uint32_t i, const C_Rect& reference)
    {
        const C_Rect none;
        for (std::uint32_t j = i + 1; parent != nullptr && j < parent->ChildCount(); ++j) {
            C_Widget* sibling = parent->ChildAt(j);
            if (sibling != nullptr && sibling->visible == 1) {
                C_Rect next = sibling->rect;
                ResolveRect(&next, reference, &none, &none);
                return next;
            }
        }
        C_Rect corner(0, 0, 0, 0, 0x11, 0x11, C_Vector2D());
        ResolveRect(&corner, reference, &none, &none);
        return corner;
    }

    static C_Decal* ChosenDecal(const C_Widget& widget)
    {
        std::int32_t slot = widget.state;
        if (slot == WidgetStates::Normal && widget.inactive == 1 &&
            widget.decals[WidgetStates::Inactive] != nullptr)
            slot = WidgetStates::Inactive;
        if (slot < 0 || slot >= DecalSlotCount || widget.decals[slot] == nullptr)
            slot = WidgetStates::Normal;
        return widget.decals[slot];
    }

    void PaintWidget(C_Widget* widget, const C_Rect& reference, const C_Rect& previous,
                     const C_Rect& next)
    {
        if (widget == nullptr || widget->visible != 1)
            return;
        C_Rect placed = widget->rect;
        ResolveRect(&placed, reference, &previous, &next);
        widget->placed = placed;
        if (C_Decal* decal = ChosenDecal(*widget))
            decal->Draw(context_, api_, placed, widget->selected, widget);

        const C_Rect none;
        C_Rect client = widget->clientRect;
        ResolveRect(&client, placed, &none, &none);
        const C_Rect outerClip = clip_;
        clip_ = Intersect(clip_, client);
        api_->SetClip(clip_);
        if (widget->pageIndex == -1) {
            C_Rect before;
            for (std::uint32_t i = 0; i < widget->ChildCount(); ++i) {
                C_Widget* child = widget->ChildAt(i);
                if (child == nullptr || child->visible != 1)
                    continue;
                PaintWidget(child, client, before, NextNeighbour(widget, i, client));
                before = child->placed;
            }
        } else {
            PaintPaged(widget, client);
        }
        clip_ = outerClip;
        api_->SetClip(clip_);
    }

    void PaintPaged(C_Widget* widget, const C_Rect& client)
    {
        const C_Rect none;
        const C_Rect corner = NextNeighbour(nullptr, 0, client);
        C_Widget* page = widget->ChildAt(std::uint32_t(widget->pageIndex + 1));
        if (page != nullptr)
            PaintWidget(page, client, none, corner);
        auto* form = dynamic_cast<C_Form*>(widget);
        const bool folded = form != nullptr &&
            (form->formState == FormStates::Minimised || form->formState == FormStates::Collapsed);
        C_Widget* content = widget->ChildAt(0);
        if (content == nullptr || folded)
            return;
        if (page != nullptr)
            content->rect = page->contentRect;
        PaintWidget(content, client, none, corner);
    }

    C_GraphicApi* api_;
    const GuiDrawContext& context_;
    C_Rect clip_;
};

// Marks the whole tree inactive, as the activity pass does for a window
// that has lost the focus.
void MakeInactive(C_Widget* root)
{
    ForEachWidget(root, [](C_Widget& widget) { widget.inactive = 1; });
}

class GuiLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMemoryBackend(1280, 1024);
        window_ = std::make_unique<C_Window>();
        window_->geometry = C_Rect(0, 0, 200, 200, 0, 0, C_Vector2D());
        window_->Open();
        api_ = std::make_unique<C_GraphicApi>();
        api_->SetMode(SheetWidth, SheetHeight, 32, 0, 0, 0);
        api_->SetPlacement(0x22, 0x22, 0);
        api_->Attach(&window_->target);
        api_->Start();
        ASSERT_TRUE(LoadObjectFromFile(&fonts_, DataFilePath("fonts.pak").c_str()));
        ASSERT_TRUE(LoadObjectFromFile(&graphics_, DataFilePath("guigfx.pak").c_str()));
        binding_.reset(api_->CreateBinding());
        for (C_Collection* resources : {&fonts_, &graphics_}) {
            for (std::uint32_t i = 0; i < resources->count; ++i) {
                auto* resource = static_cast<C_Resource*>(resources->At(i));
                resource->Bind(binding_.get());
                resource->Prepare();
            }
        }
        context_.fonts = &fonts_;
        context_.graphics = &graphics_;
        context_.desktopApi = api_.get();
        api_->BeginFrame();
        api_->Clear(Background);
    }
    void TearDown() override
    {
        api_->EndFrame();
        // Device copies go back to the API before it goes.
        fonts_.DestroyAll();
        graphics_.DestroyAll();
        api_->Stop();
        api_.reset();
        window_.reset();
    }

    // A clone of the template file, loaded into an object of class W.
    template <typename W> std::unique_ptr<C_Widget> Clone(const char* file)
    {
        W loaded;
        EXPECT_TRUE(LoadObjectFromFile(&loaded, DataFilePath(file).c_str())) << file;
        return std::unique_ptr<C_Widget>(static_cast<C_Widget*>(loaded.Clone()));
    }

    // Paints the widget in the box and returns the pixels it changed there.
    int Paint(C_Widget* widget, const C_Rect& box)
    {
        widget->rect = box;
        C_Rect at = box;
        const C_Rect none;
        ResolveRect(&at, AbsoluteRect(0, 0, SheetWidth, SheetHeight), &none, &none);
        TreePainter(api_.get(), context_)
            .Paint(widget, AbsoluteRect(0, 0, SheetWidth, SheetHeight));
        return CountNot(BackgroundPixel, at);
    }

    std::uint32_t Pixel(int x, int y) const
    {
        const C_Image& image = *api_->GetSurface()->FindImage(1);
        return *reinterpret_cast<const std::uint32_t*>(
                   image.pixels + std::ptrdiff_t(image.height - 1 - y) * image.pitch + 4 * x) |
            0xFF000000u;
    }
    int CountNot(std::uint32_t value, const C_Rect& area) const
    {
        int count = 0;
        for (int y = int(area.y1); y < int(area.y2); ++y)
            for (int x = int(area.x1); x < int(area.x2); ++x)
                count += Pixel(x, y) != value;
        return count;
    }
    // Pixels dark enough to be text ink, inactive grey included (every
    // channel below 0xA0): faces, fields and the background are lighter.
    int CountInk(const C_Rect& area) const
    {
        int count = 0;
        for (int y = int(area.y1); y < int(area.y2); ++y) {
            for (int x = int(area.x1); x < int(area.x2); ++x) {
                std::uint32_t p = Pixel(x, y);
                count += (p >> 16 & 0xFF) < 0xA0 && (p >> 8 & 0xFF) < 0xA0 && (p & 0xFF) < 0xA0;
            }
        }
        return count;
    }
    std::uint64_t Checksum(const C_Rect& area) const
    {
        std::uint64_t sum = 0;
        for (int y = int(area.y1); y < int(area.y2); ++y)
            for (int x = int(area.x1); x < int(area.x2); ++x)
                sum = sum * 1000003u + Pixel(x, y);
        return sum;
    }

    void WriteSheet(const char* name)
    {
        const char* directory = std::getenv("VELMORA_GUI_PNG_DIR");
        if (directory == nullptr || *directory == '\0')
            return;
        std::string path = std::string(directory) + "/" + name + ".png";
        EXPECT_TRUE(WritePng(*api_->GetSurface()->FindImage(1), path.c_str())) << path;
    }

    std::unique_ptr<C_Window> window_;
    std::unique_ptr<C_GraphicApi> api_;
    std::unique_ptr<ResourceBinding> binding_;
    C_Collection fonts_;
    C_Collection graphics_;
    GuiDrawContext context_;
};

struct StateRow {
    const char* label;
    std::int32_t state;
    bool inactive;
};
constexpr StateRow StateRows[] = {
    {"normal", WidgetStates::Normal, false},
    {"hover", WidgetStates::Hover, false},
    {"pressed", WidgetStates::Pressed, false},
    {"inactive", WidgetStates::Normal, true},
};

void SetLook(C_Widget* widget, const StateRow& row)
{
    widget->state = row.state;
    if (row.inactive)
        MakeInactive(widget);
}

TEST_F(GuiLookTest, ButtonsDrawTheirFaceAndCaptionInEveryState)
{
    const char* captions[] = {"Button", "OK", "Cancel"};
    const float widths[] = {75, 60, 120};
    float y = 20;
    for (const StateRow& row : StateRows) {
        float x = 20;
        for (int i = 0; i < 3; ++i) {
            auto button = Clone<C_Widget>("widgets/button.wgt");
            button->SetCaption(captions[i]);
            SetLook(button.get(), row);
            const float height = i == 2 ? 30 : 23;
            EXPECT_GT(Paint(button.get(), Box(x, y, widths[i], height)), widths[i] * height * 0.9)
                << row.label;
            EXPECT_GT(CountInk(AbsoluteRect(x + 3, y + 3, x + widths[i] - 3, y + height - 3)), 10)
                << row.label << " " << captions[i];
            x += widths[i] + 20;
        }
        y += 45;
    }
    WriteSheet("button");
}

// Both kinds at the demo's size (200 x 36), unselected and selected, in
// every state; one sheet each.
TEST_F(GuiLookTest, OptionsAndCheckBoxesShowTheirMarkOnlyWhenSelected)
{
    struct Kind {
        const char* file;
        const char* caption;
        const char* sheet;
    };
    const Kind kinds[] = {{"widgets/option.wgt", "Low Velmora", "option"},
                          {"widgets/checkbox.wgt", "Show the lights", "checkbox"}};
    for (const Kind& kind : kinds) {
        api_->Clear(Background);
        float y = 20;
        for (const StateRow& row : StateRows) {
            std::uint64_t marks[2] = {};
            for (int selected = 0; selected < 2; ++selected) {
                auto widget = Clone<C_Widget>(kind.file);
                widget->SetCaption(kind.caption);
                widget->selected = std::uint8_t(selected);
                SetLook(widget.get(), row);
                const float left = 20 + float(selected) * 220;
                EXPECT_GT(Paint(widget.get(), Box(left, y, 200, 36)), 100) << kind.file;
                EXPECT_GT(CountInk(AbsoluteRect(left + 20, y, left + 200, y + 36)), 20)
                    << kind.file << " " << row.label;
                marks[selected] = Checksum(AbsoluteRect(left, y + 8, left + 18, y + 28));
            }
            EXPECT_NE(marks[0], marks[1]) << kind.file << " " << row.label;
            y += 46;
        }
        WriteSheet(kind.sheet);
    }
}

// The demo's page: the two options at the bottom left, placed as the demo
// places them (the second one 37 pixels right of the first).
TEST_F(GuiLookTest, DemoOptionsSitAtTheBottomLeft)
{
    C_Widget page;
    page.rect = AbsoluteRect(0, 0, SheetWidth, SheetHeight);
    page.clientRect = C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D());
    page.visible = 1;
    const char* labels[] = {"Low Velmora", "High Velmora"};
    for (int i = 0; i < 2; ++i) {
        C_Widget* option = Clone<C_Widget>("widgets/option.wgt").release();
        option->SetCaption(labels[i]);
        option->name.Assign(i == 0 ? "Option1" : "Option2");
        option->rect = C_Rect(37, -9, 200, 36, i == 0 ? 0x10 : 0x18, 0x33, C_Vector2D(0, 0, 0x10));
        option->flag1 = 1;
        option->visible = 1;
        option->selected = i == 0;
        page.AddChild(option);
    }
    TreePainter(api_.get(), context_).Paint(&page, AbsoluteRect(0, 0, SheetWidth, SheetHeight));
    EXPECT_GT(CountInk(AbsoluteRect(37, 555, 237, 591)), 20);
    EXPECT_GT(CountInk(AbsoluteRect(274, 555, 474, 591)), 20);
    WriteSheet("demo");
}

TEST_F(GuiLookTest, ScrollBarsDrawTrackButtonsAndThumb)
{
    float x = 20;
    for (const StateRow& row : StateRows) {
        auto horizontal = Clone<C_ScrollBar>("widgets/hscroll.wgt");
        auto vertical = Clone<C_ScrollBar>("widgets/vscroll.wgt");
        for (C_Widget* bar : {horizontal.get(), vertical.get()}) {
            if (row.inactive)
                MakeInactive(bar);
            // The state goes to a step button and to the thumb.
            if (C_Widget* step = bar->FindChild(0, WidgetParts::StepForward))
                step->state = row.state;
            if (C_Widget* thumb = bar->FindChild(1, WidgetParts::Thumb))
                thumb->state = row.state;
        }
        EXPECT_GT(Paint(horizontal.get(), Box(x, 20, 160, 16)), 160 * 16 * 0.9) << row.label;
        EXPECT_GT(Paint(vertical.get(), Box(x, 60, 16, 160)), 160 * 16 * 0.9) << row.label;
        // A held page area darkens.
        horizontal->FindChild(0, WidgetParts::PageForward)->state = WidgetStates::Pressed;
        Paint(horizontal.get(), Box(x, 240, 160, 16));
        x += 190;
    }
    WriteSheet("scroll");
}

TEST_F(GuiLookTest, TextBoxesShowTheirTextInTheField)
{
    const char* text = "A text box wraps its caption at the edge of the field and scrolls it.";
    float x = 20;
    for (bool inactive : {false, true}) {
        auto box = Clone<C_TextBox>("widgets/textbox.wgt");
        box->SetCaption(text);
        if (inactive)
            MakeInactive(box.get());
        EXPECT_GT(Paint(box.get(), Box(x, 20, 160, 64)), 160 * 64 * 0.9);
        EXPECT_GT(CountInk(AbsoluteRect(x + 2, 22, x + 158, 82)), 50);
        // With the vertical bar shown, as the box's update shows it.
        auto scrolled = Clone<C_TextBox>("widgets/textbox.wgt");
        scrolled->SetCaption(text);
        if (inactive)
            MakeInactive(scrolled.get());
        scrolled->FindChild(0, WidgetParts::TextArea)->rect.x2 = -16;
        scrolled->FindChild(17, WidgetParts::TextVerticalBar)->visible = 1;
        EXPECT_GT(Paint(scrolled.get(), Box(x, 100, 160, 48)), 160 * 48 * 0.9);
        x += 200;
    }
    WriteSheet("textbox");
}

TEST_F(GuiLookTest, ScrollSpacesFrameTheirContent)
{
    auto space = Clone<C_Widget>("widgets/scrollspace.wgt");
    auto bare = Clone<C_Widget>("widgets/scrollspace.wgt");
    for (C_Widget* bar : {space->FindChild(16, WidgetParts::SpaceHorizontalBar),
                          space->FindChild(17, WidgetParts::SpaceVerticalBar)})
        bar->visible = 1;
    C_Widget* content = space->FindChild(0, WidgetParts::ContentArea);
    content->rect.x2 = -16;
    content->rect.y2 = -16;
    space->FindChild(16, WidgetParts::SpaceHorizontalBar)->rect.x2 = -16;
    space->FindChild(17, WidgetParts::SpaceVerticalBar)->rect.y2 = -16;
    for (int i = 0; i < 4; ++i) {
        C_Widget* button = Clone<C_Widget>("widgets/button.wgt").release();
        button->rect = Box(10, 10 + 30 * float(i), 90, 23);
        button->SetCaption(("Item " + std::to_string(i + 1)).c_str());
        space->AddChild(button);
    }
    EXPECT_GT(Paint(bare.get(), Box(20, 20, 200, 150)), 200 * 150 * 0.9);
    EXPECT_GT(Paint(space.get(), Box(260, 20, 200, 150)), 200 * 150 * 0.9);
    EXPECT_GT(CountInk(AbsoluteRect(272, 32, 360, 160)), 40);
    WriteSheet("scrollspace");
}

// A form in each of its states, with a button in its content; the frame
// template as a panel with an option in it.
TEST_F(GuiLookTest, FormsShowThePageOfTheirState)
{
    struct FormCase {
        std::uint8_t state;
        std::uint16_t page;
        bool inactive;
        C_Rect box;
    };
    const FormCase cases[] = {
        {FormStates::Normal, WidgetParts::NormalPage, false, Box(20, 20, 240, 160)},
        {FormStates::Normal, WidgetParts::NormalPage, true, Box(280, 20, 240, 160)},
        {FormStates::Maximised, WidgetParts::MaximisedPage, false, Box(540, 20, 240, 160)},
        {FormStates::Minimised, WidgetParts::MinimisedPage, false, Box(20, 200, 160, 26)},
        {FormStates::Collapsed, WidgetParts::CollapsedPage, false, Box(280, 200, 240, 26)},
        {FormStates::Collapsed, WidgetParts::CollapsedPage, true, Box(540, 200, 240, 26)},
    };
    for (const FormCase& c : cases) {
        auto form = Clone<C_Form>("widgets/form.wgt");
        static_cast<C_Form*>(form.get())->formState = c.state;
        C_Widget* page = form->FindChild(0, c.page);
        ASSERT_NE(page, nullptr);
        for (std::uint32_t i = 0; i < form->ChildCount(); ++i) {
            if (form->ChildAt(i) == page)
                form->pageIndex = std::int32_t(i) - 1;
        }
        C_Widget* button = Clone<C_Widget>("widgets/button.wgt").release();
        button->rect = C_Rect(-85, -33, 75, 23, 0x11, 0x33, C_Vector2D());
        button->SetCaption("Apply");
        form->AddChild(button);
        if (c.inactive)
            MakeInactive(form.get());
        // The title bar shows the caption: it changes with it.
        const C_Rect title =
            AbsoluteRect(c.box.x1 + 4, c.box.y1 + 4, c.box.x1 + 120, c.box.y1 + 22);
        form->SetCaption("");
        Paint(form.get(), c.box);
        const std::uint64_t untitled = Checksum(title);
        form->SetCaption("Velmora settings");
        EXPECT_GT(Paint(form.get(), c.box), c.box.x2 * c.box.y2 * 0.9f);
        EXPECT_NE(Checksum(title), untitled) << int(c.state);
    }
    auto frame = Clone<C_Form>("widgets/frame.wgt");
    C_Widget* option = Clone<C_Widget>("widgets/option.wgt").release();
    option->rect = Box(8, 8, 150, 24);
    option->SetCaption("Inside a frame");
    option->selected = 1;
    frame->AddChild(option);
    EXPECT_GT(Paint(frame.get(), Box(20, 260, 200, 120)), 200 * 120 * 0.9);
    EXPECT_GT(CountInk(AbsoluteRect(48, 268, 180, 292)), 20);
    WriteSheet("form");
}

// --- Caption placement, measured on the glyphs the text drawing places.

// One glyph as the text drawing hands it to its page: the variant it shows,
// the pen position it stands at and its baseline.
struct PlacedGlyph {
    const C_Font* font;
    const C_BitmapGlyph* variant;
    float penLeft;
    float baseline;
    float advance;
};

// Every variant of the fonts by the page and the corner of its image.
using VariantsByImage = std::map<std::tuple<const C_Surface*, int, int>,
                                 std::pair<const C_Font*, const C_BitmapGlyph*>>;

VariantsByImage* recordedVariants = nullptr;
std::vector<PlacedGlyph>* recordedGlyphs = nullptr;

bool RecordGlyph(C_Surface* source, const C_Rect* sourceRect, const C_Rect*, const C_Rect*,
                 const C_Vector2D& position, float, DrawParams* params)
{
    auto found = recordedVariants->find({source, int(sourceRect->x1), int(sourceRect->y1)});
    if (found == recordedVariants->end())
        return true;
    const auto [font, variant] = found->second;
    // The blit centres the scaled image on the position; the image starts
    // s x origin.x right of the pen and s x origin.y above the baseline.
    const float sx = params->scale.x, sy = params->scale.y;
    recordedGlyphs->push_back({font, variant,
                               position.x - (params->hotspot.x + variant->origin.x) * sx,
                               position.y - (params->hotspot.y - variant->origin.y) * sy,
                               std::trunc(variant->advance.x * sx)});
    return true;
}

// The height of the capitals (the top of "H" above the baseline) of the
// variant's size and style.
float CapitalHeight(const C_Font& font, const C_BitmapGlyph& like)
{
    const C_Glyph* capital = font.FindGlyph('H');
    for (std::uint32_t v = 0; capital != nullptr && v < capital->variants->count; ++v) {
        const C_BitmapGlyph* variant = capital->VariantAt(v);
        if (variant->size == like.size && variant->style == like.style)
            return variant->origin.y;
    }
    return 0;
}

// Paints every template with captions of every width in every look and
// measures each caption line the text drawing lays out, from the glyphs
// it places: its capitals' middle lies on the middle of the caption's box
// (within half a pixel, the rounding of an odd height); a centred caption
// is centred between the box's edges, and the box on the widget (a pressed
// look moves it by a pixel); a left-aligned one starts at the box's left
// edge. A caption too wide for its box ends in dots inside it.
TEST_F(GuiLookTest, CaptionsAreCentredInTheirBoxes)
{
    VariantsByImage variants;
    for (std::uint32_t f = 0; f < fonts_.count; ++f) {
        auto* font = static_cast<C_Font*>(fonts_.At(f));
        for (std::uint32_t g = 0; g < font->glyphs->count; ++g) {
            const auto* glyph = static_cast<const C_Glyph*>(font->glyphs->At(g));
            for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                const C_BitmapGlyph* variant = glyph->VariantAt(v);
                variants.insert(
                    {{font->PageAt(variant->page), int(variant->rect.x1), int(variant->rect.y1)},
                     {font, variant}});
            }
        }
    }
    recordedVariants = &variants;

    struct TemplateFile {
        const char* file;
        std::function<std::unique_ptr<C_Widget>(const char*)> clone;
    };
    auto plain = [this](const char* f) { return Clone<C_Widget>(f); };
    auto form = [this](const char* f) { return Clone<C_Form>(f); };
    auto bar = [this](const char* f) { return Clone<C_ScrollBar>(f); };
    auto textBox = [this](const char* f) { return Clone<C_TextBox>(f); };
    const TemplateFile files[] = {
        {"widgets/form.wgt", form},         {"widgets/frame.wgt", form},
        {"widgets/button.wgt", plain},      {"widgets/option.wgt", plain},
        {"widgets/checkbox.wgt", plain},    {"widgets/hscroll.wgt", bar},
        {"widgets/vscroll.wgt", bar},       {"widgets/textbox.wgt", textBox},
        {"widgets/scrollspace.wgt", plain},
    };
    // Short, wider than half of most boxes (the repeating button's), and too
    // wide for any of them.
    const char* const captions[] = {"OK", "Hold to repeat",
                                    "A caption far too wide for the box it is shown in"};
    const float widths[] = {75, 120, 200};
    const float heights[] = {20, 23, 36};

    int measured = 0, cut = 0, centred = 0;
    for (const TemplateFile& file : files) {
        for (const char* caption : captions) {
            for (float width : widths) {
                for (float height : heights) {
                    for (const StateRow& row : StateRows) {
                        SCOPED_TRACE(std::string(file.file) + " \"" + caption + "\" " +
                                     std::to_string(int(width)) + " x " +
                                     std::to_string(int(height)) + " " + row.label);
                        std::unique_ptr<C_Widget> widget = file.clone(file.file);
                        // Forms need room for their title bar and frame.
                        const bool framed = dynamic_cast<C_Form*>(widget.get()) != nullptr;
                        const C_Rect box = Box(20, 20, framed ? width + 100 : width,
                                               framed ? height + 60 : height);
                        widget->SetCaption(caption);
                        ForEachWidget(widget.get(), [&](C_Widget& w) {
                            w.state = row.state;
                            w.placed = AbsoluteRect(1, 1, 0, 0);
                        });
                        if (row.inactive)
                            MakeInactive(widget.get());
                        api_->Clear(Background);
                        Paint(widget.get(), box);

                        ForEachWidget(widget.get(), [&](C_Widget& w) {
                            if (w.placed.x2 <= w.placed.x1)
                                return; // not painted (a page of another state)
                            std::int32_t slot = w.state;
                            if (slot == WidgetStates::Normal && w.inactive == 1 &&
                                w.decals[WidgetStates::Inactive] != nullptr)
                                slot = WidgetStates::Inactive;
                            if (w.decals[slot] == nullptr)
                                slot = WidgetStates::Normal;
                            C_Decal* decal = w.decals[slot];
                            if (decal == nullptr || decal->layers == nullptr)
                                return;
                            C_Collection* layers =
                                w.selected != 0 && decal->selectedLayers != nullptr
                                ? decal->selectedLayers
                                : decal->layers;
                            const DecalFrame frame = ComputeDecalFrame(w.placed, decal->margins);
                            for (std::uint32_t i = 0; i < layers->count; ++i) {
                                auto* text = dynamic_cast<C_Layer_Text*>(layers->At(i));
                                // The edited text of a text box starts at its top.
                                if (text == nullptr || text->useCaption != 1 ||
                                    text->showCaret != 0)
                                    continue;
                                std::vector<PlacedGlyph> glyphs;
                                recordedGlyphs = &glyphs;
                                for (std::uint32_t f = 0; f < fonts_.count; ++f) {
                                    auto* font = static_cast<C_Font*>(fonts_.At(f));
                                    for (std::uint32_t p = 0; p < font->pages->count; ++p)
                                        font->PageAt(std::int32_t(p))->drawHandler = RecordGlyph;
                                }
                                DrawLayer(context_, api_.get(), text, frame, &w);
                                for (std::uint32_t f = 0; f < fonts_.count; ++f) {
                                    auto* font = static_cast<C_Font*>(fonts_.At(f));
                                    for (std::uint32_t p = 0; p < font->pages->count; ++p)
                                        font->PageAt(std::int32_t(p))->drawHandler = nullptr;
                                }
                                recordedGlyphs = nullptr;
                                ASSERT_FALSE(glyphs.empty()) << w.name.c_str();

                                C_Rect area = text->rect;
                                const C_Rect none;
                                ResolveRect(&area, frame, &none, &none);
                                float left = 65536, right = -65536;
                                for (const PlacedGlyph& g : glyphs) {
                                    EXPECT_EQ(g.baseline, glyphs[0].baseline) << "one line";
                                    left = std::min(left, g.penLeft);
                                    right = std::max(right, g.penLeft + g.advance);
                                }
                                const float capitals =
                                    CapitalHeight(*glyphs[0].font, *glyphs[0].variant);
                                ASSERT_GT(capitals, 0);
                                const float middle = (area.y1 + area.y2) / 2;
                                EXPECT_LE(std::fabs(glyphs[0].baseline - capitals / 2 - middle),
                                          0.5f)
                                    << w.name.c_str() << " baseline " << glyphs[0].baseline;
                                EXPECT_GE(left, area.x1) << w.name.c_str();
                                EXPECT_LE(right, area.x2) << w.name.c_str();
                                // Centred across however the layer asks for it.
                                const bool across = text->format.align == TextAlign::Centre ||
                                    (text->blockAnchor & 0x0F) == Anchors::CentreX ||
                                    (text->origin.anchor & 0x0F) == Anchors::CentreX;
                                if (across) {
                                    EXPECT_LE(
                                        std::fabs((left + right) / 2 - (area.x1 + area.x2) / 2),
                                        0.5f)
                                        << w.name.c_str() << " line " << left << " to " << right
                                        << " in " << area.x1 << " to " << area.x2;
                                    EXPECT_LE(std::fabs((area.x1 + area.x2) / 2 -
                                                        (w.placed.x1 + w.placed.x2) / 2),
                                              1.0f);
                                    EXPECT_LE(std::fabs(middle - (w.placed.y1 + w.placed.y2) / 2),
                                              1.0f);
                                    ++centred;
                                } else {
                                    EXPECT_LE(std::fabs(left - area.x1), 0.5f) << w.name.c_str();
                                }
                                cut += glyphs.size() < std::strlen(caption);
                                ++measured;
                            }
                        });
                    }
                }
            }
        }
    }
    recordedVariants = nullptr;
    // Buttons, the form buttons' faces hold no caption; options, check
    // boxes and both forms' titles do.
    EXPECT_GT(measured, 0);
    EXPECT_GT(centred, 0);
    EXPECT_GT(cut, 0);
}

// Every image of the collection at its own size and four times enlarged,
// on the window face.
TEST_F(GuiLookTest, EveryGuiImageDraws)
{
    api_->Clear(C_Color(233, 236, 240));
    float x = 10, y = 10, rowHeight = 0;
    for (std::uint32_t i = 0; i < graphics_.count; ++i) {
        auto* surface = static_cast<C_Surface*>(graphics_.At(i));
        const float w = float(surface->width), h = float(surface->height);
        if (x + w * 5 + 20 > SheetWidth) {
            x = 10;
            y += rowHeight + 12;
            rowHeight = 0;
        }
        const C_Rect source = AbsoluteRect(0, 0, w, h);
        DrawParams params;
        params.hotspot = C_Vector2D(0, 0, 0);
        EXPECT_TRUE(api_->DrawImage(surface, &source, C_Vector2D(x, y, 0x44), 0, &params));
        params.scale = C_Vector2D(4, 4);
        EXPECT_TRUE(api_->DrawImage(surface, &source, C_Vector2D(x + w + 6, y, 0x44), 0, &params));
        EXPECT_GT(CountNot(0xFFE9ECF0u, AbsoluteRect(x, y, x + w, y + h)), 0) << i;
        x += w * 5 + 20;
        rowHeight = std::max(rowHeight, h * 4);
    }
    WriteSheet("guigfx");
}

} // namespace
