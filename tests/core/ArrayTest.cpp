/*
 * Checks how C_Array resizes, counts its memory and survives saving, loading and cloning. Resize
 * cases mark the whole buffer before a second Resize, so kept and cleared bytes differ. Memory
 * checks compare MemoryStats.total with an earlier reading, since the counter outlives each array.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Array.h"
#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "support/StreamBytes.h"

namespace {

void FillWith(C_Array& a, std::uint8_t value)
{
    // Runs to capacity, not length, so bytes past the used length would be marked too.
    for (std::uint32_t i = 0; i < a.capacity; ++i)
        a.buffer[i] = value;
}

} // namespace

TEST(Array, PoliciesFollowTheirDigits)
{
    struct Case {
        const char* what;
        std::uint32_t firstSize, policy, secondSize;
        std::uint32_t capacity, length;
        int keptBytes; // leading bytes that still hold 0xAB
        int zeroedFrom; // first byte expected 0, -1 for none checked
    };
    // Policy hex digits, high to low: keep, zero-fill, growth mode (0 exact, 1 grow-only). With
    // 0x111, going from 8 to 10 keeps bytes 0 to 7 and clears 8 and 9.
    const Case cases[] = {
        {"exact keep zero-fill grows", 8, 0x110, 12, 12, 12, 8, 8},
        {"exact keep shrinks", 8, 0x100, 4, 4, 4, 4, -1},
        {"exact discard zero-fill same size", 8, 0x010, 8, 8, 8, 0, 0},
        {"grow-only below capacity", 8, 0x001, 3, 8, 3, 8, -1},
        {"grow-only keep zero-fill above", 8, 0x111, 10, 10, 10, 8, 8},
    };
    for (const Case& c : cases) {
        C_Array a;
        ASSERT_TRUE(a.Resize(c.firstSize, 0));
        FillWith(a, 0xAB);
        ASSERT_TRUE(a.Resize(c.secondSize, c.policy)) << c.what;
        EXPECT_EQ(a.capacity, c.capacity) << c.what;
        EXPECT_EQ(a.length, c.length) << c.what;
        for (int i = 0; i < c.keptBytes; ++i)
            EXPECT_EQ(a.buffer[i], 0xAB) << c.what << " byte " << i;
        if (c.zeroedFrom >= 0) {
            for (std::uint32_t i = c.zeroedFrom; i < c.capacity; ++i)
                EXPECT_EQ(a.buffer[i], 0) << c.what << " byte " << i;
        }
    }
}

TEST(Array, UnknownGrowthModeChangesNothing)
{
    C_Array a;
    ASSERT_TRUE(a.Resize(4, 0));
    EXPECT_FALSE(a.Resize(16, 3));
    EXPECT_EQ(a.capacity, 4u);
    EXPECT_EQ(a.length, 4u);
}

TEST(Array, MemoryStatsFollowTheBuffer)
{
    std::uint32_t before = MemoryStats.total;
    {
        C_Array a;
        a.Resize(100, 0);
        EXPECT_EQ(MemoryStats.total, before + 100);
        // Grow-only holds on to the 100-byte buffer for a length of 50, so the total follows
        // capacity.
        a.Resize(50, 1);
        EXPECT_EQ(MemoryStats.total, before + 100);
        a.Resize(300, 0x100);
        EXPECT_EQ(MemoryStats.total, before + 300);
        a.Resize(0, 0);
        EXPECT_EQ(MemoryStats.total, before);
        // Still held at the closing brace, so the destructor has to give these 10 bytes back.
        a.Resize(10, 0);
    }
    EXPECT_EQ(MemoryStats.total, before);
}

TEST(Array, SavesLengthAsU64AndRoundTrips)
{
    C_Array a;
    a.Resize(3, 0);
    a.buffer[0] = 1, a.buffer[1] = 2, a.buffer[2] = 3;
    // A two-byte 23, low byte first, then length 3 in eight bytes, then the data.
    std::vector<std::uint8_t> expected = {0x17, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(SavedBytes(a), expected);
    C_Array loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, expected));
    EXPECT_EQ(loaded.length, 3u);
    EXPECT_EQ(loaded.buffer[2], 3);
    std::unique_ptr<C_Array> copy(static_cast<C_Array*>(a.Clone()));
    EXPECT_EQ(copy->length, 3u);
    EXPECT_EQ(copy->buffer[1], 2);
}

TEST(Array, OversizedOrTruncatedLengthFailsWithoutAllocating)
{
    ByteWriter huge;
    // Cut to 32 bits, this length would read as 0.
    huge.Put<std::uint16_t>(23).Put<std::uint64_t>(0x100000000ull).Put<std::uint8_t>(1);
    ByteWriter beyond;
    // This length fits 32 bits, but only one data byte follows.
    beyond.Put<std::uint16_t>(23).Put<std::uint64_t>(0x7FFFFFFF).Put<std::uint8_t>(1);
    for (auto* bytes : {&huge.bytes, &beyond.bytes}) {
        std::uint32_t before = MemoryStats.total;
        C_Array a;
        // Reset on each pass, so the -1 below cannot be left over from the previous load.
        SetError(0, 0, 0);
        EXPECT_FALSE(LoadFromBytes(a, *bytes));
        EXPECT_EQ(ErrorState.code, -1);
        EXPECT_EQ(a.buffer, nullptr);
        EXPECT_EQ(MemoryStats.total, before);
    }
}
