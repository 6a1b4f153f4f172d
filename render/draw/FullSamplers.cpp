// The full family: the whole pixel pipeline, for draws with brightness or
// contrast adjustments or with bilinear filtering. No colour key; every
// written pixel is rebuilt from its components.
#include "render/draw/PixelPipeline.h"
#include "render/draw/RowRoutines.h"
#include "render/draw/WideSamplers.h"

namespace {

template <bool Adjust> RowRoutine ChooseFullForm(const RoutineNeeds& needs)
{
    switch (needs.path) {
    case DrawPath::Direct:
        return needs.mirrorX ? PickPipelineRow<DirectFetch<true>, false, Adjust, false>(needs)
                             : PickPipelineRow<DirectFetch<false>, false, Adjust, false>(needs);
    case DrawPath::Scaled:
        return needs.bilinear ? PickPipelineRow<BilinearScaledFetch, true, Adjust, false>(needs)
                              : PickPipelineRow<ScaledFetch, false, Adjust, false>(needs);
    case DrawPath::Rotated: break;
    }
    return needs.bilinear ? PickPipelineRow<BilinearRotatedFetch, true, Adjust, false>(needs)
                          : PickPipelineRow<RotatedFetch, false, Adjust, false>(needs);
}

} // namespace

RowRoutine ChooseFullRoutine(const RoutineNeeds& needs)
{
    if (RowRoutine wide = ChooseWideFullRoutine(needs))
        return wide;
    return needs.adjust && !needs.tint ? ChooseFullForm<true>(needs) : ChooseFullForm<false>(needs);
}
