#include "render/raster/RectRaster.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "image/FillRuns.h"
#include "image/ImageFill.h"
#include "render/RasterState.h"
#include "render/raster/SolidRaster.h"

namespace {

constexpr std::int32_t FullWeight = 256;

// trunc(opacity x 256), limited to 0 .. 256: weights outside that range
// would carry blended components into their neighbours.
std::int32_t WeightOf(float opacity)
{
    float scaled = opacity * 256.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 256.0f)
        return FullWeight;
    return std::int32_t(scaled);
}

// Blends one colour into 32-bit pixels. When red, green and blue are three
// 8-bit fields side by side (the common case) two of them are blended at
// once in one 32-bit product, which gives exactly d + ((c - d) * w >> 8)
// per component because d * 256 + (c - d) * w is never negative and no
// lane exceeds 16 bits. Other layouts go component by component.
struct ColourBlender {
    bool lanes = false;
    std::uint32_t laneShift = 0;
    std::uint32_t colourRB = 0; // red and blue lanes of the colour
    std::uint32_t colourG = 0;
    std::uint32_t mask[3] = {};
    std::uint32_t shift[3] = {};
    std::int64_t component[3] = {};

    void Set(const PixelFormatInfo& format, std::uint32_t packed)
    {
        for (int c = 0; c < 3; ++c) {
            mask[c] = format.mask[c];
            shift[c] = format.shift[c];
            component[c] = std::int64_t((packed & mask[c]) >> shift[c]);
        }
        std::uint32_t low = std::min({shift[0], shift[1], shift[2]});
        bool bytes = true;
        for (int c = 0; c < 3; ++c)
            bytes = bytes && mask[c] == (0xFFu << shift[c]) && shift[c] % 8 == 0;
        lanes = bytes && low <= 8 && (mask[0] | mask[1] | mask[2]) == (0xFFFFFFu << low);
        laneShift = low;
        colourRB = (packed >> low) & 0xFF00FFu;
        colourG = (packed >> low) & 0xFF00u;
    }

    std::uint32_t Blend(std::uint32_t pixel, std::int32_t weight) const
    {
        if (lanes) {
            const std::uint32_t keep = std::uint32_t(FullWeight - weight);
            const std::uint32_t x = pixel >> laneShift;
            std::uint32_t rb =
                (((x & 0xFF00FFu) * keep + colourRB * std::uint32_t(weight)) >> 8) & 0xFF00FFu;
            std::uint32_t g =
                (((x & 0xFF00u) * keep + colourG * std::uint32_t(weight)) >> 8) & 0xFF00u;
            return (rb | g) << laneShift;
        }
        // 64 bits: a channel may be as wide as the pixel.
        std::uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const std::int64_t d = std::int64_t((pixel & mask[c]) >> shift[c]);
            const std::int64_t value = d + (((component[c] - d) * weight) >> 8);
            result |= std::uint32_t(value) << shift[c];
        }
        return result;
    }
};

// Sets n 32-bit pixels to the value: whole 16-byte stores, eight to a
// step, from the first aligned pixel on.
void StoreRowNarrow(std::uint32_t* row, std::int32_t n, std::uint32_t value)
{
    std::int32_t i = 0;
#if defined(__SSE2__)
    while (i < n && (reinterpret_cast<std::uintptr_t>(row + i) & 15) != 0)
        row[i++] = value;
    const __m128i v = _mm_set1_epi32(std::int32_t(value));
    for (; i + 32 <= n; i += 32) {
        auto* at = reinterpret_cast<__m128i*>(row + i);
        for (int k = 0; k < 8; ++k)
            _mm_store_si128(at + k, v);
    }
    for (; i + 4 <= n; i += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(row + i), v);
#endif
    for (; i < n; ++i)
        row[i] = value;
}

#if defined(__x86_64__) || defined(__i386__)
#define VELMORA_RECT_WIDE 1
// The same with 32-byte stores, for processors that have them.
__attribute__((target("avx2"))) inline void StoreRowWide(std::uint32_t* row, std::int32_t n,
                                                         std::uint32_t value)
{
    std::int32_t i = 0;
    while (i < n && (reinterpret_cast<std::uintptr_t>(row + i) & 31) != 0)
        row[i++] = value;
    const __m256i v = _mm256_set1_epi32(std::int32_t(value));
    for (; i + 32 <= n; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(row + i);
        _mm256_store_si256(at, v);
        _mm256_store_si256(at + 1, v);
        _mm256_store_si256(at + 2, v);
        _mm256_store_si256(at + 3, v);
    }
    for (; i + 8 <= n; i += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(row + i), v);
    for (; i < n; ++i)
        row[i] = value;
}
#endif

// Sets an n x m box of 32-bit pixels, rows `step` bytes apart from the
// first; one call per box keeps the row loop inside the vector code.
using BoxStore = void (*)(std::uint8_t* first, std::ptrdiff_t step, std::int32_t n, std::int32_t m,
                          std::uint32_t value);

void StoreBoxNarrow(std::uint8_t* first, std::ptrdiff_t step, std::int32_t n, std::int32_t m,
                    std::uint32_t value)
{
    for (std::int32_t y = 0; y < m; ++y)
        StoreRowNarrow(reinterpret_cast<std::uint32_t*>(first + y * step), n, value);
}

#if defined(VELMORA_RECT_WIDE)
__attribute__((target("avx2"))) void StoreBoxWide(std::uint8_t* first, std::ptrdiff_t step,
                                                  std::int32_t n, std::int32_t m,
                                                  std::uint32_t value)
{
    for (std::int32_t y = 0; y < m; ++y)
        StoreRowWide(reinterpret_cast<std::uint32_t*>(first + y * step), n, value);
}
#endif

// Chosen once, by what the processor offers.
BoxStore ChooseBoxStore()
{
#if defined(VELMORA_RECT_WIDE)
    // May run before the compiler's own start-up code has looked.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return StoreBoxWide;
#endif
    return StoreBoxNarrow;
}

const BoxStore StoreBox = ChooseBoxStore();

#if defined(VELMORA_RECT_WIDE)
// The constant-weight blend of eight pixels a step, without unpacking:
// the low byte of each 16-bit lane is multiplied in place, the high byte
// through an unsigned high product with its factor shifted up by 8, which
// is (d * 256) * (keep * 256) >> 16 == d * keep exactly. Both sums stay
// within 65280, as in the unpacked form, so the results are the same.
__attribute__((target("avx2"))) void BlendLanesWide(std::uint32_t* row, std::int32_t n,
                                                    const std::uint16_t* lanes)
{
    const __m256i keepLow = _mm256_set1_epi32(std::int32_t(lanes[0] | lanes[2] << 16));
    const __m256i keepHigh = _mm256_set1_epi32(
        std::int32_t(std::uint32_t(lanes[1]) << 8 | std::uint32_t(lanes[3]) << 24));
    const __m256i addLow =
        _mm256_set1_epi32(std::int32_t(lanes[4] | std::uint32_t(lanes[6]) << 16));
    const __m256i addHigh =
        _mm256_set1_epi32(std::int32_t(lanes[5] | std::uint32_t(lanes[7]) << 16));
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF), highBytes = _mm256_set1_epi16(-256);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + i);
        const __m256i x = _mm256_loadu_si256(at);
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, lowBytes), keepLow), addLow),
            8);
        const __m256i high = _mm256_and_si256(
            _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(x, highBytes), keepHigh), addHigh),
            highBytes);
        _mm256_storeu_si256(at, _mm256_or_si256(low, high));
    }
    for (; i < n; ++i) {
        std::uint32_t x = row[i], out = 0;
        for (int j = 0; j < 4; ++j)
            out |= (((x >> (8 * j)) & 0xFFu) * lanes[j] + lanes[4 + j]) >> 8 << (8 * j);
        row[i] = out;
    }
}

// Weight 128: d + ((c - d) * 128 >> 8) is the sum halved and rounded down,
// the byte average rounded up less the lowest bit of d xor c.
__attribute__((target("avx2"))) void BlendHalfWide(std::uint32_t* row, std::int32_t n,
                                                   std::uint32_t colour, std::uint32_t colourBits)
{
    const __m256i c = _mm256_set1_epi32(std::int32_t(colour));
    const __m256i keep = _mm256_set1_epi32(std::int32_t(colourBits)), one = _mm256_set1_epi8(1);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + i);
        const __m256i x = _mm256_loadu_si256(at);
        const __m256i half =
            _mm256_sub_epi8(_mm256_avg_epu8(x, c), _mm256_and_si256(_mm256_xor_si256(x, c), one));
        _mm256_storeu_si256(at, _mm256_and_si256(half, keep));
    }
    for (; i < n; ++i) {
        std::uint32_t x = row[i], out = 0;
        for (int j = 0; j < 32; j += 8)
            out |= ((((x >> j) & 0xFFu) + ((colour >> j) & 0xFFu)) >> 1) << j;
        row[i] = out & colourBits;
    }
}
#endif

} // namespace

bool UseAvx2RectBlend =
#if defined(VELMORA_RECT_WIDE)
    __builtin_cpu_supports("avx2");
#else
    false;
#endif

namespace {

// The whole call's constants for the 32-bit pixel rule: the packed colour,
// the weight and, with a coverage image, what each coverage value becomes
// and the weight it blends with.
struct RectPainter {
    const RasterTarget* target = nullptr;
    std::uint32_t packed = 0;
    std::int32_t weight = 0;
    bool coverage = false;
    ColourBlender blender;
    std::uint8_t newCoverage[256] = {};
    std::int32_t coverageWeight[256] = {};

    void Set(const RasterTarget& rasterTarget, std::uint32_t colour, std::int32_t w)
    {
        target = &rasterTarget;
        packed = colour;
        weight = w;
        coverage = rasterTarget.alphaImage != nullptr;
        blender.Set(rasterTarget.format, colour);
        if (!coverage || w == 0 || w == FullWeight)
            return;
        newCoverage[255] = 255;
        coverageWeight[255] = w;
        for (std::int32_t a = 0; a < 255; ++a) {
            std::int32_t grown = a + (((FullWeight - a) * w) >> 8);
            newCoverage[a] = std::uint8_t(grown);
            coverageWeight[a] = w * FullWeight / grown;
        }
    }

    // The pixel rule over columns x0 .. x0 + n - 1 of frame row y.
    void Run(std::int32_t x0, std::int32_t y, std::int32_t n) const
    {
        auto* row = reinterpret_cast<std::uint32_t*>(target->Row(y)) + x0;
        if (weight == FullWeight && n == 1) {
            // An outline's columns are drawn a pixel at a time: the store
            // itself, without the box store's call.
            *row = packed;
            if (coverage)
                target->AlphaRow(y)[x0] = 255;
            return;
        }
        if (weight == FullWeight) {
            StoreBox(reinterpret_cast<std::uint8_t*>(row), 0, n, 1, packed);
            if (coverage)
                std::memset(target->AlphaRow(y) + x0, 255, std::size_t(n));
            return;
        }
        if (!coverage) {
            if (blender.lanes)
                BlendLanes(row, n);
            else
                for (std::int32_t i = 0; i < n; ++i)
                    row[i] = blender.Blend(row[i], weight);
            return;
        }
        std::uint8_t* alpha = target->AlphaRow(y) + x0;
        std::int32_t i = 0;
        if (blender.lanes)
            i = BlendLanesWithCoverage(row, alpha, n);
        for (; i < n; ++i) {
            const std::uint8_t a = alpha[i];
            row[i] = blender.Blend(row[i], coverageWeight[a]);
            alpha[i] = newCoverage[a];
        }
    }

    // The coverage blend four pixels at a time, each with the weight its
    // coverage gives; returns how many pixels it did.
    std::int32_t BlendLanesWithCoverage(std::uint32_t* row, std::uint8_t* alpha,
                                        std::int32_t n) const
    {
        std::int32_t i = 0;
#if defined(__SSE2__)
        const std::uint32_t s = blender.laneShift;
        alignas(16) std::uint16_t colourLanes[8];
        alignas(16) std::uint16_t maskLanes[8];
        for (int j = 0; j < 4; ++j) {
            const bool colourByte = s == 0 ? j < 3 : j > 0;
            colourLanes[j] = colourLanes[j + 4] =
                std::uint16_t(colourByte ? (packed >> (8 * j)) & 0xFFu : 0);
            maskLanes[j] = maskLanes[j + 4] = colourByte ? 0xFFFF : 0;
        }
        const __m128i colourVector = _mm_load_si128(reinterpret_cast<const __m128i*>(colourLanes));
        const __m128i maskVector = _mm_load_si128(reinterpret_cast<const __m128i*>(maskLanes));
        const __m128i full = _mm_set1_epi16(FullWeight);
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const std::uint8_t a0 = alpha[i], a1 = alpha[i + 1], a2 = alpha[i + 2],
                               a3 = alpha[i + 3];
            const short w0 = short(coverageWeight[a0]), w1 = short(coverageWeight[a1]);
            const short w2 = short(coverageWeight[a2]), w3 = short(coverageWeight[a3]);
            alpha[i] = newCoverage[a0];
            alpha[i + 1] = newCoverage[a1];
            alpha[i + 2] = newCoverage[a2];
            alpha[i + 3] = newCoverage[a3];
            const __m128i weightLow = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
            const __m128i weightHigh = _mm_set_epi16(w3, w3, w3, w3, w2, w2, w2, w2);
            auto* at = reinterpret_cast<__m128i*>(row + i);
            const __m128i x = _mm_loadu_si128(at);
            __m128i low = _mm_add_epi16(
                _mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_sub_epi16(full, weightLow)),
                _mm_mullo_epi16(colourVector, weightLow));
            __m128i high = _mm_add_epi16(
                _mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_sub_epi16(full, weightHigh)),
                _mm_mullo_epi16(colourVector, weightHigh));
            low = _mm_and_si128(_mm_srli_epi16(low, 8), maskVector);
            high = _mm_and_si128(_mm_srli_epi16(high, 8), maskVector);
            _mm_storeu_si128(at, _mm_packus_epi16(low, high));
        }
#else
        (void)row;
        (void)alpha;
        (void)n;
#endif
        return i;
    }

    // The constant-weight lane blend with its products hoisted out of the
    // loop. With SSE2 the bytes of four pixels at a time are widened to
    // 16 bits, where d * (256 - w) + c * w never exceeds 65280: the same
    // values as the scalar lanes, eight components per multiply.
    void BlendLanes(std::uint32_t* row, std::int32_t n) const
    {
        const std::uint32_t keep = std::uint32_t(FullWeight - weight);
        const std::uint32_t addRB = blender.colourRB * std::uint32_t(weight);
        const std::uint32_t addG = blender.colourG * std::uint32_t(weight);
        const std::uint32_t s = blender.laneShift;
        std::int32_t i = 0;
#if defined(VELMORA_RECT_WIDE)
        if (UseAvx2RectBlend) {
            // Per byte of a pixel: its keep factor, then its colour times w;
            // 0 for the byte outside the colour, which so becomes 0.
            std::uint16_t lanes[8];
            std::uint32_t colourBits = 0;
            for (int j = 0; j < 4; ++j) {
                const bool colourByte = s == 0 ? j < 3 : j > 0;
                lanes[j] = std::uint16_t(colourByte ? keep : 0);
                lanes[4 + j] = std::uint16_t(
                    colourByte ? ((packed >> (8 * j)) & 0xFFu) * std::uint32_t(weight) : 0);
                colourBits |= colourByte ? 0xFFu << (8 * j) : 0;
            }
            if (weight == 128)
                BlendHalfWide(row, n, packed, colourBits);
            else
                BlendLanesWide(row, n, lanes);
            return;
        }
#endif
#if defined(__SSE2__)
        alignas(16) std::uint16_t keepLanes[8];
        alignas(16) std::uint16_t addLanes[8];
        for (int j = 0; j < 4; ++j) {
            const bool colourByte = s == 0 ? j < 3 : j > 0;
            const std::uint32_t c = (packed >> (8 * j)) & 0xFFu;
            keepLanes[j] = keepLanes[j + 4] = std::uint16_t(colourByte ? keep : 0);
            addLanes[j] = addLanes[j + 4] =
                std::uint16_t(colourByte ? c * std::uint32_t(weight) : 0);
        }
        const __m128i keepVector = _mm_load_si128(reinterpret_cast<const __m128i*>(keepLanes));
        const __m128i addVector = _mm_load_si128(reinterpret_cast<const __m128i*>(addLanes));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + i);
            const __m128i x = _mm_loadu_si128(at);
            __m128i low = _mm_unpacklo_epi8(x, zero);
            __m128i high = _mm_unpackhi_epi8(x, zero);
            low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(low, keepVector), addVector), 8);
            high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(high, keepVector), addVector), 8);
            _mm_storeu_si128(at, _mm_packus_epi16(low, high));
        }
#endif
        for (; i < n; ++i) {
            const std::uint32_t x = row[i] >> s;
            const std::uint32_t rb = (((x & 0xFF00FFu) * keep + addRB) >> 8) & 0xFF00FFu;
            const std::uint32_t g = (((x & 0xFF00u) * keep + addG) >> 8) & 0xFF00u;
            row[i] = (rb | g) << s;
        }
    }
};

// The box of a resolved, normalised rectangle cut to the bounds.
struct Box {
    std::int32_t x0, y0, n, m;
};

Box CutToBounds(float left, float top, float right, float bottom, const RasterBounds& b)
{
    Box box{TruncateCoordinate(left), TruncateCoordinate(top), TruncateCoordinate(right - left),
            TruncateCoordinate(bottom - top)};
    if (box.x0 + box.n > b.right)
        box.n = b.right - box.x0;
    if (box.x0 < b.left) {
        box.n -= b.left - box.x0;
        box.x0 = b.left;
    }
    if (box.y0 + box.m > b.bottom)
        box.m = b.bottom - box.y0;
    if (box.y0 < b.top) {
        box.m -= b.top - box.y0;
        box.y0 = b.top;
    }
    return box;
}

// The box's rows in memory order: the lowest address first and a positive
// step, whether the frame is bottom-up or not, so that large fills stream
// upwards through memory as the processor's prefetchers expect.
struct MemoryRows {
    std::uint8_t* first;
    std::ptrdiff_t step;
};

MemoryRows MemoryRowsOf(const Box& box, const RasterTarget& target, std::uint32_t bytesPerPixel)
{
    const std::int32_t lowest = target.rowStep < 0 ? box.y0 + box.m - 1 : box.y0;
    return {target.Row(lowest) + std::ptrdiff_t(box.x0) * bytesPerPixel,
            target.rowStep < 0 ? -target.rowStep : target.rowStep};
}

void FillBox(const Box& box, const RectPainter& painter)
{
    const RasterTarget& target = *painter.target;
    if (target.bitsPerPixel == 32 && painter.weight == FullWeight) {
        const MemoryRows rows = MemoryRowsOf(box, target, 4);
        StoreBox(rows.first, rows.step, box.n, box.m, painter.packed);
        if (painter.coverage)
            for (std::int32_t y = box.y0; y < box.y0 + box.m; ++y)
                std::memset(target.AlphaRow(y) + box.x0, 255, std::size_t(box.n));
        return;
    }
    if (target.bitsPerPixel == 16) {
        // Every pixel is written whatever the weight (only 32-bit pixels blend).
        const std::uint8_t pixel[2] = {std::uint8_t(painter.packed),
                                       std::uint8_t(painter.packed >> 8)};
        const MemoryRows rows = MemoryRowsOf(box, target, 2);
        FillRepeatedRows(rows.first, rows.step, std::size_t(box.n) * 2, std::size_t(box.m), pixel,
                         sizeof pixel);
        return;
    }
    ForTargetDepth(target.bitsPerPixel, [&]<typename Pixel>() {
        for (std::int32_t y = box.y0; y < box.y0 + box.m; ++y) {
            if constexpr (sizeof(Pixel) == 4)
                painter.Run(box.x0, y, box.n);
            else
                StoreRun<Pixel>(target, box.x0, y, box.n, painter.packed);
        }
    });
}

// Which edges of an outline lie inside the bounds and are drawn.
struct Edges {
    bool left, top, right, bottom;
};

void OutlineBox(const Box& box, const Edges& edges, const RectPainter& painter)
{
    const RasterTarget& target = *painter.target;
    // A box one pixel wide or high has its two columns (or rows) on the
    // same pixels: they are drawn once, so nothing is blended twice.
    const bool right = edges.right && !(edges.left && box.n == 1);
    const bool bottom = edges.bottom && !(edges.top && box.m == 1);
    const std::int32_t lastX = box.x0 + box.n - 1;
    const std::int32_t lastY = box.y0 + box.m - 1;
    ForTargetDepth(target.bitsPerPixel, [&]<typename Pixel>() {
        if constexpr (sizeof(Pixel) == 4) {
            for (std::int32_t y = box.y0; y <= lastY; ++y) {
                if (edges.left)
                    painter.Run(box.x0, y, 1);
                if (right)
                    painter.Run(lastX, y, 1);
            }
            // The corners belong to the columns.
            if (box.n > 2) {
                if (edges.top)
                    painter.Run(box.x0 + 1, box.y0, box.n - 2);
                if (bottom)
                    painter.Run(box.x0 + 1, lastY, box.n - 2);
            }
        } else {
            for (std::int32_t y = box.y0; y <= lastY; ++y) {
                if (edges.left)
                    StorePixel<Pixel>(target, box.x0, y, painter.packed);
                if (right)
                    StorePixel<Pixel>(target, lastX, y, painter.packed);
            }
            if (edges.top)
                StoreRun<Pixel>(target, box.x0, box.y0, box.n, painter.packed);
            if (bottom)
                StoreRun<Pixel>(target, box.x0, lastY, box.n, painter.packed);
        }
    });
}

} // namespace

bool RasterFillRect(C_Surface* target, const C_Rect& rect, const C_Color& colour,
                    const C_Rect* viewport, const C_Rect* clip, std::uint8_t filled, float opacity)
{
    RasterLockGuard guard;
    if (opacity == 0.0f)
        return true;
    const std::int32_t weight = WeightOf(opacity);
    if (!BindRasterTarget(target))
        return false;
    const RasterTarget& image = RasterState.target;
    RasterState.bounds = ViewportBounds(viewport, image.width, image.height);
    RasterState.packed = PackColor(image.format.format, colour);
    SplitPackedColour();
    RasterState.weight = weight;

    // The corners and anchors are resolved; the hotspot is not used.
    C_Rect resolved = rect;
    resolved.hotspot = C_Vector2D(0, 0, Anchors::Absolute);
    const RasterBounds& b = RasterState.bounds;
    const C_Rect none;
    ResolveRect(&resolved,
                AbsoluteRect(float(b.left), float(b.top), float(b.right), float(b.bottom)), &none,
                &none);
    ClampBounds(RasterState.bounds, image.width, image.height, clip);

    const float left = std::min(resolved.x1, resolved.x2);
    const float right = std::max(resolved.x1, resolved.x2);
    const float top = std::min(resolved.y1, resolved.y2);
    const float bottom = std::max(resolved.y1, resolved.y2);
    const Box box = CutToBounds(left, top, right, bottom, b);
    if (box.n < 1 || box.m < 1)
        return true;
    // A weight of 0 leaves 32-bit pixels and their coverage as they are.
    if (image.bitsPerPixel == 32 && weight == 0)
        return true;

    static RectPainter painter; // guarded by RasterLock, like the rest of the working set
    painter.Set(image, RasterState.packed, weight);
    if (filled != 0) {
        FillBox(box, painter);
    } else {
        const Edges edges{float(b.left) <= left && left < float(b.right),
                          float(b.top) <= top && top < float(b.bottom),
                          float(b.left) < right && right <= float(b.right),
                          float(b.top) < bottom && bottom <= float(b.bottom)};
        OutlineBox(box, edges, painter);
    }
    return true;
}
