/*
 * Keeps the column tables and cached source rows that the row routines share through SamplerWork,
 * and maps a call's needs to one routine family. Reserve must cover the span before a routine
 * indexes the tables. StartRows must run before a call's first row, since cached rows are
 * recognised by row number alone.
 */
#include "render/draw/RowRoutines.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "core/ErrorState.h"

SamplerExtras SamplerWork;

SamplerExtras::~SamplerExtras()
{
    std::free(columns);
    std::free(nextColumns);
    std::free(fractions);
    std::free(fractionLanes);
    std::free(interpolatedRows[0]);
    std::free(interpolatedRows[1]);
    std::free(gatheredPixels);
    std::free(gatheredAlpha);
}

bool SamplerExtras::Reserve(std::int32_t count)
{
    if (count <= capacity)
        return true;
    // Four 16-bit values per column for the lanes and the rows.
    const std::size_t words = std::size_t(count) * sizeof(std::int32_t);
    const std::size_t lanes = std::size_t(count) * 4 * sizeof(std::int16_t);
    void** tables[] = {reinterpret_cast<void**>(&columns),
                       reinterpret_cast<void**>(&nextColumns),
                       reinterpret_cast<void**>(&fractions),
                       reinterpret_cast<void**>(&fractionLanes),
                       reinterpret_cast<void**>(&interpolatedRows[0]),
                       reinterpret_cast<void**>(&interpolatedRows[1]),
                       reinterpret_cast<void**>(&gatheredPixels),
                       reinterpret_cast<void**>(&gatheredAlpha)};
    const std::size_t sizes[] = {words, words, words, lanes,
                                 lanes, lanes, words, std::size_t(count)};
    static_assert(std::size(tables) == std::size(sizes));
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        // A failed realloc leaves the old block valid, and capacity rises only after the last
        // table has grown, so every table still holds at least capacity entries.
        void* grown = std::realloc(*tables[i], sizes[i]);
        if (grown == nullptr)
            return Fail(ErrorCodes::OutOfMemory);
        *tables[i] = grown;
    }
    capacity = count;
    return true;
}

void SamplerExtras::StartRows(bool sourceIsTarget)
{
    previousSourceRow = INT32_MIN;
    previousTarget = nullptr;
    // Drawing an image onto itself can change rows already gathered, so reuse is off.
    reuseRows = !sourceIsTarget;
    interpolatedRow[0] = interpolatedRow[1] = INT32_MIN;
    gatheredRow = INT32_MIN;
}

RowRoutine ChooseRowRoutine(const RoutineNeeds& needs)
{
    // Tested first because a call can set both flags, and the full family blends too.
    if (needs.full)
        return ChooseFullRoutine(needs);
    if (needs.blend)
        return ChooseBlendRoutine(needs);
    return ChooseCopyRoutine(needs);
}
