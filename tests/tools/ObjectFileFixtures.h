// Object files that the tests of the tools read: small objects saved by the
// framework, GUI payloads built byte by byte (decal lists with skipped
// bytes, markers that stop a payload), and a table of damaged files with
// the framework's verdict and the line of the inspector's tree that says
// why. The inspector's tests print them; the text form's tests take them
// through JSON and back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Object.h"
#include "image/PixelFormat.h"

class C_Image;

using Bytes = std::vector<std::uint8_t>;

// The bytes the object's Save writes.
Bytes Saved(C_Object& object);

// Builds payloads byte by byte, for the GUI classes whose code lives
// elsewhere; nested core objects are saved by the framework.
class ByteWriter {
public:
    template <typename T> ByteWriter& Put(T value)
    {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), raw, raw + sizeof value);
        return *this;
    }
    ByteWriter& U8(std::uint8_t value) { return Put(value); }
    ByteWriter& U16(std::uint16_t value) { return Put(value); }
    ByteWriter& U32(std::uint32_t value) { return Put(value); }
    ByteWriter& Append(const Bytes& more)
    {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& Object(C_Object&& object) { return Append(Saved(object)); }
    const Bytes& Done() const { return bytes_; }

private:
    Bytes bytes_;
};

constexpr std::uint16_t Marker = 100;

// A collection of mixed objects: value types, a string, an array, a
// resource, a header-only image and a nested collection.
Bytes MixedCollection();
// A 3 x 2 palette image: indices 0 to 5, a palette of 256 ARGB entries.
Bytes PaletteImage();
// A new image of the size and format whose bytes count up from `first`.
C_Image* FilledImage(std::int32_t width, std::int32_t height, PixelFormat format,
                     std::uint8_t first);
// A surface with a colour and an alpha channel, a colour key and both words.
Bytes TwoChannelSurface();
// A font of one glyph ('A', one variant) and one page holding its alpha.
Bytes OneGlyphFont();
Bytes EmptyCollection();
// A zone layer: marker, rectangle, action 3, cursor 1.
Bytes ZoneLayer();
// A scroll bar whose widget marker is 99: the widget part stops after it
// and the scroll bar's own marker follows.
Bytes StoppedScrollBar();
// A form template: a decal list with skipped bytes, a decal of a slot
// beyond the ten, a second decal for slot 0, then the widget fields, one
// child, and the form's own part.
Bytes FormTemplate();
// A text box whose widget part stops at marker 98; its own part holds a
// font type and a text format, which answers the font type's class id.
Bytes StoppedTextBox();
Bytes Truncated(Bytes bytes, std::size_t size);
template <typename T> Bytes Planted(Bytes bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

Bytes Extended(Bytes bytes, const Bytes& more);
// Collections inside collections, `depth` of them.
Bytes NestedCollections(int depth);
// A default widget as the GUI classes save it, with `rect` given as
// `rectBytes`.
Bytes WidgetWithRect(const Bytes& rectBytes);
// A surface of one channel whose image, of 1-bit pixels, stores no rows.
Bytes SurfaceOfAOneBitImage(std::uint32_t channel);

// A file, whether the framework loads it, and a line its tree must hold:
// the last line, the error line, for one that does not load.
struct VerdictCase {
    const char* name;
    Bytes bytes;
    bool loads;
    const char* line;
};

std::vector<VerdictCase> VerdictCases();
