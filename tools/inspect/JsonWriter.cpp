/*
 * Walks the bytes of an object file by its class tables and builds the JSON document that
 * describes them. WriteTextForm first has the inspector judge the load, and only bytes that load
 * successfully and are read whole go on to Writer. Writer moves a single cursor forward while
 * Body, Fields, Field and Typed call each other down the object tree, so the order of the calls is
 * the order of the bytes. What the text form cannot say is thrown as a Refusal from any depth and
 * caught in WriteTextForm.
 */
#include "tools/inspect/JsonWriter.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "core/Stream.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "tools/inspect/ClassLayouts.h"
#include "tools/inspect/CustomDecoders.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/PayloadReader.h"
#include "tools/inspect/TreePrinter.h"

namespace {

constexpr std::uint16_t PayloadVersion = 100;
// The marker bytes of channel and decal lists, which MarkedList reads.
constexpr std::uint8_t ListStart = 0x7F;
constexpr std::uint8_t ListEnd = 0x80;
constexpr std::uint8_t ListEntry = 0x81;

// The reading met what the text form cannot say.
struct Refusal {
    // Where the reader stood when it gave up, which can be after the value complained about.
    std::size_t offset;
    std::string problem;
};

// Good for one Document call, since the cursor is never set back. It keeps a view of the bytes and
// a reference to the picture writer, so both must outlive it.
class Writer {
public:
    Writer(std::span<const std::uint8_t> bytes, const PictureWriter& pictures)
        : bytes_(bytes)
        , reader_(bytes)
        , pictures_(pictures)
    {
    }

    Json Document()
    {
        Json document = Json::object();
        ClassId id = 0;
        // The id is only peeked at: Body takes it, or leaves it in place for a class that does not
        // read its own.
        if (!reader_.PeekClassId(id))
            Refuse("no class id");
        const ClassLayout* layout = RegisteredLayout(id);
        if (layout == nullptr)
            Refuse("class id " + std::to_string(id) + " has no factory");
        document["object"] = Body(*layout, "/object");
        // Bytes left after the object are kept as hex, so that the document still accounts for
        // them.
        if (!reader_.AtEnd()) {
            std::span<const std::uint8_t> rest;
            reader_.ReadSpan(reader_.BytesLeft(), rest, "unread bytes");
            document["unread"] = BytesToHex(rest);
        }
        return document;
    }

private:
    [[noreturn]] void Refuse(std::string problem) { throw Refusal{reader_.Offset(), problem}; }

    // A load that the loader would read on past, or a read past the end:
    // what the text form does not describe.
    [[noreturn]] void RefuseShort(const std::string& what)
    {
        throw Refusal{reader_.Offset(),
                      what +
                          " ends early (its loader reads on with what it has, which the text "
                          "form does not describe)"};
    }

    // Reads one value and moves the cursor past it. `what` serves only the message, so a wrong
    // type T would shift everything read afterwards.
    template <typename T> T Take(const std::string& what)
    {
        T value{};
        if (!reader_.Read(value, what))
            RefuseShort(what);
        return value;
    }

    std::span<const std::uint8_t> TakeSpan(std::size_t count, const std::string& what)
    {
        std::span<const std::uint8_t> span;
        if (!reader_.ReadSpan(count, span, what))
            RefuseShort(what);
        return span;
    }

    Json Body(const ClassLayout& layout, const std::string& pointer)
    {
        Json object = Json::object();
        object["class"] = layout.className;
        // Such a class takes nothing from the stream, not even its id, and its JSON is the class
        // name alone.
        if (!layout.readsClassId)
            return object;
        Take<ClassId>("the class id");
        Fields(layout.fields, object, pointer);
        return object;
    }

    // For members whose class the owner's table fixes. The id is compared before Body consumes it,
    // so a refusal reports the offset of the id itself.
    Json Typed(const ClassLayout& layout, const std::string& pointer)
    {
        ClassId id = 0;
        if (!reader_.PeekClassId(id))
            RefuseShort("the " + std::string(layout.className) + " at " + pointer);
        if (id != layout.id)
            Refuse(pointer + " is class id " + std::to_string(id) + ", not " + layout.className +
                   " (its owner reads on past it)");
        return Body(layout, pointer);
    }

    // Stops at the first field that returns false; the fields after it are then missing from the
    // object.
    void Fields(FieldTable fields, Json& object, const std::string& pointer)
    {
        for (const FieldSpec& field : fields)
            if (!Field(field, object, pointer))
                return;
    }

    // False when a version other than 100 ends the table.
    bool Field(const FieldSpec& field, Json& object, const std::string& pointer)
    {
        const std::string name = field.name;
        // The JSON pointer of the field. It names the field in messages and, for images, becomes
        // the name handed to the picture writer.
        const std::string at = pointer + "/" + name;
        switch (field.kind) {
        case FieldKind::U8:
        case FieldKind::Anchor: object[name] = Take<std::uint8_t>(at); return true;
        case FieldKind::U16: object[name] = Take<std::uint16_t>(at); return true;
        case FieldKind::U32: object[name] = Take<std::uint32_t>(at); return true;
        case FieldKind::I32: object[name] = Take<std::int32_t>(at); return true;
        case FieldKind::F32: object[name] = FloatToJson(Take<float>(at)); return true;
        case FieldKind::Whole16: object[name] = Take<std::int16_t>(at); return true;
        case FieldKind::Bytes: object[name] = BytesToHex(TakeSpan(field.count, at)); return true;
        case FieldKind::Version: {
            const auto version = Take<std::uint16_t>(at);
            object[name] = version;
            // The version is stored before it is judged: a version of 90 appears in the object and
            // the rest of the table does not.
            return version == PayloadVersion;
        }
        case FieldKind::Text: object[name] = Text(at); return true;
        case FieldKind::Object: object[name] = Typed(*field.layout, at); return true;
        case FieldKind::PresentObject: {
            // Flag 1 is followed by the object and 0 becomes null. Another value, say 5, becomes
            // {"absent": 5}, which keeps the byte that plain null would lose.
            const auto flag = Take<std::uint8_t>(at + " flag");
            if (flag == 1)
                object[name] = Typed(*field.layout, at);
            else if (flag == 0)
                object[name] = nullptr;
            else
                object[name] = Json{{"absent", flag}};
            return true;
        }
        case FieldKind::CountedObjects: {
            const auto count = Take<std::uint32_t>(at + " count");
            // Each object needs at least a class id, so a count the remaining bytes cannot hold is
            // refused before the loop starts. The product is taken in 64 bits because it could
            // wrap in 32.
            if (std::uint64_t(count) * sizeof(ClassId) > reader_.BytesLeft())
                RefuseShort(at);
            Json entries = Json::array();
            for (std::uint32_t i = 0; i < count; ++i)
                entries.push_back(Typed(*field.layout, at + "/" + std::to_string(i)));
            object[name] = std::move(entries);
            return true;
        }
        // The fields of a group go straight into the owner's object, under the owner's pointer. A
        // version that ends the group's table ends only that table; the outer one goes on.
        case FieldKind::Group: Fields(field.group, object, pointer); return true;
        case FieldKind::Custom: Custom(field, object, at); return true;
        }
        return true;
    }

    Json Text(const std::string& at)
    {
        // The count includes the closing zero. The bytes "abc\0" with a count of 4 give "abc", and
        // a lone zero gives "". A count of 0, or a last byte that is not zero, gives {"stored":
        // ...}, so the two cases stay apart. Just one zero is dropped; earlier ones remain in the
        // text.
        const auto count = Take<std::uint32_t>(at + " count");
        if (count > reader_.BytesLeft())
            RefuseShort(at);
        const std::span<const std::uint8_t> bytes = TakeSpan(count, at);
        if (count != 0 && bytes.back() == 0)
            return Latin1ToUtf8(bytes.first(count - 1));
        return Json{{"stored", Latin1ToUtf8(bytes)}};
    }

    void Custom(const FieldSpec& field, Json& object, const std::string& at)
    {
        // The decoder's address in the table tells which part this is, so a new custom decoder
        // needs a branch here. An image puts its members in the owner's object, so the last step
        // of the pointer is cut off for it.
        if (field.custom == DecodeCollectionEntries)
            object[field.name] = Entries(at);
        else if (field.custom == DecodeArrayBytes)
            object[field.name] = ArrayContents(at);
        else if (field.custom == DecodeImagePayload)
            Image(object, at.substr(0, at.rfind('/')));
        else if (field.custom == DecodeChannelList || field.custom == DecodeDecalList)
            object[field.name] = MarkedList(field.custom == DecodeDecalList, at);
        else
            assert(false && "every custom part has a text form");
    }

    // An entry the registry makes nothing for stays none, and so does every
    // later one; an entry that reads nothing leaves its class id for the
    // next, which is therefore the same.
    Json Entries(const std::string& at)
    {
        // Not compared with the bytes left, because entries that are null or read nothing take up
        // no bytes.
        const auto count = Take<std::uint32_t>(at + " count");
        Json entries = Json::array();
        for (std::uint32_t i = 0; i < count; ++i) {
            ClassId id = 0;
            const ClassLayout* layout = reader_.PeekClassId(id) ? RegisteredLayout(id) : nullptr;
            if (layout == nullptr) {
                // Uses the outer loop's counter, so the nulls fill exactly the places that remain.
                for (; i < count; ++i)
                    entries.push_back(nullptr);
                break;
            }
            entries.push_back(Body(*layout, at + "/" + std::to_string(i)));
            // With a count of 3 and a first entry that reads nothing, the list holds that class
            // name three times. The inner loop uses up the counter, which ends the outer loop as
            // well.
            if (!layout->readsClassId)
                for (++i; i < count; ++i)
                    entries.push_back(Json{{"class", layout->className}});
        }
        return entries;
    }

    Json ArrayContents(const std::string& at)
    {
        const auto length = Take<std::uint64_t>(at + " length");
        // Checked at the full 64 bits, before the length is narrowed to size_t.
        if (length > reader_.BytesLeft())
            RefuseShort(at);
        return BytesToHex(TakeSpan(std::size_t(length), at));
    }

    // The header as stored, the palette when its size is positive, and the
    // rows by the format. The inspector has checked the header, so the
    // sizes agree with the bytes.
    void Image(Json& object, const std::string& pointer)
    {
        // Steps back over the four bytes read ahead of this header, to where the image starts, so
        // that Picture can give the loader the whole image.
        const std::size_t imageOffset = reader_.Offset() - 2 * sizeof(std::uint16_t);
        const auto pixelBytes = Take<std::uint32_t>(pointer + "/pixelBytes");
        const auto width = Take<std::int32_t>(pointer + "/width");
        const auto height = Take<std::int32_t>(pointer + "/height");
        const auto pitch = Take<std::int32_t>(pointer + "/pitch");
        const auto bitsPerPixel = Take<std::uint32_t>(pointer + "/bitsPerPixel");
        const auto format = Take<std::uint32_t>(pointer + "/format");
        const auto paletteBytes = Take<std::uint32_t>(pointer + "/paletteBytes");
        object["pixelBytes"] = pixelBytes;
        object["width"] = width;
        object["height"] = height;
        object["pitch"] = pitch;
        object["bitsPerPixel"] = bitsPerPixel;
        object["format"] = format;
        object["paletteBytes"] = paletteBytes;
        // The size is judged as a signed number: 0 or a value with the top bit set means that no
        // palette follows.
        if (std::int32_t(paletteBytes) > 0) {
            object["paletteFormat"] = Take<std::uint32_t>(pointer + "/paletteFormat");
            object["paletteEntryBits"] = Take<std::uint32_t>(pointer + "/paletteEntryBits");
            object["palette"] = BytesToHex(TakeSpan(paletteBytes, pointer + "/palette"));
        }
        PixelFormatInfo info;
        if (!GetPixelFormatInfo(PixelFormat(format), &info))
            Refuse(pointer + "/format: an unrecognised pixel format");
        Json rows = Json::array();
        // Worked out from the width and the bits per pixel; the stored pitch is written to the
        // JSON but does not decide how much is read.
        const std::uint64_t rowLength = RowBytesFor(width, bitsPerPixel);
        // Rows of no bytes (a width of 0) are not listed: their number is
        // bounded by nothing the file holds.
        if (CarriesRowData(info) && rowLength != 0) {
            // Views into the input, not copies; AlphaRows reads the pixels through them again.
            std::vector<std::span<const std::uint8_t>> spans;
            for (std::int32_t row = 0; row < height; ++row) {
                spans.push_back(TakeSpan(std::size_t(rowLength), pointer + "/pixels"));
                rows.push_back(BytesToHex(spans.back()));
            }
            // Tried after the rows are read, because Picture takes the cursor as the end of the
            // image. The hex rows are already made, so they serve when no name comes back.
            if (pictures_ && height > 0 && width > 0) {
                if (auto name = Picture(imageOffset, pointer)) {
                    object["pixels"] = Json{{"png", *name}};
                    // A picture keeps the colour; the alpha channel of the
                    // pixels, unless it is opaque throughout, stays here.
                    Json alpha = AlphaRows(info, width, spans);
                    // The alpha rows sit beside the name, as in {"png": ..., "alpha": [...]};
                    // without them the picture stands for opaque pixels.
                    if (!alpha.is_null())
                        object["pixels"]["alpha"] = std::move(alpha);
                    return;
                }
            }
        }
        object["pixels"] = std::move(rows);
    }

    // The alpha value of every pixel, a byte each, a hex string a row; null
    // for a format without alpha, or when every pixel is opaque.
    static Json AlphaRows(const PixelFormatInfo& info, std::int32_t width,
                          const std::vector<std::span<const std::uint8_t>>& spans)
    {
        // A pixel is gathered in 32 bits below, so wider formats are turned away along with those
        // that have no alpha.
        if (info.bits[AlphaChannel] == 0 || info.bytesPerPixel > 4)
            return nullptr;
        // The largest value the channel holds: 255 for 8 bits, 15 for 4, 1 for a single bit.
        const std::uint32_t opaque = (1u << info.bits[AlphaChannel]) - 1;
        bool allOpaque = true;
        Json rows = Json::array();
        std::vector<std::uint8_t> values(static_cast<std::size_t>(width));
        for (const std::span<const std::uint8_t>& span : spans) {
            for (std::int32_t x = 0; x < width; ++x) {
                std::uint32_t pixel = 0;
                // Copied because a pixel need not be aligned in the row. `pixel` starts at zero,
                // so a format of fewer than four bytes leaves the rest clear.
                std::memcpy(&pixel, span.data() + std::size_t(x) * info.bytesPerPixel,
                            info.bytesPerPixel);
                // With a mask of 0xFF000000 and a shift of 24, the pixel 0x80112233 gives 0x80.
                // The value is not scaled: an opaque 4-bit alpha is written as "0f".
                const std::uint32_t value =
                    (pixel & info.mask[AlphaChannel]) >> info.shift[AlphaChannel];
                values[std::size_t(x)] = std::uint8_t(value);
                allOpaque = allOpaque && value == opaque;
            }
            rows.push_back(BytesToHex(values));
        }
        // Decided for the image as a whole: one pixel that is not opaque keeps the rows of the
        // entire image.
        if (allOpaque)
            return nullptr;
        return rows;
    }

    // The image as its loader makes it, for the picture writer.
    std::optional<std::string> Picture(std::size_t imageOffset, const std::string& pointer)
    {
        // From the start of the image to the cursor, which must stand just past the last row.
        const std::size_t size = reader_.Offset() - imageOffset;
        C_Stream* stream = CreateMemoryReader(bytes_.data() + imageOffset, std::uint32_t(size));
        C_Image image;
        const bool loaded = stream != nullptr && image.Load(stream, 0);
        // Released whether or not the load succeeded, and before the picture writer runs.
        if (stream != nullptr)
            ReleaseStream(stream);
        // An image that does not load here is no refusal; its rows stay as hex.
        if (!loaded)
            return std::nullopt;
        std::string problem;
        std::optional<std::string> name = pictures_(image, pointer, problem);
        // A reason given by the picture writer ends the whole conversion. No name and no reason
        // merely means the image does not suit a picture.
        if (!problem.empty())
            Refuse(pointer + "/pixels: " + problem);
        return name;
    }

    // A marked list: 0x7F, entries after 0x81, other bytes skipped, 0x80.
    Json MarkedList(bool decals, const std::string& at)
    {
        const auto start = Take<std::uint8_t>(at + " start");
        // Nothing more is read for such a list; the byte is kept so that the document can give it
        // back.
        if (start != ListStart)
            return Json{{"absent", start}};
        Json entries = Json::array();
        std::vector<std::uint8_t> skipped;
        // Bytes between entries become an entry of their own at the place they were met. After 7F,
        // the bytes 05 06 81 first give {"skipped": "0506"} and then the item.
        auto flushSkipped = [&] {
            if (!skipped.empty())
                entries.push_back(Json{{"skipped", BytesToHex(skipped)}});
            skipped.clear();
        };
        // Ends at the 0x80 marker; if the bytes run out first, Take refuses.
        for (;;) {
            const auto marker = Take<std::uint8_t>(at + " marker");
            if (marker != ListEntry && marker != ListEnd) {
                skipped.push_back(marker);
                continue;
            }
            flushSkipped();
            if (marker == ListEnd)
                return entries;
            // Taken after the flush, so the index counts skipped runs too and the pointer matches
            // the item's place in the JSON array.
            const std::string entry = at + "/" + std::to_string(entries.size());
            Json item = Json::object();
            if (decals) {
                // The number ahead of the object is one byte for a decal and four for a channel.
                item["slot"] = Take<std::uint8_t>(entry + "/slot");
                item["decal"] = Typed(*RegisteredLayout(ClassIds::Decal), entry + "/decal");
            } else {
                item["channel"] = Take<std::uint32_t>(entry + "/channel");
                item["image"] = Typed(*RegisteredLayout(ClassIds::Image), entry + "/image");
            }
            entries.push_back(std::move(item));
        }
    }

    std::span<const std::uint8_t> bytes_;
    PayloadReader reader_;
    const PictureWriter& pictures_;
};

// Expects a tree that ends in a newline and leaves that character out: "a\nb\n" gives "b". An
// empty tree gives an empty text.
std::string LastTreeLine(const std::string& tree)
{
    std::size_t end = tree.size() > 0 ? tree.size() - 1 : 0;
    std::size_t start = tree.rfind('\n', end > 0 ? end - 1 : 0);
    start = start == std::string::npos ? 0 : start + 1;
    return tree.substr(start, end - start);
}

// The first line of the tree that tells of reading on, without its indent.
std::string ReadOnLine(const std::string& tree)
{
    // Goes line by line and looks for the phrases the tree uses for a failed or short part. They
    // must match the tree's wording; if none is found, the general reason below is returned.
    std::size_t start = 0;
    while (start < tree.size()) {
        std::size_t end = tree.find('\n', start);
        if (end == std::string::npos)
            end = tree.size();
        std::string line = tree.substr(start, end - start);
        const std::size_t text = line.find_first_not_of(' ');
        line = text == std::string::npos ? "" : line.substr(text);
        if (line.find(": failed at offset ") != std::string::npos ||
            line.find("the data ends at offset ") != std::string::npos ||
            line.find("the data has ended") != std::string::npos)
            return "reads on past a part that fails or ends early, which the text form does "
                   "not describe: " +
                line;
        start = end + 1;
    }
    return "reads on past a part that fails or ends early, which the text form does not "
           "describe";
}

} // namespace

TextForm WriteTextForm(std::span<const std::uint8_t> bytes, const PictureWriter& pictures)
{
    TextForm form;
    // The loaders' verdict first: a file whose load fails has no text form.
    // Where a loader reads on past a part, the tree says how; the first
    // such line is the reason.
    {
        std::string tree;
        TreePrinter printer(&tree);
        bool readWhole = false;
        // A load can succeed and still have read on past a short part, so the verdict and
        // readWhole are both needed.
        const int verdict = InspectBytes(bytes, printer, nullptr, &readWhole);
        if (verdict != InspectExit::Success || !readWhole) {
            // The printer is flushed before `tree` is read for the reason. A failed load is
            // explained by the last line, reading on by the first line that tells of it.
            printer.Flush();
            form.problem = verdict != InspectExit::Success ? LastTreeLine(tree)
                                                           : "its loader " + ReadOnLine(tree);
            return form;
        }
    }
    try {
        Writer writer(bytes, pictures);
        form.document = writer.Document();
        // Set only after Document has returned, so a refusal part way leaves no half-built
        // document in the form. Other exceptions, such as std::bad_alloc, pass through to the
        // caller.
        form.written = true;
    } catch (const Refusal& refusal) {
        form.offset = refusal.offset;
        form.problem = "at offset " + std::to_string(refusal.offset) + ": " + refusal.problem;
    }
    return form;
}
