/*
 * Reads and prints the parts of payloads that a flat field table cannot describe: collections,
 * byte arrays, images and the two marked lists. The functions outside the anonymous namespace
 * share the CustomDecoder signature, so a class table can name one and ObjectDecoder runs it when
 * it reaches that field. They take values from the decoder's reader, show them in the tree, and
 * hand nested objects back to DecodeRegistered or DecodeTyped. A result of false means that
 * reading failed, and callers pass it up at once. An image goes through a fixed order: header,
 * palette, checks, rows.
 */
#include "tools/inspect/CustomDecoders.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>

#include "core/Collection.h"
#include "core/Stream.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "tools/inspect/ObjectDecoder.h"

namespace {

// Markers of the channel list of a surface and the decal list of a widget.
constexpr std::uint8_t ListStart = 0x7F;
constexpr std::uint8_t ListEnd = 0x80;
constexpr std::uint8_t ListEntry = 0x81;

// A widget has ten decal slots; an entry for another slot is read and dropped.
constexpr std::uint32_t DecalSlotCount = 10;

// Widest row an image may have: width x 256 x bitsPerPixel below 2^31.
constexpr std::uint64_t MaxWidthBits256 = 1ull << 31;

std::string Hex8(std::uint8_t value) { return TreePrinter::FormatHex(value, 2); }

// Only 1 takes the singular: 1 gives "1 byte", while 0 gives "0 bytes".
std::string Bytes(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// The leading space lets the text follow a noun directly, as in "a length of C_Array within the 12
// bytes left".
std::string Within(std::uint64_t left) { return " within the " + Bytes(left) + " left"; }

// Counts one level of collection nesting for as long as it lives. Being a local object, it gives
// the level back on every return path of its function, the failing ones included.
class CollectionNesting {
public:
    explicit CollectionNesting(ObjectDecoder& decoder)
        : decoder_(decoder)
        , allowed_(decoder.EnterCollection())
    {
    }
    // Runs even when the level was refused, because EnterCollection has counted that level too.
    ~CollectionNesting() { decoder_.LeaveCollection(); }
    // A copy would leave the same level a second time when destroyed and put the depth count out
    // of step.
    CollectionNesting(const CollectionNesting&) = delete;
    CollectionNesting& operator=(const CollectionNesting&) = delete;
    bool Allowed() const { return allowed_; }

private:
    ObjectDecoder& decoder_;
    bool allowed_;
};

// An entry of a marked list: what follows its 0x81 marker.
using ListEntryDecoder = bool (*)(ObjectDecoder& decoder, int depth, std::uint32_t& seen);

// Entries until the closing 0x80; other bytes between entries are skipped,
// as the loaders skip them, and shown as runs. The data ending inside the
// list fails: what the owner reads next cannot be there.
bool DecodeMarkedEntries(ObjectDecoder& decoder, int depth, const char* listName,
                         ListEntryDecoder entry)
{
    PayloadReader& reader = decoder.Reader();
    // Start and length of the current run of skipped bytes. For 05 06 80 with the first byte at
    // offset 40, the run is 2 bytes from 40 and the end marker is at 42.
    std::size_t skippedFrom = 0;
    std::size_t skipped = 0;
    std::uint32_t seen = 0;
    // Prints the pending run, if there is one, and empties it so that the next stray byte starts a
    // new run with its own offset. The bytes are fetched again by offset, since the reader has
    // already moved past them.
    auto showSkipped = [&] {
        if (skipped == 0)
            return;
        decoder.ShowNote(depth,
                         "skipped " + Bytes(skipped) + " @" + std::to_string(skippedFrom) +
                             TreePrinter::FormatPreview(reader.ReadBytesAt(skippedFrom, skipped)));
        skipped = 0;
    };
    for (;;) {
        const std::size_t offset = reader.Offset();
        std::uint8_t marker = 0;
        if (!decoder.ReadField(marker, "u8", std::string(listName) + " marker (0x81 or 0x80)"))
            return false;
        // Only bytes between entries are compared with the markers. Bytes inside an entry are
        // consumed by its decoder, so a value of 0x80 there does not end the list.
        if (marker != ListEntry && marker != ListEnd) {
            if (skipped == 0)
                skippedFrom = offset;
            ++skipped;
            continue;
        }
        // Comes before the end note or the entry is printed, so that the tree keeps the order of
        // the stream.
        showSkipped();
        if (marker == ListEnd) {
            decoder.ShowNote(depth, "end " + Hex8(marker) + " @" + std::to_string(offset));
            return true;
        }
        // The reader now stands just after the 0x81 marker, and the entry decoder must leave it
        // just after the entry's object. `seen` is the same variable for the whole list, so an
        // entry can tell what came before it.
        if (!entry(decoder, depth, seen))
            return false;
    }
}

// The layout of a class the lists and tables name by id.
const ClassLayout& LayoutOf(ClassId id)
{
    // Meant for the fixed ids used in this code, which need a registered layout. An id read from a
    // stream goes through DecodeRegistered, which reports an unknown one as a failure instead of
    // asserting.
    const ClassLayout* layout = RegisteredLayout(id);
    assert(layout != nullptr && "every class named by a decoder has a layout");
    return *layout;
}

// Reads the id, then the image. The shared `seen` word stays unused, so a repeated channel id is
// shown like any other.
bool DecodeChannelEntry(ObjectDecoder& decoder, int depth, std::uint32_t&)
{
    std::uint32_t id = 0;
    if (!decoder.ReadField(id, "u32", "channel id"))
        return false;
    return decoder.DecodeTyped(depth, "channel " + std::to_string(id), LayoutOf(ClassIds::Image));
}

// `seen` has a bit for every slot filled so far.
bool DecodeDecalEntry(ObjectDecoder& decoder, int depth, std::uint32_t& seen)
{
    std::uint8_t slot = 0;
    if (!decoder.ReadField(slot, "u8", "decal slot"))
        return false;
    std::string label = "slot " + std::to_string(slot);
    // The order of the two tests matters: the slot byte can be as high as 255, and shifting a
    // 32-bit value by 32 or more is undefined. A slot that reaches the shift is at most 9.
    if (slot >= DecalSlotCount) {
        label += " (beyond the ten slots: read, then dropped)";
    } else if (seen & (1u << slot)) {
        label += " (replaces the earlier decal of this slot)";
    }
    // Slot 3 sets bit value 8, so a second entry for slot 3 finds that bit and gets the "replaces"
    // label. Slots from 10 up leave no trace here.
    if (slot < DecalSlotCount)
        seen |= 1u << slot;
    // The decal is decoded for a dropped slot as well, because the next marker comes only after
    // its bytes.
    return decoder.DecodeTyped(depth, label, LayoutOf(ClassIds::Decal));
}

// The list is there only when its first byte is 0x7F; another byte is
// read all the same and not given back.
bool DecodeMarkedList(ObjectDecoder& decoder, int depth, const FieldSpec& field,
                      ListEntryDecoder entry)
{
    std::uint8_t start = 0;
    const std::string listName = std::string(field.name) + " list";
    if (!decoder.ReadField(start, "u8", listName + " start"))
        return false;
    // Not a failure: the field is shown as "none", and the next field is read from the byte after
    // this one.
    if (start != ListStart) {
        decoder.ShowField(depth, field.name, "none (byte " + Hex8(start) + ", not the start 0x7F)");
        return true;
    }
    decoder.ShowField(depth, field.name, "list " + Hex8(start));
    return DecodeMarkedEntries(decoder, depth + 1, listName.c_str(), entry);
}

// The checks the image loader makes of the header, in its order; each
// failure names the field at fault.
struct ImageHeader {
    std::uint32_t pixelBytes = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Bytes from one row to the next in the image's pixel buffer. It can be more than a row needs,
    // and the rows in the stream do not use it.
    std::int32_t pitch = 0;
    std::uint32_t bitsPerPixel = 0;
    PixelFormat format = PixelFormats::None;
    // Kept unsigned as stored, but a value with the top bit set counts as negative and means no
    // palette.
    std::uint32_t paletteBytes = 0;
    // Offsets of the fields, for the failures.
    std::size_t at[7] = {};
};

// Indexes the names, the values and the offsets of the seven header fields. The enumerators stand
// in stream order, because the reading loop uses its counter as this index; a change here needs
// the same change in the name table.
enum ImageField { PixelBytesAt, WidthAt, HeightAt, PitchAt, BitsAt, FormatAt, PaletteBytesAt };

// Never fails, since it only words a value for the tree. Whether an unrecognised format is
// acceptable is decided later, in DecodeImagePayload.
std::string DescribePixelFormat(PixelFormat format)
{
    PixelFormatInfo info;
    if (format == PixelFormats::None)
        return TreePrinter::FormatHex(std::uint32_t(format), 8) + " (none)";
    if (!GetPixelFormatInfo(format, &info))
        return std::to_string(format) + " (unrecognised)";
    return std::to_string(format) + " (" + std::to_string(info.bitsPerPixel) + " bits per pixel)";
}

// Formats whose rows are stored; the others (single bits, 48- and 64-bit
// unsigned) keep only their header.
bool CarriesRowData(const PixelFormatInfo& info)
{
    // The width alone does not decide: 64 bits per pixel has rows as Float64, but not as Unsigned
    // or Float32.
    switch (info.channelKind) {
    case ChannelKinds::Unsigned: return info.bitsPerPixel <= 32;
    case ChannelKinds::Float32:
        return info.bitsPerPixel == 32 || info.bitsPerPixel == 96 || info.bitsPerPixel == 128;
    case ChannelKinds::Float64: return info.bitsPerPixel == 64;
    default: return false;
    }
}

// Reads and shows all seven fields before any of them is judged, so the tree holds the whole
// header even when CheckImageHeader then refuses it.
bool ReadImageHeader(ObjectDecoder& decoder, int depth, ImageHeader& header)
{
    static constexpr const char* Names[] = {"pixelBytes",   "width",  "height",      "pitch",
                                            "bitsPerPixel", "format", "paletteBytes"};
    std::uint32_t values[7] = {};
    for (int i = 0; i < 7; ++i) {
        // Taken before the read, so that a later failure points at the start of the field and not
        // behind it.
        header.at[i] = decoder.Reader().Offset();
        if (!decoder.ReadField(values[i], "u32", Names[i]))
            return false;
        std::string shown = std::to_string(values[i]);
        // These three are signed in the stream: the stored value 0xFFFFFFFF is shown as -1, not as
        // 4294967295.
        if (i == WidthAt || i == HeightAt || i == PitchAt)
            shown = std::to_string(std::int32_t(values[i]));
        else if (i == FormatAt)
            shown = DescribePixelFormat(PixelFormat(values[i]));
        else if (i == PaletteBytesAt && std::int32_t(values[i]) <= 0)
            shown += " (no palette)";
        decoder.ShowField(depth, Names[i], shown);
    }
    header.pixelBytes = values[PixelBytesAt];
    header.width = std::int32_t(values[WidthAt]);
    header.height = std::int32_t(values[HeightAt]);
    header.pitch = std::int32_t(values[PitchAt]);
    header.bitsPerPixel = values[BitsAt];
    header.format = PixelFormat(values[FormatAt]);
    header.paletteBytes = values[PaletteBytesAt];
    return true;
}

// A palette count of 0 or a negative one means no palette fields at all.
bool DecodePalette(ObjectDecoder& decoder, int depth, const ImageHeader& header)
{
    // The signed view decides: a stored 0xFFFFFFFC is -4, so no palette format, entry size or
    // palette bytes are read.
    if (std::int32_t(header.paletteBytes) <= 0)
        return true;
    PayloadReader& reader = decoder.Reader();
    std::uint32_t paletteFormat = 0;
    std::uint32_t entryBits = 0;
    if (!decoder.ReadField(paletteFormat, "u32", "paletteFormat"))
        return false;
    // The palette format and the entry size are shown as they stand. Neither is compared with the
    // other or with paletteBytes, which alone says how much to read.
    decoder.ShowField(depth, "paletteFormat", DescribePixelFormat(PixelFormat(paletteFormat)));
    if (!decoder.ReadField(entryBits, "u32", "paletteEntryBits"))
        return false;
    decoder.ShowField(depth, "paletteEntryBits", std::to_string(entryBits));
    std::span<const std::uint8_t> palette;
    if (!reader.ReadSpan(header.paletteBytes, palette,
                         "a palette of C_Image of " + Bytes(header.paletteBytes)))
        return false;
    decoder.ShowField(depth, "palette", TreePrinter::FormatBytes(palette));
    return true;
}

// Tests the header against the limits of its format. The order is part of the result, since the
// first test that fails names the field in the error line, and later tests build on earlier ones:
// the signs are settled before the values enter 64-bit products.
bool CheckImageHeader(PayloadReader& reader, const ImageHeader& header, const PixelFormatInfo& info)
{
    const std::string format = " for format " + std::to_string(header.format);
    if (header.bitsPerPixel != info.bitsPerPixel)
        return reader.Fail(header.at[BitsAt],
                           "bitsPerPixel " + std::to_string(info.bitsPerPixel) + format,
                           "bitsPerPixel " + std::to_string(header.bitsPerPixel));
    // At 32 bits per pixel the widest row is 262143 pixels: 262143 x 256 x 32 is 2147475456, just
    // below 2^31, while 262144 reaches it. The product is formed in 64 bits so that it cannot
    // wrap.
    if (header.width < 0 ||
        std::uint64_t(header.width) * 256 * header.bitsPerPixel >= MaxWidthBits256)
        return reader.Fail(header.at[WidthAt],
                           "a width from 0 whose row of " + std::to_string(header.bitsPerPixel) +
                               "-bit pixels, times 256, stays below 2^31 bits",
                           "width " + std::to_string(header.width));
    if (header.pitch < 0)
        return reader.Fail(header.at[PitchAt], "a pitch from 0",
                           "pitch " + std::to_string(header.pitch));
    // The sign test cannot be left to the product: with width 0 and height -1 the product is 0 and
    // would pass.
    if (header.height < 0 ||
        std::uint64_t(header.width) * std::uint64_t(header.height) > MaxImagePixels)
        return reader.Fail(header.at[HeightAt],
                           "a height from 0 that keeps width x height within " +
                               std::to_string(MaxImagePixels) + " pixels",
                           "height " + std::to_string(header.height));
    const std::uint64_t rowLength = RowBytesFor(header.width, header.bitsPerPixel);
    // An image without rows may have any pitch from 0, since no row has to fit in it.
    if (header.height > 0 && std::uint64_t(header.pitch) < rowLength)
        return reader.Fail(header.at[PitchAt],
                           "a pitch of at least the " + Bytes(rowLength) + " of a row",
                           "pitch " + std::to_string(header.pitch));
    // Pitch and height are both below 2^31 here, so the 64-bit product cannot overflow. A pitch of
    // 64 with 10 rows asks for pixelBytes of at least 640.
    const std::uint64_t rowsBytes = std::uint64_t(header.pitch) * std::uint64_t(header.height);
    if (rowsBytes > header.pixelBytes)
        return reader.Fail(header.at[PixelBytesAt],
                           "pixelBytes of at least pitch x height = " + std::to_string(rowsBytes),
                           "pixelBytes " + std::to_string(header.pixelBytes));
    // The upper bound is the largest permitted image in this format. It is widened before
    // multiplying, like the products above.
    const std::uint64_t largest = std::uint64_t(MaxImagePixels) * info.bytesPerPixel;
    if (header.pixelBytes > largest)
        return reader.Fail(header.at[PixelBytesAt],
                           "pixelBytes of at most " + std::to_string(largest) + format,
                           "pixelBytes " + std::to_string(header.pixelBytes));
    return true;
}

} // namespace

bool DecodeCollectionEntries(ObjectDecoder& decoder, int depth, const FieldSpec&)
{
    PayloadReader& reader = decoder.Reader();
    const std::size_t offset = reader.Offset();
    // Taken before the count is read and held until the function returns, so collections found
    // inside the entries count as deeper levels.
    CollectionNesting nesting(decoder);
    if (!nesting.Allowed())
        return reader.Fail(offset,
                           "collections nested at most " + std::to_string(NestingGuard::MaxDepth) +
                               " deep",
                           "one nested deeper");
    std::uint32_t count = 0;
    if (!decoder.ReadField(count, "u32", "count"))
        return false;
    // The count is limited by a constant and not by the bytes left, because entries that read
    // nothing need no bytes of their own.
    if (count > C_Collection::MaxEntries)
        return reader.Fail(offset,
                           "a count of C_Collection of at most " +
                               std::to_string(C_Collection::MaxEntries) + " entries",
                           "count " + std::to_string(count));
    decoder.ShowField(depth, "count", std::to_string(count));
    // Every entry reads at least its class id, or reads nothing at all; an
    // entry that reads nothing leaves its id for the next one, so all the
    // later entries are the same and reading nothing either.
    for (std::uint32_t i = 0; i < count; ++i) {
        // An offset that has not moved after a successful entry is the sign of a class whose Load
        // reads nothing.
        const std::size_t entryOffset = reader.Offset();
        if (!decoder.DecodeRegistered(depth, "[" + std::to_string(i) + "]"))
            return false;
        if (reader.Offset() != entryOffset || i + 1 == count)
            continue;
        std::string rest = "[" + std::to_string(i + 1) + "]";
        // With a count of 5 and entry [2] reading nothing, the note covers "[3] to [4]"; with a
        // count of 4 it names "[3]" alone.
        if (i + 2 < count)
            rest += " to [" + std::to_string(count - 1) + "]";
        decoder.ShowNote(depth,
                         rest + ": the same class id @" + std::to_string(entryOffset) +
                             " again, reading nothing");
        // One note stands for the rest, which spares the tree up to MaxEntries equal lines. The
        // class id is still unread and is met by whatever follows the collection.
        break;
    }
    return true;
}

bool DecodeArrayBytes(ObjectDecoder& decoder, int depth, const FieldSpec& field)
{
    PayloadReader& reader = decoder.Reader();
    const std::size_t offset = reader.Offset();
    std::uint64_t length = 0;
    if (!decoder.ReadField(length, "u64", "length"))
        return false;
    // Both limits are tested on the 64-bit value, so the conversion to std::size_t below loses
    // nothing even where that type has 32 bits.
    if (length > reader.BytesLeft() || length > UINT32_MAX)
        return reader.Fail(offset, "a length of C_Array" + Within(reader.BytesLeft()),
                           "length " + std::to_string(length));
    std::span<const std::uint8_t> contents;
    // The result needs no test, because the length was compared with the bytes left above.
    reader.ReadSpan(std::size_t(length), contents, "contents of C_Array");
    decoder.ShowField(depth, field.name, TreePrinter::FormatBytes(contents));
    return true;
}

// Decodes what follows the version of an image. The palette is read before the format is looked
// up, so an image with an unknown format still shows its palette, and the failure then points back
// at the format field.
bool DecodeImagePayload(ObjectDecoder& decoder, int depth, const FieldSpec&)
{
    PayloadReader& reader = decoder.Reader();
    ImageHeader header;
    if (!ReadImageHeader(decoder, depth, header) || !DecodePalette(decoder, depth, header))
        return false;
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(header.format, &info))
        return reader.Fail(header.at[FormatAt], "a pixel format of C_Image from 1 to 47, or none",
                           "format " + std::to_string(header.format));
    if (!CheckImageHeader(reader, header, info))
        return false;
    // Nothing more is consumed for such a format, even when pixelBytes is above 0: the next field
    // starts right after the header or the palette.
    if (!CarriesRowData(info)) {
        decoder.ShowField(depth, "rows", "none stored for format " + std::to_string(header.format));
        return true;
    }
    const std::uint64_t rowLength = RowBytesFor(header.width, header.bitsPerPixel);
    // The stream holds rows without the padding of the pitch. With a row of 9 bytes, a pitch of 16
    // and 10 rows, pixelBytes must be at least 160, but 90 bytes are read here. After the checks
    // this total is never above pixelBytes, so it fits in 32 bits.
    const std::uint64_t rowsBytes = rowLength * std::uint64_t(std::max(header.height, 0));
    std::span<const std::uint8_t> rows;
    if (!reader.ReadSpan(std::size_t(rowsBytes), rows,
                         "rows of C_Image, " + std::to_string(header.height) + " x " +
                             Bytes(rowLength)))
        return false;
    decoder.ShowField(depth, "rows",
                      std::to_string(header.height) + " x " + Bytes(rowLength) +
                          TreePrinter::FormatPreview(rows));
    return true;
}

// Supplies the shared list reading with the entry form of a channel, a u32 id and an image.
bool DecodeChannelList(ObjectDecoder& decoder, int depth, const FieldSpec& field)
{
    return DecodeMarkedList(decoder, depth, field, DecodeChannelEntry);
}

// Supplies the shared list reading with the entry form of a decal, a u8 slot and a decal object.
bool DecodeDecalList(ObjectDecoder& decoder, int depth, const FieldSpec& field)
{
    return DecodeMarkedList(decoder, depth, field, DecodeDecalEntry);
}
