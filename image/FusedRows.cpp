// The fused integer rows for the baseline instruction set, and the choice
// between them and the wide ones at run time.
#include "image/FusedRowKernels.h"

FusedRow SelectFusedRowBaseline(int sourceBytes, int destinationBytes, const FusedPlan& plan)
{
    return SelectFusedKernel(sourceBytes, destinationBytes, plan);
}

#if defined(VELMORA_WIDE_ROWS)
namespace {
const bool wideRowsRun = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
} // namespace

FusedRow SelectFusedRow(int sourceBytes, int destinationBytes, const FusedPlan& plan)
{
    if (wideRowsRun)
        return SelectFusedRowWide(sourceBytes, destinationBytes, plan);
    return SelectFusedKernel(sourceBytes, destinationBytes, plan);
}
#else
FusedRow SelectFusedRowWide(int, int, const FusedPlan&) { return nullptr; }

FusedRow SelectFusedRow(int sourceBytes, int destinationBytes, const FusedPlan& plan)
{
    return SelectFusedKernel(sourceBytes, destinationBytes, plan);
}
#endif
