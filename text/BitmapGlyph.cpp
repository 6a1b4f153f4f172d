#include "text/BitmapGlyph.h"

#include <initializer_list>

#include "core/ErrorState.h"
#include "core/Stream.h"

namespace {

constexpr std::uint16_t PayloadVersion = 100;

// Limits of a float that truncates to a 32-bit integer.
constexpr double SmallestWhole = -2147483648.0;
constexpr double BeyondLargestWhole = 2147483648.0;

// A whole number as stored: truncated toward zero to 32 bits, of which the
// low 16 are kept. A value that has no 32-bit integer (NaN, infinities,
// beyond +-2^31) is stored as the integer 0x80000000 would be, that is 0,
// rather than converted with undefined behaviour.
std::int16_t StoredWhole(float value)
{
    const double wide = value;
    if (!(wide >= SmallestWhole && wide < BeyondLargestWhole))
        return 0;
    const auto whole = static_cast<std::int32_t>(value);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(std::uint32_t(whole)));
}

bool ReadWhole(C_Stream* stream, float& field)
{
    std::int16_t stored = 0;
    if (!ReadValue(stream, stored))
        return false;
    field = float(stored);
    return true;
}

void WriteWhole(C_Stream* stream, float field) { WriteValue(stream, StoredWhole(field)); }

} // namespace

C_Object* C_BitmapGlyph::Clone()
{
    auto* copy = new C_BitmapGlyph();
    CopyTo(copy);
    return copy;
}

// Nothing is reset before the fields are read: a payload of another
// version, or one cut short, leaves the unread fields as they were. The
// anchors and hotspot of the rectangle and the vectors are not stored.
bool C_BitmapGlyph::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    if (version != PayloadVersion)
        return true;
    bool read = ReadValue(stream, size) && ReadValue(stream, variant) && ReadValue(stream, style) &&
        ReadValue(stream, page) && ReadWhole(stream, rect.x1) && ReadWhole(stream, rect.y1) &&
        ReadWhole(stream, rect.x2) && ReadWhole(stream, rect.y2) && ReadWhole(stream, advance.x) &&
        ReadWhole(stream, advance.y) && ReadWhole(stream, origin.x) && ReadWhole(stream, origin.y);
    return read || Fail(ErrorCodes::Failed);
}

bool C_BitmapGlyph::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WriteValue(stream, PayloadVersion);
    WriteValue(stream, size);
    WriteValue(stream, variant);
    WriteValue(stream, style);
    WriteValue(stream, page);
    for (float whole :
         {rect.x1, rect.y1, rect.x2, rect.y2, advance.x, advance.y, origin.x, origin.y})
        WriteWhole(stream, whole);
    return true;
}

void C_BitmapGlyph::CopyTo(C_BitmapGlyph* destination)
{
    if (destination == nullptr || destination == this)
        return;
    destination->size = size;
    destination->variant = variant;
    destination->style = style;
    destination->page = page;
    destination->rect = rect;
    destination->advance = advance;
    destination->origin = origin;
}
