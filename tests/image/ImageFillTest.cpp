#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ErrorState.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "image/ImageFill.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PackColorTest, ExamplesAndChannelOrder)
{
    struct Case {
        PixelFormat format;
        C_Color color;
        std::uint32_t packed;
    } cases[] = {
        {24, {1.0f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},
        {23, {1.0f, 0.0f, 0.0f, 1.0f}, 0xFF0000FFu},
        {21, {1.0f, 1.0f, 1.0f, 1.0f}, 0x00FFFFFFu}, // no alpha channel
        {14, {0.5f, 0.5f, 0.5f, 1.0f}, 0x7BEFu}, // 15, 31, 15
        {39, {0.0f, 0.0f, 1.0f, 0.0f}, 0x00FF0000u},
        {17, {0.0f, 0.0f, 0.0f, 1.0f}, 0x0001u}, // 1-bit alpha at 0
        {6, {0.999f, 0.0f, 0.0f, 0.0f}, 0xFFu}, // top bits of the 32-bit scale
        {7, {0.5f, 0.0f, 0.0f, 0.0f}, 0x7FFFu},
        {9, {1.0f, 0.0f, 0.0f, 0.0f}, 0xFFFFFFFFu},
        {22, {1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu}, // red lies above bit 31
        {26, {0.0f, 0.0f, 1.0f, 1.0f}, 0x0000FFFFu},
        {24, {2.0f, 0.0f, 0.0f, 0.0f}, 0x00FF0000u}, // the low 32 bits of 2 x (2^32 - 1)
        {24, {1e30f, 0.0f, 0.0f, 0.0f}, 0x00000000u}, // outside the 64-bit range
        {PixelFormats::None, {1.0f, 1.0f, 1.0f, 1.0f}, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackColor(c.format, c.color), c.packed) << c.format;

    ErrorState = {};
    EXPECT_EQ(PackColor(48, C_Color(1.0f, 1.0f, 1.0f, 1.0f)), 0u);
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
}

// A wrapped buffer with sentinel bytes around and after the image, so a
// fill that overruns its run shows.
struct Target {
    Target(int width, int pitch, int height, PixelFormat format)
        : memory(std::size_t(pitch) * height + 64, 0xA5)
    {
        EXPECT_TRUE(WrapImageMemory(&image, width, pitch, height, format, PixelFormats::None,
                                    memory.data()));
    }
    C_Image image;
    Bytes memory;
};

TEST(FillImageTest, ThreeByteExample)
{
    Target t(3, 9, 2, 21);
    ASSERT_TRUE(FillImage(C_Color(0.0f, 0.0f, 1.0f, 1.0f), &t.image));
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(t.memory[i], i % 3 == 0 ? 0xFF : 0x00) << i;
    EXPECT_EQ(t.memory[18], 0xA5);
}

TEST(FillImageTest, EightBitScaleDiffersFromPackColor)
{
    const C_Color color(0.999f, 0.0f, 0.0f, 1.0f);
    Target t(1, 4, 1, 24);
    ASSERT_TRUE(FillImage(color, &t.image));
    EXPECT_EQ(t.memory[2], 254); // red, scaled from 8 bits
    EXPECT_EQ(t.memory[3], 255);
    EXPECT_EQ((PackColor(24, color) >> 16) & 0xFF, 255u);
    // A single channel is scaled from 32 bits, as PackColor does.
    Target grey(1, 1, 1, 6);
    ASSERT_TRUE(FillImage(color, &grey.image));
    EXPECT_EQ(grey.memory[0], 255);
}

// Each layout: the bytes of the first pixel after a fill, and how far the
// run reaches.
TEST(FillImageTest, EveryLayoutWritesItsPixel)
{
    const C_Color color(1.0f, 0.5f, 0.0f, 0.25f);
    struct Case {
        PixelFormat format;
        Bytes pixel; // the bytes every pixel gets, little-endian
    } cases[] = {
        {5, {0xFF}}, // red 1 -> 1: every byte 0xFF
        {2, {0xFF}}, // 2-bit 3 four times
        {3, {0xFF}}, // 4-bit 15 twice
        {6, {0xFF}},
        {7, {0xFF, 0xFF}},
        {8, {0xFF, 0xFF, 0xFF}},
        {12, {0xEC}}, // red 7 at 5, green 127 >> 5 = 3 at 2
        {14, {0xE0, 0xFB}}, // 31 << 11 | 31 << 5
        {18, {0x03, 0xF7}}, // 15, 7, 0, 63 >> 4 = 3
        {21, {0x00, 0x7F, 0xFF}},
        {23, {0x3F, 0x00, 0x7F, 0xFF}},
        {24, {0x00, 0x7F, 0xFF, 0x3F}},
        {22, {0x00, 0x00, 0xFF, 0x7F, 0xFF, 0xFF}}, // words blue, green, red
        {26, {0x00, 0x00, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x3F}},
        {41, {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xFF, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // 7 x 3 pixels: runs that end between the wide stores.
        const int bpp = PixelFormatTable[c.format - 1].bitsPerPixel;
        const int pitch = int((7 * bpp + 7) / 8);
        Target t(7, pitch, 3, c.format);
        ASSERT_TRUE(FillImage(color, &t.image));
        const std::size_t run = std::size_t(pitch) * 3;
        for (std::size_t i = 0; i < run; ++i)
            ASSERT_EQ(t.memory[i], c.pixel[i % c.pixel.size()]) << "byte " << i;
        EXPECT_EQ(t.memory[run], 0xA5);
    }
}

TEST(FillImageTest, FloatLayoutsPlaceFloatsByShift)
{
    const C_Color color(1.0f, 0.5f, 0.25f, 0.125f);
    struct Case {
        PixelFormat format;
        std::vector<float> pixel;
    } cases[] = {
        {10, {1.0f}},
        {42, {0.25f, 0.5f, 1.0f}},
        {45, {1.0f, 0.5f, 0.25f}},
        {43, {0.125f, 0.25f, 0.5f, 1.0f}},
        {47, {1.0f, 0.5f, 0.25f, 0.125f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const int size = int(c.pixel.size() * 4);
        Target t(5, 5 * size, 2, c.format);
        ASSERT_TRUE(FillImage(color, &t.image));
        for (int i = 0; i < 10 * int(c.pixel.size()); ++i) {
            float f;
            std::memcpy(&f, t.memory.data() + 4 * i, 4);
            ASSERT_EQ(f, c.pixel[i % c.pixel.size()]) << "float " << i;
        }
        EXPECT_EQ(t.memory[10 * size], 0xA5);
    }
}

// The fill is one run from the first pixel: rowBytes x height bytes for
// the small formats, pitch / size x height pixels for the wide ones.
TEST(FillImageTest, PaddedPitchGetsOneContiguousRun)
{
    Target small(3, 16, 4, 24); // rowBytes 12: the run is 48 of the 64 bytes
    ASSERT_TRUE(FillImage(C_Color(0.0f, 0.0f, 0.0f, 1.0f), &small.image));
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(small.memory[i], i % 4 == 3 ? 0xFF : 0x00) << i;
    for (int i = 48; i < 64; ++i)
        ASSERT_EQ(small.memory[i], 0xA5) << i;

    Target wide(1, 20, 3, 25); // 20 / 8 = 2 pixels per row: 6 pixels, 48 bytes
    ASSERT_TRUE(FillImage(C_Color(0.0f, 0.0f, 0.0f, 1.0f), &wide.image));
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(wide.memory[i], i % 8 < 2 ? 0xFF : 0x00) << i;
    EXPECT_EQ(wide.memory[48], 0xA5);
}

TEST(FillImageTest, RunLengthsAroundTheStoreWidths)
{
    // 1 to 40 pixels in the 16-, 24- and 32-bit layouts.
    for (PixelFormat format : {14, 21, 24}) {
        const int size = PixelFormatTable[format - 1].bytesPerPixel;
        for (int width = 1; width <= 40; ++width) {
            Target t(width, width * size, 1, format);
            ASSERT_TRUE(FillImage(C_Color(1.0f, 0.0f, 1.0f, 0.0f), &t.image));
            const std::uint32_t packed = format == 14 ? 0xF81F
                : format == 21                        ? 0xFF00FF
                                                      : 0x00FF00FF;
            for (int x = 0; x < width; ++x) {
                std::uint32_t v = 0;
                std::memcpy(&v, t.memory.data() + x * size, size);
                ASSERT_EQ(v, packed) << format << " width " << width << " x " << x;
            }
            ASSERT_EQ(t.memory[width * size], 0xA5) << format << " width " << width;
        }
    }
}

TEST(FillImageTest, UntouchedLayoutsAndFailures)
{
    Target doubles(2, 16, 2, 11);
    EXPECT_TRUE(FillImage(C_Color(1.0f, 1.0f, 1.0f, 1.0f), &doubles.image));
    for (std::uint8_t b : doubles.memory)
        ASSERT_EQ(b, 0xA5);

    C_Image empty;
    EXPECT_TRUE(FillImage(C_Color(1.0f, 1.0f, 1.0f, 1.0f), &empty));

    C_Image unknown;
    unknown.format = 48;
    ErrorState = {};
    EXPECT_FALSE(FillImage(C_Color(1.0f, 1.0f, 1.0f, 1.0f), &unknown));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_FALSE(FillImage(C_Color(1.0f, 1.0f, 1.0f, 1.0f), nullptr));
}

TEST(FillImageTest, WholeFrameImage)
{
    C_Image frame;
    ASSERT_TRUE(CreateImage(&frame, 800, 600, 24, PixelFormats::None));
    const C_Color steelBlue(176, 196, 222);
    ASSERT_TRUE(FillImage(steelBlue, &frame));
    const std::uint32_t expected = 0xFFB0C4DEu;
    for (int i = 0; i < 800 * 600; ++i) {
        std::uint32_t v;
        std::memcpy(&v, frame.pixels + 4 * i, 4);
        ASSERT_EQ(v, expected) << i;
    }
    EXPECT_EQ(PackColor(24, steelBlue), expected);
}

} // namespace
