// Private to the row routines: SSE2, AVX2 and AVX-512 forms of the hottest
// routines, for sources and targets that keep red, green and blue in the
// same bytes. Each gives exactly the pixels of the scalar routine it stands
// in for; none when the call has no wide form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/draw/RowRoutines.h"

// True where the wide forms exist (every x86-64 build); clearing it makes
// every call take the scalar routines, which give the same pixels.
extern bool UseWideRoutines;
// True where the processor runs the AVX2 forms of the wide routines, which
// give the same pixels as the SSE2 ones; clearing it keeps to SSE2.
extern bool UseAvx2Routines;
// True where the processor also runs the AVX-512 forms of the wide routines
// that have one (looked up once at start-up); clearing it keeps to AVX2.
// They are used only while UseAvx2Routines is set.
extern bool UseAvx512Routines;

RowRoutine ChooseWideBlendRoutine(const RoutineNeeds& needs);
// The blend family's tinted forms for a source with an alpha image, in
// MaskSamplers.cpp.
RowRoutine ChooseWideMaskRoutine(const RoutineNeeds& needs);
RowRoutine ChooseWideFullRoutine(const RoutineNeeds& needs);

// The direct path's rows in one call, for the row routines that have such
// a form: `rows` rows from the working set's row addresses, each address
// stepping on by its step after every row, and left where the drawing's
// own row loop leaves them. None for the other routines.
using DirectRowsRoutine = void (*)(RasterWorkingSet& state, std::int32_t rows,
                                   std::ptrdiff_t targetStep, std::ptrdiff_t coverageStep,
                                   std::ptrdiff_t sourceStep, std::ptrdiff_t sourceAlphaStep);
DirectRowsRoutine WideDirectRows(RowRoutine routine);
// The same for the tinted forms of MaskSamplers.cpp.
DirectRowsRoutine WideMaskDirectRows(RowRoutine routine);

// The scaled path's nearest columns: for the span's count target columns,
// the source column of u + i x du (16.16, wrapping as the coordinates
// do), clamped to first .. end - 1 as nearest sampling clamps.
void NearestColumns(std::int32_t* columns, std::int32_t count, std::int32_t u, std::int32_t du,
                    std::int32_t first, std::int32_t end);
