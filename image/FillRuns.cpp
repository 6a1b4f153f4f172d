#include "image/FillRuns.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_WIDE_FILLS 1
#endif

bool UseWideFills =
#if defined(VELMORA_WIDE_FILLS)
    [] {
        // May run before the compiler's own start-up code has looked.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
#else
    false;
#endif

namespace {

typedef std::uint8_t Vector16 __attribute__((vector_size(16)));

// The pattern repeated over a block of whole patterns that the stores
// repeat: 16 or 48 bytes for 16-byte stores, 32 or 96 for 32-byte ones,
// with one more pattern behind it, so that the block rotated by any phase
// below the pattern's size is the bytes from that phase on.
struct RepeatedBlock {
    static constexpr std::size_t Largest = 96 + 48;
    std::uint8_t bytes[Largest];
    std::size_t patternBytes = 0;
    std::size_t size = 0; // the block's length

    RepeatedBlock(const std::uint8_t* pattern, std::size_t n, std::size_t vectorBytes)
        : patternBytes(n)
        , size(16 % n == 0 ? vectorBytes : 3 * vectorBytes)
    {
        for (std::size_t i = 0; i < size + n; i += n)
            std::memcpy(bytes + i, pattern, n);
    }
};

// Repeats the block over the run: the head up to a 16-byte boundary singly,
// then whole aligned 16-byte stores of the block rotated to the head's
// phase, then the tail.
void FillWithBlock(std::uint8_t* run, std::size_t bytes, const RepeatedBlock& block)
{
    const std::size_t head =
        std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(run) & 15)) & 15);
    std::memcpy(run, block.bytes, head);
    const std::uint8_t* rotated = block.bytes + head % block.patternBytes;
    const std::size_t count = block.size / 16;
    Vector16 vectors[3];
    std::memcpy(vectors, rotated, block.size);
    std::uint8_t* at = run + head;
    std::size_t left = bytes - head;
    // Steps are whole blocks, so the tail starts at the rotated phase.
    const std::size_t step = count == 1 ? 128 : 2 * block.size;
    for (; left >= step; left -= step, at += step)
        for (std::size_t i = 0; i < step / 16; ++i)
            *reinterpret_cast<Vector16*>(at + 16 * i) = vectors[i % count];
    for (; left >= block.size; left -= block.size, at += block.size)
        std::memcpy(at, rotated, block.size);
    std::memcpy(at, rotated, left);
}

#if defined(VELMORA_WIDE_FILLS)
// The same with aligned 32-byte stores, four or three to a step.
__attribute__((target("avx2"))) void FillWithBlockWide(std::uint8_t* run, std::size_t bytes,
                                                       const RepeatedBlock& block)
{
    const std::size_t head =
        std::min(bytes, (32 - (reinterpret_cast<std::uintptr_t>(run) & 31)) & 31);
    std::memcpy(run, block.bytes, head);
    const std::uint8_t* rotated = block.bytes + head % block.patternBytes;
    std::uint8_t* at = run + head;
    std::size_t left = bytes - head;
    if (block.size == 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rotated));
        for (; left >= 128; left -= 128, at += 128) {
            auto* to = reinterpret_cast<__m256i*>(at);
            _mm256_store_si256(to, v);
            _mm256_store_si256(to + 1, v);
            _mm256_store_si256(to + 2, v);
            _mm256_store_si256(to + 3, v);
        }
    } else {
        const auto* from = reinterpret_cast<const __m256i*>(rotated);
        const __m256i a = _mm256_loadu_si256(from), b = _mm256_loadu_si256(from + 1),
                      c = _mm256_loadu_si256(from + 2);
        for (; left >= 96; left -= 96, at += 96) {
            auto* to = reinterpret_cast<__m256i*>(at);
            _mm256_store_si256(to, a);
            _mm256_store_si256(to + 1, b);
            _mm256_store_si256(to + 2, c);
        }
    }
    for (; left >= block.size; left -= block.size, at += block.size)
        std::memcpy(at, rotated, block.size);
    std::memcpy(at, rotated, left);
}
#endif

bool FitsBlock(std::size_t patternBytes)
{
    return patternBytes != 0 && (16 % patternBytes == 0 || 48 % patternBytes == 0);
}

bool IsOneByte(const std::uint8_t* pattern, std::size_t patternBytes)
{
    return std::all_of(pattern, pattern + patternBytes,
                       [&](std::uint8_t b) { return b == pattern[0]; });
}

} // namespace

void FillRepeated(std::uint8_t* run, std::size_t bytes, const std::uint8_t* pattern,
                  std::size_t patternBytes)
{
    FillRepeatedRows(run, 0, bytes, 1, pattern, patternBytes);
}

void FillRepeatedRows(std::uint8_t* first, std::ptrdiff_t step, std::size_t rowBytes,
                      std::size_t rows, const std::uint8_t* pattern, std::size_t patternBytes)
{
    if (rowBytes == 0 || !FitsBlock(patternBytes))
        return;
    if (IsOneByte(pattern, patternBytes)) {
        for (std::size_t r = 0; r < rows; ++r)
            std::memset(first + std::ptrdiff_t(r) * step, pattern[0], rowBytes);
        return;
    }
#if defined(VELMORA_WIDE_FILLS)
    if (UseWideFills) {
        const RepeatedBlock block(pattern, patternBytes, 32);
        for (std::size_t r = 0; r < rows; ++r)
            FillWithBlockWide(first + std::ptrdiff_t(r) * step, rowBytes, block);
        return;
    }
#endif
    const RepeatedBlock block(pattern, patternBytes, 16);
    for (std::size_t r = 0; r < rows; ++r)
        FillWithBlock(first + std::ptrdiff_t(r) * step, rowBytes, block);
}

void FillWords32(std::uint32_t* run, std::size_t count, std::uint32_t value)
{
    const std::uint8_t word[4] = {std::uint8_t(value), std::uint8_t(value >> 8),
                                  std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    FillRepeated(reinterpret_cast<std::uint8_t*>(run), count * 4, word, 4);
}
