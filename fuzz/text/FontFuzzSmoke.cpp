// Runs the font fuzz target over seeded damage of a small well-formed font
// (two glyphs of two variants each, one page holding an 8-bit alpha
// image), so that every build exercises the font reader without a fuzzing
// engine. Damage truncates, flips bits and plants large counts and codes,
// both at random places and over the font's own count and code fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "fuzz/FuzzCorpus.h"
#include "fuzz/FuzzDamage.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/Glyph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Saved(C_Object& object)
{
    C_Stream* writer = CreateMemoryWriter();
    object.Save(writer, 0);
    Bytes bytes(writer->data, writer->data + writer->written);
    ReleaseStream(writer);
    return bytes;
}

C_Glyph* NewGlyph(std::int32_t code)
{
    auto* glyph = new C_Glyph();
    glyph->code = code;
    glyph->variants = new C_Collection();
    for (std::uint16_t size : {10, 20}) {
        auto* variant = new C_BitmapGlyph();
        variant->size = size;
        variant->style = 4;
        variant->page = 0;
        variant->rect = C_Rect(1, 1, 4, 5, 0, 0, C_Vector2D());
        variant->advance = C_Vector2D(5, 0);
        variant->origin = C_Vector2D(0, 4);
        glyph->variants->Insert(glyph->variants->count, variant);
    }
    return glyph;
}

C_Surface* NewPage()
{
    auto* alpha = new C_Image();
    CreateImage(alpha, 8, 6, PixelFormats::Grey8, PixelFormats::None);
    for (std::uint32_t i = 0; i < alpha->pixelBytes; ++i)
        alpha->pixels[i] = std::uint8_t(i * 29);
    auto* page = new C_Surface();
    page->SetChannelImage(alpha, ChannelIds::Alpha);
    return page;
}

struct Seed {
    Bytes bytes;
    std::vector<std::size_t> fields; // offsets of the u32 counts and i32 codes
};

// The codes fall (90, then 65), so the index keeps an entry above its length.
Seed FontSeed()
{
    C_Font font;
    font.SetName("Seed");
    font.glyphs = new C_Collection();
    font.pages = new C_Collection();
    Seed seed;
    const std::size_t nameCount = 2;
    std::size_t at = nameCount + 4 + 5 + 2; // name text, version
    seed.fields = {nameCount, at};
    at += 4;
    for (std::int32_t code : {90, 65}) {
        C_Glyph* glyph = NewGlyph(code);
        const std::size_t length = Saved(*glyph).size();
        seed.fields.push_back(at + 4); // variant count after id and version
        seed.fields.push_back(at + length - 4); // code
        at += length;
        font.glyphs->Insert(font.glyphs->count, glyph);
    }
    seed.fields.push_back(at); // page count
    font.pages->Insert(0, NewPage());
    seed.bytes = Saved(font);
    return seed;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    const Seed seed = FontSeed();
    if (const char* directory = SeedDirectory(argc, argv))
        return WriteSeedFiles(directory, {seed.bytes});
    // The planted fields must be the ones meant: name count, glyph count,
    // then variant count and code of each glyph, then the page count.
    const std::uint32_t meant[] = {5, 2, 2, 90, 2, 65, 1};
    for (std::size_t i = 0; i < seed.fields.size(); ++i) {
        std::uint32_t stored = 0;
        std::memcpy(&stored, seed.bytes.data() + seed.fields[i], sizeof stored);
        if (i >= sizeof meant / sizeof *meant || stored != meant[i]) {
            std::printf("seed field %zu holds %u\n", i, stored);
            return 1;
        }
    }
    std::mt19937 random(6021);
    LLVMFuzzerTestOneInput(seed.bytes.data(), seed.bytes.size());
    for (int round = 0; round < rounds; ++round) {
        const Bytes damaged = DamageBytes(seed.bytes, random,
                                          {0xFFFFFFFFu, 0x7FFFFFF0u, 0x3FFFFFFFu, 0x40000000u,
                                           0x80000000u, 0x10000u, 256u, 255u, 0u, 1u, 2u, 3u},
                                          seed.fields);
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged fonts loaded or refused cleanly\n", rounds);
    return 0;
}
