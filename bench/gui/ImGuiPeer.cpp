// The GUI's peer: Dear ImGui building widgets comparable to the nine
// templates' (buttons, options, check boxes, horizontal and vertical bars,
// text boxes, forms, frames and scroll spaces with captions), the same
// number in the same grid of cells as the Velmora cases, and its draw
// lists rasterised in software into an 800 x 600 frame of 32-bit pixels
// (ImGuiRaster). A frame is ImGui's NewFrame, the widgets, Render and the
// rasterising. Items are frames.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ImGuiRaster.h"

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;
constexpr int Columns = 5;
constexpr int Cells = Columns * 10;
constexpr float CellWidth = 160, CellHeight = 60;
constexpr float CaptionPixels = 10; // the templates' captions: size 10

class ImGuiScene {
public:
    ImGuiScene()
    {
        IMGUI_CHECKVERSION();
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(FrameWidth, FrameHeight);
        io.DeltaTime = 1.0f / 60;
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        // The rasteriser reads each command's vertex offset, so a draw list
        // may pass 65,536 vertices.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        // One texel a pixel, glyphs on whole pixels: every glyph is a
        // rectangle of the atlas copied one to one.
        ImFontConfig config;
        config.OversampleH = config.OversampleV = 1;
        config.PixelSnapH = true;
        if (io.Fonts->AddFontFromFileTTF(VELMORA_CAPTION_FACE_FILE, CaptionPixels, &config) ==
            nullptr) {
            std::fprintf(stderr, "cannot load %s\n", VELMORA_CAPTION_FACE_FILE);
            std::abort();
        }
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::intptr_t(1)));
        // ImGui's cheapest drawing: no anti-aliased fringes, no rounding.
        ImGuiStyle& style = ImGui::GetStyle();
        style.AntiAliasedLines = false;
        style.AntiAliasedLinesUseTex = false;
        style.AntiAliasedFill = false;
        style.WindowRounding = style.ChildRounding = style.FrameRounding = 0;
        style.PopupRounding = style.ScrollbarRounding = style.GrabRounding = style.TabRounding = 0;
        style.Colors[ImGuiCol_ChildBg] = ImVec4(0.2f, 0.25f, 0.3f, 1.0f);
        frame.assign(std::size_t(FrameWidth) * FrameHeight, 0x808080u);
        raster = std::make_unique<ImGuiRaster>(frame.data(), FrameWidth, FrameHeight, FrameWidth,
                                               pixels, width, height);
    }
    ~ImGuiScene() { ImGui::DestroyContext(context); }

    // One frame of `count` widgets, the nine kinds in turn, in the cells.
    void Frame(int count)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(FrameWidth, FrameHeight));
        ImGui::Begin("Page", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
        for (int i = 0; i < count; ++i) {
            const int cell = i % Cells;
            ImGui::PushID(i);
            ImGui::SetCursorPos(ImVec2(float(cell % Columns) * CellWidth,
                                       float(cell / Columns) * CellHeight));
            Widget(i % 9, i);
            ImGui::PopID();
        }
        ImGui::End();
        ImGui::Render();
        raster->Draw(*ImGui::GetDrawData());
    }

private:
    void Widget(int kind, int i)
    {
        const ImVec2 size(CellWidth - 4, CellHeight - 4);
        switch (kind) {
        case 0: // form: a panel with its caption
        case 1: // frame
            ImGui::BeginChild("panel", size, true, ImGuiWindowFlags_NoScrollbar);
            ImGui::TextUnformatted("Velmora");
            ImGui::EndChild();
            break;
        case 2: ImGui::Button("Velmora", size); break;
        case 3: ImGui::RadioButton("Velmora", i % 2 == 0); break;
        case 4: ImGui::Checkbox("Velmora", &checked[i % 2]); break;
        case 5:
            ImGui::SetNextItemWidth(size.x);
            ImGui::SliderFloat("##across", &value, 0, 1, "");
            break;
        case 6: ImGui::VSliderFloat("##down", size, &value, 0, 1, ""); break;
        case 7: ImGui::InputTextMultiline("##text", text, sizeof text, size); break;
        case 8: // scroll space: a panel with both bars
            ImGui::BeginChild("space", size, true,
                              ImGuiWindowFlags_AlwaysVerticalScrollbar |
                                  ImGuiWindowFlags_AlwaysHorizontalScrollbar);
            ImGui::TextUnformatted("Velmora");
            ImGui::EndChild();
            break;
        }
    }

    ImGuiContext* context = nullptr;
    std::vector<std::uint32_t> frame;
    std::unique_ptr<ImGuiRaster> raster;
    bool checked[2] = {true, false};
    float value = 0.3f;
    char text[64] = "Velmora";
};

void BM_Widgets_ImGui(benchmark::State& state)
{
    ImGuiScene scene;
    const int count = int(state.range(0));
    // The first frames create the windows and settle their sizes.
    for (int i = 0; i < 3; ++i)
        scene.Frame(count);
    for (auto _ : state)
        scene.Frame(count);
    state.SetItemsProcessed(state.iterations());
    state.counters["widgets"] = double(count);
}
BENCHMARK(BM_Widgets_ImGui)->Arg(50)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

} // namespace
