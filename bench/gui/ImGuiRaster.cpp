/*
 * Draws Dear ImGui's draw lists into a frame of 32-bit pixels on the processor. Draw turns each
 * command into a clip rectangle kept inside the frame and vertices in pixel and texel units, then
 * offers index groups shaped like rectangles to DrawQuad and gives the rest to DrawTriangle. Both
 * light a pixel when its centre is inside the shape, so they agree on edges. The atlas holds one
 * coverage byte a texel, which scales the vertex alpha before blending. Commands are drawn in list
 * order, since later ones blend over earlier ones.
 */
#include "ImGuiRaster.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using std::uint32_t;

// ImGui's 0xAABBGGRR as the frame's 0x00RRGGBB.
inline uint32_t FrameColour(uint32_t c)
{
    // Red and blue change places and alpha is dropped: 0x80FF2010 becomes 0x001020FF. Callers take
    // the alpha from the ImGui colour first.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// d + (s - d) * a / 255 per channel, two channels at a time, rounded as
// (x + 128 + (x >> 8)) >> 8 rounds x / 255.
inline uint32_t Blend(uint32_t s, uint32_t d, uint32_t a)
{
    const uint32_t na = 255 - a;
    // Red and blue share one word because a channel's sum is at most 255 * 255 + 128 = 65153,
    // which cannot carry into its neighbour. With s = 200, d = 100, a = 128 the sum is 38428;
    // adding its high byte 150 and shifting gives 150.
    uint32_t rb = (s & 0xFF00FF) * a + (d & 0xFF00FF) * na + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = (s & 0xFF00) * a + (d & 0xFF00) * na + 0x8000;
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return rb | g;
}

// One attribute over the triangle: value = a + b x + c y.
struct Plane {
    float a, b, c;
    float At(float x, float y) const { return a + b * x + c * y; }
};

Plane PlaneOf(float x0, float y0, float f0, float x1, float y1, float f1, float x2, float y2,
              float f2, float inverseDet)
{
    Plane p;
    // Cramer's rule on the differences from vertex 0; inverseDet must come from the same vertex
    // order. Values 0, 8, 6 at (0,0), (4,0), (0,2) have determinant 8, so b = 2, c = 3, a = 0.
    p.b = ((f1 - f0) * (y2 - y0) - (f2 - f0) * (y1 - y0)) * inverseDet;
    p.c = ((f2 - f0) * (x1 - x0) - (f1 - f0) * (x2 - x0)) * inverseDet;
    p.a = f0 - p.b * x0 - p.c * y0;
    return p;
}

// One colour over a row, four pixels a step where SSE2 is there: each
// channel (s * a + d * (255 - a) + 128) / 255 with the same rounding.
void BlendRow(uint32_t* row, int count, uint32_t s, uint32_t a)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The source's share is the same for the whole row, so it is multiplied once. The 16-bit lanes
    // hold unsigned values up to 65153, which is why the shifts below are logical.
    const __m128i source = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(s)), zero),
                                           _mm_set1_epi16(short(a)));
    const __m128i keep = _mm_set1_epi16(short(255 - a)), half = _mm_set1_epi16(128);
    for (; x + 4 <= count; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep),
                                                 source),
                                   half);
        __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep),
                                                 source),
                                   half);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        // The mask clears the top byte as Blend does, so pixels from the vector steps and from the
        // tail are identical.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                         _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0xFFFFFF)));
    }
#endif
    // Takes the last pixels, or the whole row without SSE2: a count of 10 leaves two here.
    for (; x < count; ++x)
        row[x] = Blend(s, row[x], a);
}

} // namespace

// Frame and atlas are borrowed and must outlive the rasteriser. The pitch counts pixels, not
// bytes.
ImGuiRaster::ImGuiRaster(uint32_t* frame, int width, int height, int pitch,
                         const std::uint8_t* atlas, int atlasWidth, int atlasHeight)
    : frame_(frame)
    , width_(width)
    , height_(height)
    , pitch_(pitch)
    , atlas_(atlas)
    , atlasWidth_(atlasWidth)
    , atlasHeight_(atlasHeight)
{
}

void ImGuiRaster::Draw(const ImDrawData& data)
{
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0)
                continue;
            // Rounds outwards to whole pixels, then cuts to the frame: 10.3 to 20.2 becomes 10 to
            // 21, right end excluded. The drawing methods rely on this for staying inside the
            // frame.
            Clip clip{std::max(0, int(std::floor(cmd.ClipRect.x - data.DisplayPos.x))),
                      std::max(0, int(std::floor(cmd.ClipRect.y - data.DisplayPos.y))),
                      std::min(width_, int(std::ceil(cmd.ClipRect.z - data.DisplayPos.x))),
                      std::min(height_, int(std::ceil(cmd.ClipRect.w - data.DisplayPos.y)))};
            if (clip.left >= clip.right || clip.top >= clip.bottom)
                continue;
            // Indices count from the command's own vertex offset, so narrow indices can serve a
            // long vertex list.
            const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
            // With positions in pixels and u, v in texels, DrawQuad can compare their sizes
            // directly.
            auto vertex = [&](ImDrawIdx i) {
                const ImDrawVert& v = vtx[i];
                return Vertex{v.pos.x - data.DisplayPos.x, v.pos.y - data.DisplayPos.y,
                              v.uv.x * float(atlasWidth_), v.uv.y * float(atlasHeight_), v.col};
            };
            const unsigned count = cmd.ElemCount;
            unsigned i = 0;
            while (i + 3 <= count) {
                // ImGui writes its rectangles as (a, a+1, a+2) (a, a+2, a+3).
                if (i + 6 <= count && idx[i + 1] == idx[i] + 1 && idx[i + 2] == idx[i] + 2 &&
                    idx[i + 3] == idx[i] && idx[i + 4] == idx[i] + 2 && idx[i + 5] == idx[i] + 3) {
                    const Vertex quad[4] = {vertex(idx[i]), vertex(ImDrawIdx(idx[i] + 1)),
                                            vertex(ImDrawIdx(idx[i] + 2)),
                                            vertex(ImDrawIdx(idx[i] + 3))};
                    // On false the index position stays put, so the first triangle is drawn below
                    // and the second on the next turn.
                    if (DrawQuad(quad, clip)) {
                        i += 6;
                        continue;
                    }
                }
                DrawTriangle(vertex(idx[i]), vertex(idx[i + 1]), vertex(idx[i + 2]), clip);
                i += 3;
            }
        }
    }
}

// An axis-aligned quad of one colour: a rectangle of that colour, or a
// glyph when its atlas area has the quad's own size. False: draw it as
// triangles.
bool ImGuiRaster::DrawQuad(const Vertex* q, const Clip& clip)
{
    const uint32_t colour = q[0].colour;
    if (!(q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x) ||
        q[1].colour != colour || q[2].colour != colour || q[3].colour != colour ||
        q[0].x > q[1].x || q[0].y > q[3].y)
        return false;
    // Pixel centres inside [x0, x1) x [y0, y1).
    const int left = int(std::ceil(q[0].x - 0.5f)), right = int(std::ceil(q[1].x - 0.5f));
    // A span from 2.0 to 5.0 covers pixels 2, 3 and 4; quads that share an edge never both draw a
    // pixel on it.
    const int top = int(std::ceil(q[0].y - 0.5f)), bottom = int(std::ceil(q[3].y - 0.5f));
    // The unclipped left and top are kept, because the glyph's texel start is measured from them.
    const int l = std::max(left, clip.left), r = std::min(right, clip.right);
    const int t = std::max(top, clip.top), b = std::min(bottom, clip.bottom);
    const bool flat = q[0].u == q[1].u && q[0].u == q[2].u && q[0].v == q[1].v && q[0].v == q[3].v;
    if (flat) {
        if (l < r && t < b) {
            const int u = std::clamp(int(q[0].u), 0, atlasWidth_ - 1);
            const int v = std::clamp(int(q[0].v), 0, atlasHeight_ - 1);
            // Rounds to nearest and keeps 255 * 255 at 255, which lets FillRect take its opaque
            // path.
            const uint32_t a = (uint32_t(atlas_[v * atlasWidth_ + u]) * (colour >> 24) + 127) / 255;
            FillRect(l, t, r, b, (a << 24) | (colour & 0xFFFFFF));
        }
        // True even when clipping leaves nothing, so the caller does not retry the quad as
        // triangles.
        return true;
    }
    const bool oneToOne = q[1].u - q[0].u == q[1].x - q[0].x && q[3].v - q[0].v == q[3].y - q[0].y &&
        q[0].u == q[3].u && q[0].v == q[1].v;
    if (!oneToOne)
        return false;
    // Clipped columns and rows move the texel start too: a quad at x = 10 clipped to 12 starts two
    // texels further in.
    if (l < r && t < b)
        BlendGlyph(l, t, r, b, int(q[0].u) + (l - left), int(q[0].v) + (t - top), colour);
    return true;
}

void ImGuiRaster::FillRect(int left, int top, int right, int bottom, uint32_t colour)
{
    const uint32_t a = colour >> 24, s = FrameColour(colour);
    if (a == 0)
        return;
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = frame_ + std::ptrdiff_t(y) * pitch_;
        if (a == 255)
            std::fill(row + left, row + right, s);
        else
            BlendRow(row + left, right - left, s, a);
    }
}

void ImGuiRaster::BlendGlyph(int left, int top, int right, int bottom, int u, int v,
                             uint32_t colour)
{
    const uint32_t ca = colour >> 24, s = FrameColour(colour);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = frame_ + std::ptrdiff_t(y) * pitch_;
        // Offset by left so that x indexes the coverage directly: x = left reads texel u.
        const std::uint8_t* coverage = atlas_ + std::ptrdiff_t(v + y - top) * atlasWidth_ + u - left;
        for (int x = left; x < right; ++x) {
            uint32_t a = coverage[x];
            if (ca != 255)
                a = (a * ca + 127) / 255;
            if (a == 255)
                row[x] = s;
            else if (a != 0)
                row[x] = Blend(s, row[x], a);
        }
    }
}

// A triangle scanned row by row at the pixel centres; one colour and one
// texel where its vertices agree, else both interpolated.
void ImGuiRaster::DrawTriangle(const Vertex& p0, const Vertex& p1, const Vertex& p2,
                               const Clip& clip)
{
    // Twice the signed area. Either winding is drawn, as the sign cancels in the planes and the
    // edges are sorted by position; zero means no area and could not be inverted.
    const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (det == 0)
        return;
    const int top = std::max(clip.top, int(std::ceil(std::min({p0.y, p1.y, p2.y}) - 0.5f)));
    const int bottom = std::min(clip.bottom, int(std::ceil(std::max({p0.y, p1.y, p2.y}) - 0.5f)));
    if (top >= bottom)
        return;
    const bool flat = p0.colour == p1.colour && p0.colour == p2.colour && p0.u == p1.u &&
        p0.u == p2.u && p0.v == p1.v && p0.v == p2.v;
    const float inverse = 1.0f / det;
    // u, v, then the colour bytes from the lowest: red, green, blue, alpha.
    Plane planes[6];
    if (!flat) {
        // Reads u and v as f[0] and f[1], so v must directly follow u in Vertex.
        const float* f0 = &p0.u;
        const float* f1 = &p1.u;
        const float* f2 = &p2.u;
        for (int k = 0; k < 2; ++k)
            planes[k] = PlaneOf(p0.x, p0.y, f0[k], p1.x, p1.y, f1[k], p2.x, p2.y, f2[k], inverse);
        for (int k = 0; k < 4; ++k)
            planes[2 + k] = PlaneOf(p0.x, p0.y, float((p0.colour >> (8 * k)) & 0xFF), p1.x, p1.y,
                                    float((p1.colour >> (8 * k)) & 0xFF), p2.x, p2.y,
                                    float((p2.colour >> (8 * k)) & 0xFF), inverse);
    }
    uint32_t flatColour = 0, flatAlpha = 0;
    if (flat) {
        const int u = std::clamp(int(p0.u), 0, atlasWidth_ - 1);
        const int v = std::clamp(int(p0.v), 0, atlasHeight_ - 1);
        flatAlpha = (uint32_t(atlas_[v * atlasWidth_ + u]) * (p0.colour >> 24) + 127) / 255;
        flatColour = FrameColour(p0.colour);
        if (flatAlpha == 0)
            return;
    }
    // The edges that cross a row, as x at the row's centre plus a step per
    // row.
    struct Edge {
        float top, bottom, x, step;
    };
    Edge edges[3];
    int edgeCount = 0;
    const Vertex* v[3] = {&p0, &p1, &p2};
    for (int e = 0; e < 3; ++e) {
        const Vertex* a = v[e];
        const Vertex* b = v[(e + 1) % 3];
        // A level edge has no step per row, and the other two edges already bound the rows.
        if (a->y == b->y)
            continue;
        if (a->y > b->y)
            std::swap(a, b);
        const float step = (b->x - a->x) / (b->y - a->y);
        // For an edge from (0,0) to (4,8) with top = 2, step is 0.5 and x starts at 2.5 * 0.5 =
        // 1.25. The start may lie beyond the edge's own ends.
        edges[edgeCount++] = {a->y, b->y, a->x + (float(top) + 0.5f - a->y) * step, step};
    }
    for (int y = top; y < bottom; ++y) {
        const float yc = float(y) + 0.5f;
        float xl = 1e30f, xr = -1e30f;
        for (int e = 0; e < edgeCount; ++e) {
            Edge& edge = edges[e];
            // Both ends count, so a centre level with a vertex may meet two edges there; minimum
            // and maximum absorb the duplicate.
            if (yc >= edge.top && yc <= edge.bottom) {
                xl = std::min(xl, edge.x);
                xr = std::max(xr, edge.x);
            }
            // Advances on rows the edge does not cross as well, since x was set for the first
            // scanned row.
            edge.x += edge.step;
        }
        const int left = std::max(clip.left, int(std::ceil(xl - 0.5f)));
        const int right = std::min(clip.right, int(std::ceil(xr - 0.5f)));
        uint32_t* row = frame_ + std::ptrdiff_t(y) * pitch_;
        if (flat) {
            // The maximum turns a row clipped to nothing into an empty fill instead of a reversed
            // range.
            if (flatAlpha == 255)
                std::fill(row + left, row + std::max(left, right), flatColour);
            else if (right > left)
                BlendRow(row + left, right - left, flatColour, flatAlpha);
            continue;
        }
        for (int x = left; x < right; ++x) {
            const float xc = float(x) + 0.5f;
            // Rounding in the planes can land just outside the atlas near an edge, hence the
            // clamp.
            const int u = std::clamp(int(planes[0].At(xc, yc)), 0, atlasWidth_ - 1);
            const int t = std::clamp(int(planes[1].At(xc, yc)), 0, atlasHeight_ - 1);
            uint32_t c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = uint32_t(std::clamp(planes[2 + k].At(xc, yc) + 0.5f, 0.0f, 255.0f));
            const uint32_t a = (uint32_t(atlas_[t * atlasWidth_ + u]) * c[3] + 127) / 255;
            // c[0] is red and goes to the top, the same exchange FrameColour makes.
            if (a != 0)
                row[x] = Blend((c[0] << 16) | (c[1] << 8) | c[2], row[x], a);
        }
    }
}
