// The presentation copy's row routines: the wide (AVX2) and the baseline
// forms against the generic routine for every layout a window presents
// (each 16-, 24- and 32-bit pixel format as the window describes it, and
// the default layouts), bottom-up and top-down, clipped at every side,
// with widths around the vector steps; and the channels' scaling and its
// lane form.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/PixelFormat.h"
#include "platform/BitmapCopy.h"
#include "platform/BitmapRows.h"

namespace {

constexpr std::uint32_t Untouched = 0xA5A5A5A5u;

// The header a window gives the backend for an image of the format: the
// channel masks for unsigned layouts of three or four channels, the
// depth's default layout otherwise.
BitmapHeader HeaderFor(PixelFormat format, std::int32_t width, std::int32_t height,
                       std::int32_t pitch)
{
    PixelFormatInfo info;
    EXPECT_TRUE(GetPixelFormatInfo(format, &info));
    BitmapHeader header;
    header.width = width;
    header.height = height;
    header.pitch = pitch;
    header.bitCount = info.bitsPerPixel;
    if (info.channelKind == ChannelKinds::Unsigned && info.channelCount >= 3) {
        header.useMasks = true;
        header.redMask = info.mask[RedChannel];
        header.greenMask = info.mask[GreenChannel];
        header.blueMask = info.mask[BlueChannel];
    }
    return header;
}

// A 50 x 20 destination with a padded pitch, every pixel Untouched.
struct Screen {
    static constexpr std::int32_t Width = 50, Height = 20, Pitch = 53;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(Pitch * Height, Untouched);
    Rgb32Rows Rows() { return {pixels.data(), Width, Height, Pitch}; }
};

enum class Form { Wide, Baseline, Generic };

std::vector<std::uint32_t> Copied(const BitmapHeader& header, const std::vector<std::uint8_t>& bits,
                                  std::int32_t x, std::int32_t y, Form form)
{
    const bool wide = UseWideBitmapRows, layout = UseLayoutBitmapRows;
    UseWideBitmapRows = wide && form == Form::Wide;
    UseLayoutBitmapRows = form != Form::Generic;
    Screen screen;
    CopyBitmapToRgb32(header, bits.data(), x, y, screen.Rows());
    UseWideBitmapRows = wide;
    UseLayoutBitmapRows = layout;
    return screen.pixels;
}

TEST(BitmapCopyTest, EveryFormMatchesTheGenericRoutineForEveryLayout)
{
    std::vector<BitmapHeader> layouts;
    for (PixelFormat format = PixelFormats::First; format <= PixelFormats::Last; ++format) {
        const std::uint32_t bits = PixelFormatTable[format - 1].bitsPerPixel;
        if (bits == 16 || bits == 24 || bits == 32)
            layouts.push_back(HeaderFor(format, 1, 1, 4));
    }
    for (std::uint32_t bits : {16u, 24u, 32u}) {
        BitmapHeader plain; // the default layouts, as a caller without masks gives them
        plain.bitCount = bits;
        layouts.push_back(plain);
    }
    // Masks no format has: channels wider than 8 bits, a hole in a mask, a
    // 7-bit channel, a missing one. They take whatever form fits, or the
    // generic one.
    layouts.push_back({0, 0, 0, 32, true, 0x3FF00000u, 0x000FFC00u, 0x000003FFu});
    layouts.push_back({0, 0, 0, 16, true, 0xC400u, 0x03E0u, 0x0000u});
    layouts.push_back({0, 0, 0, 16, true, 0xFE00u, 0x01F0u, 0x000Fu});
    layouts.push_back({0, 0, 0, 24, true, 0xFF0000u, 0x00FF00u, 0x0000F0u});

    std::vector<Form> forms = {Form::Baseline};
    if (UseWideBitmapRows)
        forms.push_back(Form::Wide);
    std::mt19937 random(11);
    struct Placement {
        std::int32_t width, height, x, y;
    } placements[] = {
        {1, 1, 0, 0},    {7, 3, 2, 1},   {8, 2, 0, 5},    {15, 4, 3, 3},  {16, 2, 1, 1},
        {17, 3, 30, 2},  {31, 2, 0, 0},  {33, 5, 17, 15}, {50, 20, 0, 0}, {64, 25, -7, -3},
        {40, 6, 20, 17}, {9, 9, -5, 15}, {23, 4, 40, -2}, {10, 2, 0, 0},  {11, 2, 1, 0},
        {18, 2, 0, 1},   {19, 3, 2, 2},  {26, 2, 0, 0},
    };
    for (const BitmapHeader& layout : layouts)
        for (const Placement& p : placements)
            for (bool bottomUp : {true, false}) {
                BitmapHeader header = layout;
                const std::int32_t bytes = std::int32_t(header.bitCount / 8);
                header.width = p.width;
                header.height = bottomUp ? p.height : -p.height;
                header.pitch = p.width * bytes + 5; // rows not aligned to the pixel size
                std::vector<std::uint8_t> bits(std::size_t(header.pitch) * p.height);
                for (auto& b : bits)
                    b = std::uint8_t(random());
                const auto expected = Copied(header, bits, p.x, p.y, Form::Generic);
                for (Form form : forms)
                    EXPECT_EQ(Copied(header, bits, p.x, p.y, form), expected)
                        << (form == Form::Wide ? "wide" : "baseline") << ", " << header.bitCount
                        << " bits, masks " << std::hex << header.redMask << " " << header.greenMask
                        << " " << header.blueMask << std::dec << ", " << p.width << " x "
                        << p.height << " at " << p.x << ", " << p.y
                        << (bottomUp ? " bottom-up" : " top-down");
            }
}

TEST(BitmapCopyTest, ChannelsScaleWithRoundingAndTheirLaneFormAgrees)
{
    // (value * 255 + maximum / 2) / maximum for every value of 1- to 7-bit
    // channels, the top 8 bits of wider ones; the lane form, where there is
    // one, gives the same and stays within 16 bits for the narrow ones. Up
    // to 6 bits there always is one.
    for (int width = 1; width <= 12; ++width) {
        const std::uint32_t maximum = (1u << width) - 1;
        const ChannelDecoder decoder(maximum << 3);
        EXPECT_EQ(decoder.lane, width != 7) << width << " bits";
        for (std::uint32_t value = 0; value <= maximum; ++value) {
            const std::uint32_t expected =
                width >= 8 ? value >> (width - 8) : (value * 255 + maximum / 2) / maximum;
            ASSERT_EQ(decoder.Decode(value << 3), expected) << width << " bits, " << value;
            if (!decoder.lane)
                continue;
            ASSERT_EQ(decoder.DecodeInLane(value << 3), expected) << width << " bits, " << value;
            if (width < 8) {
                ASSERT_LT(value * decoder.multiplier + decoder.addend, 65536u);
            }
        }
    }
    const ChannelDecoder absent(0);
    EXPECT_TRUE(absent.lane);
    EXPECT_EQ(absent.Decode(0xFFFFFFFFu), 0u);
    EXPECT_EQ(absent.DecodeInLane(0xFFFFFFFFu), 0u);
}

TEST(BitmapCopyTest, OnlyWholeByteLayoutsAndLaneChannelsTakeTheWideRows)
{
    BitmapHeader header;
    header.useMasks = true;
    header.bitCount = 32;
    header.redMask = 0x3FF00000u;
    header.greenMask = 0x000FFC00u;
    header.blueMask = 0x000003FFu;
    EXPECT_EQ(SelectBitmapRowWide(PlanBitmapRows(header)), nullptr) << "10-bit channels";
    header.bitCount = 16;
    header.redMask = 0xFE00u; // 7 bits: no lane form
    header.greenMask = 0x01F0u;
    header.blueMask = 0x000Fu;
    EXPECT_EQ(SelectBitmapRowWide(PlanBitmapRows(header)), nullptr);
    EXPECT_EQ(SelectBitmapRowBaseline(PlanBitmapRows(header)), BitmapRow(CopyBitmapRowPlain));
    header.redMask = 0x7C00u;
    EXPECT_NE(SelectBitmapRowWide(PlanBitmapRows(header)), nullptr);
}

} // namespace
