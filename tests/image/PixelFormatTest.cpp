/*
 * Checks the pixel format lookup against a table written out by hand, so an edit to either side
 * that the other lacks makes a test fail. The first test compares GetPixelFormatInfo with each row
 * field by field, and the second rebuilds the channel masks from the row's widths and shifts. The
 * third covers ids that have no row and the values left in the result for them. Ids run from 1
 * without gaps, which is why the first test can index PixelFormatTable with the id less one.
 */
#include <gtest/gtest.h>

#include "image/PixelFormat.h"

namespace {

// One row per format: bits per pixel, kind, channel count, indexed, then
// bits and shift of red, green, blue and alpha.
struct FormatRow {
    int id, bpp, kind, channels, indexed;
    // A width of 0 means the channel is absent. Formats of one channel keep it in the first slot,
    // whatever it stands for.
    int bits[4];
    // Counted from the lowest bit of the pixel value: widths 5, 6, 5 with shifts 11, 5, 0 put red
    // in bits 11 to 15, green in 5 to 10 and blue in 0 to 4.
    int shift[4];
};

constexpr int B = ChannelKinds::Bits, U = ChannelKinds::Unsigned, F = ChannelKinds::Float32,
              D = ChannelKinds::Float64;

// clang-format off
const FormatRow Expected[] = {
    { 1,   1, B, 1, 1, { 1,  0,  0,  0}, { 0,  0,  0,  0}},
    { 2,   2, U, 1, 1, { 2,  0,  0,  0}, { 0,  0,  0,  0}},
    { 3,   4, U, 1, 1, { 4,  0,  0,  0}, { 0,  0,  0,  0}},
    { 4,   8, U, 1, 1, { 8,  0,  0,  0}, { 0,  0,  0,  0}},
    { 5,   1, B, 1, 0, { 1,  0,  0,  0}, { 0,  0,  0,  0}},
    { 6,   8, U, 1, 0, { 8,  0,  0,  0}, { 0,  0,  0,  0}},
    { 7,  16, U, 1, 0, {16,  0,  0,  0}, { 0,  0,  0,  0}},
    { 8,  24, U, 1, 0, {24,  0,  0,  0}, { 0,  0,  0,  0}},
    { 9,  32, U, 1, 0, {32,  0,  0,  0}, { 0,  0,  0,  0}},
    {10,  32, F, 1, 0, {32,  0,  0,  0}, { 0,  0,  0,  0}},
    {11,  64, D, 1, 0, {64,  0,  0,  0}, { 0,  0,  0,  0}},
    {12,   8, U, 3, 0, { 3,  3,  2,  0}, { 5,  2,  0,  0}},
    {13,  16, U, 3, 0, { 5,  5,  5,  0}, {10,  5,  0,  0}},
    {14,  16, U, 3, 0, { 5,  6,  5,  0}, {11,  5,  0,  0}},
    {15,  16, U, 3, 0, { 6,  5,  5,  0}, {10,  5,  0,  0}},
    {16,  16, U, 3, 0, { 5,  5,  6,  0}, {11,  6,  0,  0}},
    {17,  16, U, 4, 0, { 5,  5,  5,  1}, {11,  6,  1,  0}},
    {18,  16, U, 4, 0, { 4,  4,  4,  4}, {12,  8,  4,  0}},
    {19,  16, U, 4, 0, { 5,  5,  5,  1}, {10,  5,  0, 15}},
    {20,  16, U, 4, 0, { 4,  4,  4,  4}, { 8,  4,  0, 12}},
    {21,  24, U, 3, 0, { 8,  8,  8,  0}, {16,  8,  0,  0}},
    {22,  48, U, 3, 0, {16, 16, 16,  0}, {32, 16,  0,  0}},
    {23,  32, U, 4, 0, { 8,  8,  8,  8}, {24, 16,  8,  0}},
    {24,  32, U, 4, 0, { 8,  8,  8,  8}, {16,  8,  0, 24}},
    {25,  64, U, 4, 0, {16, 16, 16, 16}, {48, 32, 16,  0}},
    {26,  64, U, 4, 0, {16, 16, 16, 16}, {32, 16,  0, 48}},
    {27,   8, U, 3, 0, { 2,  3,  3,  0}, { 0,  2,  5,  0}},
    {28,  16, U, 3, 0, { 5,  5,  5,  0}, { 0,  5, 10,  0}},
    {29,  16, U, 3, 0, { 5,  6,  5,  0}, { 0,  5, 11,  0}},
    {30,  16, U, 3, 0, { 5,  5,  6,  0}, { 0,  5, 10,  0}},
    {31,  16, U, 3, 0, { 6,  5,  5,  0}, { 0,  6, 11,  0}},
    {32,  16, U, 4, 0, { 5,  5,  5,  1}, { 1,  6, 11,  0}},
    {33,  16, U, 4, 0, { 4,  4,  4,  4}, { 4,  8, 12,  0}},
    {34,  16, U, 4, 0, { 5,  5,  5,  1}, { 0,  5, 10, 15}},
    {35,  16, U, 4, 0, { 4,  4,  4,  4}, { 0,  4,  8, 12}},
    {36,  24, U, 3, 0, { 8,  8,  8,  0}, { 0,  8, 16,  0}},
    {37,  48, U, 3, 0, {16, 16, 16,  0}, { 0, 16, 32,  0}},
    {38,  32, U, 4, 0, { 8,  8,  8,  8}, { 8, 16, 24,  0}},
    {39,  32, U, 4, 0, { 8,  8,  8,  8}, { 0,  8, 16, 24}},
    {40,  64, U, 4, 0, {16, 16, 16, 16}, {16, 32, 48,  0}},
    {41,  64, U, 4, 0, {16, 16, 16, 16}, { 0, 16, 32, 48}},
    {42,  96, F, 3, 0, {32, 32, 32,  0}, {64, 32,  0,  0}},
    {43, 128, F, 4, 0, {32, 32, 32, 32}, {96, 64, 32,  0}},
    {44, 128, F, 4, 0, {32, 32, 32, 32}, {64, 32,  0, 96}},
    {45,  96, F, 3, 0, {32, 32, 32,  0}, { 0, 32, 64,  0}},
    {46, 128, F, 4, 0, {32, 32, 32, 32}, {32, 64, 96,  0}},
    {47, 128, F, 4, 0, {32, 32, 32, 32}, { 0, 32, 64, 96}},
};
// clang-format on

static_assert(sizeof Expected / sizeof Expected[0] == PixelFormatCount);

TEST(PixelFormatTest, EveryFormatIsDescribedAsTheTableGivesIt)
{
    for (const FormatRow& row : Expected) {
        SCOPED_TRACE(row.id);
        PixelFormatInfo info;
        // A failed lookup ends the whole test here, since the comparisons below would say nothing
        // useful; later rows then go unchecked.
        ASSERT_TRUE(GetPixelFormatInfo(row.id, &info));
        EXPECT_EQ(info.format, row.id);
        EXPECT_EQ(info.bitsPerPixel, std::uint32_t(row.bpp));
        // Formats below 8 bits count as one byte, where plain division would give 0 for 4 / 8.
        EXPECT_EQ(info.bytesPerPixel, row.bpp < 8 ? 1 : row.bpp / 8);
        EXPECT_EQ(info.channelKind, row.kind);
        EXPECT_EQ(info.channelCount, row.channels);
        EXPECT_EQ(info.indexed, row.indexed);
        int present = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(info.bits[k], std::uint32_t(row.bits[k])) << "channel " << k;
            EXPECT_EQ(info.shift[k], std::uint32_t(row.shift[k])) << "channel " << k;
            present += row.bits[k] != 0;
            if (row.bits[k] == 0) {
                EXPECT_EQ(info.mask[k], 0u) << "channel " << k;
            }
        }
        // Tests the row against itself: widths 5, 5, 5, 1 must go with a channel count of 4.
        EXPECT_EQ(present, row.channels);
        // The table itself is the one code and tests loop over.
        EXPECT_EQ(PixelFormatTable[row.id - 1].format, row.id);
    }
}

TEST(PixelFormatTest, MasksOfPackedFormatsSelectTheirChannelBits)
{
    for (const FormatRow& row : Expected) {
        // Masks are compared as 32-bit values, so wider pixels are left out: red of format 22
        // starts at bit 32.
        if (row.bpp > 32 || row.kind != U || row.indexed)
            continue;
        SCOPED_TRACE(row.id);
        PixelFormatInfo info;
        ASSERT_TRUE(GetPixelFormatInfo(row.id, &info));
        std::uint64_t all = 0;
        for (int k = 0; k < 4; ++k) {
            // Six bits at shift 5 give 63 << 5 = 0x7E0. The 64-bit one matters for format 9, whose
            // 32-bit width would be an undefined shift in a 32-bit type.
            const std::uint64_t m = row.bits[k] ? ((1ull << row.bits[k]) - 1) << row.shift[k] : 0;
            EXPECT_EQ(info.mask[k], std::uint32_t(m)) << "channel " << k;
            // Must come before the mask is merged into the union, or each channel would collide
            // with itself.
            EXPECT_EQ(all & m, 0u) << "channels overlap";
            all |= m;
        }
        // No mask may reach past the pixel. Unused high bits are allowed: format 13 fills 0x7FFF
        // of 16 bits.
        EXPECT_LT(all, 1ull << row.bpp);
    }
    // The table gives the whole byte as mask of the sub-byte formats.
    for (PixelFormat id : {1, 2, 3, 5}) {
        PixelFormatInfo info;
        ASSERT_TRUE(GetPixelFormatInfo(id, &info));
        EXPECT_EQ(info.mask[RedChannel], 0xFFu) << id;
    }
}

TEST(PixelFormatTest, NoFormatAndUnknownValues)
{
    PixelFormatInfo info;
    // Nonzero values put in beforehand show that the lookup clears these fields itself.
    info.bitsPerPixel = 77;
    info.indexed = 1;
    EXPECT_TRUE(GetPixelFormatInfo(PixelFormats::None, &info));
    EXPECT_EQ(info.format, PixelFormats::None);
    EXPECT_EQ(info.bitsPerPixel, 0u);
    EXPECT_EQ(info.indexed, 0);

    // 48 is one past the last id, and 0x80000002 differs from the valid id 2 only in its top bit,
    // so a lookup that dropped that bit would be caught.
    for (PixelFormat bad : {0, 48, -1, PixelFormat(0x80000000u), PixelFormat(0x80000002u)}) {
        PixelFormatInfo other;
        other.bitsPerPixel = 5;
        other.indexed = 1;
        EXPECT_FALSE(GetPixelFormatInfo(bad, &other)) << bad;
        // Even a refused id is handed back in the result, with the other checked fields zeroed.
        EXPECT_EQ(other.format, bad);
        EXPECT_EQ(other.bitsPerPixel, 0u);
        EXPECT_EQ(other.indexed, 0);
    }
}

} // namespace
