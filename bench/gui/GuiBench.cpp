// The desktop's per-frame work in an 800 x 600 frame: layout, position pass
// and paint of the demo's page (two option buttons), of the same with a
// widget whose list holds a million child slots, and of pages of 50 to
// 3200 widgets cloned from the nine built templates, beside Dear ImGui
// building and drawing as many (ImGuiPeer.cpp) and the clear of the same
// frame (memset of its bytes) measured in the same run; and the opening of
// a page. Items are frames (page openings).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gui/Desktop.h"
#include "gui/Form.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "render/draw/FramedImageMemo.h"
#include "text/Font.h"

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;
constexpr int ClonedWidgets = 200;

std::string DataPath(const char* name) { return std::string(VELMORA_DEMO_DIR) + "/" + name; }

template <typename W> std::unique_ptr<C_Widget> LoadTemplate(const char* name)
{
    std::unique_ptr<C_Widget> widget(new W());
    LoadObjectFromFile(widget.get(), DataPath(name).c_str());
    return widget;
}

// A running desktop in an 800 x 600 window of the in-memory backend, with
// the built GUI graphics and fonts bound to the window's API, as the demo
// sets it up.
class GuiScene {
public:
    GuiScene()
    {
        InstallMemoryBackend(1280, 1024);
        window.borderless = 1;
        window.geometry = C_Rect(0, 0, FrameWidth, FrameHeight, 0, 0, C_Vector2D());
        window.Open();
        window.target.window = &window;
        api.SetMode(FrameWidth, FrameHeight, 32, 0, 1, 0);
        api.SetPlacement(0, 0, 0);
        api.Attach(&window.target);
        api.Start();
        LoadObjectFromFile(&fonts, DataPath("fonts.pak").c_str());
        auto* graphics = new C_Collection();
        LoadObjectFromFile(graphics, DataPath("guigfx.pak").c_str());
        ResourceBinding* binding = api.CreateBinding();
        for (std::uint32_t i = 0; i < fonts.count; ++i)
            if (auto* font = dynamic_cast<C_Font*>(fonts.At(i))) {
                font->Bind(binding);
                font->Prepare();
            }
        for (std::uint32_t i = 0; i < graphics->count; ++i)
            if (auto* resource = dynamic_cast<C_Resource*>(graphics->At(i)))
                resource->Bind(binding);
        delete binding;
        desktop.Install(&api);
        desktop.graphics = graphics;
        desktop.fonts = &fonts;
        desktop.CreatePage();
        desktop.Start();
    }
    ~GuiScene()
    {
        desktop.ClosePage();
        desktop.Free();
        desktop.Init();
        api.Stop();
        fonts.DestroyAll();
    }
    bool Ready() { return fonts.count > 0 && desktop.graphics->count > 0; }

    void Frame(bool paint = true)
    {
        desktop.Layout();
        desktop.PositionPass(desktop.page);
        if (paint)
            desktop.Paint();
    }

    C_Window window;
    C_GraphicApi api;
    C_Collection fonts;
    C_Desktop desktop;
};

C_Widget* AddAt(C_Widget* page, C_Widget& from, float x, float y, float width, float height)
{
    auto* clone = dynamic_cast<C_Widget*>(from.Clone());
    clone->rect = C_Rect(x, y, width, height, 0x00, 0x33, C_Vector2D());
    clone->visible = 1;
    clone->SetCaption("Velmora");
    page->AddChild(clone);
    return clone;
}

void RunFrames(benchmark::State& state, GuiScene& scene, bool paint = true)
{
    if (!scene.Ready()) {
        state.SkipWithError("the built data files are missing");
        return;
    }
    scene.desktop.OpenPage();
    scene.Frame();
    for (auto _ : state)
        scene.Frame(paint);
    state.SetItemsProcessed(state.iterations());
}

// The demo's page: "Low Velmora" and "High Velmora" above the bottom edge.
void BM_DemoPage(benchmark::State& state)
{
    GuiScene scene;
    auto option = LoadTemplate<C_Widget>("widgets/option.wgt");
    C_Widget* page = scene.desktop.page;
    C_Widget* low = AddAt(page, *option, 37, -9, 200, 36);
    low->rect.anchor1 = 0x10;
    low->rect.hotspot = C_Vector2D(0, 0, 0x10);
    low->selected = 1;
    C_Widget* high = AddAt(page, *option, 37, -9, 200, 36);
    high->rect.anchor1 = 0x18;
    high->rect.hotspot = C_Vector2D(0, 0, 0x10);
    RunFrames(state, scene);
}
BENCHMARK(BM_DemoPage)->Unit(benchmark::kMicrosecond);

// The demo's page with a third widget whose child list holds a million
// slots, all empty but the last, as a damaged template of a megabyte can
// make it (every slot of a loaded count stands for a byte of its file):
// the walks pass the runs of empty slots in bulk. Peer: the demo page.
void BM_DemoPageWithEmptySlots(benchmark::State& state)
{
    constexpr std::uint32_t Slots = 1u << 20;
    GuiScene scene;
    auto option = LoadTemplate<C_Widget>("widgets/option.wgt");
    C_Widget* page = scene.desktop.page;
    C_Widget* low = AddAt(page, *option, 37, -9, 200, 36);
    low->rect.anchor1 = 0x10;
    low->rect.hotspot = C_Vector2D(0, 0, 0x10);
    low->selected = 1;
    C_Widget* high = AddAt(page, *option, 37, -9, 200, 36);
    high->rect.anchor1 = 0x18;
    high->rect.hotspot = C_Vector2D(0, 0, 0x10);
    auto* holder = new C_Widget();
    InitWidget(holder, "Holder", C_Rect(10, 10, 100, 20, 0x00, 0x33, C_Vector2D()),
               C_Rect(0, 0, 0, 0, 0x00, 0x22, C_Vector2D()));
    holder->children = new C_Collection();
    for (std::uint32_t i = 0; i + 1 < Slots; ++i)
        holder->children->Insert(i, nullptr);
    auto* last = new C_Widget();
    InitWidget(last, "Last", C_Rect(0, 0, 10, 10, 0x00, 0x33, C_Vector2D()),
               C_Rect(0, 0, 0, 0, 0x00, 0x22, C_Vector2D()));
    holder->children->Insert(Slots, last);
    page->AddChild(holder);
    state.counters["slots"] = double(Slots);
    state.SetLabel("peers: BM_DemoPage");
    RunFrames(state, scene);
}
BENCHMARK(BM_DemoPageWithEmptySlots)->Unit(benchmark::kMicrosecond);

// Clones of the nine templates in turn, in a grid of 160 x 60 cells (the
// 51st widget lands in the first cell again).
void AddWidgets(GuiScene& scene, int count,
                const std::vector<std::unique_ptr<C_Widget>>& templates)
{
    constexpr int Columns = 5;
    constexpr float CellWidth = 160, CellHeight = 60;
    for (int i = 0; i < count; ++i) {
        const int cell = i % (Columns * 10);
        AddAt(scene.desktop.page, *templates[i % templates.size()], (cell % Columns) * CellWidth,
              (cell / Columns) * CellHeight, CellWidth - 4, CellHeight - 4);
    }
}

std::vector<std::unique_ptr<C_Widget>> LoadTemplates()
{
    std::vector<std::unique_ptr<C_Widget>> templates;
    templates.push_back(LoadTemplate<C_Form>("widgets/form.wgt"));
    templates.push_back(LoadTemplate<C_Form>("widgets/frame.wgt"));
    templates.push_back(LoadTemplate<C_Widget>("widgets/button.wgt"));
    templates.push_back(LoadTemplate<C_Widget>("widgets/option.wgt"));
    templates.push_back(LoadTemplate<C_Widget>("widgets/checkbox.wgt"));
    templates.push_back(LoadTemplate<C_ScrollBar>("widgets/hscroll.wgt"));
    templates.push_back(LoadTemplate<C_ScrollBar>("widgets/vscroll.wgt"));
    templates.push_back(LoadTemplate<C_TextBox>("widgets/textbox.wgt"));
    templates.push_back(LoadTemplate<C_Widget>("widgets/scrollspace.wgt"));
    return templates;
}

// `count` clones of the templates; `paint` false measures the layout and
// position passes alone.
void Widgets(benchmark::State& state, int count, bool paint)
{
    GuiScene scene;
    AddWidgets(scene, count, LoadTemplates());
    state.counters["widgets"] = double(count);
    RunFrames(state, scene, paint);
}

// Layout, position pass and paint of 50 to 3200 widgets, beside Dear ImGui
// building and drawing as many (ImGuiPeer.cpp).
void BM_Widgets_Velmora(benchmark::State& state)
{
    Widgets(state, int(state.range(0)), true);
    state.SetLabel("peers: BM_Widgets_ImGui/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_Widgets_Velmora)->Arg(50)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredWidgets(benchmark::State& state) { Widgets(state, ClonedWidgets, true); }
BENCHMARK(BM_TwoHundredWidgets)->Unit(benchmark::kMicrosecond);

// The same with every framed image drawn afresh, beside the kept
// recordings the paint replays otherwise.
void BM_TwoHundredWidgetsAfresh(benchmark::State& state)
{
    const bool saved = UseFramedImageMemo;
    UseFramedImageMemo = false;
    Widgets(state, ClonedWidgets, true);
    UseFramedImageMemo = saved;
}
BENCHMARK(BM_TwoHundredWidgetsAfresh)->Unit(benchmark::kMicrosecond);

// Layout and position pass alone of the same 50 to 3200 widgets.
void BM_WidgetsLayoutOnly(benchmark::State& state) { Widgets(state, int(state.range(0)), false); }
BENCHMARK(BM_WidgetsLayoutOnly)
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Arg(3200)
    ->Unit(benchmark::kMicrosecond);

void BM_TwoHundredWidgetsLayoutOnly(benchmark::State& state)
{
    Widgets(state, ClonedWidgets, false);
}
BENCHMARK(BM_TwoHundredWidgetsLayoutOnly)->Unit(benchmark::kMicrosecond);

// Opening a page of 200 or 3200 widgets (links, layout, position pass and
// the open walk); the page is closed again outside the timing.
void BM_OpenPage(benchmark::State& state)
{
    GuiScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("the built data files are missing");
        return;
    }
    const int count = int(state.range(0));
    AddWidgets(scene, count, LoadTemplates());
    for (auto _ : state) {
        if (!scene.desktop.OpenPage())
            state.SkipWithError("the page did not open");
        state.PauseTiming();
        scene.desktop.ClosePage();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["widgets"] = double(count);
}
BENCHMARK(BM_OpenPage)->Arg(200)->Arg(3200)->Unit(benchmark::kMicrosecond);

// The peer: clearing the same frame, 800 x 600 x 4 bytes.
void BM_FrameClear(benchmark::State& state)
{
    std::vector<std::uint8_t> frame(std::size_t(FrameWidth) * FrameHeight * 4);
    for (auto _ : state) {
        std::memset(frame.data(), 0x80, frame.size());
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameClear)->Unit(benchmark::kMicrosecond);

} // namespace
