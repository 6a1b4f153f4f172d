// Private to the row routines: SSE2, AVX2 and AVX-512 forms of the hottest
// routines, for sources and targets that keep red, green and blue in the
// same bytes. Each gives exactly the pixels of the scalar routine it stands
// in for; none when the call has no wide form.
#pragma once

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
