// The fused integer rows built for 256-bit vectors (AVX2). Only compiled on
// x86 with the wide instruction set enabled for this file alone; chosen at
// run time when the processor has it.
#include "image/FusedRowKernels.h"

FusedRow SelectFusedRowWide(int sourceBytes, int destinationBytes, const FusedPlan& plan)
{
    return SelectFusedKernel(sourceBytes, destinationBytes, plan);
}
