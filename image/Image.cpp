#include "image/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Stream.h"

namespace {

constexpr std::uint16_t ImageVersion = 100;
constexpr std::uint32_t PaletteEntries = 256;

// Widest row any image may have: width x 256 x bitsPerPixel stays below
// 2^31, which also keeps pitch and rowBytes well inside 32 bits.
constexpr std::uint64_t MaxWidthBits256 = 1ull << 31;

bool WidthFits(std::int64_t width, std::uint32_t bitsPerPixel)
{
    return width >= 0 && std::uint64_t(width) * 256 * bitsPerPixel < MaxWidthBits256;
}

bool PixelCountFits(std::int64_t width, std::int64_t height)
{
    return width >= 0 && height >= 0 &&
        std::uint64_t(width) * std::uint64_t(height) <= MaxImagePixels;
}

// Formats whose rows are stored in the payload; the others (single bits,
// 48- and 64-bit unsigned) keep only their header.
bool CarriesRowData(const PixelFormatInfo& info)
{
    switch (info.channelKind) {
    case ChannelKinds::Unsigned: return info.bitsPerPixel <= 32;
    case ChannelKinds::Float32:
        return info.bitsPerPixel == 32 || info.bitsPerPixel == 96 || info.bitsPerPixel == 128;
    case ChannelKinds::Float64: return info.bitsPerPixel == 64;
    default: return false;
    }
}

// Re-creating takes the new buffer before it lets the old one go, so that a
// failure leaves the image whole; it allocates uncounted and counts the new
// buffer after releasing the old one, so that the statistics see the old
// buffer go first and the peak never holds both.
std::uint8_t* AllocateUncounted(std::uint32_t bytes, bool cleared)
{
    return static_cast<std::uint8_t*>(cleared ? std::calloc(bytes, 1) : std::malloc(bytes));
}

std::uint8_t* AllocateCounted(std::uint32_t bytes, bool cleared)
{
    std::uint8_t* block = AllocateUncounted(bytes, cleared);
    if (block != nullptr)
        AddMemory(bytes);
    return block;
}

void ReleaseCounted(std::uint8_t* block, std::uint32_t bytes)
{
    if (block == nullptr)
        return;
    std::free(block);
    ReleaseMemory(bytes);
}

std::uint8_t* DuplicateCounted(const std::uint8_t* source, std::uint32_t bytes)
{
    std::uint8_t* copy = AllocateCounted(bytes, false);
    if (copy != nullptr)
        std::memcpy(copy, source, bytes);
    return copy;
}

} // namespace

C_Image::~C_Image() { Free(); }

void C_Image::Init()
{
    pixels = nullptr;
    width = 0;
    height = 0;
    bitsPerPixel = 0;
    pitch = 0;
    format = PixelFormats::None;
    pixelBytes = 0;
    palette = nullptr;
    paletteBytes = 0;
    paletteFormat = PixelFormats::None;
    paletteEntryBits = 0;
    borrowed = 0;
    bottomUp = 0;
    rowBytes = 0;
    unstoredBytes = 0;
    drawnBytes = 0;
    fileBudget.reset();
}

void C_Image::Free()
{
    ReleasePixels();
    ReleasePalette();
}

C_Object* C_Image::Clone()
{
    auto* copy = new (std::nothrow) C_Image();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Image::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    Free();
    Init();
    if (LoadPayload(stream))
        return true;
    // A payload that does not hold together leaves an empty image rather
    // than one whose sizes promise more than its buffers hold.
    Free();
    Init();
    return false;
}

bool C_Image::LoadPayload(C_Stream* stream)
{
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    if (version != ImageVersion)
        return true;

    std::uint32_t header[7];
    for (std::uint32_t& field : header)
        if (!ReadValue(stream, field))
            return Fail(ErrorCodes::Failed);
    const std::uint32_t storedPixelBytes = header[0];
    width = std::int32_t(header[1]);
    height = std::int32_t(header[2]);
    pitch = std::int32_t(header[3]);
    bitsPerPixel = header[4];
    format = PixelFormat(header[5]);

    // A count of 0 or a negative one means no palette and no palette fields.
    if (std::int32_t(header[6]) > 0) {
        const std::uint32_t bytes = header[6];
        if (!ReadValue(stream, paletteFormat) || !ReadValue(stream, paletteEntryBits))
            return Fail(ErrorCodes::Failed);
        // The count is bounded by the bytes left in the stream.
        if (bytes > StreamBytesLeft(stream))
            return Fail(ErrorCodes::Failed);
        if (!ChargeLoadBudget(stream, bytes))
            return false;
        palette = AllocateCounted(bytes, false);
        if (palette == nullptr)
            return Fail(ErrorCodes::OutOfMemory);
        paletteBytes = bytes;
        if (!ReadBytes(stream, palette, bytes))
            return Fail(ErrorCodes::Failed);
    }

    PixelFormatInfo info;
    if (!GetPixelFormatInfo(format, &info))
        return Fail(ErrorCodes::UnknownPixelFormat);

    // The sizes must describe rows that lie inside the buffer: the stored
    // bits per pixel are the format's, the image is within the pixel limit,
    // the row fits its pitch and the rows fit pixelBytes.
    if (bitsPerPixel != info.bitsPerPixel || !WidthFits(width, bitsPerPixel) || pitch < 0 ||
        !PixelCountFits(width, height))
        return Fail(ErrorCodes::Failed);
    const std::uint64_t rowLength = RowBytesFor(width, bitsPerPixel);
    if (height > 0 && std::uint64_t(pitch) < rowLength)
        return Fail(ErrorCodes::Failed);
    // The rows that are stored must be in the stream. What the buffer holds
    // beyond them (padded rows, and every row of the formats without row
    // data) is bounded by the largest buffer of the format within the pixel
    // limit, which every image that CreateImage makes stays inside.
    if (std::uint64_t(pitch) * std::uint64_t(height) > storedPixelBytes ||
        storedPixelBytes > std::uint64_t(MaxImagePixels) * info.bytesPerPixel)
        return Fail(ErrorCodes::Failed);
    const bool rowsInStream = CarriesRowData(info);
    if (rowsInStream && rowLength * std::uint64_t(height) > StreamBytesLeft(stream))
        return Fail(ErrorCodes::Failed);
    rowBytes = std::uint32_t(rowLength);

    // The whole buffer is charged, also the part that no stored row fills,
    // which copies of the image draw from the same budget again.
    if (storedPixelBytes != 0) {
        if (!ChargeLoadBudget(stream, storedPixelBytes))
            return false;
        pixels = AllocateCounted(storedPixelBytes, false);
        if (pixels == nullptr)
            return Fail(ErrorCodes::OutOfMemory);
        pixelBytes = storedPixelBytes;
        const std::uint64_t rowsStored = rowsInStream ? rowLength * std::uint64_t(height) : 0;
        if (rowsStored < pixelBytes) {
            unstoredBytes = pixelBytes - std::uint32_t(rowsStored);
            fileBudget = SharedLoadBudget(stream);
        }
    }
    if (!rowsInStream || rowBytes == 0)
        return true;
    // Rows are raw little-endian pixel values, which is the memory layout.
    for (std::int32_t row = 0; row < height; ++row)
        if (!ReadBytes(stream, pixels + std::size_t(row) * std::uint32_t(pitch), rowBytes))
            return Fail(ErrorCodes::Failed);
    return true;
}

bool C_Image::Save(C_Stream* stream, std::uint32_t)
{
    bool written = WriteClassId(stream, *this) && WriteValue(stream, ImageVersion);
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(format, &info))
        return Fail(ErrorCodes::UnknownPixelFormat);
    const bool rowsInStream = CarriesRowData(info) && width > 0 && height > 0;
    const std::uint64_t rowLength = RowBytesFor(width, info.bitsPerPixel);
    if (rowsInStream &&
        (pixels == nullptr || pitch < 0 ||
         std::uint64_t(height - 1) * std::uint32_t(pitch) + rowLength > pixelBytes))
        return Fail(ErrorCodes::Failed);

    if (palette == nullptr)
        paletteBytes = 0;
    const std::uint32_t fields[7] = {
        pixelBytes,   std::uint32_t(width),  std::uint32_t(height), std::uint32_t(pitch),
        bitsPerPixel, std::uint32_t(format), paletteBytes};
    for (std::uint32_t field : fields)
        written = WriteValue(stream, field) && written;
    if (paletteBytes != 0) {
        written = WriteValue(stream, paletteFormat) && written;
        written = WriteValue(stream, paletteEntryBits) && written;
        written = WriteElements(stream, palette, 1, paletteBytes) == paletteBytes && written;
    }
    if (rowsInStream)
        for (std::int32_t row = 0; row < height; ++row)
            written = WriteElements(stream, pixels + std::size_t(row) * std::uint32_t(pitch), 1,
                                    std::uint32_t(rowLength)) == rowLength &&
                written;
    return written || Fail(ErrorCodes::Failed);
}

bool C_Image::CopyTo(C_Image* destination)
{
    if (destination == nullptr || destination == this)
        return true;
    // Whatever the destination held is released, so that copying over a
    // used image neither leaks nor miscounts its buffers.
    destination->Free();
    if (pixels != nullptr && pixelBytes != 0) {
        // The bytes that the file did not store come out of its budget
        // again, so that copies cannot multiply them past it.
        const std::uint32_t unstored = std::min(unstoredBytes, pixelBytes);
        if (fileBudget != nullptr && unstored != 0) {
            if (!DrawFromLoadBudget(*fileBudget, unstored)) {
                SetError(ErrorCodes::OutOfMemory, 0, 0);
                return false;
            }
            destination->fileBudget = fileBudget;
            destination->unstoredBytes = unstored;
            destination->drawnBytes = unstored;
        }
        destination->pixels = DuplicateCounted(pixels, pixelBytes);
        if (destination->pixels == nullptr) {
            destination->ForgetFileBudget();
            SetError(ErrorCodes::OutOfMemory, 0, 0);
            return false;
        }
    }
    destination->bitsPerPixel = bitsPerPixel;
    destination->width = width;
    destination->height = height;
    destination->format = format;
    destination->pitch = pitch;
    destination->pixelBytes = destination->pixels != nullptr ? pixelBytes : 0;
    destination->borrowed = 0;
    if (palette != nullptr && paletteBytes != 0) {
        destination->palette = DuplicateCounted(palette, paletteBytes);
        if (destination->palette == nullptr) {
            SetError(ErrorCodes::OutOfMemory, 0, 0);
            return false;
        }
    }
    destination->paletteBytes = destination->palette != nullptr ? paletteBytes : 0;
    destination->paletteFormat = paletteFormat;
    destination->paletteEntryBits = paletteEntryBits;
    destination->rowBytes = rowBytes;
    return true;
}

void C_Image::ReleasePixels()
{
    if (!borrowed)
        ReleaseCounted(pixels, pixelBytes);
    pixels = nullptr;
    pixelBytes = 0;
    borrowed = 0;
    ForgetFileBudget();
}

void C_Image::ForgetFileBudget()
{
    if (fileBudget != nullptr && drawnBytes != 0)
        ReturnToLoadBudget(*fileBudget, drawnBytes);
    fileBudget.reset();
    unstoredBytes = 0;
    drawnBytes = 0;
}

void C_Image::ReleasePalette()
{
    ReleaseCounted(palette, paletteBytes);
    palette = nullptr;
    paletteBytes = 0;
}

bool CreateImage(C_Image* image, std::int32_t width, std::int32_t height, PixelFormat format,
                 PixelFormat paletteFormat)
{
    if (image == nullptr)
        return Fail(ErrorCodes::NoPixelMemory);
    if (image->borrowed)
        return false;
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(format, &info))
        return Fail(ErrorCodes::UnknownPixelFormat);
    PixelFormatInfo paletteInfo;
    const bool wantsPalette = paletteFormat != PixelFormats::None;
    if (wantsPalette && !GetPixelFormatInfo(paletteFormat, &paletteInfo))
        return Fail(ErrorCodes::UnknownPaletteFormat);
    // Sizes past the pixel limit, or whose products leave 32 bits, fail
    // instead of wrapping around.
    if (!WidthFits(width, info.bitsPerPixel) || !PixelCountFits(width, height))
        return Fail(ErrorCodes::OutOfMemory);
    const std::uint64_t rowLength = RowBytesFor(width, info.bitsPerPixel);
    const std::uint64_t required = rowLength * std::uint64_t(height);
    if (required > UINT32_MAX)
        return Fail(ErrorCodes::OutOfMemory);

    // The old buffer and its contents stay when the byte size is unchanged;
    // a new one is allocated before the old one goes, so a failure leaves
    // the image as it was, and counted after it, as if the old one went first.
    if (required != image->pixelBytes || (image->pixels == nullptr && required != 0)) {
        std::uint8_t* fresh = nullptr;
        if (required != 0) {
            fresh = AllocateUncounted(std::uint32_t(required), false);
            if (fresh == nullptr)
                return Fail(ErrorCodes::OutOfMemory);
        }
        image->ReleasePixels();
        if (fresh != nullptr)
            AddMemory(std::uint32_t(required));
        image->pixels = fresh;
        image->pixelBytes = std::uint32_t(required);
    }
    // A kept buffer is the program's own from now on, as a new one is.
    image->ForgetFileBudget();
    image->width = width;
    image->height = height;
    image->bitsPerPixel = info.bitsPerPixel;
    image->format = format;
    image->pitch = std::int32_t(rowLength);
    image->rowBytes = std::uint32_t(rowLength);
    image->borrowed = 0;

    image->paletteFormat = paletteFormat;
    if (!wantsPalette) {
        image->ReleasePalette();
        image->paletteEntryBits = 0;
        return true;
    }
    image->paletteEntryBits = paletteInfo.bitsPerPixel;
    const std::uint32_t bytes = PaletteEntries * paletteInfo.bytesPerPixel;
    if (image->palette != nullptr && image->paletteBytes == bytes)
        return true;
    // New palettes start cleared so that reading an unset entry is defined.
    std::uint8_t* fresh = AllocateUncounted(bytes, true);
    if (fresh == nullptr)
        return Fail(ErrorCodes::OutOfMemory);
    image->ReleasePalette();
    AddMemory(bytes);
    image->palette = fresh;
    image->paletteBytes = bytes;
    return true;
}

bool WrapImageMemory(C_Image* image, std::int32_t width, std::int32_t pitch, std::int32_t height,
                     PixelFormat format, PixelFormat paletteFormat, void* pixels)
{
    if (image == nullptr)
        return Fail(ErrorCodes::NoPixelMemory);
    PixelFormatInfo info;
    if (!GetPixelFormatInfo(format, &info))
        return Fail(ErrorCodes::UnknownPixelFormat);
    if (pixels == nullptr)
        return Fail(ErrorCodes::NoPixelMemory);
    PixelFormatInfo paletteInfo;
    if (paletteFormat != PixelFormats::None && !GetPixelFormatInfo(paletteFormat, &paletteInfo))
        return Fail(ErrorCodes::UnknownPaletteFormat);
    const std::uint64_t bytes = std::uint64_t(pitch) * std::uint64_t(height);
    if (!WidthFits(width, info.bitsPerPixel) || pitch < 0 || height < 0 || bytes > UINT32_MAX)
        return Fail(ErrorCodes::OutOfMemory);

    image->Free();
    image->width = width;
    image->height = height;
    image->pitch = pitch;
    image->format = format;
    image->bitsPerPixel = info.bitsPerPixel;
    image->pixelBytes = std::uint32_t(bytes);
    image->rowBytes = std::uint32_t(RowBytesFor(width, info.bitsPerPixel));
    image->bottomUp = 0;
    image->borrowed = 1;
    image->pixels = static_cast<std::uint8_t*>(pixels);
    image->paletteFormat = paletteFormat;
    image->paletteEntryBits = paletteFormat != PixelFormats::None ? paletteInfo.bitsPerPixel : 0;
    return true;
}
