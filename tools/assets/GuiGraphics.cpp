// "guigfx.pak": the GUI's images, painted with the framework's rectangle
// rasteriser into surfaces that hold a colour image and an 8-bit coverage
// image, then saved as one collection of surfaces. The rasteriser keeps the
// coverage up to date as it blends, so every image is built from opaque
// fills (edges, gradients row by row, pixel art) and from single pixels
// blended at the coverage of an antialiased shape.
//
// Every image is painted in the colours and metrics of the theme being
// built (Theme.h): light from the top left, one-pixel edges, an accent for
// hover and press; faces are uniform along every edge, so that the
// nine-piece drawing of the templates stays crisp at any size.
#include "tools/assets/GuiGraphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "core/Collection.h"
#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "render/raster/RectRaster.h"
#include "tools/assets/DataFiles.h"
#include "tools/assets/GuiLooks.h"
#include "tools/assets/Theme.h"

namespace {

constexpr const char* GuiGfxFileName = "guigfx.pak";

C_Color Mix(const C_Color& a, const C_Color& b, float t)
{
    return C_Color(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                   a.blue + (b.blue - a.blue) * t, 1.0f);
}

// Paints into a surface whose colour and coverage images start empty
// (coverage 0 everywhere). Coordinates are image pixels; right and bottom
// are exclusive.
class ImagePainter {
public:
    explicit ImagePainter(C_Surface* surface)
        : surface_(surface)
    {
    }

    int Width() const { return surface_->width; }
    int Height() const { return surface_->height; }

    // An opaque fill, or a blend at the opacity over what is there.
    void Fill(int left, int top, int right, int bottom, const C_Color& colour,
              float opacity = 1.0f) const
    {
        RasterFillRect(surface_, AbsoluteRect(float(left), float(top), float(right), float(bottom)),
                       colour, nullptr, nullptr, 1, opacity);
    }
    void Point(int x, int y, const C_Color& colour, float opacity = 1.0f) const
    {
        if (opacity > 0)
            Fill(x, y, x + 1, y + 1, colour, opacity);
    }
    // Rows from `top` to `bottom` (exclusive) shading from one colour to
    // the other.
    void VerticalGradient(int left, int top, int right, int bottom, const C_Color& first,
                          const C_Color& last) const
    {
        const int rows = bottom - top;
        for (int y = top; y < bottom; ++y) {
            float t = rows > 1 ? float(y - top) / float(rows - 1) : 0.0f;
            Fill(left, y, right, y + 1, Mix(first, last, t));
        }
    }
    // Pixel art: one string per row, '.' leaves the pixel empty, every
    // other character is looked up in `inks`.
    void Stamp(int left, int top, const char* const* rows, int rowCount,
               const std::function<C_Color(char)>& inks) const
    {
        for (int y = 0; y < rowCount; ++y) {
            for (int x = 0; rows[y][x] != '\0'; ++x) {
                if (rows[y][x] != '.')
                    Point(left + x, top + y, inks(rows[y][x]));
            }
        }
    }
    // An antialiased shape: every pixel blended at the share of its 4 x 4
    // sample points that `inside` accepts, in the colour of its row.
    void Shape(const std::function<bool(float x, float y)>& inside,
               const std::function<C_Color(int y)>& colourOfRow) const
    {
        constexpr int Samples = 4;
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                int hits = 0;
                for (int sy = 0; sy < Samples; ++sy)
                    for (int sx = 0; sx < Samples; ++sx)
                        hits += inside(float(x) + (float(sx) + 0.5f) / Samples,
                                       float(y) + (float(sy) + 0.5f) / Samples);
                Point(x, y, colourOfRow(y), float(hits) / float(Samples * Samples));
            }
        }
    }

private:
    C_Surface* surface_;
};

void PaintBevel(const ImagePainter& p, const BevelStyle& style)
{
    const int w = p.Width(), h = p.Height();
    p.VerticalGradient(2, 2, w - 2, h - 2, Rgb(style.faceTop), Rgb(style.faceBottom));
    p.Fill(1, 1, w - 1, 2, Rgb(style.topLeft));
    p.Fill(1, 1, 2, h - 1, Rgb(style.topLeft));
    p.Fill(1, h - 2, w - 1, h - 1, Rgb(style.bottomRight));
    p.Fill(w - 2, 1, w - 1, h - 1, Rgb(style.bottomRight));
    const C_Color border = Rgb(style.border);
    p.Fill(1, 0, w - 1, 1, border);
    p.Fill(1, h - 1, w - 1, h, border);
    p.Fill(0, 1, 1, h - 1, border);
    p.Fill(w - 1, 1, w, h - 1, border);
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        p.Point(x, y, border, style.cornerCoverage);
}

// Window frame: a dark outline, a lit inner line on the top and left and a
// shaded one on the bottom and right, then two pixels of window face.
void PaintWindowFrame(const ImagePainter& p, const Theme& theme)
{
    const int w = p.Width(), h = p.Height();
    p.Fill(0, 0, w, h, Rgb(theme.windowFace));
    p.Fill(1, 1, w - 1, 2, Rgb(theme.windowLit));
    p.Fill(1, 1, 2, h - 1, Rgb(theme.windowLit));
    p.Fill(1, h - 2, w - 1, h - 1, Rgb(theme.windowShade));
    p.Fill(w - 2, 1, w - 1, h - 1, Rgb(theme.windowShade));
    const C_Color outline = Rgb(theme.windowOutline);
    p.Fill(0, 0, w, 1, outline);
    p.Fill(0, h - 1, w, h, outline);
    p.Fill(0, 1, 1, h - 1, outline);
    p.Fill(w - 1, 1, w, h - 1, outline);
}

void PaintTitle(const ImagePainter& p, const TitleStyle& style)
{
    const int w = p.Width(), h = p.Height();
    p.Fill(0, 0, w, 1, Rgb(style.highlight));
    p.VerticalGradient(0, 1, w, h - 1, Rgb(style.top), Rgb(style.bottom));
    p.Fill(0, h - 1, w, h, Rgb(style.edge));
}

C_Color RowShade(const BoxStyle& style, int y, int top, int bottom)
{
    float t = bottom > top ? float(y - top) / float(bottom - top) : 0.0f;
    return Mix(Rgb(style.faceTop), Rgb(style.faceBottom), std::fmin(std::fmax(t, 0.0f), 1.0f));
}

// A ring of one-pixel outline around a shaded disc, centred in the image.
void PaintOptionRing(const ImagePainter& p, const BoxStyle& style)
{
    const float cx = float(p.Width()) / 2, cy = float(p.Height()) / 2;
    const float outer = cx, inner = cx - 1.0f;
    auto distance = [cx, cy](float x, float y) { return std::hypot(x - cx, y - cy); };
    p.Shape([&](float x, float y) { return distance(x, y) < inner + 0.25f; },
            [&](int y) { return RowShade(style, y, 1, p.Height() - 2); });
    p.Shape(
        [&](float x, float y) {
            float d = distance(x, y);
            return d >= inner && d < outer;
        },
        [&](int) { return Rgb(style.outline); });
}

void PaintOptionDot(const ImagePainter& p, const Theme& theme)
{
    const float cx = float(p.Width()) / 2, cy = float(p.Height()) / 2;
    const float radius = theme.optionDotRadius;
    p.Shape([&](float x, float y) { return std::hypot(x - cx, y - cy) < radius; },
            [&](int) { return Rgb(theme.markInk); });
}

// A square box: outline, then the shaded inside.
void PaintCheckBox(const ImagePainter& p, const BoxStyle& style)
{
    const int w = p.Width(), h = p.Height();
    for (int y = 1; y < h - 1; ++y)
        p.Fill(1, y, w - 1, y + 1, RowShade(style, y, 1, h - 2));
    const C_Color outline = Rgb(style.outline);
    p.Fill(0, 0, w, 1, outline);
    p.Fill(0, h - 1, w, h, outline);
    p.Fill(0, 1, 1, h - 1, outline);
    p.Fill(w - 1, 1, w, h - 1, outline);
}

float DistanceToSegment(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    float t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// A tick of two strokes, inside the box's one-pixel outline.
void PaintCheckMark(const ImagePainter& p, const Theme& theme)
{
    const float HalfWidth = theme.checkMarkHalfWidth;
    constexpr float Points[3][2] = {{3.2f, 6.4f}, {5.4f, 8.8f}, {9.8f, 3.6f}};
    p.Shape(
        [&](float x, float y) {
            float d = std::fmin(
                DistanceToSegment(x, y, Points[0][0], Points[0][1], Points[1][0], Points[1][1]),
                DistanceToSegment(x, y, Points[1][0], Points[1][1], Points[2][0], Points[2][1]));
            return d <= HalfWidth;
        },
        [&](int) { return Rgb(theme.markInk); });
}

// Pixel art in the mark ink ('#'), with 'o' for the lit side of ridges and
// 'x' for their shaded side.
C_Color Ink(const Theme& theme, char c)
{
    switch (c) {
    case 'o': return Rgb(theme.ridgeLit);
    case 'x': return Rgb(theme.ridgeShade);
    default: return Rgb(theme.markInk);
    }
}

template <int N>
void PaintArt(const ImagePainter& p, const Theme& theme, const char* const (&rows)[N])
{
    p.Stamp(0, 0, rows, N, [&theme](char c) { return Ink(theme, c); });
}

// clang-format off: one string per row of pixels.
constexpr const char* ArrowUpArt[] = {
    "...#...",
    "..###..",
    ".#####.",
    "#######",
};
constexpr const char* ArrowDownArt[] = {
    "#######",
    ".#####.",
    "..###..",
    "...#...",
};
constexpr const char* ArrowLeftArt[] = {
    "...#", "..##", ".###", "####", ".###", "..##", "...#",
};
constexpr const char* ArrowRightArt[] = {
    "#...", "##..", "###.", "####", "###.", "##..", "#...",
};
// Ridges across a horizontal thumb (vertical lines) and across a vertical
// one (horizontal lines), a lit line beside a shaded one.
constexpr const char* GripHorizontalArt[] = {
    "ox.ox.ox", "ox.ox.ox", "ox.ox.ox", "ox.ox.ox", "ox.ox.ox", "ox.ox.ox",
};
constexpr const char* GripVerticalArt[] = {
    "oooooo", "xxxxxx", "......", "oooooo", "xxxxxx", "......", "oooooo", "xxxxxx",
};
constexpr const char* GlyphMinimiseArt[] = {
    ".........", ".........", ".........", ".........",
    ".........", ".........", ".#######.", ".#######.",
};
constexpr const char* GlyphMaximiseArt[] = {
    "#########", "#########", "#.......#", "#.......#",
    "#.......#", "#.......#", "#.......#", "#########",
};
// The window behind, then the window in front over its lower left.
constexpr const char* GlyphRestoreArt[] = {
    "...######", "...######", "...#....#", "######..#",
    "######..#", "#....####", "#....#...", "######...",
};
// clang-format on

struct GuiImageRecipe {
    std::uint32_t index; // checked against the position in the table
    GuiImageInfo info;
    std::function<void(const ImagePainter&, const Theme&)> paint;
};

// Painters of the theme's style that the member names.
auto Bevel(BevelStyle Theme::*style)
{
    return [style](const ImagePainter& p, const Theme& theme) { PaintBevel(p, theme.*style); };
}
auto Title(TitleStyle Theme::*style)
{
    return [style](const ImagePainter& p, const Theme& theme) { PaintTitle(p, theme.*style); };
}
auto Ring(BoxStyle Theme::*style)
{
    return [style](const ImagePainter& p, const Theme& theme) {
        PaintOptionRing(p, theme.*style);
    };
}
auto Box(BoxStyle Theme::*style)
{
    return [style](const ImagePainter& p, const Theme& theme) { PaintCheckBox(p, theme.*style); };
}
// Pixel art is as wide as its rows and as high as their number.
template <int N>
GuiImageRecipe ArtRecipe(std::uint32_t index, const char* name, const char* const (&rows)[N])
{
    return {index, {name, std::int32_t(std::strlen(rows[0])), N},
            [&rows](const ImagePainter& p, const Theme& theme) { PaintArt(p, theme, rows); }};
}

// The table itself.
const GuiImageRecipe Recipes[] = {
    {GuiImages::FaceNormal, {"face.normal", 32, 32}, Bevel(&Theme::faceNormal)},
    {GuiImages::FaceHover, {"face.hover", 32, 32}, Bevel(&Theme::faceHover)},
    {GuiImages::FacePressed, {"face.pressed", 32, 32}, Bevel(&Theme::facePressed)},
    {GuiImages::FaceInactive, {"face.inactive", 32, 32}, Bevel(&Theme::faceInactive)},
    {GuiImages::FieldNormal, {"field.normal", 16, 16}, Bevel(&Theme::fieldNormal)},
    {GuiImages::FieldInactive, {"field.inactive", 16, 16}, Bevel(&Theme::fieldInactive)},
    {GuiImages::FrameWindow, {"frame.window", 16, 16}, PaintWindowFrame},
    {GuiImages::FramePanel, {"frame.panel", 16, 16}, Bevel(&Theme::framePanel)},
    {GuiImages::TitleActive, {"title.active", 16, 18}, Title(&Theme::titleActive)},
    {GuiImages::TitleInactive, {"title.inactive", 16, 18}, Title(&Theme::titleInactive)},
    {GuiImages::OptionRingNormal, {"option.ring.normal", 13, 13}, Ring(&Theme::boxNormal)},
    {GuiImages::OptionRingHover, {"option.ring.hover", 13, 13}, Ring(&Theme::boxHover)},
    {GuiImages::OptionRingPressed, {"option.ring.pressed", 13, 13}, Ring(&Theme::boxPressed)},
    {GuiImages::OptionRingInactive, {"option.ring.inactive", 13, 13}, Ring(&Theme::boxInactive)},
    {GuiImages::OptionDot, {"option.dot", 13, 13}, PaintOptionDot},
    {GuiImages::CheckBoxNormal, {"check.box.normal", 13, 13}, Box(&Theme::boxNormal)},
    {GuiImages::CheckBoxHover, {"check.box.hover", 13, 13}, Box(&Theme::boxHover)},
    {GuiImages::CheckBoxPressed, {"check.box.pressed", 13, 13}, Box(&Theme::boxPressed)},
    {GuiImages::CheckBoxInactive, {"check.box.inactive", 13, 13}, Box(&Theme::boxInactive)},
    {GuiImages::CheckMark, {"check.mark", 13, 13}, PaintCheckMark},
    ArtRecipe(GuiImages::ArrowLeft, "arrow.left", ArrowLeftArt),
    ArtRecipe(GuiImages::ArrowRight, "arrow.right", ArrowRightArt),
    ArtRecipe(GuiImages::ArrowUp, "arrow.up", ArrowUpArt),
    ArtRecipe(GuiImages::ArrowDown, "arrow.down", ArrowDownArt),
    {GuiImages::ScrollThumb, {"scroll.thumb", 16, 16}, Bevel(&Theme::scrollThumb)},
    ArtRecipe(GuiImages::GripHorizontal, "grip.horizontal", GripHorizontalArt),
    ArtRecipe(GuiImages::GripVertical, "grip.vertical", GripVerticalArt),
    ArtRecipe(GuiImages::GlyphMinimise, "glyph.minimise", GlyphMinimiseArt),
    ArtRecipe(GuiImages::GlyphMaximise, "glyph.maximise", GlyphMaximiseArt),
    ArtRecipe(GuiImages::GlyphRestore, "glyph.restore", GlyphRestoreArt),
};
static_assert(std::size(Recipes) == GuiImages::Count);

// A surface named after the entry with an empty colour image and an empty
// coverage image of the entry's size, painted by its recipe.
C_Surface* PaintSurface(const GuiImageRecipe& recipe, const Theme& theme)
{
    auto* surface = new C_Surface();
    surface->SetName(recipe.info.name);
    auto* colour = new C_Image();
    auto* alpha = new C_Image();
    if (!CreateImage(colour, recipe.info.width, recipe.info.height, PixelFormats::Argb8888,
                     PixelFormats::None) ||
        !CreateImage(alpha, recipe.info.width, recipe.info.height, PixelFormats::Grey8,
                     PixelFormats::None)) {
        delete colour;
        delete alpha;
        delete surface;
        return nullptr;
    }
    std::memset(colour->pixels, 0, colour->pixelBytes);
    std::memset(alpha->pixels, 0, alpha->pixelBytes);
    surface->SetChannelImage(colour, ChannelIds::Colour);
    surface->SetChannelImage(alpha, ChannelIds::Alpha);
    recipe.paint(ImagePainter(surface), theme);
    return surface;
}

} // namespace

const GuiImageInfo& GuiImageAt(std::uint32_t index) { return Recipes[index].info; }

bool BuildGuiGfxPak(const AssetOptions& options)
{
    C_Collection graphics;
    bool built = true;
    for (std::uint32_t i = 0; i < GuiImages::Count && built; ++i) {
        const GuiImageRecipe& recipe = Recipes[i];
        if (recipe.index != i) {
            std::fprintf(stderr, "velmora_assets: %s is listed at %u, not at %u\n",
                         recipe.info.name, i, recipe.index);
            built = false;
            break;
        }
        C_Surface* surface = PaintSurface(recipe, *options.theme);
        if (surface == nullptr) {
            std::fprintf(stderr, "velmora_assets: no image for %s\n", recipe.info.name);
            built = false;
            break;
        }
        graphics.Insert(graphics.count, surface);
    }
    built = built && SaveDataFile(&graphics, options, GuiGfxFileName);
    // The collection owns only its table.
    graphics.DestroyAll();
    return built;
}
