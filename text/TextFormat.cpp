#include "text/TextFormat.h"

#include "core/ErrorState.h"
#include "core/Stream.h"

namespace {

constexpr std::uint16_t PayloadVersion = 100;

} // namespace

// multiLine, password and glyphHook are not part of the payload: the owner
// sets them before every draw, so a load leaves them as they were.
bool C_TextFormat::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    // Another version is accepted and leaves the rest of the payload unread.
    if (version != PayloadVersion)
        return true;
    // A payload cut short fails; the fields read so far keep their values.
    bool read = ReadValue(stream, align) && ReadValue(stream, ellipsis) &&
        ReadValue(stream, auxByte) && ReadValue(stream, lineOffset) && ReadValue(stream, left) &&
        ReadValue(stream, leftAnchor) && ReadValue(stream, right) &&
        ReadValue(stream, rightAnchor) && ReadValue(stream, auxEdge) &&
        ReadValue(stream, auxEdgeAnchor) && ReadValue(stream, auxFlag) && ReadValue(stream, auxA) &&
        ReadValue(stream, auxB) && ReadValue(stream, auxC);
    return read || Fail(ErrorCodes::Failed);
}

bool C_TextFormat::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WriteValue(stream, PayloadVersion);
    WriteValue(stream, align);
    WriteValue(stream, ellipsis);
    WriteValue(stream, auxByte);
    WriteValue(stream, lineOffset);
    WriteValue(stream, left);
    WriteValue(stream, leftAnchor);
    WriteValue(stream, right);
    WriteValue(stream, rightAnchor);
    WriteValue(stream, auxEdge);
    WriteValue(stream, auxEdgeAnchor);
    WriteValue(stream, auxFlag);
    WriteValue(stream, auxA);
    WriteValue(stream, auxB);
    WriteValue(stream, auxC);
    return true;
}
