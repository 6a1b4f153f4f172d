/*
 * Turns small hand-made objects into the byte strings that the fuzz runs start from. Most seeds
 * take one path: an object graph is built in memory, saved through a memory stream and copied out
 * as a byte vector. The form is instead laid out field by field, with saved objects spliced in
 * between raw integers. The last function gathers the seeds into one list. The contents are fixed
 * constants, with no randomness and no state kept between calls.
 */
#include "fuzz/FuzzSeeds.h"

#include "core/Array.h"
#include "core/Circle.h"
#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "core/String.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"
#include "text/TextFormat.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint8_t> Saved(C_Object& object)
{
    C_Stream* stream = CreateMemoryWriter();
    object.Save(stream, 0);
    // Copies the written bytes out, which has to happen before the stream that holds them is
    // released.
    std::vector<std::uint8_t> bytes(stream->data, stream->data + stream->written);
    ReleaseStream(stream);
    return bytes;
}

// Appends the value's in-memory bytes, so the width comes from T and the byte order from the host.
// Callers name T for plain literals: Put<std::uint16_t>(zone, 107) adds two bytes, 6B 00 on a
// little-endian machine, where a deduced int would add four and shift all that follows.
template <typename T> void Put(Bytes& bytes, T value)
{
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// Takes an rvalue so that a temporary can be written in place. The saved bytes go in with no added
// length or padding, so the sequence of calls alone sets the layout.
void PutObject(Bytes& bytes, C_Object&& object)
{
    Bytes saved = Saved(object);
    bytes.insert(bytes.end(), saved.begin(), saved.end());
}

C_Image* NewImage(std::int32_t width, std::int32_t height, PixelFormat format, PixelFormat palette)
{
    auto* image = new C_Image();
    CreateImage(image, width, height, format, palette);
    // The pattern is cut to a byte: byte 6 is 222, byte 7 is 259 - 256 = 3. As 37 is odd, it
    // repeats only after 256 bytes.
    for (std::uint32_t i = 0; i < image->pixelBytes; ++i)
        image->pixels[i] = std::uint8_t(i * 37);
    return image;
}

C_Surface* NewSurface()
{
    auto* surface = new C_Surface();
    surface->SetChannelImage(NewImage(3, 2, PixelFormats::Rgba8888, PixelFormats::None),
                             ChannelIds::Colour);
    surface->SetChannelImage(NewImage(3, 2, PixelFormats::Grey8, PixelFormats::None),
                             ChannelIds::Alpha);
    surface->colour = new C_Color(1, 0, 1, 1);
    return surface;
}

} // namespace

std::vector<std::vector<std::uint8_t>> FuzzSeeds()
{
    C_String text("seed text");
    C_Array array;
    array.Resize(16, ArrayPolicy::ZeroFill);
    C_Rect rect(1, 2, 3, 4, 0x10, 0x33, C_Vector2D(5, 6, 0x22));
    C_Circle circle(C_Vector2D(1, 2, 0), 3);
    C_Color colour(0.1f, 0.2f, 0.3f, 1);

    // The collections point at the locals above, which works because a collection owns only its
    // table. Those locals must stay alive until outer is saved.
    C_Collection inner;
    inner.Insert(0, &text);
    inner.Insert(1, &circle);
    C_Collection outer;
    outer.Insert(0, &inner);
    outer.Insert(1, &array);
    outer.Insert(2, &rect);
    outer.Insert(3, &colour);

    // The colour and the inner collection have no seed of their own and are reached only through
    // outer. Order matters to the smoke run, which takes seed round % 5: round 7 damages index 2,
    // the rectangle.
    std::vector<std::vector<std::uint8_t>> seeds = {Saved(text), Saved(array), Saved(rect),
                                                    Saved(circle), Saved(outer)};
    return seeds;
}

Bytes PaletteImageSeed()
{
    C_Image* image = NewImage(5, 3, PixelFormats::Index8, PixelFormats::Argb8888);
    Bytes bytes = Saved(*image);
    delete image;
    return bytes;
}

Bytes SurfaceSeed()
{
    C_Surface* surface = NewSurface();
    Bytes bytes = Saved(*surface);
    delete surface;
    return bytes;
}

Bytes FontSeed()
{
    C_Font font;
    font.SetName("Seed");
    font.glyphs = new C_Collection();
    for (std::int32_t code : {65, 66}) {
        auto* glyph = new C_Glyph();
        glyph->code = code;
        glyph->variants = new C_Collection();
        for (std::uint16_t size : {10, 20}) {
            auto* variant = new C_BitmapGlyph();
            variant->size = size;
            variant->style = 4;
            // All four variants name page 0, the index at which the single surface is inserted
            // below.
            variant->page = 0;
            variant->rect = C_Rect(1, 1, 4, 5, 0, 0, C_Vector2D());
            // Inserting at the current count appends: size 10 lands at index 0, size 20 at index
            // 1.
            glyph->variants->Insert(glyph->variants->count, variant);
        }
        font.glyphs->Insert(font.glyphs->count, glyph);
    }
    font.pages = new C_Collection();
    font.pages->Insert(0, NewSurface());
    return Saved(font);
}

// A form: a decal list with a layer collection, the widget fields, a child
// text box carrying a font type and a text format, and the form's part.
Bytes WidgetSeed()
{
    constexpr std::uint16_t Marker = 100;
    Bytes zone;
    Put<std::uint16_t>(zone, 107);
    Put(zone, Marker);
    PutObject(zone, C_Rect(0, 0, 0, 0, 0, 0x11, C_Vector2D()));
    Put<std::uint16_t>(zone, 0x0103);
    Bytes textBox;
    Put<std::uint16_t>(textBox, 112);
    Put<std::uint16_t>(textBox, 99);
    Put(textBox, Marker);
    PutObject(textBox, C_FontType("Arial", 12));
    PutObject(textBox, C_TextFormat());
    Put<std::uint16_t>(textBox, 0);
    Put<std::uint8_t>(textBox, 0);

    Bytes form;
    Put<std::uint16_t>(form, 110);
    Put(form, Marker);
    for (std::uint8_t byte : {0x7F, 0x05, 0x81, 0x00})
        Put(form, byte);
    Put<std::uint16_t>(form, 108);
    Put(form, Marker);
    Put<std::uint8_t>(form, 1);
    // A collection spelled out by hand: class id, 32-bit entry count, then the entries. The count
    // has to agree with what follows, here 1 for the single zone.
    Put<std::uint16_t>(form, ClassIds::Collection);
    Put<std::uint32_t>(form, 1);
    form.insert(form.end(), zone.begin(), zone.end());
    Put<std::uint8_t>(form, 0);
    PutObject(form, C_Rect());
    Put<std::uint8_t>(form, 0x80);
    PutObject(form, C_String("Frame"));
    Put<std::uint32_t>(form, 0);
    Put<std::uint32_t>(form, 0x00000002); // type 2, part 0
    for (int i = 0; i < 3; ++i)
        PutObject(form, C_Rect());
    PutObject(form, C_Color());
    Put<std::uint32_t>(form, 33);
    PutObject(form, C_Color());
    Put<std::uint32_t>(form, 34);
    PutObject(form, C_String("Title"));
    // Each list element becomes one byte, so this adds five.
    form.insert(form.end(), {1, 1, 0, 0, 1});
    Put<std::int32_t>(form, -1);
    for (float value : {0.0f, 0.0f, 1.0f})
        Put(form, value);
    form.insert(form.end(), {0, 0, 1});
    Put<std::uint16_t>(form, 0);
    PutObject(form, C_Rect());
    // Two collections back to back: the first has count 0 and so no entry bytes, the second has
    // count 1 and holds textBox.
    Put<std::uint16_t>(form, ClassIds::Collection);
    Put<std::uint32_t>(form, 0);
    Put<std::uint16_t>(form, ClassIds::Collection);
    Put<std::uint32_t>(form, 1);
    form.insert(form.end(), textBox.begin(), textBox.end());
    Put(form, Marker);
    Put<std::uint8_t>(form, 0);
    return form;
}

std::vector<std::vector<std::uint8_t>> EveryClassSeeds()
{
    // The five core seeds come first, then the four larger ones, nine in all.
    std::vector<Bytes> seeds = FuzzSeeds();
    for (Bytes seed : {PaletteImageSeed(), SurfaceSeed(), FontSeed(), WidgetSeed()})
        seeds.push_back(seed);
    return seeds;
}
