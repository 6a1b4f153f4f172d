/*
 * Builds saved objects as byte arrays in memory and pairs many of them with the verdict a check of
 * an object file should give. Some builders fill real objects and pass them to Saved, while others
 * write field after field through ByteWriter, which also allows bytes with wrong markers, counts
 * or ids. VerdictCases takes both kinds and cuts, extends or overwrites them to get damaged input.
 * Its expected texts quote exact offsets and byte counts, so a change to a builder it uses, even
 * to the length of a name, can shift the numbers there. Each call builds its bytes afresh, with no
 * state shared between builders.
 */
#include "tests/tools/ObjectFileFixtures.h"

#include <initializer_list>

#include "core/Array.h"
#include "core/Circle.h"
#include "core/ClassId.h"
#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Resource.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"
#include "text/TextFormat.h"

// Runs the object's own Save against a memory stream, so the result follows the class's current
// file layout. Builders that start from live objects end here, once every member has been set.
Bytes Saved(C_Object& object)
{
    C_Stream* writer = CreateMemoryWriter();
    object.Save(writer, 0);
    // Copies only the `written` bytes, not whatever else the buffer may have room for. The copy
    // has to be made before ReleaseStream, so that the result does not depend on the writer's
    // buffer.
    Bytes bytes(writer->data, writer->data + writer->written);
    ReleaseStream(writer);
    return bytes;
}

// A collection of mixed objects: value types, a string, an array, a
// resource, a header-only image and a nested collection. The collections
// own only their tables; the entries live here.
Bytes MixedCollection()
{
    C_String text("hi");
    C_Rect rect(1, 2, 3.5f, 4, 0x10, 0x33, C_Vector2D(5, 6, 0x22));
    C_Color colour(0.5f, 0.25f, 1, 1);
    C_Array array;
    // Resize comes before the loop because the loop writes straight into the buffer at indices 0
    // to 3. The contents become 1, 2, 3, 4.
    array.Resize(4, ArrayPolicy::Exact);
    for (std::uint8_t i = 0; i < 4; ++i)
        array.buffer[i] = std::uint8_t(i + 1);
    C_Resource resource;
    resource.SetName("res");
    C_Size size(3, -4);
    C_Image wide;
    CreateImage(&wide, 2, 1, 22, PixelFormats::None);
    C_Circle circle(C_Vector2D(1, 2, 0), 3);
    C_Vector4D vector(1, 2, 3, 4);
    C_Collection inner;
    inner.Insert(0, &circle);
    inner.Insert(1, &vector);
    C_Collection outer;
    // Inserting at the current count appends, so the entries keep the order of this list, from the
    // text at index 0 to the nested collection at index 7. The pointers refer to locals declared
    // above, which therefore outlive both collections, and Saved runs while they still exist.
    for (C_Object* entry : std::initializer_list<C_Object*>{&text, &rect, &colour, &array,
                                                            &resource, &size, &wide, &inner})
        outer.Insert(outer.count, entry);
    return Saved(outer);
}

// A 3 x 2 palette image: indices 0 to 5, a palette of 256 ARGB entries.
Bytes PaletteImage()
{
    C_Image image;
    // CreateImage has to come first, since both loops take their limits and their buffers from
    // what it sets in the image.
    CreateImage(&image, 3, 2, PixelFormats::Index8, PixelFormats::Argb8888);
    for (std::uint32_t i = 0; i < image.pixelBytes; ++i)
        image.pixels[i] = std::uint8_t(i);
    // The palette bytes run from 0xF0 to 0xFF and start again every 16 bytes, so with four bytes
    // an entry the pattern repeats every four entries: entry 4 equals entry 0. The largest value,
    // 0xF0 + 15, still fits in a byte.
    for (std::uint32_t i = 0; i < image.paletteBytes; ++i)
        image.palette[i] = std::uint8_t(0xF0 + i % 16);
    return Saved(image);
}

// Makes an image on the heap whose pixel bytes count up from `first`, so that a misplaced or
// missing byte shows in the saved data. A 2 x 2 Grey8 image from 0xA0 holds 0xA0 to 0xA3. The sum
// is cut to one byte, so a long image wraps from 0xFF to 0. The caller receives the raw pointer;
// the callers here pass it straight to SetChannelImage and do not use it again.
C_Image* FilledImage(std::int32_t width, std::int32_t height, PixelFormat format,
                     std::uint8_t first)
{
    auto* image = new C_Image();
    CreateImage(image, width, height, format, PixelFormats::None);
    for (std::uint32_t i = 0; i < image->pixelBytes; ++i)
        image->pixels[i] = std::uint8_t(first + i);
    return image;
}

// A surface with a colour and an alpha channel, a colour key and both words.
Bytes TwoChannelSurface()
{
    C_Surface surface;
    // VerdictCases cuts this surface at 58 bytes, just after the rows of this image: the image
    // starts at 10, its header takes 32 bytes, and 2 x 2 pixels of 4 bytes take 16, so 10 + 32 +
    // 16 = 58. Another size or format here moves that point.
    surface.SetChannelImage(FilledImage(2, 2, PixelFormats::Rgba8888, 0x10), ChannelIds::Colour);
    surface.SetChannelImage(FilledImage(2, 2, PixelFormats::Grey8, 0xA0), ChannelIds::Alpha);
    surface.colour = new C_Color(1, 0, 1, 1);
    surface.wordA = 7;
    surface.wordB = 0xFFFFFFFF;
    return Saved(surface);
}

// A font of one glyph ('A', one variant) and one page holding its alpha.
Bytes OneGlyphFont()
{
    C_Font font;
    // The name is saved with a count of 5, one more than its letters. The count stands at offset 2
    // and the name at 6, so it ends at 11. A name of another length shifts every later offset that
    // VerdictCases quotes for this font.
    font.SetName("Tiny");
    auto* variant = new C_BitmapGlyph();
    variant->size = 10;
    variant->style = 4;
    variant->page = 0;
    variant->rect = C_Rect(1, 2, 5, 9, 0, 0, C_Vector2D());
    variant->advance = C_Vector2D(5, 0);
    variant->origin = C_Vector2D(-1, 7);
    // The font is linked from the inside out: the variant goes into the glyph's collection, the
    // glyph into the font's, and the page into the list of pages. The parts are separate heap
    // objects joined by pointers, and all the links must be in place before Saved walks the font.
    auto* glyph = new C_Glyph();
    glyph->code = 65;
    glyph->variants = new C_Collection();
    glyph->variants->Insert(0, variant);
    font.glyphs = new C_Collection();
    font.glyphs->Insert(0, glyph);
    auto* page = new C_Surface();
    // The 4 x 3 image gives 12 row bytes, 0 to 11, at offsets 103 to 114. Two of the cuts in
    // VerdictCases rest on this: at 110 bytes 7 of the rows' bytes remain, and at 120 bytes wordA,
    // which starts at 117, has only 3 of its 4 bytes.
    page->SetChannelImage(FilledImage(4, 3, PixelFormats::Grey8, 0), ChannelIds::Alpha);
    font.pages = new C_Collection();
    font.pages->Insert(0, page);
    return Saved(font);
}

// Six bytes: the class id and a 32-bit count of zero, with no entries after it.
Bytes EmptyCollection() { return ByteWriter().U16(ClassIds::Collection).U32(0).Done(); }

// A zone layer: marker, rectangle, action 3, cursor 1.
Bytes ZoneLayer()
{
    return ByteWriter()
        .U16(ClassIds::LayerZone)
        .U16(Marker)
        .Object(C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D()))
        .U8(3)
        .U8(1)
        .Done();
}

// A scroll bar whose widget marker is 99: the widget part stops after it
// and the scroll bar's own marker follows.
Bytes StoppedScrollBar()
{
    return ByteWriter().U16(ClassIds::ScrollBar).U16(99).U16(Marker).Done();
}

// A form template: a decal list with skipped bytes, a decal of a slot
// beyond the ten, a second decal for slot 0, then the widget fields, one
// child, and the form's own part.
Bytes FormTemplate()
{
    Bytes layers = ByteWriter().U16(ClassIds::Collection).U32(1).Append(ZoneLayer()).Done();
    Bytes firstDecal = ByteWriter()
                           .U16(ClassIds::Decal)
                           .U16(Marker)
                           .U8(1)
                           .Append(layers)
                           .U8(0)
                           .Object(C_Rect(2, 2, 2, 2, 0, 0, C_Vector2D()))
                           .Done();
    // Only an id and a marker of 99 where firstDecal has Marker, so there are no fields after it.
    // Both the slot beyond the ten and the second decal for slot 0 use these same four bytes.
    Bytes stoppedDecal = ByteWriter().U16(ClassIds::Decal).U16(99).Done();
    Bytes children =
        ByteWriter().U16(ClassIds::Collection).U32(1).Append(StoppedScrollBar()).Done();
    // The calls stand in file order, and a reader finds fields by position alone, so one call
    // added or dropped shifts everything after it. In the decal list 0x81 comes before each slot
    // number and its decal, here for slots 0, 12 and 0, and 0x80 follows the last one. The 0x05
    // and 0x06 ahead of them are the skipped bytes. VerdictCases keeps only the first 7 bytes,
    // which end right after 0x06 and before the first decal.
    return ByteWriter()
        .U16(ClassIds::Form)
        .U16(Marker)
        .U8(0x7F)
        .U8(0x05)
        .U8(0x06)
        .U8(0x81)
        .U8(0)
        .Append(firstDecal)
        .U8(0x81)
        .U8(12)
        .Append(stoppedDecal)
        .U8(0x81)
        .U8(0)
        .Append(stoppedDecal)
        .U8(0x80)
        .Object(C_String("Frame"))
        .U32(0)
        .U16(2)
        .U16(0)
        .Object(C_Rect(10, 20, 200, 100, 0x00, 0x33, C_Vector2D()))
        .Object(C_Rect(0, 16, 0, 0, 0x00, 0x11, C_Vector2D()))
        .Object(C_Rect(-65535, -65535, 65535, 65535, 0x00, 0x11, C_Vector2D()))
        .Object(C_Color(0, 0, 0, 0))
        .U32(15)
        .Object(C_Color(1, 1, 1, 1))
        .U32(33)
        .Object(C_String("Title"))
        .Put<std::uint8_t>(1)
        .Put<std::uint8_t>(1)
        .Put<std::uint8_t>(0)
        .Put<std::uint8_t>(0)
        .Put<std::uint8_t>(1)
        .Put<std::int32_t>(-1)
        .Put<float>(50)
        .Put<float>(20)
        .Put<float>(1)
        .U8(1)
        .U8(1)
        .U8(1)
        .U16(0)
        .Object(C_Rect())
        .Append(EmptyCollection())
        .Append(children)
        .U16(Marker)
        .U8(2)
        .Done();
}

// A text box whose widget part stops at marker 98; its own part holds a
// font type and a text format, which answers the font type's class id.
Bytes StoppedTextBox()
{
    // The 98 takes the place of the widget's marker and no widget fields follow it; the Marker
    // after it already belongs to the text box's own part.
    return ByteWriter()
        .U16(ClassIds::TextBox)
        .U16(98)
        .U16(Marker)
        .Object(C_FontType("Arial", 12))
        .Object(C_TextFormat())
        .U8(1)
        .U8(0)
        .U8(0)
        .Done();
}

// Keeps the first `size` bytes. The array is taken by value, so the caller's copy stays whole and
// one font can be cut at several places. `size` should not exceed the length, because resize would
// then add zero bytes instead of cutting.
Bytes Truncated(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Joins two arrays. `bytes` is a copy, so the caller's array is unchanged, and `more` may even
// refer to that same array.
Bytes Extended(Bytes bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// Collections inside collections, `depth` of them.
Bytes NestedCollections(int depth)
{
    ByteWriter writer;
    // Each header is 6 bytes and announces one entry, the next header, except the innermost, which
    // announces none. For depth 65 that makes 390 bytes. The expected verdict leaves 4 bytes
    // unread at 386: 64 whole headers take 384, the id of the 65th takes 2 more, and its count is
    // what remains. A depth of 0 gives an empty array.
    for (int i = 0; i < depth; ++i)
        writer.U16(ClassIds::Collection).U32(i + 1 < depth ? 1 : 0);
    return writer.Done();
}

// A default widget as the GUI classes save it, with `rect` given as
// `rectBytes`: the marker, an empty decal list, the fields, two empty
// collections.
Bytes WidgetWithRect(const Bytes& rectBytes)
{
    // Everything except `rectBytes` is fixed, and `rectBytes` starts at offset 21. The last of the
    // VerdictCases puts a bare two-byte string id there, so the widget reads on at 23. The five
    // zero bytes further down are the one-byte fields that FormTemplate writes one at a time.
    return ByteWriter()
        .U16(ClassIds::Widget)
        .U16(Marker)
        .U8(0x7F)
        .U8(0x80)
        .Object(C_String(""))
        .U32(0)
        .U16(0)
        .U16(0)
        .Append(rectBytes)
        .Object(C_Rect())
        .Object(C_Rect(-65535, -65535, 65535, 65535, 0x00, 0x11, C_Vector2D()))
        .Object(C_Color())
        .U32(0)
        .Object(C_Color())
        .U32(0)
        .Object(C_String(""))
        .Append(Bytes(5, 0))
        .Put<std::int32_t>(-1)
        .Put<float>(0)
        .Put<float>(0)
        .Put<float>(1)
        .U8(0)
        .U8(0)
        .U8(1)
        .U16(0)
        .Object(C_Rect())
        .Append(EmptyCollection())
        .Append(EmptyCollection())
        .Done();
}

// A surface of one channel whose image, of 1-bit pixels, stores no rows:
// 8192 x 4096 pixels in 4 MiB. Its device copy in the colour channel (id 1)
// takes 32 bits a pixel, 128 MiB; a channel of another id has none.
Bytes SurfaceOfAOneBitImage(std::uint32_t channel)
{
    // The image's numbers have to agree with each other, so that the memory budget and not a
    // header check decides the verdict: 8192 pixels of 1 bit give a pitch of 1024 bytes, and 1024
    // x 4096 rows give the 4194304 bytes stated first. The image starts at 10 and its 32-byte
    // header ends at 42, the offset the budget error names. For channel 1 the 134217728 bytes of
    // the device copy come on top of those 4194304, well past the budget of 67110528.
    return ByteWriter()
        .U16(ClassIds::Surface)
        .U16(Marker)
        .U8(0x7F)
        .U8(0x81)
        .U32(channel)
        .U16(ClassIds::Image)
        .U16(100)
        .U32(1024 * 4096)
        .U32(8192)
        .U32(4096)
        .U32(1024)
        .U32(1)
        .U32(5)
        .U32(0)
        .U8(0x80)
        .U8(0)
        .U32(0)
        .U32(0)
        .Done();
}

// Offsets in the one-glyph font: the glyph at 17, its variant at 25, the
// page at 61 and its image at 71, whose rows start at 103.
std::vector<VerdictCase> VerdictCases()
{
    // The font is 125 bytes long, and the "bytes left" in the messages are counted from behind the
    // count field: the glyph count at 13 ends at 17, which leaves 125 - 17 = 108. The type given
    // to Planted must match the width of the field it replaces, 16 bits for class ids and versions
    // and 32 bits for counts, or neighbouring bytes would change too.
    const Bytes font = OneGlyphFont();
    // The image is 1070 bytes long, with its version at 2, pitch at 16, bits per pixel at 20 and
    // format at 24. Stopping after a version of 99 therefore leaves 1070 - 4 = 1066 bytes unread.
    // A row is 3 pixels of 8 bits, so a pitch of 2 is too short.
    const Bytes image = PaletteImage();
    // Loads does not mean that the data is whole. It also covers objects that stop early, keep
    // defaults, lose an entry or leave bytes unread, and the expected text then tells which of
    // these happened.
    constexpr bool Loads = true;
    constexpr bool Fails = false;
    // Each case gives a name, the bytes, the outcome and a text to expect, whose leading spaces
    // count. Collection counts are tested against the bytes left, at least one an entry: with 2
    // bytes left a count of 2 passes and 3 fails. The test is made for each collection alone. In
    // the nested case 15 of 15, 6 of 9 and 3 of 3 all pass, although together they announce 24
    // entries in a file of 21 bytes.
    return {
        {"empty file",
         {},
         Fails,
         "error at offset 0: expected the class id of an object, found end of data"},
        {"one byte of a class id",
         {0x16},
         Fails,
         "error at offset 0: expected the class id of an object, found only 1 byte"},
        {"font cut in its name count", Truncated(font, 4), Fails,
         "error at offset 2: expected u32 name count of C_Font, found only 2 bytes"},
        {"font cut in its name", Truncated(font, 8), Fails,
         "error at offset 2: expected a name count of C_Font within the 2 bytes left, found count "
         "5"},
        {"font cut in a variant, read on to its pages count", Truncated(font, 40), Fails,
         "error at offset 40: expected u32 pages count of C_Font, found end of data"},
        {"font whose page is cut in its rows", Truncated(font, 110), Loads,
         "7 more bytes @103 after the object, which its loader leaves unread"},
        {"font whose page is cut before its words", Truncated(font, 120), Loads,
         "    [0]: failed at offset 117: expected u32 wordA of C_Surface, found only 3 bytes"},
        {"form cut in its decal list", Truncated(FormTemplate(), 7), Loads,
         "  the data ends at offset 7: form marker to formState keep their defaults"},
        {"surface cut in its channel list", Truncated(TwoChannelSurface(), 58), Fails,
         "error at offset 58: expected u8 colour flag of C_Surface, found end of data"},
        {"entry of an unknown class id",
         ByteWriter().U16(ClassIds::Collection).U32(2).U16(4000).Done(), Loads,
         "  [0] to [1]: none, reading no further: class id 4000 @6 has no factory"},
        {"class id the registry does not create", ByteWriter().U16(ClassIds::Desktop).Done(), Fails,
         "error at offset 0: expected a class id the registry creates, found class id 126 "
         "(C_Desktop, not created by the registry)"},
        {"variant of another class", Planted<std::uint16_t>(font, 25, ClassIds::String), Fails,
         "error at offset 31: expected a pages count of C_Font within the 90 bytes left (2 bytes "
         "at least each), found count 1024"},
        {"collection count past the most entries, with no bytes for them",
         ByteWriter().U16(ClassIds::Collection).U32(C_Collection::MaxEntries + 1).Done(), Fails,
         "error at offset 2: expected a count of C_Collection within the 0 bytes left (one at "
         "least each), found count 1048577"},
        {"collection table beyond the bytes left",
         ByteWriter().U16(ClassIds::Collection).U32(0xFFFFFFFF).Done(), Fails,
         "error at offset 2: expected a count of C_Collection within the 0 bytes left (one at "
         "least each), found count 4294967295"},
        {"entries that read nothing beyond the bytes left",
         ByteWriter().U16(ClassIds::Collection).U32(1000000).U16(ClassIds::Pointer).Done(), Fails,
         "error at offset 2: expected a count of C_Collection within the 2 bytes left (one at "
         "least each), found count 1000000"},
        {"device copy of a channel past the load budget", SurfaceOfAOneBitImage(1), Fails,
         "error at offset 42: expected a load within its memory budget of 67110528 bytes, 4194304 "
         "of them taken, found 134217728 bytes more for the device copy of channel 1"},
        {"channel without a device copy", SurfaceOfAOneBitImage(3), Loads, "  wordB: 0"},
        {"huge glyph count", Planted<std::uint32_t>(font, 13, 0x7FFFFFF0), Fails,
         "error at offset 13: expected a glyphs count of C_Font within the 108 bytes left (2 bytes "
         "at least each), found count 2147483632"},
        {"huge text count", ByteWriter().U16(ClassIds::String).U32(0xFFFFFFFF).U8(0).Done(), Fails,
         "error at offset 2: expected a text count of C_String within the 1 byte left, found count "
         "4294967295"},
        {"huge array length",
         ByteWriter().U16(ClassIds::Array).Put<std::uint64_t>(1ull << 40).Done(), Fails,
         "error at offset 2: expected a length of C_Array within the 0 bytes left, found length "
         "1099511627776"},
        {"image of version 99", Planted<std::uint16_t>(image, 2, 99), Loads,
         "1066 more bytes @4 after the object, which its loader leaves unread (the C_Image @0 "
         "stopped at its version 99)"},
        {"glyph of version 99", Planted<std::uint16_t>(font, 19, 99), Loads,
         "98 more bytes @27 after the object, which its loader leaves unread (the C_Glyph @17 "
         "stopped at its version 99)"},
        {"unrecognised pixel format", Planted<std::uint32_t>(image, 24, 99), Fails,
         "error at offset 24: expected a pixel format of C_Image from 1 to 47, or none, found "
         "format 99"},
        {"bits per pixel not the format's", Planted<std::uint32_t>(image, 20, 16), Fails,
         "error at offset 20: expected bitsPerPixel 8 for format 4, found bitsPerPixel 16"},
        {"pitch shorter than a row", Planted<std::uint32_t>(image, 16, 2), Fails,
         "error at offset 16: expected a pitch of at least the 3 bytes of a row, found pitch 2"},
        {"collections nested too deep", NestedCollections(65), Loads,
         "4 more bytes @386 after the object, which its loader leaves unread"},
        {"entries that read nothing",
         ByteWriter().U16(ClassIds::Collection).U32(2).U16(ClassIds::Pointer).Done(), Loads,
         "2 more bytes @6 after the object, which its loader leaves unread"},
        {"a count beyond the bytes left",
         ByteWriter().U16(ClassIds::Collection).U32(3).U16(ClassIds::Pointer).Done(), Fails,
         "error at offset 2: expected a count of C_Collection within the 2 bytes left (one at "
         "least each), found count 3"},
        {"nested counts beyond the bytes of the file",
         ByteWriter()
             .U16(ClassIds::Collection)
             .U32(15)
             .U16(ClassIds::Collection)
             .U32(6)
             .U16(ClassIds::Collection)
             .U32(3)
             .U16(0x7E)
             .U8(0)
             .Done(),
         Loads, "3 more bytes @18 after the object, which its loader leaves unread"},
        {"bytes after the object", Extended(font, {1, 2, 3}), Loads,
         "3 more bytes @125 after the object, which its loader leaves unread"},
        {"widget id without its marker", ByteWriter().U16(ClassIds::Widget).Done(), Loads,
         "  the data ends at offset 2: marker to children keep their defaults"},
        {"text layer whose marker is cut", ByteWriter().U16(ClassIds::LayerText).U8(Marker).Done(),
         Loads, "  the data ends at offset 3: text to source3 keep their defaults"},
        {"widget whose rect is of another class",
         WidgetWithRect(ByteWriter().U16(ClassIds::String).Done()), Loads,
         "  rect: failed at offset 21: expected class id 11 (C_Rect) for member rect of C_Widget, "
         "found class id 13 (C_String); C_Widget reads on at offset 23"},
    };
}
