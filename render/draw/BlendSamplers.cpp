// The blend family: draws that are translucent or carry a source or target
// alpha image, without adjustments or filtering. Nearest sampling, the
// pipeline's weight, blend and coverage steps, the tint in place of the
// source colour, and the raw pixel written wherever the weight is full.
#include "render/draw/PixelPipeline.h"
#include "render/draw/RowRoutines.h"
#include "render/draw/WideSamplers.h"

RowRoutine ChooseBlendRoutine(const RoutineNeeds& needs)
{
    if (RowRoutine wide = ChooseWideBlendRoutine(needs))
        return wide;
    switch (needs.path) {
    case DrawPath::Direct:
        return needs.mirrorX ? PickPipelineRow<DirectFetch<true>, false, false, true>(needs)
                             : PickPipelineRow<DirectFetch<false>, false, false, true>(needs);
    case DrawPath::Scaled: return PickPipelineRow<ScaledFetch, false, false, true>(needs);
    case DrawPath::Rotated: break;
    }
    return PickPipelineRow<RotatedFetch, false, false, true>(needs);
}
