// The repeated-pattern fills under the image fill and the presentation's
// margins: every pattern size, every start alignment around the store
// widths and run lengths around the block sizes, with the 32-byte and the
// 16-byte stores, byte for byte against the pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/FillRuns.h"

namespace {

constexpr std::uint8_t Sentinel = 0xA5;

// The forms this processor runs: the 16-byte stores, and the 32-byte ones
// where it has them.
std::vector<bool> FillForms()
{
    static const bool wide = UseWideFills;
    return wide ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

class FillRunsTest : public ::testing::Test {
protected:
    void TearDown() override { UseWideFills = FillForms().back(); }
};

TEST_F(FillRunsTest, EveryPatternSizeAlignmentAndLength)
{
    const std::size_t sizes[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    lengths.push_back(4099);
    alignas(64) static std::uint8_t buffer[64 + 4099 + 64];
    for (bool wide : FillForms()) {
        UseWideFills = wide;
        for (std::size_t size : sizes) {
            std::uint8_t pattern[48];
            for (std::size_t i = 0; i < size; ++i)
                pattern[i] = std::uint8_t(0x10 + i); // no two bytes alike
            for (std::size_t start = 0; start < 36; ++start)
                for (std::size_t length : lengths) {
                    std::memset(buffer, Sentinel, sizeof buffer);
                    FillRepeated(buffer + start, length, pattern, size);
                    bool right = true;
                    for (std::size_t i = 0; i < sizeof buffer && right; ++i) {
                        const bool inside = i >= start && i < start + length;
                        right = buffer[i] == (inside ? pattern[(i - start) % size] : Sentinel);
                    }
                    ASSERT_TRUE(right) << (wide ? "32" : "16") << "-byte stores, pattern " << size
                                       << ", start " << start << ", length " << length;
                }
        }
    }
}

TEST_F(FillRunsTest, RowsStartWithThePatternAndLeaveTheGapsAlone)
{
    // Five rows of 37 bytes, 50 bytes apart, three-byte pixels; and the
    // same bottom-up, with a negative step.
    for (bool wide : FillForms()) {
        UseWideFills = wide;
        for (std::ptrdiff_t step : {50, -50}) {
            std::vector<std::uint8_t> memory(5 * 50, Sentinel);
            const std::uint8_t pixel[3] = {1, 2, 3};
            std::uint8_t* first = step > 0 ? memory.data() : memory.data() + 4 * 50;
            FillRepeatedRows(first, step, 37, 5, pixel, 3);
            for (std::size_t i = 0; i < memory.size(); ++i) {
                const std::size_t column = i % 50;
                ASSERT_EQ(memory[i], column < 37 ? pixel[column % 3] : Sentinel)
                    << "byte " << i << ", step " << step;
            }
        }
    }
}

TEST_F(FillRunsTest, WordsAndUnsupportedPatterns)
{
    for (bool wide : FillForms()) {
        UseWideFills = wide;
        std::vector<std::uint32_t> words(70, 0xA5A5A5A5u);
        FillWords32(words.data() + 1, 67, 0xFFB0C4DEu);
        EXPECT_EQ(words[0], 0xA5A5A5A5u);
        for (int i = 1; i <= 67; ++i)
            ASSERT_EQ(words[i], 0xFFB0C4DEu) << i;
        EXPECT_EQ(words[68], 0xA5A5A5A5u);

        // A pattern that no block holds a whole number of writes nothing.
        std::uint8_t bytes[256];
        std::memset(bytes, Sentinel, sizeof bytes);
        const std::uint8_t pattern[32] = {1, 2, 3, 4, 5, 6, 7};
        for (std::size_t size : {0, 5, 7, 32})
            FillRepeated(bytes, sizeof bytes, pattern, size);
        for (std::uint8_t b : bytes)
            ASSERT_EQ(b, Sentinel);
    }
}

} // namespace
