// The copy family: opaque draws without blending, which write whole 32-bit
// source pixels (or the packed tint) without unpacking them. One routine
// per path and key/tint combination, plus the leftwards-reading direct
// forms for mirrorX.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "render/draw/PixelPipeline.h"
#include "render/draw/RowRoutines.h"
#include "render/draw/WideSamplers.h"

namespace {

// Direct path.

void CopyDirect(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* source = s.directSource;
    const std::int32_t count = s.count;
    // A surface drawn onto itself may overlap its own rows: memmove then.
    if (target < source + count && source < target + count) {
        std::memmove(target, source, std::size_t(count) * sizeof(std::uint32_t));
        return;
    }
    std::int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 4));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 8));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 4), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 8), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 12), d);
    }
#endif
    for (; i < count; ++i)
        target[i] = source[i];
}

void CopyDirectMirrored(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* source = s.directSource;
    for (std::int32_t i = 0; i < s.count; ++i)
        target[i] = source[-i];
}

void CopyDirectKeyed(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* source = s.directSource;
    const std::uint32_t key = s.key;
    for (std::int32_t i = 0; i < s.count; ++i) {
        std::uint32_t pixel = source[i];
        target[i] = pixel == key ? target[i] : pixel;
    }
}

void CopyDirectKeyedMirrored(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* source = s.directSource;
    const std::uint32_t key = s.key;
    for (std::int32_t i = 0; i < s.count; ++i) {
        std::uint32_t pixel = source[-i];
        target[i] = pixel == key ? target[i] : pixel;
    }
}

void TintDirect(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t tint = s.tint;
    for (std::int32_t i = 0; i < s.count; ++i)
        target[i] = tint;
}

// The tinted keyed form follows the source's reading direction, so that a
// mirrored draw shapes the tint with the mirrored key mask and stays
// within the source row.
template <int Step> void TintDirectKeyed(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* source = s.directSource;
    const std::uint32_t key = s.key;
    const std::uint32_t tint = s.tint;
    for (std::int32_t i = 0; i < s.count; ++i)
        target[i] = source[i * Step] == key ? target[i] : tint;
}

// Scaled path: the source columns come from the call's column table.

// A row that reads the same source row as the one before it comes out the
// same, so it is copied from there.
void CopyScaled(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::int32_t sourceRow = ClampNearest(s.v >> 16, s.sy0, s.sy1);
    const std::int32_t count = s.count;
    if (SamplerWork.reuseRows && sourceRow == SamplerWork.previousSourceRow) {
        std::memcpy(target, SamplerWork.previousTarget, std::size_t(count) * sizeof(std::uint32_t));
    } else {
        const std::uint32_t* row = s.sourceBase + std::ptrdiff_t(sourceRow) * s.sourcePitch;
        const std::int32_t* columns = SamplerWork.columns;
        std::int32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            std::uint32_t a = row[columns[i]], b = row[columns[i + 1]];
            std::uint32_t c = row[columns[i + 2]], d = row[columns[i + 3]];
            target[i] = a;
            target[i + 1] = b;
            target[i + 2] = c;
            target[i + 3] = d;
        }
        for (; i < count; ++i)
            target[i] = row[columns[i]];
    }
    SamplerWork.previousSourceRow = sourceRow;
    SamplerWork.previousTarget = target;
}

#if defined(__SSE2__)
// CopyScaled with eight target columns a step where they read eight
// neighbouring source pixels (every enlargement and the mirrored ones):
// one load of the eight from the lowest column, and a lane permutation.
// Groups that reach further, or past the row's end, go one by one.
__attribute__((target("avx2"))) void CopyScaledWide(RasterWorkingSet& state)
{
    // A surface drawn onto itself keeps the plain order of reads and writes.
    if (!SamplerWork.reuseRows) {
        CopyScaled(state);
        return;
    }
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::int32_t sourceRow = ClampNearest(s.v >> 16, s.sy0, s.sy1);
    const std::int32_t count = s.count;
    if (SamplerWork.reuseRows && sourceRow == SamplerWork.previousSourceRow) {
        std::memcpy(target, SamplerWork.previousTarget, std::size_t(count) * sizeof(std::uint32_t));
    } else {
        const std::uint32_t* row = s.sourceBase + std::ptrdiff_t(sourceRow) * s.sourcePitch;
        const std::int32_t* columns = SamplerWork.columns;
        const std::int32_t lastLoad = s.sourceWidth - 8; // the last column a load may start at
        const __m256i seven = _mm256_set1_epi32(7);
        std::int32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            const std::int32_t first = std::min(columns[i], columns[i + 7]);
            const __m256i lanes =
                _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)),
                                 _mm256_set1_epi32(first));
            // Every lane 0 .. 7 (unsigned, so a negative one fails too).
            const bool near = _mm256_movemask_epi8(
                                  _mm256_cmpeq_epi32(_mm256_max_epu32(lanes, seven), seven)) == -1;
            if (near && first <= lastLoad) {
                const __m256i pixels =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                                    _mm256_permutevar8x32_epi32(pixels, lanes));
            } else {
                for (int k = 0; k < 8; ++k)
                    target[i + k] = row[columns[i + k]];
            }
        }
        for (; i < count; ++i)
            target[i] = row[columns[i]];
    }
    SamplerWork.previousSourceRow = sourceRow;
    SamplerWork.previousTarget = target;
}
#endif

void CopyScaledKeyed(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    ScaledFetch fetch(s);
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* row = fetch.row;
    const std::int32_t* columns = fetch.columns;
    const std::uint32_t key = s.key;
    for (std::int32_t i = 0; i < s.count; ++i) {
        std::uint32_t pixel = row[columns[i]];
        target[i] = pixel == key ? target[i] : pixel;
    }
}

void TintScaledKeyed(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    ScaledFetch fetch(s);
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* row = fetch.row;
    const std::int32_t* columns = fetch.columns;
    const std::uint32_t key = s.key;
    const std::uint32_t tint = s.tint;
    for (std::int32_t i = 0; i < s.count; ++i)
        target[i] = row[columns[i]] == key ? target[i] : tint;
}

// Rotated path: nearest sampling, clamped to the source rectangle.

void CopyRotated(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* base = s.sourceBase;
    const std::int32_t pitch = s.sourcePitch;
    const std::int32_t sx0 = s.sx0, sx1 = s.sx1, sy0 = s.sy0, sy1 = s.sy1;
    std::uint32_t u = std::uint32_t(s.u), v = std::uint32_t(s.v);
    const std::uint32_t du = std::uint32_t(s.du), dv = std::uint32_t(s.dv);
    for (std::int32_t i = 0; i < s.count; ++i) {
        std::int32_t x = ClampNearest(std::int32_t(u) >> 16, sx0, sx1);
        std::int32_t y = ClampNearest(std::int32_t(v) >> 16, sy0, sy1);
        target[i] = base[std::ptrdiff_t(y) * pitch + x];
        u += du;
        v += dv;
    }
}

#if defined(__SSE2__)
// The same with the source offsets of eight pixels a step computed in
// vector lanes (the coordinates wrap as the scalar additions do, and the
// clamps are the same min and max); the pixels then move one by one.
// Needs every offset row x pitch + column to fit 32 bits.
__attribute__((target("avx2"))) void CopyRotatedWide(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    std::uint32_t* target = s.targetRow;
    const std::uint32_t* base = s.sourceBase;
    const std::int32_t count = s.count;
    const __m256i lastColumn = _mm256_set1_epi32(s.sx1 - 1), firstColumn = _mm256_set1_epi32(s.sx0);
    const __m256i lastRow = _mm256_set1_epi32(s.sy1 - 1), firstRow = _mm256_set1_epi32(s.sy0);
    const __m256i pitch = _mm256_set1_epi32(s.sourcePitch);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(s.u),
                                 _mm256_mullo_epi32(steps, _mm256_set1_epi32(s.du)));
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(s.v),
                                 _mm256_mullo_epi32(steps, _mm256_set1_epi32(s.dv)));
    const __m256i du8 = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.du) * 8u));
    const __m256i dv8 = _mm256_set1_epi32(std::int32_t(std::uint32_t(s.dv) * 8u));
    alignas(32) std::int32_t offsets[8];
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x =
            _mm256_max_epi32(_mm256_min_epi32(_mm256_srai_epi32(u, 16), lastColumn), firstColumn);
        const __m256i y =
            _mm256_max_epi32(_mm256_min_epi32(_mm256_srai_epi32(v, 16), lastRow), firstRow);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                           _mm256_add_epi32(_mm256_mullo_epi32(y, pitch), x));
        for (int k = 0; k < 8; ++k)
            target[i + k] = base[offsets[k]];
        u = _mm256_add_epi32(u, du8);
        v = _mm256_add_epi32(v, dv8);
    }
    const std::int32_t sx0 = s.sx0, sx1 = s.sx1, sy0 = s.sy0, sy1 = s.sy1;
    for (; i < count; ++i) {
        std::int32_t x = ClampNearest(StepFixed(s.u, s.du, i) >> 16, sx0, sx1);
        std::int32_t y = ClampNearest(StepFixed(s.v, s.dv, i) >> 16, sy0, sy1);
        target[i] = base[std::ptrdiff_t(y) * s.sourcePitch + x];
    }
}

bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

void CopyRotatedKeyed(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    RotatedFetch fetch(s);
    std::uint32_t* target = s.targetRow;
    const std::uint32_t key = s.key;
    for (std::int32_t i = 0; i < s.count; ++i) {
        fetch.At(i);
        std::uint32_t pixel = fetch.Pixel();
        target[i] = pixel == key ? target[i] : pixel;
    }
}

void TintRotatedKeyed(RasterWorkingSet& state)
{
    const SamplerState& s = state.sampler;
    RotatedFetch fetch(s);
    std::uint32_t* target = s.targetRow;
    const std::uint32_t key = s.key;
    const std::uint32_t tint = s.tint;
    for (std::int32_t i = 0; i < s.count; ++i) {
        fetch.At(i);
        target[i] = fetch.Pixel() == key ? target[i] : tint;
    }
}

// The tint without a key reads nothing, so one fill serves all paths.
constexpr RowRoutine TintScaled = TintDirect;
constexpr RowRoutine TintRotated = TintDirect;

// [path][tint][key]; the direct path's untinted and tinted keyed entries
// have mirrored forms in the second table.
constexpr RowRoutine CopyTable[3][2][2] = {
    {{CopyDirect, CopyDirectKeyed}, {TintDirect, TintDirectKeyed<1>}},
    {{CopyScaled, CopyScaledKeyed}, {TintScaled, TintScaledKeyed}},
    {{CopyRotated, CopyRotatedKeyed}, {TintRotated, TintRotatedKeyed}},
};
constexpr RowRoutine MirroredDirectTable[2][2] = {
    {CopyDirectMirrored, CopyDirectKeyedMirrored},
    {TintDirect, TintDirectKeyed<-1>},
};

} // namespace

RowRoutine ChooseCopyRoutine(const RoutineNeeds& needs)
{
#if defined(__SSE2__)
    static const bool avx2 = ProcessorHasAvx2();
    const SamplerState& s = RasterState.sampler;
    if (needs.path == DrawPath::Rotated && !needs.tint && !needs.key && avx2 && UseWideRoutines &&
        UseAvx2Routines &&
        std::int64_t(s.sourceHeight) * std::llabs(s.sourcePitch) <= std::int64_t(INT32_MAX))
        return CopyRotatedWide;
    if (needs.path == DrawPath::Scaled && !needs.tint && !needs.key && avx2 && UseWideRoutines &&
        UseAvx2Routines)
        return CopyScaledWide;
#endif
    if (needs.path == DrawPath::Direct && needs.mirrorX)
        return MirroredDirectTable[needs.tint][needs.key];
    return CopyTable[int(needs.path)][needs.tint][needs.key];
}
