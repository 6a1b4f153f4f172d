/*
 * Folds a key's words into a 64-bit hash, and compares two parameter records by building a key
 * from each, so both work on bits rather than float equality.
 */
#include "render/draw/DrawKey.h"

std::uint64_t DrawKey::Hash() const
{
    // Four lanes of two words each, folded at the end: the lanes' multiplies
    // do not wait on one another.
    std::uint64_t lanes[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                              0x27D4EB2F165667C5u};
    const int size = Size();
    int i = 0;
    for (; i + 8 <= size; i += 8)
        for (int lane = 0; lane < 4; ++lane) {
            const std::uint64_t word =
                std::uint64_t(words_[i + 2 * lane]) | std::uint64_t(words_[i + 2 * lane + 1]) << 32;
            lanes[lane] = (lanes[lane] ^ word) * 0xFF51AFD7ED558CCDu;
        }
    std::uint64_t hash = std::uint64_t(size);
    for (int lane = 0; lane < 4; ++lane)
        hash = (hash ^ lanes[lane] ^ (lanes[lane] >> 31)) * 0xC4CEB9FE1A85EC53u;
    // The up to seven words left over: of 83, the lanes take 80 and this loop 3.
    for (; i < size; ++i)
        hash = (hash ^ words_[i]) * 0xFF51AFD7ED558CCDu;
    return hash ^ (hash >> 29);
}

bool SameDrawParams(const DrawParams& a, const DrawParams& b)
{
    DrawKey first, second;
    first.Put(&a);
    second.Put(&b);
    // Colours equal to a fresh record's take no words, so the sizes may differ; Matches checks
    // them first.
    return second.Matches(first.Words(), first.Size());
}
