/*
 * Keeps failure records per thread, so storing one needs no lock.
 */
#include "core/ErrorState.h"

thread_local constinit ErrorRecord ErrorState;
thread_local constinit std::uint64_t ErrorsStored = 0;

std::int32_t SetError(std::int32_t code, std::int32_t first, std::int32_t second)
{
    ++ErrorsStored;
    ErrorState.code = code;
    ErrorState.first = first;
    ErrorState.second = second;
    return code;
}

bool Fail(std::int32_t code)
{
    // Fail(3) raises ErrorsStored by two, Fail(-1) by one.
    if (code != ErrorCodes::Failed)
        SetError(code, 0, 0);
    SetError(ErrorCodes::Failed, 0, 0);
    return false;
}
