/*
 * Compares a frame with a golden picture pixel by pixel, and reduces a list of files to a hash
 * text. The comparison paints the difference picture, counts mismatches and words the problem in a
 * single pass; unequal sizes end it before any pixel is read. The two jobs share no state, and the
 * hash depends on the order of the names.
 */
#include "tests/support/GoldenImage.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr std::uint32_t DifferenceRed = 0xFF0000;

// A pixel faded halfway to white, so that red marks stand out.
std::uint32_t Faded(std::uint32_t pixel)
{
    std::uint32_t faded = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t c = pixel >> shift & 0xFF;
        // The sum is at most 510, so half of it stays within its 8 bits: 0 becomes 127, 255 stays
        // 255.
        faded |= (c + 255) / 2 << shift;
    }
    return faded;
}

constexpr std::uint64_t FnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

void Mix(std::uint64_t& hash, const char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= FnvPrime;
    }
}

} // namespace

GoldenComparison CompareWithGolden(const RgbPicture& frame, const RgbPicture& golden)
{
    GoldenComparison result;
    result.difference = frame;
    if (frame.width != golden.width || frame.height != golden.height) {
        result.problem = "the frame is " + std::to_string(frame.width) + " x " +
            std::to_string(frame.height) + ", the golden image " + std::to_string(golden.width) +
            " x " + std::to_string(golden.height);
        return result;
    }
    for (std::int32_t y = 0; y < frame.height; ++y) {
        for (std::int32_t x = 0; x < frame.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(frame.width) + std::size_t(x);
            // The top byte is masked off, so pixels that differ only there count as equal.
            const std::uint32_t got = frame.pixels[i] & 0xFFFFFF;
            const std::uint32_t want = golden.pixels[i] & 0xFFFFFF;
            result.difference.pixels[i] = got == want ? Faded(want) : DifferenceRed;
            if (got == want)
                continue;
            // The count is still 0 only at the first mismatch, so later ones leave the position
            // and text alone.
            if (result.differing++ == 0) {
                result.firstX = x;
                result.firstY = y;
                char text[96];
                std::snprintf(text, sizeof text,
                              "first differing pixel (%d, %d): %06x, golden %06x", x, y, got, want);
                result.problem = text;
            }
        }
    }
    if (result.differing > 0)
        result.problem += ", " + std::to_string(result.differing) + " pixels differ";
    result.same = result.differing == 0;
    return result;
}

std::string ChecksumOfFiles(const std::string& directory, const std::vector<std::string>& files)
{
    std::uint64_t hash = FnvOffset;
    for (const std::string& name : files) {
        // The extra byte is the string's terminating zero, which separates the name from the
        // contents that follow.
        Mix(hash, name.data(), name.size() + 1);
        std::ifstream file(directory + "/" + name, std::ios::binary);
        if (!file) {
            Mix(hash, "missing", 7);
            continue;
        }
        char buffer[65536];
        // A short last block makes read fail but leaves gcount above 0, so its bytes are still
        // hashed.
        while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
            Mix(hash, buffer, std::size_t(file.gcount()));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
