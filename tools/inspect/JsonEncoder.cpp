/*
 * Turns the JSON text form of an object file back into the bytes of the stream. EncodeTextForm
 * runs an Encoder over the document. Object finds the class layout, and Fields and Field walk its
 * table in payload order, taking each member by name, checking it and appending its bytes to the
 * shared Encoding. Beside the bytes, the Encoding keeps a list of origins, which PointerAt
 * searches to lead a byte offset back to the JSON value that gave it. The first value that does
 * not fit throws Wrong, which ends the walk and becomes the pointer and problem of the result.
 */
#include "tools/inspect/JsonEncoder.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

#include "core/ClassId.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "tools/inspect/ClassLayouts.h"
#include "tools/inspect/CustomDecoders.h"

namespace {

// The one version after which the fields that follow are read. Field still writes any other
// version, but then ends the table it stands in.
constexpr std::uint16_t PayloadVersion = 100;
// The marks of a list in a surface or widget: an empty list is the two bytes 7F 80, and each entry
// adds 81 in front of its number and its object.
constexpr std::uint8_t ListStart = 0x7F;
constexpr std::uint8_t ListEnd = 0x80;
constexpr std::uint8_t ListEntry = 0x81;
// A widget has ten decal slots, but the stream holds a byte.
constexpr std::int64_t LargestSlot = 255;

// Thrown from anywhere in the walk and caught in EncodeTextForm, so it does not reach the caller.
// The pointer is a JSON Pointer to the value at fault, where "" is the whole document.
struct Wrong {
    std::string pointer;
    std::string problem;
};

// "a string", "the number 3.5": what a value is, for the messages.
std::string Describe(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
        std::string text = value.get<std::string>();
        // Long strings, such as the hex of a row, are cut to their first 40 bytes to keep the
        // message short.
        if (text.size() > 40)
            text = text.substr(0, 40) + "...";
        return "the string \"" + text + "\"";
    }
    case Json::value_t::array: return "an array of " + std::to_string(value.size());
    case Json::value_t::object: return "an object";
    default: return "the number " + value.dump();
    }
}

// Looks through the registered layouts alone, so the name of a class that has a layout but is not
// registered gives nullptr as an unknown name does. Object turns that into a failure at "/class".
const ClassLayout* LayoutNamed(std::string_view name)
{
    for (const ClassLayout* layout : AllLayouts())
        if (layout->registered && name == layout->className)
            return layout;
    return nullptr;
}

// The names a class's object may hold: "class" and its fields, those of
// groups in line.
void CollectNames(FieldTable fields, std::set<std::string>& names)
{
    for (const FieldSpec& field : fields) {
        if (field.kind == FieldKind::Group) {
            CollectNames(field.group, names);
        } else if (field.kind == FieldKind::Custom && field.custom == DecodeImagePayload) {
            // The image payload is one entry of the table but spreads over many members of the
            // JSON object, so their names are listed here by hand. They must match the names Image
            // asks for: one missing here would be refused by Object before Image ran.
            for (const char* name :
                 {"pixelBytes", "width", "height", "pitch", "bitsPerPixel", "format",
                  "paletteBytes", "paletteFormat", "paletteEntryBits", "palette", "pixels"})
                names.insert(name);
        } else {
            names.insert(field.name);
        }
    }
}

// Encodes one document by appending to the Encoding it is given. It does not undo anything when it
// throws, so the bytes written up to then are left for EncodeTextForm to clear.
class Encoder {
public:
    // The pictures and the encoding are held by reference, so both must outlive the encoder.
    Encoder(EntryOrder order, const PictureReader& pictures, Encoding& encoding)
        : order_(order)
        , pictures_(pictures)
        , encoding_(encoding)
    {
    }

    // Encodes the outermost object, which may be of any registered class, and then the "unread"
    // bytes, which are copied as they are behind it. Unknown keys are refused before anything is
    // written.
    void Document(const Json& document)
    {
        if (!document.is_object())
            Fail("", "a document object {\"object\": ...}", document);
        for (auto& [key, value] : document.items())
            if (key != "object" && key != "unread")
                Refuse("/" + Escape(key),
                       "a document has no such key (only \"object\" and \"unread\")");
        if (!document.contains("object"))
            Fail("", "the key \"object\" in the document");
        Object(document["object"], nullptr, "/object");
        if (document.contains("unread"))
            Write(Hex(document["unread"], "/unread"), "/unread");
    }

private:
    // Being noreturn, the three throwing helpers let functions such as Whole and Hex end in a
    // failure without a return value after it.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& expected)
    {
        throw Wrong{pointer, "expected " + expected};
    }
    [[noreturn]] void Fail(const std::string& pointer, const std::string& expected,
                           const Json& found)
    {
        throw Wrong{pointer, "expected " + expected + ", found " + Describe(found)};
    }
    [[noreturn]] void Refuse(const std::string& pointer, const std::string& problem)
    {
        throw Wrong{pointer, problem};
    }

    // JSON Pointer keeps "/" for separating steps and "~" for its escapes, so a key that holds
    // them must be rewritten: "a/b~c" becomes "a~1b~0c". Going character by character keeps the
    // "~" of a new escape from being escaped again.
    static std::string Escape(const std::string& key)
    {
        std::string escaped;
        for (char c : key) {
            if (c == '~')
                escaped += "~0";
            else if (c == '/')
                escaped += "~1";
            else
                escaped += c;
        }
        return escaped;
    }

    // Notes that the bytes from the present end onwards come from the pointer. When the last write
    // added nothing, as for an empty hex string, its origin stands at the same offset and is
    // replaced. The offsets therefore strictly increase, which the binary search of PointerAt
    // relies on.
    void Mark(const std::string& pointer)
    {
        auto& origins = encoding_.origins;
        if (!origins.empty() && origins.back().first == encoding_.bytes.size())
            origins.back().second = pointer;
        else
            origins.emplace_back(encoding_.bytes.size(), pointer);
    }

    void Write(const void* data, std::size_t size, const std::string& pointer)
    {
        // The mark comes before the insertion because it takes the current size as the offset of
        // the first new byte.
        Mark(pointer);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        encoding_.bytes.insert(encoding_.bytes.end(), bytes, bytes + size);
    }
    void Write(const std::vector<std::uint8_t>& bytes, const std::string& pointer)
    {
        Write(bytes.data(), bytes.size(), pointer);
    }
    // Copies the value as it lies in memory, so the type of the argument decides how many bytes go
    // into the stream. Callers convert to the width of the field first: a bare size() would write
    // a std::size_t where the loader expects a 32-bit count.
    template <typename T> void WriteValue(T value, const std::string& pointer)
    {
        Write(&value, sizeof value, pointer);
    }

    // A whole number within the range of T.
    template <typename T> T Whole(const Json& value, const std::string& pointer)
    {
        using Limits = std::numeric_limits<T>;
        const std::string range = "a whole number from " +
            std::to_string(std::int64_t(Limits::min())) + " to " +
            std::to_string(std::uint64_t(Limits::max()));
        // The unsigned case has to come first, because is_number_integer also holds for unsigned
        // numbers, and those above the largest std::int64_t would not survive the second branch. A
        // number with a fraction part, even 3.0, matches neither branch and fails.
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number <= std::uint64_t(Limits::max()))
                return T(number);
        } else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            // The sign is tested before the conversion to unsigned: -5 for a std::int16_t is
            // accepted by number < 0, whereas converted it would be a huge number above the
            // maximum. For an unsigned T the minimum is 0, so every negative number fails the
            // first test.
            if (number >= std::int64_t(Limits::min()) &&
                (number < 0 || std::uint64_t(number) <= std::uint64_t(Limits::max())))
                return T(number);
        }
        Fail(pointer, range, value);
    }

    // A value that is not a string and a string that is not valid hexadecimal end in the same
    // failure. Callers check the number of bytes themselves, since only they know what it should
    // be.
    std::vector<std::uint8_t> Hex(const Json& value, const std::string& pointer)
    {
        if (value.is_string())
            if (auto bytes = BytesFromHex(value.get_ref<const std::string&>()))
                return *bytes;
        Fail(pointer, "a string of hexadecimal digits, two a byte", value);
    }

    // Returns a reference into the document, not a copy. A missing name fails here, while a member
    // that is null is returned, since null has a meaning for some kinds of field.
    const Json& Member(const Json& object, const char* name, const std::string& pointer)
    {
        auto found = object.find(name);
        if (found == object.end())
            Fail(pointer, "the field \"" + std::string(name) + "\"");
        return *found;
    }

    // A complete object: of `expected`'s class, or, for an entry of a
    // collection, of any class the registry makes.
    void Object(const Json& value, const ClassLayout* expected, const std::string& pointer)
    {
        const std::string what = expected != nullptr
            ? "an object of class " + std::string(expected->className)
            : "an object of a class the registry makes";
        if (!value.is_object())
            Fail(pointer, what, value);
        const Json& name = Member(value, "class", pointer);
        if (!name.is_string())
            Fail(pointer + "/class", "a class name", name);
        const std::string& className = name.get_ref<const std::string&>();
        const ClassLayout* layout = expected;
        if (expected == nullptr) {
            layout = LayoutNamed(className);
            if (layout == nullptr)
                Fail(pointer + "/class", "a class the registry makes", name);
        } else if (className != expected->className) {
            Fail(pointer + "/class", "\"" + std::string(expected->className) + "\"", name);
        }
        // Names are checked twice. This pass, before any byte of the object is written, refuses
        // names the class does not have at all; the pass after Fields refuses names the class has
        // but whose values were not written.
        std::set<std::string> allowed{"class"};
        CollectNames(layout->fields, allowed);
        for (auto& [key, member] : value.items())
            if (allowed.count(key) == 0)
                Refuse(pointer + "/" + Escape(key),
                       std::string(layout->className) + " has no field \"" + key + "\"");
        // A class whose Load reads nothing has nothing in the stream.
        if (!layout->readsClassId) {
            // "class" is known to be present by now, so a size other than 1 means there are
            // further members.
            if (value.size() != 1)
                Refuse(pointer,
                       std::string(layout->className) +
                           " reads nothing of the stream, so its object holds only \"class\"");
            return;
        }
        WriteValue(layout->id, pointer + "/class");
        // Filled by Field and Image as they use members. With a version of 99, for example, Fields
        // stops there, the later fields are missing from this set, and giving them is an error
        // instead of a silent loss of their values.
        std::set<std::string> taken{"class"};
        Fields(layout->fields, value, pointer, taken);
        for (auto& [key, member] : value.items())
            if (taken.count(key) == 0)
                Refuse(pointer + "/" + Escape(key),
                       "no field is read here: the version other than 100 before it ends what "
                       "the loader reads");
    }

    // The order of the table, not that of the JSON members, decides the order of the bytes. A
    // false from Field ends this table.
    void Fields(FieldTable fields, const Json& object, const std::string& pointer,
                std::set<std::string>& taken)
    {
        for (const FieldSpec& field : fields)
            if (!Field(field, object, pointer, taken))
                return;
    }

    // Writes one entry of the table. The result is false just for a version other than 100; a
    // value that does not fit throws instead.
    bool Field(const FieldSpec& field, const Json& object, const std::string& pointer,
               std::set<std::string>& taken)
    {
        if (field.kind == FieldKind::Group) {
            // A version that ends the group ends nothing but the group: Fields reports no result,
            // so the fields after the group in the outer table are still written.
            Fields(field.group, object, pointer, taken);
            return true;
        }
        // Handled before the lookup below, because the image's members lie directly in the object
        // and none bears the name of this field.
        if (field.kind == FieldKind::Custom && field.custom == DecodeImagePayload) {
            Image(object, pointer, taken);
            return true;
        }
        const std::string at = pointer + "/" + Escape(field.name);
        const Json& value = Member(object, field.name, pointer);
        taken.insert(field.name);
        switch (field.kind) {
        case FieldKind::U8:
        case FieldKind::Anchor: WriteValue(Whole<std::uint8_t>(value, at), at); return true;
        case FieldKind::U16: WriteValue(Whole<std::uint16_t>(value, at), at); return true;
        case FieldKind::U32: WriteValue(Whole<std::uint32_t>(value, at), at); return true;
        case FieldKind::I32: WriteValue(Whole<std::int32_t>(value, at), at); return true;
        case FieldKind::Whole16: WriteValue(Whole<std::int16_t>(value, at), at); return true;
        case FieldKind::F32: {
            const std::optional<float> number = FloatFromJson(value);
            if (!number)
                Fail(at,
                     "a number within the range of a float, or \"inf\", \"-inf\", \"nan\" or "
                     "\"nan:0x\" and its eight hexadecimal digits",
                     value);
            WriteValue(*number, at);
            return true;
        }
        case FieldKind::Bytes: {
            const std::vector<std::uint8_t> bytes = Hex(value, at);
            // The stream holds no length for these bytes, so a wrong count would shift everything
            // after them.
            if (bytes.size() != field.count)
                Fail(at, std::to_string(field.count) + " bytes in hexadecimal", value);
            Write(bytes, at);
            return true;
        }
        case FieldKind::Version: {
            const auto version = Whole<std::uint16_t>(value, at);
            WriteValue(version, at);
            // The version is already written at this point, so a stream that stops at an unusual
            // version keeps that version.
            return version == PayloadVersion;
        }
        case FieldKind::Text: Text(value, at); return true;
        case FieldKind::Object: Object(value, field.layout, at); return true;
        // A flag byte, followed by the object when the flag is 1. Null writes 0, and {"absent": 7}
        // writes the byte 7 with no object, which keeps an odd flag as it was. An object proper
        // needs "class", so a lone "absent" cannot be mistaken for one.
        case FieldKind::PresentObject:
            if (value.is_null()) {
                WriteValue(std::uint8_t(0), at);
            } else if (value.is_object() && value.size() == 1 && value.contains("absent")) {
                const auto flag = Whole<std::uint8_t>(value["absent"], at + "/absent");
                if (flag == 1)
                    Fail(at + "/absent", "a flag other than 1, which stands for a present object",
                         value["absent"]);
                WriteValue(flag, at);
            } else {
                WriteValue(std::uint8_t(1), at);
                Object(value, field.layout, at);
            }
            return true;
        case FieldKind::CountedObjects: {
            if (!value.is_array())
                Fail(at, "an array of " + std::string(field.layout->className) + " objects", value);
            if (value.size() > UINT32_MAX)
                Fail(at, "at most 4294967295 entries", value);
            WriteValue(std::uint32_t(value.size()), at);
            // For fields marked loadsReversed the order asked of the encoder decides: with
            // EntryOrder::ForLoading three entries are written as 2, 1, 0, otherwise as 0, 1, 2.
            // The pointer uses the index in the document in both cases, so messages and origins
            // name the right entry.
            const bool reversed = field.loadsReversed && order_ == EntryOrder::ForLoading;
            for (std::size_t n = 0; n < value.size(); ++n) {
                const std::size_t i = reversed ? value.size() - 1 - n : n;
                Object(value[i], field.layout, at + "/" + std::to_string(i));
            }
            return true;
        }
        case FieldKind::Custom:
            // The decoder function named in the class table serves as the tag that selects the
            // matching writer. A new custom decoder needs a branch here, or it ends in the
            // assertion.
            if (field.custom == DecodeCollectionEntries)
                Entries(value, at);
            else if (field.custom == DecodeArrayBytes)
                ArrayContents(value, at);
            else if (field.custom == DecodeChannelList || field.custom == DecodeDecalList)
                MarkedList(value, field.custom == DecodeDecalList, at);
            else
                assert(false && "every custom part has a text form");
            return true;
        case FieldKind::Group: return true;
        }
        return true;
    }

    // A string is the text with its terminator; {"stored": TEXT} is every
    // byte of a text as stored, its last read as the terminator.
    void Text(const Json& value, const std::string& at)
    {
        // The stream holds a 32-bit length and then the bytes. "ab" is written as length 3 with 61
        // 62 00, while {"stored": "ab"} is written as length 2 with 61 62 and gets no terminator
        // added.
        const char* expected =
            "a string of characters up to U+00FF, or {\"stored\": such a string}";
        const Json* text = &value;
        bool stored = false;
        if (value.is_object() && value.size() == 1 && value.contains("stored")) {
            text = &value["stored"];
            stored = true;
        }
        if (!text->is_string())
            Fail(at, expected, value);
        std::optional<std::vector<std::uint8_t>> bytes =
            Utf8ToLatin1(text->get_ref<const std::string&>());
        if (!bytes)
            Fail(stored ? at + "/stored" : at, expected, *text);
        if (!stored)
            bytes->push_back(0);
        // Tested after the terminator is added, because the length written counts it.
        if (bytes->size() > UINT32_MAX)
            Fail(at, "a text of fewer than 2^32 bytes");
        WriteValue(std::uint32_t(bytes->size()), at);
        Write(*bytes, at);
    }

    void Entries(const Json& value, const std::string& at)
    {
        if (!value.is_array())
            Fail(at, "an array of objects and nulls", value);
        if (value.size() > UINT32_MAX)
            Fail(at, "at most 4294967295 entries", value);
        // Nulls are counted although they write no bytes themselves.
        WriteValue(std::uint32_t(value.size()), at);
        // A null entry stands for one the registry made nothing for: the
        // bytes that follow begin with such a class id.
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!value[i].is_null())
                Object(value[i], nullptr, at + "/" + std::to_string(i));
    }

    void ArrayContents(const Json& value, const std::string& at)
    {
        const std::vector<std::uint8_t> bytes = Hex(value, at);
        // The length is 64-bit here, unlike the 32-bit counts of texts and collections. An empty
        // array is eight zero bytes and nothing more.
        WriteValue(std::uint64_t(bytes.size()), at);
        Write(bytes, at);
    }

    void MarkedList(const Json& value, bool decals, const std::string& at)
    {
        // {"absent": 5} writes the single byte 5 where the start mark would be, with no entries
        // and no end mark. 127 is refused because it would open a list that has no contents behind
        // it.
        if (value.is_object() && value.size() == 1 && value.contains("absent")) {
            const auto start = Whole<std::uint8_t>(value["absent"], at + "/absent");
            if (start == ListStart)
                Fail(at + "/absent", "a byte other than 127, which starts the list",
                     value["absent"]);
            WriteValue(start, at);
            return;
        }
        const char* entryKey = decals ? "decal" : "image";
        const char* numberKey = decals ? "slot" : "channel";
        const std::string expected = std::string("an array of {\"") + numberKey + "\": N, \"" +
            entryKey + "\": {...}} and {\"skipped\": \"hex\"}, or {\"absent\": BYTE}";
        if (!value.is_array())
            Fail(at, expected, value);
        WriteValue(ListStart, at);
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string entry = at + "/" + std::to_string(i);
            const Json& item = value[i];
            // Bytes that stood between the marks without belonging to an entry are put back in
            // their place. A 0x80 or 0x81 among them would be taken for a mark when the list is
            // read.
            if (item.is_object() && item.size() == 1 && item.contains("skipped")) {
                const std::vector<std::uint8_t> bytes = Hex(item["skipped"], entry + "/skipped");
                for (std::uint8_t byte : bytes)
                    if (byte == ListEntry || byte == ListEnd)
                        Fail(entry + "/skipped",
                             "bytes other than 0x80 and 0x81, which mark "
                             "the list",
                             item["skipped"]);
                Write(bytes, entry + "/skipped");
                continue;
            }
            // Demands exactly the two keys, since the name checks of Object cover the object
            // inside the entry but not the entry itself.
            if (!item.is_object() || item.size() != 2 || !item.contains(numberKey) ||
                !item.contains(entryKey))
                Fail(entry,
                     std::string("{\"") + numberKey + "\": N, \"" + entryKey +
                         "\": {...}} or {\"skipped\": \"hex\"}",
                     item);
            WriteValue(ListEntry, entry);
            // The number has a different width in the two lists: one byte for a slot, four for a
            // channel. The layout passed to Object holds the entry to the class the list is made
            // of.
            if (decals) {
                const auto slot = Whole<std::uint8_t>(item["slot"], entry + "/slot");
                // Whole<std::uint8_t> accepts 0 to 255, and the assertion ties LargestSlot to that
                // range, so changing the constant alone does not compile.
                static_assert(LargestSlot == 255);
                WriteValue(slot, entry + "/slot");
                Object(item["decal"], RegisteredLayout(ClassIds::Decal), entry + "/decal");
            } else {
                WriteValue(Whole<std::uint32_t>(item["channel"], entry + "/channel"),
                           entry + "/channel");
                Object(item["image"], RegisteredLayout(ClassIds::Image), entry + "/image");
            }
        }
        WriteValue(ListEnd, at);
    }

    // The header as given; the palette when paletteBytes is positive as a
    // 32-bit signed count (as the loader takes it); the rows by the format.
    void Image(const Json& object, const std::string& pointer, std::set<std::string>& taken)
    {
        // Fetching a member also marks it as taken, so the palette members count as used only when
        // the palette is really written.
        auto field = [&](const char* name) -> const Json& {
            taken.insert(name);
            return Member(object, name, pointer);
        };
        auto at = [&](const char* name) { return pointer + "/" + name; };
        // All seven numbers are read and range-checked before the first is written. They then go
        // out in this order as four bytes each, 28 in total; pixelBytes and pitch are written as
        // given and not compared with the rows.
        const auto pixelBytes = Whole<std::uint32_t>(field("pixelBytes"), at("pixelBytes"));
        const auto width = Whole<std::int32_t>(field("width"), at("width"));
        const auto height = Whole<std::int32_t>(field("height"), at("height"));
        const auto pitch = Whole<std::int32_t>(field("pitch"), at("pitch"));
        const auto bitsPerPixel = Whole<std::uint32_t>(field("bitsPerPixel"), at("bitsPerPixel"));
        const auto format = Whole<std::uint32_t>(field("format"), at("format"));
        const auto paletteBytes = Whole<std::uint32_t>(field("paletteBytes"), at("paletteBytes"));
        WriteValue(pixelBytes, at("pixelBytes"));
        WriteValue(width, at("width"));
        WriteValue(height, at("height"));
        WriteValue(pitch, at("pitch"));
        WriteValue(bitsPerPixel, at("bitsPerPixel"));
        WriteValue(format, at("format"));
        WriteValue(paletteBytes, at("paletteBytes"));
        std::vector<std::uint8_t> palette;
        std::uint32_t paletteFormat = 0;
        // 4294967295, for instance, is -1 as a signed number, so no palette members are asked for
        // or written.
        if (std::int32_t(paletteBytes) > 0) {
            paletteFormat = Whole<std::uint32_t>(field("paletteFormat"), at("paletteFormat"));
            WriteValue(paletteFormat, at("paletteFormat"));
            WriteValue(Whole<std::uint32_t>(field("paletteEntryBits"), at("paletteEntryBits")),
                       at("paletteEntryBits"));
            palette = Hex(field("palette"), at("palette"));
            if (palette.size() != paletteBytes)
                Fail(at("palette"),
                     std::to_string(paletteBytes) + " bytes, as paletteBytes says, in hexadecimal",
                     object["palette"]);
            Write(palette, at("palette"));
        }
        // These checks run after the header has been written, which does no harm because a failure
        // discards all the bytes. They must come before the row length is worked out, which rests
        // on a width that is not negative and on the bits per pixel of the format.
        PixelFormatInfo info;
        if (!GetPixelFormatInfo(PixelFormat(format), &info))
            Fail(at("format"), "a pixel format from 1 to 47, or 2147483649 for none",
                 object["format"]);
        if (bitsPerPixel != info.bitsPerPixel)
            Fail(at("bitsPerPixel"),
                 std::to_string(info.bitsPerPixel) + ", the bits per pixel of format " +
                     std::to_string(format),
                 object["bitsPerPixel"]);
        if (width < 0)
            Fail(at("width"), "a width from 0", object["width"]);
        if (height < 0)
            Fail(at("height"), "a height from 0", object["height"]);
        const Json& pixels = field("pixels");
        const std::string rowsAt = at("pixels");
        const std::uint64_t rowLength = RowBytesFor(width, bitsPerPixel);
        // The "pixels" member is required even when there is nothing to store, and must then be an
        // empty array, so that rows which would be dropped are not accepted.
        if (!CarriesRowData(info) || rowLength == 0) {
            if (!pixels.is_array() || !pixels.empty())
                Fail(rowsAt,
                     "[]: " +
                         (rowLength == 0 ? std::string("rows of width 0 hold no bytes")
                                         : "format " + std::to_string(format) + " stores no rows"),
                     pixels);
            return;
        }
        // Any other key beside "png" and "alpha" makes this test fail, and the value is then
        // refused below for not being an array.
        if (pixels.is_object() && pixels.contains("png") &&
            (pixels.size() == 1 || (pixels.size() == 2 && pixels.contains("alpha")))) {
            Picture(pixels, rowsAt, width, height, PixelFormat(format), paletteFormat, palette,
                    rowLength);
            return;
        }
        if (!pixels.is_array())
            Fail(rowsAt,
                 "an array of rows in hexadecimal, or {\"png\": FILE} with an optional "
                 "\"alpha\"",
                 pixels);
        // Height is known not to be negative here. A height of 0 goes with an empty array and
        // writes no rows.
        if (pixels.size() != std::uint64_t(height))
            Fail(rowsAt, std::to_string(height) + " rows, as height says", pixels);
        for (std::size_t row = 0; row < pixels.size(); ++row) {
            const std::string rowAt = rowsAt + "/" + std::to_string(row);
            const std::vector<std::uint8_t> bytes = Hex(pixels[row], rowAt);
            if (bytes.size() != rowLength)
                Fail(rowAt, "a row of " + std::to_string(rowLength) + " bytes in hexadecimal",
                     pixels[row]);
            Write(bytes, rowAt);
        }
    }

    // The rows of a picture, converted to the format, with the alpha value
    // of every pixel from "alpha" when it is given (one byte a pixel, a hex
    // string a row): a picture holds only the colour.
    void Picture(const Json& pixels, const std::string& rowsAt, std::int32_t width,
                 std::int32_t height, PixelFormat format, std::uint32_t paletteFormat,
                 const std::vector<std::uint8_t>& palette, std::uint64_t rowLength)
    {
        const Json& name = pixels["png"];
        const std::string at = rowsAt + "/png";
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            Fail(at, "the name of a PNG file", name);
        // A caller may pass an empty reader; images are then accepted with rows in hexadecimal
        // only.
        if (!pictures_)
            Fail(at, "rows in hexadecimal: pictures are not read here");
        // Multiplied in 64 bits, since the product of two 32-bit sizes can overflow 32, and
        // checked before CreateImage is asked for the image.
        if (std::uint64_t(width) * std::uint64_t(height) > MaxImagePixels)
            Fail(at, "an image of at most " + std::to_string(MaxImagePixels) + " pixels");
        C_Image image;
        const PixelFormat paletteOf =
            palette.empty() ? PixelFormats::None : PixelFormat(paletteFormat);
        if (!CreateImage(&image, width, height, format, paletteOf))
            Fail(at, "an image the framework can create in format " + std::to_string(format));
        // The palette is in place before the picture is read into the image. The copy is bounded
        // by the smaller of the two sizes, because the palette of the document may be longer or
        // shorter than the one CreateImage made.
        if (!palette.empty() && image.palette != nullptr)
            std::memcpy(image.palette, palette.data(),
                        std::min<std::size_t>(palette.size(), image.paletteBytes));
        std::string problem;
        if (!pictures_(name.get<std::string>(), image, problem))
            throw Wrong{at, problem};
        // Comes after the picture is read, so that the given alpha values have the last word over
        // what the reader put into the pixels.
        if (pixels.contains("alpha"))
            PutAlpha(pixels["alpha"], rowsAt + "/alpha", image);
        // Rows lie pitch bytes apart in the image, but rowLength bytes of each are written, so
        // padding at the end of a row does not reach the stream.
        for (std::int32_t row = 0; row < height; ++row)
            Write(image.pixels + std::size_t(row) * std::size_t(image.pitch),
                  std::size_t(rowLength), at);
    }

    // Replaces the alpha bits of every pixel and leaves the other bits as they are. Each value is
    // one byte in the hex string, in the channel's own scale and not stretched to 255.
    void PutAlpha(const Json& rows, const std::string& at, C_Image& image)
    {
        PixelFormatInfo info;
        GetPixelFormatInfo(image.format, &info);
        // Pixels are changed through a 32-bit number below, so a format with more than four bytes
        // a pixel cannot be handled here.
        if (info.bits[AlphaChannel] == 0 || info.bytesPerPixel > 4)
            Fail(at, "no alpha: format " + std::to_string(image.format) + " has no alpha channel");
        // The largest value the channel holds: 1 for one bit, 15 for four, 255 for eight.
        const std::uint32_t largest = (1u << info.bits[AlphaChannel]) - 1;
        if (!rows.is_array() || rows.size() != std::size_t(image.height))
            Fail(at, std::to_string(image.height) + " rows of alpha values, as height says", rows);
        for (std::int32_t y = 0; y < image.height; ++y) {
            const std::string rowAt = at + "/" + std::to_string(y);
            const std::vector<std::uint8_t> values = Hex(rows[std::size_t(y)], rowAt);
            if (values.size() != std::size_t(image.width))
                Fail(rowAt, "a row of " + std::to_string(image.width) + " alpha values",
                     rows[std::size_t(y)]);
            std::uint8_t* line = image.pixels + std::size_t(y) * std::size_t(image.pitch);
            for (std::int32_t x = 0; x < image.width; ++x) {
                // A larger value, once shifted, would spill past the bits of the alpha channel.
                if (values[std::size_t(x)] > largest)
                    Fail(rowAt,
                         "alpha values up to " + std::to_string(largest) + " for the " +
                             std::to_string(info.bits[AlphaChannel]) + "-bit alpha channel",
                         rows[std::size_t(y)]);
                std::uint8_t* pixelAt = line + std::size_t(x) * info.bytesPerPixel;
                // Starts at zero because the copy fills only bytesPerPixel of its four bytes.
                // Copying in and out avoids relying on the alignment of the pixel.
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, pixelAt, info.bytesPerPixel);
                // With a 4-bit alpha of mask 0xF000 and shift 12, the pixel 0x0ABC and the value 5
                // give 0x5ABC.
                pixel = (pixel & ~info.mask[AlphaChannel]) |
                    (std::uint32_t(values[std::size_t(x)]) << info.shift[AlphaChannel]);
                std::memcpy(pixelAt, &pixel, info.bytesPerPixel);
            }
        }
    }

    EntryOrder order_;
    const PictureReader& pictures_;
    Encoding& encoding_;
};

} // namespace

// Finds the value whose bytes cover the offset: the last origin that does not begin after it. With
// origins at 0, 2 and 6, offset 4 finds 6 as the first one beyond and steps back to 2. An offset
// past the end gives the last origin, and an empty list gives "".
std::string Encoding::PointerAt(std::size_t offset) const
{
    auto after = std::upper_bound(
        origins.begin(), origins.end(), offset,
        [](std::size_t value, const auto& origin) { return value < origin.first; });
    if (after == origins.begin())
        return "";
    return std::prev(after)->second;
}

// Reports a bad document or a lack of memory in the result instead of throwing. Callers must look
// at encoded, which is set to true only after the whole document has been written; after a failure
// the bytes are empty, so no half-written stream is handed on.
Encoding EncodeTextForm(const Json& document, EntryOrder order, const PictureReader& pictures)
{
    Encoding encoding;
    try {
        Encoder encoder(order, pictures, encoding);
        encoder.Document(document);
        encoding.encoded = true;
    } catch (const Wrong& wrong) {
        encoding.pointer = wrong.pointer;
        encoding.problem = wrong.problem;
        encoding.bytes.clear();
    } catch (const std::bad_alloc&) {
        // No pointer is set here, since the lack of memory belongs to no single value.
        encoding.problem = "not enough memory for the bytes of the document";
        encoding.bytes.clear();
    }
    return encoding;
}
