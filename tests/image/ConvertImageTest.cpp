/*
 * Converts small images between pixel formats and compares the result with worked values, the
 * source's own bytes or a second conversion route. The pixel helpers find a pixel through the
 * image's pitch and carry its bytes in a 64-bit integer, so an expected value reads as one
 * little-endian number. Destinations are often preset to a fixed byte, which tells a pixel written
 * as zero from one left alone. The route tests take the readers and writers as the reference for
 * the other two routes. The last tests cover refused calls and conversions that create their own
 * destination.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "image/ConvertImage.h"
#include "image/ConvertPlan.h"
#include "image/Image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Format ids start at 1 and the table at 0, so id 24 is entry 23. An id of 0 would index in front
// of the table; callers must pass a valid one.
int SizeOf(PixelFormat format) { return PixelFormatTable[format - 1].bytesPerPixel; }

// Steps rows by the pitch and not by width x size, so padded images work too. The low bytes of the
// value go first on a little-endian machine: 0x112233 in a three-byte format is stored as 33 22
// 11.
void SetPixel(C_Image& image, int x, int y, std::uint64_t value)
{
    const int size = SizeOf(image.format);
    // Capped at 8 because the value has no more bytes; a 16-byte float pixel would otherwise read
    // past it.
    std::memcpy(image.pixels + y * image.pitch + x * size, &value, std::min(size, 8));
}

std::uint64_t GetPixel(const C_Image& image, int x, int y)
{
    // Starts at zero so that the bytes a narrow format does not fill compare as 0: a two-byte
    // pixel 0xFC02 comes back as exactly 0xFC02.
    std::uint64_t value = 0;
    const int size = SizeOf(image.format);
    std::memcpy(&value, image.pixels + y * image.pitch + x * size, std::min(size, 8));
    return value;
}

// A linear congruential generator: a seed gives the same bytes in each run, so a failing pair of
// formats can be repeated. It fills the padding as well, since it runs over pixelBytes.
void FillRandom(C_Image& image, std::uint32_t seed)
{
    for (std::uint32_t i = 0; i < image.pixelBytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator modulo 2^32 repeat after
        // short cycles; the lowest one merely alternates.
        image.pixels[i] = std::uint8_t(seed >> 24);
    }
}

// Converts one pixel value between two formats in a 1 x 1 image.
std::uint64_t ConvertOne(PixelFormat from, std::uint64_t value, PixelFormat to)
{
    C_Image source, destination;
    EXPECT_TRUE(CreateImage(&source, 1, 1, from, PixelFormats::None));
    EXPECT_TRUE(CreateImage(&destination, 1, 1, to, PixelFormats::None));
    // Cleared so that bytes the conversion does not write read back as 0 and not as whatever the
    // buffer held.
    std::memset(destination.pixels, 0, destination.pixelBytes);
    SetPixel(source, 0, 0, value);
    EXPECT_TRUE(ConvertImage(&destination, &source));
    return GetPixel(destination, 0, 0);
}

TEST(ConvertImageTest, ChannelsMoveAndRescale)
{
    // Widening by k bits gives v << k with the low k bits of v below it: 5-bit 1 becomes 8 | 1 =
    // 9, 5-bit 16 becomes 128 | 0 = 128, 2-bit 3 becomes 192 | 3 = 195. Narrowing keeps the top
    // bits: 0x00FF8010 gives red 255 >> 3 = 31, green 128 >> 2 = 32 and blue 16 >> 3 = 2, packed
    // as 31 << 11 | 32 << 5 | 2 = 0xFC02.
    struct Case {
        PixelFormat from;
        std::uint64_t value;
        PixelFormat to;
        std::uint64_t expected;
    } cases[] = {
        {23, 0x11223344, 24, 0x44112233}, // every channel keeps its value
        {24, 0x44112233, 23, 0x11223344},
        {21, 0x112233, 24, 0x00112233}, // no alpha in the source: 0
        {24, 0x44112233, 6, 0x11}, // the red channel
        {6, 0x99, 24, 0x00990000}, // grey into red only
        {14, 0xFFF0, 24, 0x00FFFF80}, // 31 -> 255, 63 -> 255, 16 -> 128
        {13, 0x061F, 24, 0x000980FF}, // 1 -> 9, 16 -> 128, 31 -> 255
        {17, 0x0001, 24, 0x81000000}, // a 1-bit 1 becomes 129
        {12, 0xE3, 24, 0x00E700C3}, // 3-bit 7 -> 231, 2-bit 3 -> 195
        {24, 0x00FF8010, 14, 0xFC02}, // narrower: low bits dropped
        {24, 0x44112233, 7, 0x1111}, // 8 to 16 bits: v x 257
        {7, 0xABCD, 6, 0xAB},
        {9, 0x12345678, 6, 0x12},
        {8, 0xABCDEF, 9, 0xABCDEFEF}, // 24 to 32 bits
        {9, 0x12345678, 9, 0x12345678},
        {24, 0x44112233, 21, 0x112233},
        {24, 0x44112233, 36, 0x332211}, // 24-bit, red first in memory
        {36, 0x332211, 21, 0x112233},
        {24, 0x44112233, 4, 0x11}, // an index receives the red value
        {24, 0x44112233, 25, 0x1111222233334444ull},
        {25, 0x1111222233334444ull, 24, 0x44112233},
        {41, 0x4444333322221111ull, 23, 0x11223344},
        {22, 0xABCD12345678ull, 24, 0x00AB1256},
        {24, 0x44112233, 22, 0x111122223333ull}, // three words by the shifts
        {24, 0x44112233, 37, 0x333322221111ull},
    };
    // std::hex comes after the two ids, so a failure prints them in decimal and the value in
    // hexadecimal.
    for (const Case& c : cases)
        EXPECT_EQ(ConvertOne(c.from, c.value, c.to), c.expected)
            << c.from << " -> " << c.to << " of " << std::hex << c.value;
}

// The index counts floats, not pixels: pixel 1 starts at index 4 in a four-channel image and at 3
// in a three-channel one. The pitch plays no part, so this suits images of one row.
float FloatAt(const C_Image& image, int index)
{
    float f;
    std::memcpy(&f, image.pixels + 4 * index, 4);
    return f;
}

TEST(ConvertImageTest, FloatSourcesAndDestinations)
{
    C_Image floats;
    ASSERT_TRUE(CreateImage(&floats, 4, 1, 47, PixelFormats::None)); // red, green, blue, alpha
    const float values[16] = {1.0f,   0.5f,   0.0f,  0.25f, // in range
                              2.0f,   -1.0f,  1e30f, std::numeric_limits<float>::quiet_NaN(),
                              0.999f, 0.001f, 1.0f,  1.0f,
                              0.0f,   0.0f,   0.0f,  0.0f};
    std::memcpy(floats.pixels, values, sizeof values);

    C_Image packed;
    ASSERT_TRUE(CreateImage(&packed, 4, 1, 24, PixelFormats::None));
    // Pixel 0 traced: red 1.0 gives 255, green 0.5 gives 127.5 cut to 127, blue 0 gives 0 and
    // alpha 0.25 gives 63.75 cut to 63, together 0x3FFF7F00.
    ASSERT_TRUE(ConvertImage(&packed, &floats));
    // trunc(f x 255); out-of-range values keep their low 8 bits, values
    // outside the 64-bit range and NaN give 0.
    EXPECT_EQ(GetPixel(packed, 0, 0), 0x3FFF7F00u);
    EXPECT_EQ(GetPixel(packed, 1, 0), 0x00FE0100u); // 510 & 255, -255 & 255
    EXPECT_EQ(GetPixel(packed, 2, 0), 0xFFFE00FFu); // 0.999 -> 254
    EXPECT_EQ(GetPixel(packed, 3, 0), 0u);

    // Float to float: taken over as they are, placed by the shifts.
    C_Image moved;
    ASSERT_TRUE(CreateImage(&moved, 4, 1, 43, PixelFormats::None)); // alpha, blue, green, red
    // No scaling or clamping happens here, so 2.0, -1.0, 1e30 and the NaN must come through. Pixel
    // 1 sits at indices 4 to 7, in the order alpha, blue, green, red.
    ASSERT_TRUE(ConvertImage(&moved, &floats));
    EXPECT_EQ(FloatAt(moved, 0), 0.25f);
    EXPECT_EQ(FloatAt(moved, 3), 1.0f);
    // A NaN compares unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(FloatAt(moved, 4)));
    EXPECT_EQ(FloatAt(moved, 5), 1e30f);
    EXPECT_EQ(FloatAt(moved, 6), -1.0f);
    EXPECT_EQ(FloatAt(moved, 7), 2.0f);

    // Integers to floats: rescaled to 32 bits, then times 2^-32.
    C_Image back;
    ASSERT_TRUE(CreateImage(&back, 4, 1, 42, PixelFormats::None)); // blue, green, red
    // A full 255 does not come back as 1.0: it widens to 0xFF0000FF, and that times 2^-32 is about
    // 0.996.
    ASSERT_TRUE(ConvertImage(&back, &packed));
    EXPECT_EQ(FloatAt(back, 2), float(0xFF0000FFu) * 0x1p-32f); // red 255
    EXPECT_EQ(FloatAt(back, 1), float(0x7F00007Fu) * 0x1p-32f); // green 127
    EXPECT_EQ(FloatAt(back, 0), 0.0f);

    C_Image grey;
    ASSERT_TRUE(CreateImage(&grey, 4, 1, 10, PixelFormats::None));
    // The one-channel float format receives the red value, so indices 0 and 2 are the reds of
    // pixels 0 and 2.
    ASSERT_TRUE(ConvertImage(&grey, &floats));
    EXPECT_EQ(FloatAt(grey, 0), 1.0f);
    EXPECT_EQ(FloatAt(grey, 2), 0.999f);
}

TEST(ConvertImageTest, PaletteIndicesReadTheirEntries)
{
    C_Image indexed;
    // Entries are read three bytes apart even though this palette is made with 32-bit entries, so
    // index 255 ends at byte 767 and the last 256 bytes are not reached.
    ASSERT_TRUE(CreateImage(&indexed, 2, 1, PixelFormats::Index8, PixelFormats::Argb8888));
    indexed.palette[21] = 10; // entry 7: blue, green, red at 3 x 7
    indexed.palette[22] = 20;
    indexed.palette[23] = 30;
    indexed.pixels[0] = 7;
    indexed.pixels[1] = 255; // bytes 765..767, inside the 1024-byte palette
    indexed.palette[765] = 0xF8;
    indexed.palette[766] = 0xFC;
    indexed.palette[767] = 0xF8;

    C_Image colour;
    ASSERT_TRUE(CreateImage(&colour, 2, 1, 24, PixelFormats::None));
    ASSERT_TRUE(ConvertImage(&colour, &indexed));
    EXPECT_EQ(GetPixel(colour, 0, 0), 0x001E140Au); // red 30, green 20, blue 10, alpha 0
    EXPECT_EQ(GetPixel(colour, 1, 0), 0x00F8FCF8u);

    C_Image narrow;
    ASSERT_TRUE(CreateImage(&narrow, 2, 1, 14, PixelFormats::None));
    // The entry bytes F8 FC F8 narrow to 31, 63 and 31, which sets all 16 bits.
    ASSERT_TRUE(ConvertImage(&narrow, &indexed));
    EXPECT_EQ(GetPixel(narrow, 1, 0), 0xFFFFu);

    // A palette too small for an entry reads it as zero instead of reading
    // past its buffer; so does a missing palette.
    C_Image small;
    // 256 one-byte entries make 256 bytes. Index 84 reads bytes 252 to 254 and fits; index 85
    // would need 255 to 257 and so reads as zero.
    ASSERT_TRUE(CreateImage(&small, 2, 1, PixelFormats::Index8, PixelFormats::Grey8));
    std::memset(small.palette, 0x77, small.paletteBytes); // 256 bytes: entries 0..84
    small.pixels[0] = 85;
    small.pixels[1] = 84;
    // colour still holds the pixels of the first conversion, so the zero below shows that the
    // pixel was written and not skipped.
    ASSERT_TRUE(ConvertImage(&colour, &small));
    EXPECT_EQ(GetPixel(colour, 0, 0), 0u);
    EXPECT_EQ(GetPixel(colour, 1, 0), 0x00777777u);
    C_Image bare;
    ASSERT_TRUE(CreateImage(&bare, 2, 1, PixelFormats::Index8, PixelFormats::None));
    bare.pixels[0] = bare.pixels[1] = 3;
    ASSERT_TRUE(ConvertImage(&colour, &bare));
    EXPECT_EQ(GetPixel(colour, 1, 0), 0u);
}

// Wrapped buffers with sentinel bytes in the padding.
struct Padded {
    // The image borrows the vector's storage, so memory must not be resized while the image is in
    // use. Everything starts as 0xA5, which makes a write into the padding visible.
    Padded(int width, int pitch, int height, PixelFormat format)
        : memory(std::size_t(pitch) * height, 0xA5)
    {
        EXPECT_TRUE(WrapImageMemory(&image, width, pitch, height, format, PixelFormats::None,
                                    memory.data()));
    }
    C_Image image;
    Bytes memory;
};

TEST(ConvertImageTest, SameFormatAndPitchCopiesTheRows)
{
    Padded source(3, 20, 4, 24);
    // The source padding gets counting values too. They stay below 80 and so never equal 0xA5,
    // which means that copying a whole 20-byte pitch instead of the 12 pixel bytes would show in
    // the destination.
    for (std::size_t i = 0; i < source.memory.size(); ++i)
        source.memory[i] = std::uint8_t(i);
    Padded destination(3, 20, 4, 24);
    ASSERT_TRUE(ConvertImage(&destination.image, &source.image));
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(destination.memory[row * 20 + i], i < 12 ? source.memory[row * 20 + i] : 0xA5)
                << row << " " << i;

    // Unpadded images copy as a whole; a different pitch converts pixel by
    // pixel to the same values.
    C_Image a, b;
    ASSERT_TRUE(CreateImage(&a, 13, 7, 14, PixelFormats::None));
    ASSERT_TRUE(CreateImage(&b, 13, 7, 14, PixelFormats::None));
    FillRandom(a, 1);
    ASSERT_TRUE(ConvertImage(&b, &a));
    EXPECT_EQ(std::memcmp(a.pixels, b.pixels, a.pixelBytes), 0);
    // The rows hold 13 x 2 = 26 bytes here as in the source, but lie 40 apart, so the comparison
    // goes row by row.
    Padded wide(13, 40, 7, 14);
    ASSERT_TRUE(ConvertImage(&wide.image, &a));
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(std::memcmp(wide.memory.data() + row * 40, a.pixels + row * 26, 26), 0) << row;
}

TEST(ConvertImageTest, UnreadableSourcesGiveZeroPixels)
{
    // The source is all ones and the destination is preset to 0x5A, so a zero can come neither
    // from the source bytes nor from a skipped write. The call still reports success.
    for (PixelFormat from : {1, 2, 3, 5, 11}) {
        C_Image source, destination;
        ASSERT_TRUE(CreateImage(&source, 9, 2, from, PixelFormats::None));
        std::memset(source.pixels, 0xFF, source.pixelBytes);
        ASSERT_TRUE(CreateImage(&destination, 9, 2, 24, PixelFormats::None));
        std::memset(destination.pixels, 0x5A, destination.pixelBytes);
        ASSERT_TRUE(ConvertImage(&destination, &source)) << from;
        for (std::uint32_t i = 0; i < destination.pixelBytes; ++i)
            ASSERT_EQ(destination.pixels[i], 0) << from;
    }
}

TEST(ConvertImageTest, UnwritableDestinationsStayAsTheyWere)
{
    // The same five ids as for the sources above. As destinations they are not written at all, and
    // again the call returns true.
    for (PixelFormat to : {1, 2, 3, 5, 11}) {
        C_Image source, destination;
        ASSERT_TRUE(CreateImage(&source, 9, 2, 24, PixelFormats::None));
        FillRandom(source, 3);
        ASSERT_TRUE(CreateImage(&destination, 9, 2, to, PixelFormats::None));
        std::memset(destination.pixels, 0x5A, destination.pixelBytes);
        ASSERT_TRUE(ConvertImage(&destination, &source)) << to;
        for (std::uint32_t i = 0; i < destination.pixelBytes; ++i)
            ASSERT_EQ(destination.pixels[i], 0x5A) << to;
    }
}

// The fused rows and the wide vector rows give exactly the bits of the
// readers and writers, for every pair of formats, on random pixels and a
// width that leaves a tail after the vectors.
TEST(ConvertImageTest, EveryRouteGivesTheSameBits)
{
    for (const PixelFormatInfo& from : PixelFormatTable) {
        C_Image source;
        // A palette is given whatever the format, so that the indexed sources have entries to
        // read.
        ASSERT_TRUE(CreateImage(&source, 37, 3, from.format, PixelFormats::Argb8888));
        FillRandom(source, std::uint32_t(from.format));
        for (std::uint32_t i = 0; i < source.paletteBytes; ++i)
            source.palette[i] = std::uint8_t(i * 13);
        for (const PixelFormatInfo& to : PixelFormatTable) {
            SCOPED_TRACE(testing::Message() << from.format << " -> " << to.format);
            C_Image expected, fused, fastest;
            // The three destinations start from the same byte, so a route that leaves a byte alone
            // agrees with the reference only if the reference leaves it too.
            for (C_Image* image : {&expected, &fused, &fastest}) {
                ASSERT_TRUE(CreateImage(image, 37, 3, to.format, PixelFormats::None));
                std::memset(image->pixels, 0x3C, image->pixelBytes);
            }
            // This route is the reference; the comparisons below are on raw bits, so float results
            // must agree in NaN patterns and signed zeros as well.
            ASSERT_TRUE(ConvertImageVia(&expected, &source, ConvertRoute::ReadersAndWriters));
            ASSERT_TRUE(ConvertImageVia(&fused, &source, ConvertRoute::Baseline));
            ASSERT_TRUE(ConvertImageVia(&fastest, &source, ConvertRoute::Fastest));
            ASSERT_EQ(std::memcmp(expected.pixels, fused.pixels, expected.pixelBytes), 0);
            ASSERT_EQ(std::memcmp(expected.pixels, fastest.pixels, expected.pixelBytes), 0);
        }
    }
}

// 16-bit integer sources into 4-byte destinations go through 16-bit lanes
// on the fast routes: every source value, through every route, gives the
// bits of the readers and writers. The width leaves a tail after the
// widest vectors in every row.
TEST(ConvertImageTest, EveryWordValueGivesTheSameBits)
{
    // 4099 is 4096 + 3, so a vector of 4, 8 or 16 pixels leaves three over in each row. 4099 x 16
    // = 65584 pixels hold the 65536 values, and the last 48 start again from 0.
    constexpr int width = 4099;
    constexpr int height = 16; // every value 0..65535 at least once
    for (const PixelFormatInfo& from : PixelFormatTable) {
        if (from.bitsPerPixel != 16 || from.channelKind != ChannelKinds::Unsigned)
            continue;
        C_Image source;
        ASSERT_TRUE(CreateImage(&source, width, height, from.format, PixelFormats::None));
        for (int i = 0; i < width * height; ++i)
            SetPixel(source, i % width, i / width, std::uint16_t(i));
        for (const PixelFormatInfo& to : PixelFormatTable) {
            if (to.bitsPerPixel != 32)
                continue;
            SCOPED_TRACE(testing::Message() << from.format << " -> " << to.format);
            C_Image expected, fused, fastest;
            for (C_Image* image : {&expected, &fused, &fastest}) {
                ASSERT_TRUE(CreateImage(image, width, height, to.format, PixelFormats::None));
                std::memset(image->pixels, 0x3C, image->pixelBytes);
            }
            ASSERT_TRUE(ConvertImageVia(&expected, &source, ConvertRoute::ReadersAndWriters));
            ASSERT_TRUE(ConvertImageVia(&fused, &source, ConvertRoute::Baseline));
            ASSERT_TRUE(ConvertImageVia(&fastest, &source, ConvertRoute::Fastest));
            ASSERT_EQ(std::memcmp(expected.pixels, fused.pixels, expected.pixelBytes), 0);
            ASSERT_EQ(std::memcmp(expected.pixels, fastest.pixels, expected.pixelBytes), 0);
        }
    }
}

TEST(ConvertImageTest, FailuresLeaveTheDestinationAlone)
{
    C_Image source, destination;
    ASSERT_TRUE(CreateImage(&source, 8, 8, 23, PixelFormats::None));
    FillRandom(source, 5);
    ASSERT_TRUE(CreateImage(&destination, 8, 7, 24, PixelFormats::None));
    std::memset(destination.pixels, 0x5A, destination.pixelBytes);
    // Looks at the whole buffer, so it can be asked again after several refused calls.
    const auto untouched = [&] {
        for (std::uint32_t i = 0; i < destination.pixelBytes; ++i)
            if (destination.pixels[i] != 0x5A)
                return false;
        return true;
    };

    ErrorState = {};
    EXPECT_FALSE(ConvertImage(&destination, &source)); // one row short
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_TRUE(untouched());

    // A destination whose fields promise more than its buffer holds.
    C_Image liar;
    ASSERT_TRUE(CreateImage(&liar, 8, 8, 24, PixelFormats::None));
    // 8 x 8 pixels of four bytes need 256 bytes; the field now says 255. It is put back after the
    // call, before the image is destroyed.
    liar.pixelBytes -= 1;
    EXPECT_FALSE(ConvertImage(&liar, &source));
    liar.pixelBytes += 1;

    // 48 and 0 lie just outside the valid ids at either end. Each is undone before the next call
    // so that the faulty fields do not add up.
    source.format = 48;
    EXPECT_FALSE(ConvertImage(&destination, &source));
    source.format = 23;
    destination.format = 0;
    EXPECT_FALSE(ConvertImage(&destination, &source));
    destination.format = 24;
    EXPECT_FALSE(ConvertImage(nullptr, &source));
    EXPECT_FALSE(ConvertImage(&destination, nullptr));
    EXPECT_TRUE(untouched());

    C_Image empty;
    ASSERT_TRUE(CreateImage(&empty, 0, 0, 24, PixelFormats::None));
    // An empty source succeeds although the destination is 8 x 7: there are no pixels to place.
    EXPECT_TRUE(ConvertImage(&destination, &empty));
}

TEST(ConvertImageTest, ConvertToNewImage)
{
    // The inner scope destroys the images before the total is compared at the end, so a buffer
    // that was not released shows as a difference.
    const std::uint32_t memoryBefore = MemoryStats.total;
    {
        C_Image source;
        ASSERT_TRUE(CreateImage(&source, 5, 4, 14, PixelFormats::None));
        FillRandom(source, 9);
        C_Image converted;
        ASSERT_TRUE(ConvertToNewImage(24, &converted, &source));
        EXPECT_EQ(converted.width, 5);
        EXPECT_EQ(converted.height, 4);
        EXPECT_EQ(converted.format, 24);
        EXPECT_EQ(converted.palette, nullptr);
        // (4, 3) is the last pixel, so a wrong pitch or row count in the new image would show
        // here. The single-pixel conversion supplies the expected value.
        EXPECT_EQ(GetPixel(converted, 4, 3), ConvertOne(14, GetPixel(source, 4, 3), 24));

        // An indexed target takes a palette in the source's palette format.
        C_Image indexed;
        ASSERT_TRUE(CreateImage(&indexed, 3, 2, 4, PixelFormats::Rgb888));
        FillRandom(indexed, 4);
        for (std::uint32_t i = 0; i < indexed.paletteBytes; ++i)
            indexed.palette[i] = std::uint8_t(i);
        C_Image copy;
        // With the same format on both sides the six indices come over unchanged, and the
        // palette's 256 x 3 = 768 bytes are copied with them.
        ASSERT_TRUE(ConvertToNewImage(4, &copy, &indexed));
        ASSERT_NE(copy.palette, nullptr);
        EXPECT_EQ(copy.paletteFormat, PixelFormats::Rgb888);
        EXPECT_EQ(std::memcmp(copy.palette, indexed.palette, 768), 0);
        EXPECT_EQ(std::memcmp(copy.pixels, indexed.pixels, 6), 0);

        ErrorState = {};
        EXPECT_FALSE(ConvertToNewImage(48, &copy, &source));
        EXPECT_FALSE(ConvertToNewImage(24, nullptr, &source));
        EXPECT_FALSE(ConvertToNewImage(24, &copy, nullptr));
        EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    }
    EXPECT_EQ(MemoryStats.total, memoryBefore);
}

} // namespace
