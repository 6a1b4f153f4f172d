#include "text/BitmapGlyph.h"

#include <cstring>
#include <initializer_list>

#include "core/ErrorState.h"
#include "core/Stream.h"
#include "text/FontTextCache.h"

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

// The payload after its version: size, variant, style, page, then the
// eight whole numbers.
constexpr std::uint32_t FieldBytes = 2 + 1 + 1 + 4 + 8 * 2;

// Takes the fields of a payload read in one piece, in their order, as far
// as the bytes read reach.
class FieldReader {
public:
    FieldReader(const std::uint8_t* bytes, std::uint32_t count)
        : bytes_(bytes)
        , count_(count)
    {
    }

    template <typename T> bool Take(T& field)
    {
        if (count_ - at_ < sizeof field)
            return false;
        std::memcpy(&field, bytes_ + at_, sizeof field);
        at_ += sizeof field;
        return true;
    }
    bool TakeWhole(float& field)
    {
        std::int16_t stored = 0;
        if (!Take(stored))
            return false;
        field = float(stored);
        return true;
    }

private:
    const std::uint8_t* bytes_;
    std::uint32_t count_;
    std::uint32_t at_ = 0;
};

void WriteWhole(C_Stream* stream, float field) { WriteValue(stream, StoredWhole(field)); }

} // namespace

C_BitmapGlyph::~C_BitmapGlyph() { NoteGlyphDataChange(); }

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
    NoteGlyphDataChange();
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    if (version != PayloadVersion)
        return true;
    // One read for the whole payload: a font holds tens of thousands of
    // variants. A payload cut short sets the fields it holds whole and
    // leaves the others as they were, as reading field by field would.
    std::uint8_t bytes[FieldBytes];
    FieldReader fields(bytes, ReadElements(stream, bytes, 1, FieldBytes));
    bool read = fields.Take(size) && fields.Take(variant) && fields.Take(style) &&
        fields.Take(page) && fields.TakeWhole(rect.x1) && fields.TakeWhole(rect.y1) &&
        fields.TakeWhole(rect.x2) && fields.TakeWhole(rect.y2) && fields.TakeWhole(advance.x) &&
        fields.TakeWhole(advance.y) && fields.TakeWhole(origin.x) && fields.TakeWhole(origin.y);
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
    NoteGlyphDataChange();
    destination->size = size;
    destination->variant = variant;
    destination->style = style;
    destination->page = page;
    destination->rect = rect;
    destination->advance = advance;
    destination->origin = origin;
}
