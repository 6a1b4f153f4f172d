// Text drawing speed against pixman compositing the very same glyph masks
// at the very same positions: OVER with a solid source and each glyph's
// 8-bit coverage from the font's own pages. Velmora's figure includes the
// layout (variant choice, line breaking, justification); pixman's is the
// compositing alone. Both draw into one 800 x 800 frame of PixelFormat 24
// (pixman x8r8g8b8), with the first font of the built "fonts.pak" at sizes
// that have a rendered variant, so neither side scales. Items are glyphs.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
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
#include "text/DrawTextBlock.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/TextFormat.h"

namespace {

constexpr int FrameSize = 800;
constexpr float ParagraphWidth = 400;
constexpr float ParagraphSize = 12;
constexpr int ParagraphLength = 2000;

// One glyph as drawn: its page, its rectangle there, and where its image's
// top-left corner lands in the frame.
struct PlacedGlyph {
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

// A text block to draw: everything DrawTextBlock takes but the target.
struct TextCase {
    std::string text;
    float size;
    C_TextFormat format;
    C_Rect box;
    C_Vector2D position;
};

TextCase Readout()
{
    TextCase c{"Fps: 60.000000", 10, C_TextFormat(), C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D()),
               C_Vector2D(-100, 7, Anchors::Right)};
    return c;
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
    TextCase c{text, ParagraphSize, C_TextFormat(),
               AbsoluteRect(200, 10, 200 + ParagraphWidth, FrameSize), C_Vector2D()};
    c.format.align = TextAlign::Justify;
    c.format.ellipsis = 0;
    return c;
}

bool Draw(TextCase& c, C_Surface* target)
{
    C_FontType type("Arial", c.size);
    C_String text(c.text.c_str());
    return DrawTextBlock(c.box, &text, SharedFonts().font, &type, &c.format, target,
                         C_Color(128.0f / 255, 0, 0, 1), c.position, 0, 0, 0, C_Color(0, 0, 0, 1),
                         0, nullptr, nullptr, nullptr);
}

// The glyphs a case draws, recorded by a draw handler on every page.
std::vector<PlacedGlyph>* recording = nullptr;

bool RecordGlyph(C_Surface* source, const C_Rect* sourceRect, const C_Rect*, const C_Rect*,
                 const C_Vector2D& position, float, DrawParams* params)
{
    Fonts& fonts = SharedFonts();
    std::uint32_t page = 0;
    while (fonts.font->PageAt(std::int32_t(page)) != source)
        ++page;
    int width = int(sourceRect->x2 - sourceRect->x1), height = int(sourceRect->y2 - sourceRect->y1);
    recording->push_back({fonts.masks[page], int(sourceRect->x1), int(sourceRect->y1), width,
                          height, int(position.x - params->hotspot.x * params->scale.x),
                          int(position.y - params->hotspot.y * params->scale.y)});
    return true;
}

std::vector<PlacedGlyph> RecordPlacements(TextCase c)
{
    Fonts& fonts = SharedFonts();
    std::vector<PlacedGlyph> placed;
    recording = &placed;
    for (std::uint32_t i = 0; i < fonts.font->pages->count; ++i)
        fonts.font->PageAt(std::int32_t(i))->drawHandler = RecordGlyph;
    Draw(c, &SharedFrame().surface);
    for (std::uint32_t i = 0; i < fonts.font->pages->count; ++i)
        fonts.font->PageAt(std::int32_t(i))->drawHandler = nullptr;
    recording = nullptr;
    return placed;
}

void CountGlyphs(benchmark::State& state, std::size_t glyphs)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(glyphs));
    state.counters["glyphs"] = double(glyphs);
}

void RunVelmora(benchmark::State& state, TextCase c, const char* peers)
{
    std::size_t glyphs = RecordPlacements(c).size();
    C_Surface* target = &SharedFrame().surface;
    for (auto _ : state) {
        if (!Draw(c, target))
            state.SkipWithError("the text was not drawn");
        benchmark::ClobberMemory();
    }
    CountGlyphs(state, glyphs);
    state.SetLabel(peers);
}

void RunPixman(benchmark::State& state, TextCase c)
{
    std::vector<PlacedGlyph> placed = RecordPlacements(c);
    C_Image* frame = SharedFrame().image;
    pixman_image_t* destination =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, frame->width, frame->height,
                                 reinterpret_cast<std::uint32_t*>(frame->pixels), frame->pitch);
    pixman_color_t darkRed = {0x8080, 0, 0, 0xFFFF};
    pixman_image_t* solid = pixman_image_create_solid_fill(&darkRed);
    for (auto _ : state) {
        for (const PlacedGlyph& g : placed)
            pixman_image_composite32(PIXMAN_OP_OVER, solid, g.mask, destination, 0, 0, g.sourceX,
                                     g.sourceY, g.x, g.y, g.width, g.height);
        benchmark::ClobberMemory();
    }
    CountGlyphs(state, placed.size());
    pixman_image_unref(solid);
    pixman_image_unref(destination);
}

void BM_Readout_Velmora(benchmark::State& s)
{
    RunVelmora(s, Readout(), "peers: BM_Readout_Pixman");
}
void BM_Readout_Pixman(benchmark::State& s) { RunPixman(s, Readout()); }
void BM_Paragraph_Velmora(benchmark::State& s)
{
    RunVelmora(s, Paragraph(), "peers: BM_Paragraph_Pixman");
}
void BM_Paragraph_Pixman(benchmark::State& s) { RunPixman(s, Paragraph()); }
BENCHMARK(BM_Readout_Velmora);
BENCHMARK(BM_Readout_Pixman);
BENCHMARK(BM_Paragraph_Velmora);
BENCHMARK(BM_Paragraph_Pixman);

} // namespace
