// Private to the transformed image drawing: the per-call values its row
// routines read beyond SamplerState, and the choice of a routine. All of it
// belongs to the one drawing that holds RasterLock.
#pragma once

#include <cstdint>

#include "render/RasterState.h"

// The three geometric paths of a transformed draw.
enum class DrawPath : std::uint8_t { Direct, Scaled, Rotated };

// What a call needs, fixed before the first row: one routine answers it.
struct RoutineNeeds {
    DrawPath path = DrawPath::Direct;
    bool blend = false; // translucent, source alpha or target alpha
    bool full = false; // brightness, contrast or filtering
    bool key = false;
    bool tint = false;
    bool mirrorX = false; // direct path only; the others mirror by their steps
    bool sourceAlpha = false;
    bool targetAlpha = false;
    bool bilinear = false; // full family, scaled and rotated paths
    bool adjust = false; // brightness or contrast
    bool bytewise = false; // source and target keep red, green and blue in the same bytes

    bool operator==(const RoutineNeeds&) const = default;
};

// Working values that SamplerState has no room for. They only grow, so a
// steady frame allocates nothing.
struct SamplerExtras {
    // Scaled path: per target column of the row span, the clamped source
    // column; with bilinear sampling also the right neighbour and the
    // 16-bit fraction. Every row of a scaled draw shares them.
    std::int32_t* columns = nullptr;
    std::int32_t* nextColumns = nullptr;
    std::int32_t* fractions = nullptr;
    std::uint16_t* fractionLanes = nullptr; // each fraction four times, for the wide routines
    // Bilinear: the run of columns from adjacentBegin up to (not including)
    // adjacentEnd whose right neighbour is the next source pixel.
    std::int32_t adjacentBegin = 0;
    std::int32_t adjacentEnd = 0;
    std::int32_t capacity = 0;
    // Scaled path: the source row and target row of the previous row, so a
    // plain copy can repeat a target row whose source row it shares (none
    // when the source and target images are the same).
    std::int32_t previousSourceRow = 0;
    const std::uint32_t* previousTarget = nullptr;
    bool reuseRows = false;
    // Scaled bilinear: two source rows interpolated across the span, four
    // 16-bit components per column, tagged by source row.
    std::int16_t* interpolatedRows[2] = {};
    std::int32_t interpolatedRow[2] = {};
    // Scaled blends with a source alpha: the source row's pixels and alphas
    // at the span's columns, tagged by source row, so that the target rows
    // sharing a source row blend from one contiguous row.
    std::uint32_t* gatheredPixels = nullptr;
    std::uint8_t* gatheredAlpha = nullptr;
    std::int32_t gatheredRow = 0;
    // Brightness and contrast folded into one table per component: the
    // adjusted and clamped value of every 8-bit input.
    std::uint8_t adjusted[3][256] = {};
    // Red, green and blue bits of the target pixel, for the bytewise routines.
    std::uint32_t colourMask = 0;

    SamplerExtras() = default;
    ~SamplerExtras();
    SamplerExtras(const SamplerExtras&) = delete;
    SamplerExtras& operator=(const SamplerExtras&) = delete;

    // Grows the column tables to `count` entries (and the interpolated rows
    // with them); false (ErrorState 3, -1) when memory runs out.
    bool Reserve(std::int32_t count);
    // Forgets the rows of the previous call.
    void StartRows(bool sourceIsTarget);
};

extern SamplerExtras SamplerWork;

// The routine for the call; never none.
RowRoutine ChooseRowRoutine(const RoutineNeeds& needs);

// Each family's choice, in its own file.
RowRoutine ChooseCopyRoutine(const RoutineNeeds& needs);
RowRoutine ChooseBlendRoutine(const RoutineNeeds& needs);
RowRoutine ChooseFullRoutine(const RoutineNeeds& needs);
