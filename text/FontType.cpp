#include "text/FontType.h"

#include "core/ErrorState.h"
#include "core/Stream.h"

namespace {

constexpr std::uint16_t PayloadVersion = 100;
// The face-and-size constructor asks for this variant tag.
constexpr std::uint8_t NamedFaceVariant = 10;

} // namespace

C_FontType::C_FontType()
    : face("MS Sans Serif")
{
}

C_FontType::C_FontType(const char* faceName, float requestedSize)
    : face(faceName)
    , size(requestedSize)
    , variant(NamedFaceVariant)
{
}

bool C_FontType::Load(C_Stream* stream, std::uint32_t option)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    // Another version is accepted and leaves the rest of the payload unread.
    if (version != PayloadVersion)
        return true;
    if (!face.Load(stream, option))
        return Fail(ErrorCodes::Failed);
    // The variant occupies four bytes: the tag, then the two style flags
    // (which the two single bytes after the size overwrite) and a byte
    // that is ignored.
    std::uint8_t variantBytes[4];
    if (!ReadBytes(stream, variantBytes, sizeof variantBytes))
        return Fail(ErrorCodes::Failed);
    variant = variantBytes[0];
    style1 = variantBytes[1];
    style2 = variantBytes[2];
    // A payload cut short fails; the fields read so far keep their values.
    if (!ReadValue(stream, size) || !ReadValue(stream, style1) || !ReadValue(stream, style2))
        return Fail(ErrorCodes::Failed);
    return true;
}

bool C_FontType::Save(C_Stream* stream, std::uint32_t option)
{
    WriteClassId(stream, *this);
    WriteValue(stream, PayloadVersion);
    if (!face.Save(stream, option))
        return Fail(ErrorCodes::Failed);
    const std::uint8_t variantBytes[4] = {variant, style1, style2, 0};
    WriteElements(stream, variantBytes, 1, sizeof variantBytes);
    WriteValue(stream, size);
    WriteValue(stream, style1);
    WriteValue(stream, style2);
    return true;
}
