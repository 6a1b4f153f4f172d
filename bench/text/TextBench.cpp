// Text drawing and measuring speed against their peers, with the first font
// of the built "fonts.pak" ("Arial", rendered by FreeType from Liberation
// Sans) at sizes that have a rendered variant, so that nothing is scaled.
// Three texts: the demo's read-out, a justified paragraph and 200 short
// labels centred in their cells as the GUI's captions are.
//
// Drawing, into one 800 x 800 frame of PixelFormat 24 (pixman x8r8g8b8):
// Velmora's figure is the whole DrawTextBlock call, layout included; the
// peers composite the very glyphs at the very positions Velmora's layout
// produced, the compositing alone: pixman OVER of a solid source through
// each glyph's 8-bit coverage (`_Pixman`), and FreeType's renderings of the
// same face and size kept in a pixman glyph cache, looked up per glyph and
// composited by pixman_composite_glyphs_no_mask (`_PixmanGlyphs`).
// Measuring: DrawTextBlock with layout only and the measure flag, as the
// GUI measures a text, against cairo_text_extents on the same face and
// size (`_Cairo`; the paragraph as one line, which cairo cannot wrap), and
// a loop summing remembered advances, the floor (`_Advances`). Items are
// glyphs drawn, or characters measured.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "image/ConvertImage.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/Surface.h"
#include "text/BitmapGlyph.h"
#include "text/DrawTextBlock.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"
#include "text/TextFormat.h"
#include "text/TextLayout.h"

namespace {

constexpr int FrameSize = 800;
constexpr float ReadoutSize = 10;
constexpr float ParagraphWidth = 400;
constexpr float ParagraphSize = 12;
constexpr int ParagraphLength = 2000;
// The labels: 5 columns of 40 cells of 160 x 20 pixels, each text 8 glyphs.
constexpr int LabelCount = 200;
constexpr int LabelColumns = 5;
constexpr float LabelWidth = 160;
constexpr float LabelHeight = 20;
constexpr float LabelSize = 10;

// One glyph as drawn: its code, its page, its rectangle there, and where its
// image's top-left corner lands in the frame.
struct PlacedGlyph {
    std::uint8_t code;
    pixman_image_t* mask;
    int sourceX, sourceY, width, height, x, y;
};

struct Fonts {
    C_Collection collection;
    C_Font* font = nullptr;
    std::vector<pixman_image_t*> masks; // one a8 image per page device copy

    Fonts()
    {
        if (!LoadObjectFromFile(&collection, VELMORA_FONTS_PAK) || collection.count == 0) {
            std::fprintf(stderr, "cannot load %s\n", VELMORA_FONTS_PAK);
            std::abort();
        }
        font = static_cast<C_Font*>(collection.At(0));
        // The device copies a graphics API would make: format-6 alpha images.
        for (std::uint32_t i = 0; font->pages && i < font->pages->count; ++i) {
            C_Channel* alpha = font->PageAt(std::int32_t(i))->FindChannel(ChannelIds::Alpha);
            auto* copy = new C_Image();
            ConvertToNewImage(PixelFormats::Grey8, copy, alpha->image);
            alpha->deviceCopy = copy;
            masks.push_back(pixman_image_create_bits(PIXMAN_a8, copy->width, copy->height,
                                                     reinterpret_cast<std::uint32_t*>(copy->pixels),
                                                     copy->pitch));
        }
    }
};

Fonts& SharedFonts()
{
    static Fonts fonts;
    return fonts;
}

struct Frame {
    C_Surface surface;
    C_Image* image = new C_Image();
    Frame()
    {
        CreateImage(image, FrameSize, FrameSize, PixelFormats::Argb8888, PixelFormats::None);
        surface.SetChannelImage(image, ChannelIds::Colour);
    }
};

Frame& SharedFrame()
{
    static Frame frame;
    return frame;
}

// One text block to draw: everything DrawTextBlock takes but the target.
struct TextBlockCall {
    std::string text;
    float size;
    C_TextFormat format;
    C_Rect box;
    C_Vector2D position;
    std::uint8_t blockAnchor = 0;
    bool withLayout = false; // drawn with a layout, as the GUI's text layers draw
};

// A case is one block or several.
using TextCase = std::vector<TextBlockCall>;

TextCase Readout()
{
    return {{"Fps: 60.000000", ReadoutSize, C_TextFormat(),
             C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D()), C_Vector2D(-100, 7, Anchors::Right)}};
}

TextCase Paragraph()
{
    static const char* const words[] = {"lorem",       "ipsum",      "dolor",      "sit", "amet,",
                                        "consectetur", "adipiscing", "elit,",      "sed", "do",
                                        "eiusmod",     "tempor",     "incididunt", "ut",  "labore",
                                        "et",          "dolore",     "magna"};
    std::string text;
    for (std::uint32_t i = 0; text.size() < ParagraphLength; ++i) {
        text += words[(i * 7) % (sizeof words / sizeof words[0])];
        text += ' ';
    }
    text.resize(ParagraphLength);
    TextBlockCall c{text, ParagraphSize, C_TextFormat(),
                    AbsoluteRect(200, 10, 200 + ParagraphWidth, FrameSize), C_Vector2D()};
    c.format.align = TextAlign::Justify;
    c.format.ellipsis = 0;
    return {c};
}

// Captions as the GUI draws them: single-line, centred on the cell's middle
// by the block anchor (which runs the measuring pass), with a layout.
TextCase Labels()
{
    static const char* const names[] = {"Velmoras", "Controls", "Settings", "Captions",
                                        "Options.", "Position", "Measured", "Buttons!"};
    TextCase labels;
    for (int i = 0; i < LabelCount; ++i) {
        const float x = float(i % LabelColumns) * LabelWidth, y = float(i / LabelColumns) * LabelHeight;
        TextBlockCall c{names[i % 8], LabelSize, C_TextFormat(),
                        AbsoluteRect(x, y, x + LabelWidth, y + LabelHeight),
                        C_Vector2D(0, 0, Anchors::CentreX | Anchors::CentreY)};
        c.blockAnchor = Anchors::CentreX | Anchors::CentreY;
        c.withLayout = true;
        labels.push_back(c);
    }
    return labels;
}

// The layout a GUI text layer draws with: nothing hit, selected or shown as
// a caret. Measuring adds the measure flag and a point that hits nothing.
TextLayout WorkingLayout(bool measuring)
{
    TextLayout layout{};
    layout.hitIndex = -1;
    layout.selectionStart = -1;
    layout.selectionEnd = -1;
    layout.topLineOffset = -1;
    layout.caretIndex = -1;
    if (measuring) {
        layout.hitPoint = C_Vector2D(-10000, -10000);
        layout.measureFlag = 1;
    }
    return layout;
}

// The format is the caller's own, as a GUI text layer passes its member.
bool DrawBlock(const TextBlockCall& c, C_String& text, C_FontType& type, C_TextFormat& format,
               C_Font* font, C_Surface* target, bool layoutOnly, TextLayout* measured = nullptr)
{
    TextLayout layout = WorkingLayout(layoutOnly);
    const bool draw = DrawTextBlock(c.box, &text, font, &type, &format, target,
                                    C_Color(128.0f / 255, 0, 0, 1), c.position, c.blockAnchor, 0,
                                    0, C_Color(0, 0, 0, 1), layoutOnly ? 1 : 0,
                                    c.withLayout || layoutOnly ? &layout : nullptr, nullptr,
                                    nullptr);
    if (measured != nullptr)
        *measured = layout;
    return draw;
}

// The texts, font types and formats of a case, made once, and the font.
struct PreparedCase {
    std::vector<std::unique_ptr<C_String>> texts;
    std::vector<std::unique_ptr<C_FontType>> types;
    std::vector<std::unique_ptr<C_TextFormat>> formats;
    C_Font* font = SharedFonts().font;
    explicit PreparedCase(const TextCase& c)
    {
        for (const TextBlockCall& block : c) {
            texts.push_back(std::make_unique<C_String>(block.text.c_str()));
            types.push_back(std::make_unique<C_FontType>("Arial", block.size));
            formats.push_back(std::make_unique<C_TextFormat>(block.format));
        }
    }
};

bool Draw(const TextCase& c, PreparedCase& prepared, C_Surface* target, bool layoutOnly)
{
    bool drawn = true;
    for (std::size_t i = 0; i < c.size(); ++i)
        drawn = DrawBlock(c[i], *prepared.texts[i], *prepared.types[i], *prepared.formats[i],
                          prepared.font, target, layoutOnly) &&
            drawn;
    return drawn;
}

// The chosen variant's position in every glyph of the font for a size (tag
// 10, regular: what C_FontType("Arial", size) asks for).
std::uint32_t VariantPosition(float size)
{
    const C_Glyph* glyph = SharedFonts().font->FindGlyph('a');
    for (std::uint32_t p = 0; p < glyph->variants->count; ++p) {
        const C_BitmapGlyph* v = glyph->VariantAt(p);
        if (v->variant == 10 && v->style == 4 && float(v->size) == size)
            return p;
    }
    std::fprintf(stderr, "no variant of size %g\n", double(size));
    std::abort();
}

// The glyphs a case draws, recorded by a draw handler on every page.
std::vector<PlacedGlyph>* recording = nullptr;
const std::map<std::pair<int, int>, std::uint8_t>* recordedCodes = nullptr;

bool RecordGlyph(C_Surface* source, const C_Rect* sourceRect, const C_Rect*, const C_Rect*,
                 const C_Vector2D& position, float, DrawParams* params)
{
    Fonts& fonts = SharedFonts();
    std::uint32_t page = 0;
    while (fonts.font->PageAt(std::int32_t(page)) != source)
        ++page;
    int width = int(sourceRect->x2 - sourceRect->x1), height = int(sourceRect->y2 - sourceRect->y1);
    const std::uint8_t code =
        recordedCodes->at({int(sourceRect->x1), int(sourceRect->y1) + 4096 * int(page)});
    recording->push_back({code, fonts.masks[page], int(sourceRect->x1), int(sourceRect->y1), width,
                          height, int(position.x - params->hotspot.x * params->scale.x),
                          int(position.y - params->hotspot.y * params->scale.y)});
    return true;
}

std::vector<PlacedGlyph> RecordPlacements(const TextCase& c)
{
    Fonts& fonts = SharedFonts();
    // Which code each drawn rectangle belongs to, for the sizes of the case.
    std::map<std::pair<int, int>, std::uint8_t> codes;
    for (const TextBlockCall& block : c) {
        const std::uint32_t position = VariantPosition(block.size);
        for (int code = 0; code < 256; ++code)
            if (const C_Glyph* glyph = fonts.font->FindGlyph(std::uint8_t(code)))
                if (const C_BitmapGlyph* v = glyph->VariantAt(position))
                    codes[{int(v->rect.x1), int(v->rect.y1) + 4096 * v->page}] =
                        std::uint8_t(code);
    }
    std::vector<PlacedGlyph> placed;
    recording = &placed;
    recordedCodes = &codes;
    for (std::uint32_t i = 0; i < fonts.font->pages->count; ++i)
        fonts.font->PageAt(std::int32_t(i))->drawHandler = RecordGlyph;
    PreparedCase prepared(c);
    Draw(c, prepared, &SharedFrame().surface, false);
    for (std::uint32_t i = 0; i < fonts.font->pages->count; ++i)
        fonts.font->PageAt(std::int32_t(i))->drawHandler = nullptr;
    recording = nullptr;
    recordedCodes = nullptr;
    return placed;
}

std::size_t Characters(const TextCase& c)
{
    std::size_t n = 0;
    for (const TextBlockCall& block : c)
        n += block.text.size();
    return n;
}

void CountItems(benchmark::State& state, std::size_t items, const char* name)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(items));
    state.counters[name] = double(items);
}

pixman_image_t* FrameForPixman()
{
    C_Image* frame = SharedFrame().image;
    return pixman_image_create_bits(PIXMAN_x8r8g8b8, frame->width, frame->height,
                                    reinterpret_cast<std::uint32_t*>(frame->pixels), frame->pitch);
}

pixman_image_t* DarkRed()
{
    pixman_color_t darkRed = {0x8080, 0, 0, 0xFFFF};
    return pixman_image_create_solid_fill(&darkRed);
}

void RunVelmora(benchmark::State& state, const TextCase& c, const char* peers)
{
    std::size_t glyphs = RecordPlacements(c).size();
    PreparedCase prepared(c);
    C_Surface* target = &SharedFrame().surface;
    for (auto _ : state) {
        if (!Draw(c, prepared, target, false))
            state.SkipWithError("the text was not drawn");
        benchmark::ClobberMemory();
    }
    CountItems(state, glyphs, "glyphs");
    state.SetLabel(peers);
}

// OVER of the solid colour through each glyph's own page as the mask.
void RunPixman(benchmark::State& state, const TextCase& c)
{
    std::vector<PlacedGlyph> placed = RecordPlacements(c);
    pixman_image_t* destination = FrameForPixman();
    pixman_image_t* solid = DarkRed();
    for (auto _ : state) {
        for (const PlacedGlyph& g : placed)
            pixman_image_composite32(PIXMAN_OP_OVER, solid, g.mask, destination, 0, 0, g.sourceX,
                                     g.sourceY, g.x, g.y, g.width, g.height);
        benchmark::ClobberMemory();
    }
    CountItems(state, placed.size(), "glyphs");
    pixman_image_unref(solid);
    pixman_image_unref(destination);
}

// The face behind the font, opened by FreeType at the case's pixel sizes.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Face()
    {
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, VELMORA_FONT_FACE_FILE, 0, &face) != 0) {
            std::fprintf(stderr, "cannot open %s\n", VELMORA_FONT_FACE_FILE);
            std::abort();
        }
    }
};

// One for the glyph cache, one for cairo, which sets the size of its own.
Face& SharedFace()
{
    static Face face;
    return face;
}

Face& CairoFace()
{
    static Face face;
    return face;
}

// FreeType's renderings of every code at one pixel size, kept in a pixman
// glyph cache with their image's top-left corner as their origin, so that
// a glyph lands where Velmora put the same rendering.
struct GlyphCache {
    pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
    std::map<int, void*> fontKeys;

    void* FontKey(float size)
    {
        auto found = fontKeys.find(int(size));
        if (found != fontKeys.end())
            return found->second;
        void* key = reinterpret_cast<void*>(std::uintptr_t(size) + 1);
        FT_Face face = SharedFace().face;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        pixman_glyph_cache_freeze(cache);
        for (int code = 32; code < 256; ++code) {
            if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const int width = int(bitmap.width), height = int(bitmap.rows);
            const int stride = (width + 3) & ~3;
            auto* bits = static_cast<std::uint32_t*>(std::calloc(1, std::size_t(stride) * height + 4));
            for (int y = 0; y < height; ++y)
                std::memcpy(reinterpret_cast<std::uint8_t*>(bits) + y * stride,
                            bitmap.buffer + y * bitmap.pitch, std::size_t(width));
            pixman_image_t* image =
                pixman_image_create_bits(PIXMAN_a8, width, height, bits, stride);
            pixman_glyph_cache_insert(cache, key, reinterpret_cast<void*>(std::uintptr_t(code)),
                                      0, 0, image);
            pixman_image_unref(image); // the cache keeps its own copy
            std::free(bits);
        }
        pixman_glyph_cache_thaw(cache);
        fontKeys[int(size)] = key;
        return key;
    }
};

GlyphCache& SharedGlyphCache()
{
    static GlyphCache cache;
    return cache;
}

// pixman_composite_glyphs_no_mask with the glyphs looked up in the cache
// per call, as a text drawing with a glyph cache does.
void RunPixmanGlyphs(benchmark::State& state, const TextCase& c)
{
    std::vector<PlacedGlyph> placed = RecordPlacements(c);
    GlyphCache& glyphs = SharedGlyphCache();
    void* fontKey = glyphs.FontKey(c.front().size);
    pixman_image_t* destination = FrameForPixman();
    pixman_image_t* solid = DarkRed();
    std::vector<pixman_glyph_t> run(placed.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const PlacedGlyph& g = placed[i];
            run[i].x = g.x;
            run[i].y = g.y;
            run[i].glyph = pixman_glyph_cache_lookup(
                glyphs.cache, fontKey, reinterpret_cast<void*>(std::uintptr_t(g.code)));
        }
        pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, solid, destination, 0, 0, 0, 0,
                                        glyphs.cache, int(run.size()), run.data());
        benchmark::ClobberMemory();
    }
    CountItems(state, placed.size(), "glyphs");
    pixman_image_unref(solid);
    pixman_image_unref(destination);
}

void RunMeasureVelmora(benchmark::State& state, const TextCase& c, const char* peers)
{
    PreparedCase prepared(c);
    C_Surface* target = &SharedFrame().surface;
    for (auto _ : state) {
        if (!Draw(c, prepared, target, true))
            state.SkipWithError("the text was not measured");
        benchmark::ClobberMemory();
    }
    CountItems(state, Characters(c), "characters");
    state.SetLabel(peers);
}

// cairo_text_extents on the same face and size, one call per block.
void RunMeasureCairo(benchmark::State& state, const TextCase& c)
{
    C_Image* frame = SharedFrame().image;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        frame->pixels, CAIRO_FORMAT_RGB24, frame->width, frame->height, frame->pitch);
    cairo_t* cr = cairo_create(surface);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(CairoFace().face, 0);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, c.front().size);
    double width = 0;
    for (auto _ : state) {
        for (const TextBlockCall& block : c) {
            cairo_text_extents_t extents;
            cairo_text_extents(cr, block.text.c_str(), &extents);
            width += extents.x_advance;
        }
        benchmark::DoNotOptimize(width);
    }
    CountItems(state, Characters(c), "characters");
    cairo_destroy(cr);
    cairo_font_face_destroy(face);
    cairo_surface_destroy(surface);
}

// The floor of measuring: a sum of advances remembered per code.
void RunMeasureAdvances(benchmark::State& state, const TextCase& c)
{
    float advances[256] = {};
    const C_Font& font = *SharedFonts().font;
    const std::uint32_t position = VariantPosition(c.front().size);
    for (int code = 0; code < 256; ++code)
        if (const C_Glyph* glyph = font.FindGlyph(std::uint8_t(code)))
            if (const C_BitmapGlyph* v = glyph->VariantAt(position))
                advances[code] = v->advance.x;
    for (auto _ : state) {
        for (const TextBlockCall& block : c) {
            float width = 0;
            for (char ch : block.text)
                width += advances[std::uint8_t(ch)];
            benchmark::DoNotOptimize(width);
        }
    }
    CountItems(state, Characters(c), "characters");
}

#define VELMORA_TEXT_CASE(name)                                                                    \
    void BM_##name##_Velmora(benchmark::State& s)                                                  \
    {                                                                                              \
        RunVelmora(s, name(), "peers: BM_" #name "_PixmanGlyphs BM_" #name "_Pixman");            \
    }                                                                                              \
    void BM_##name##_PixmanGlyphs(benchmark::State& s) { RunPixmanGlyphs(s, name()); }             \
    void BM_##name##_Pixman(benchmark::State& s) { RunPixman(s, name()); }                         \
    void BM_##name##Measure_Velmora(benchmark::State& s)                                           \
    {                                                                                              \
        RunMeasureVelmora(s, name(),                                                               \
                          "peers: BM_" #name "Measure_Cairo BM_" #name "Measure_Advances");        \
    }                                                                                              \
    void BM_##name##Measure_Cairo(benchmark::State& s) { RunMeasureCairo(s, name()); }             \
    void BM_##name##Measure_Advances(benchmark::State& s) { RunMeasureAdvances(s, name()); }       \
    BENCHMARK(BM_##name##_Velmora);                                                                \
    BENCHMARK(BM_##name##_PixmanGlyphs);                                                           \
    BENCHMARK(BM_##name##_Pixman);                                                                 \
    BENCHMARK(BM_##name##Measure_Velmora);                                                         \
    BENCHMARK(BM_##name##Measure_Cairo);                                                           \
    BENCHMARK(BM_##name##Measure_Advances);

VELMORA_TEXT_CASE(Readout)
VELMORA_TEXT_CASE(Paragraph)
VELMORA_TEXT_CASE(Labels)

} // namespace
