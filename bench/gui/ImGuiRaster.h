// ImGuiRaster: a software rasteriser for Dear ImGui's draw lists, the GUI
// peer's drawing: every command's triangles into a 32-bit 0x00RRGGBB frame
// with ImGui's blend (source alpha over), clipped to the command's
// rectangle. Axis-aligned quads of one colour are filled as rectangles,
// quads that map the font atlas one texel to one pixel are blended as
// glyph images, and every other triangle is scanned with its colours and
// atlas coordinates interpolated. Benchmark code; one thread.
#pragma once

#include <cstdint>

struct ImDrawData;

class ImGuiRaster {
public:
    // The frame to draw into (rows of `pitch` pixels) and the font atlas
    // as 8-bit coverage, which must outlive the rasteriser.
    ImGuiRaster(std::uint32_t* frame, int width, int height, int pitch, const std::uint8_t* atlas,
                int atlasWidth, int atlasHeight);

    void Draw(const ImDrawData& data);

private:
    struct Vertex {
        float x, y, u, v;
        std::uint32_t colour; // ImGui's 0xAABBGGRR
    };
    struct Clip {
        int left, top, right, bottom; // right and bottom exclusive
    };

    bool DrawQuad(const Vertex* q, const Clip& clip);
    void FillRect(int left, int top, int right, int bottom, std::uint32_t colour);
    void BlendGlyph(int left, int top, int right, int bottom, int u, int v, std::uint32_t colour);
    void DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const Clip& clip);

    std::uint32_t* frame_;
    int width_, height_, pitch_;
    const std::uint8_t* atlas_;
    int atlasWidth_, atlasHeight_;
};
