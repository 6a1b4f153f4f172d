/*
 * Serialises a circle as its class id, then the centre through its own Save, then the radius; Load
 * depends on that same order.
 */
#include "core/Circle.h"

#include "core/ErrorState.h"
#include "core/Stream.h"

bool C_Circle::Load(C_Stream* stream, std::uint32_t option)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    if (!centre.Load(stream, option) || !ReadValue(stream, radius))
        return Fail(ErrorCodes::Failed);
    return true;
}

bool C_Circle::Save(C_Stream* stream, std::uint32_t option)
{
    WriteClassId(stream, *this);
    if (!centre.Save(stream, option))
        return Fail(ErrorCodes::Failed);
    WriteValue(stream, radius);
    return true;
}
