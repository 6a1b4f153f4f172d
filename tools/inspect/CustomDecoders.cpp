#include "tools/inspect/CustomDecoders.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>

#include "core/Collection.h"
#include "core/Stream.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "render/Channel.h"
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

// What an entry of a marked list does to the list: the list reads on, ends
// there (the data ended inside the entry), or its owner's load fails.
enum class ListStep { Next, End, Fail };

// An entry of a marked list: what follows its 0x81 marker.
using ListEntryDecoder = ListStep (*)(ObjectDecoder& decoder, int depth, std::uint32_t& seen);

// The data ended where a list expected more: the list ends there, as if its
// closing marker had been read, and the owner reads on.
ListStep EndListAtDataEnd(ObjectDecoder& decoder, int depth, const std::string& what)
{
    PayloadReader& reader = decoder.Reader();
    reader.TakeFailure();
    decoder.ShowNote(depth,
                     "the data ends at offset " + std::to_string(reader.Offset()) + " in the " +
                         what + ": the list ends there");
    decoder.NoteReadOn();
    return ListStep::End;
}

// Entries until the closing 0x80; other bytes between entries are skipped,
// as the loaders skip them, and shown as runs. The data ending inside the
// list ends it.
bool DecodeMarkedEntries(ObjectDecoder& decoder, int depth, const char* listName,
                         ListEntryDecoder entry)
{
    PayloadReader& reader = decoder.Reader();
    std::size_t skippedFrom = 0;
    std::size_t skipped = 0;
    std::uint32_t seen = 0;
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
        if (!decoder.ReadField(marker, "u8", std::string(listName) + " marker (0x81 or 0x80)")) {
            showSkipped();
            EndListAtDataEnd(decoder, depth, std::string(listName) + " marker");
            return true;
        }
        if (marker != ListEntry && marker != ListEnd) {
            if (skipped == 0)
                skippedFrom = offset;
            ++skipped;
            continue;
        }
        showSkipped();
        if (marker == ListEnd) {
            decoder.ShowNote(depth, "end " + Hex8(marker) + " @" + std::to_string(offset));
            return true;
        }
        switch (entry(decoder, depth, seen)) {
        case ListStep::Next: break;
        case ListStep::End: return true;
        case ListStep::Fail: return false;
        }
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

// An image that fails fails its surface. Each channel is charged the device
// copy that preparing it makes, by the size of the image as loaded.
ListStep DecodeChannelEntry(ObjectDecoder& decoder, int depth, std::uint32_t&)
{
    std::uint32_t id = 0;
    if (!decoder.ReadField(id, "u32", "channel id"))
        return EndListAtDataEnd(decoder, depth, "channel id");
    decoder.SetLastImageSize({});
    if (!decoder.DecodeTyped(depth, "channel " + std::to_string(id), LayoutOf(ClassIds::Image)))
        return ListStep::Fail;
    C_Image loaded;
    loaded.width = decoder.LastImageSize().width;
    loaded.height = decoder.LastImageSize().height;
    if (!decoder.Reader().Charge(DeviceCopyBytes(id, loaded),
                                 "the device copy of channel " + std::to_string(id)))
        return ListStep::Fail;
    return ListStep::Next;
}

// `seen` has a bit for every slot filled so far. A decal that fails is
// dropped and the list reads on.
ListStep DecodeDecalEntry(ObjectDecoder& decoder, int depth, std::uint32_t& seen)
{
    std::uint8_t slot = 0;
    if (!decoder.ReadField(slot, "u8", "decal slot"))
        return EndListAtDataEnd(decoder, depth, "decal slot");
    std::string label = "slot " + std::to_string(slot);
    if (slot >= DecalSlotCount) {
        label += " (beyond the ten slots: read, then dropped)";
    } else if (seen & (1u << slot)) {
        label += " (replaces the earlier decal of this slot)";
    }
    if (slot < DecalSlotCount)
        seen |= 1u << slot;
    if (!decoder.DecodeTyped(depth, label, LayoutOf(ClassIds::Decal)) &&
        !decoder.ReadOnAfterFailure(depth, "slot " + std::to_string(slot)))
        return ListStep::Fail;
    return ListStep::Next;
}

// The list is there only when its first byte is 0x7F; another byte is
// read all the same and not given back, and no byte left means no list.
bool DecodeMarkedList(ObjectDecoder& decoder, int depth, const FieldSpec& field,
                      ListEntryDecoder entry)
{
    std::uint8_t start = 0;
    const std::string listName = std::string(field.name) + " list";
    if (!decoder.ReadField(start, "u8", listName + " start")) {
        decoder.Reader().TakeFailure();
        decoder.ShowField(depth, field.name, "none (the data has ended)");
        decoder.NoteReadOn();
        return true;
    }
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
    if (std::int32_t(header.paletteBytes) <= 0)
        return true;
    PayloadReader& reader = decoder.Reader();
    std::uint32_t paletteFormat = 0;
    std::uint32_t entryBits = 0;
    if (!decoder.ReadField(paletteFormat, "u32", "paletteFormat"))
        return false;
    decoder.ShowField(depth, "paletteFormat", DescribePixelFormat(PixelFormat(paletteFormat)));
    if (!decoder.ReadField(entryBits, "u32", "paletteEntryBits"))
        return false;
    decoder.ShowField(depth, "paletteEntryBits", std::to_string(entryBits));
    if (header.paletteBytes > reader.BytesLeft())
        return reader.Fail(reader.Offset(), "a palette of C_Image of " + Bytes(header.paletteBytes),
                           reader.DescribeShortData());
    if (!reader.Charge(header.paletteBytes, "the palette of C_Image"))
        return false;
    std::span<const std::uint8_t> palette;
    reader.ReadSpan(header.paletteBytes, palette, "palette");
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

// The table is charged and sized by the count before any entry is read:
// the count is not bounded by the bytes left, as entries of a class that
// reads nothing take none. An entry whose id makes no object (the data
// ended, or no factory) cannot be skipped: it and every later entry stay
// none and the collection has loaded. An entry that fails keeps its place
// and the collection reads on.
bool DecodeCollectionEntries(ObjectDecoder& decoder, int depth, const FieldSpec&)
{
    PayloadReader& reader = decoder.Reader();
    const std::size_t offset = reader.Offset();
    CollectionNesting nesting(decoder);
    if (!nesting.Allowed())
        return reader.Fail(offset,
                           "collections nested at most " + std::to_string(NestingGuard::MaxDepth) +
                               " deep",
                           "one nested deeper");
    std::uint32_t count = 0;
    if (!decoder.ReadField(count, "u32", "count"))
        return false;
    decoder.ShowField(depth, "count", std::to_string(count));
    if (count == 0)
        return true;
    // Every slot stands for a byte of the file, as the loader counts them:
    // within the bytes left, and with the slots of the collections before
    // it within the bytes of the file.
    if (count > reader.BytesLeft())
        return reader.Fail(
            offset, "a count of C_Collection" + Within(reader.BytesLeft()) + " (one at least each)",
            "count " + std::to_string(count));
    const std::uint64_t slotsBefore = decoder.CollectionSlots();
    if (!decoder.CountCollectionSlots(count))
        return reader.Fail(offset,
                           "a count of C_Collection whose slots, with the " +
                               std::to_string(slotsBefore) +
                               " of the collections before it, are within the " +
                               Bytes(reader.Offset() + reader.BytesLeft()) + " of the file",
                           "count " + std::to_string(count));
    if (!reader.Charge(std::uint64_t(count) * sizeof(C_Object*), "the table of C_Collection"))
        return false;
    if (count > C_Collection::MaxEntries)
        return reader.Fail(offset,
                           "a count of C_Collection of at most " +
                               std::to_string(C_Collection::MaxEntries) + " entries",
                           "count " + std::to_string(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entryOffset = reader.Offset();
        const std::string label = "[" + std::to_string(i) + "]";
        const ClassLayout* layout = decoder.RegisteredAt(label);
        if (layout == nullptr) {
            const Malformation none = reader.TakeFailure();
            const std::string why = reader.BytesLeft() < sizeof(ClassId)
                ? "no class id @" + std::to_string(entryOffset) + " (" + none.found + ")"
                : none.found + " @" + std::to_string(entryOffset) + " has no factory";
            decoder.ShowNote(
                depth, ObjectDecoder::EntryRange(i, count) + ": none, reading no further: " + why);
            return true;
        }
        if (!reader.Charge(LoadEntryBytes, "an entry of C_Collection"))
            return false;
        if (!decoder.DecodeBody(depth, label, *layout) && !decoder.ReadOnAfterFailure(depth, label))
            return false;
        if (reader.Offset() != entryOffset || i + 1 == count)
            continue;
        // An entry that reads nothing leaves its id for the next one, so all
        // the later entries are the same and read nothing either.
        if (!reader.Charge((count - i - 1) * LoadEntryBytes, "an entry of C_Collection"))
            return false;
        decoder.ShowNote(depth,
                         ObjectDecoder::EntryRange(i + 1, count) + ": the same class id @" +
                             std::to_string(entryOffset) + " again, reading nothing");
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
    if (length > reader.BytesLeft() || length > UINT32_MAX)
        return reader.Fail(offset, "a length of C_Array" + Within(reader.BytesLeft()),
                           "length " + std::to_string(length));
    if (!reader.Charge(length, "the contents of C_Array"))
        return false;
    std::span<const std::uint8_t> contents;
    reader.ReadSpan(std::size_t(length), contents, "contents of C_Array");
    decoder.ShowField(depth, field.name, TreePrinter::FormatBytes(contents));
    return true;
}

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
    // The stored rows must be there before the whole buffer is charged.
    const bool rowsInStream = CarriesRowData(info);
    const std::uint64_t rowLength = RowBytesFor(header.width, header.bitsPerPixel);
    const std::uint64_t rowsBytes = rowLength * std::uint64_t(std::max(header.height, 0));
    const std::string rowsName =
        "rows of C_Image, " + std::to_string(header.height) + " x " + Bytes(rowLength);
    if (rowsInStream && rowsBytes > reader.BytesLeft())
        return reader.Fail(reader.Offset(), rowsName, reader.DescribeShortData());
    if (header.pixelBytes != 0 && !reader.Charge(header.pixelBytes, "the pixels of C_Image"))
        return false;
    decoder.SetLastImageSize({header.width, header.height});
    if (!rowsInStream) {
        decoder.ShowField(depth, "rows", "none stored for format " + std::to_string(header.format));
        return true;
    }
    std::span<const std::uint8_t> rows;
    reader.ReadSpan(std::size_t(rowsBytes), rows, rowsName);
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
