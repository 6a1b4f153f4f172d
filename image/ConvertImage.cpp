#include "image/ConvertImage.h"

#include <algorithm>
#include <cstring>

#include "core/ErrorState.h"
#include "image/ConvertPlan.h"
#include "image/Image.h"

namespace {

constexpr int ChunkPixels = 256; // channel values held between a read and a write

std::uint32_t ValueMaskOf(std::uint32_t bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// trunc(x) as a 64-bit integer, 0 outside the 64-bit range (and for NaN).
std::int64_t TruncToInt64(double x)
{
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0))
        return 0;
    return std::int64_t(x);
}

template <int Bytes> std::uint32_t LoadValue(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, Bytes);
    return v;
}

// ---- Readers: source pixels to channel values at the destination widths.

void ReadNothing(const ConvertPlan&, const std::uint8_t*, int count, ChannelValues* out)
{
    std::memset(out, 0, sizeof(ChannelValues) * std::size_t(count));
}

// Integer channels inside a pixel of 1 to 4 bytes (the 24-bit layouts read
// byte by byte): extracted by shift and mask, rescaled. A single channel of
// the destination's width comes out as the whole pixel value.
template <int Bytes>
void ReadPackedPixels(const ConvertPlan& plan, const std::uint8_t* source, int count,
                      ChannelValues* out)
{
    const std::uint32_t* shift = plan.source.shift;
    for (int x = 0; x < count; ++x) {
        const std::uint32_t pixel = LoadValue<Bytes>(source + x * Bytes);
        for (int k = 0; k < 4; ++k)
            out[x].value[k] =
                RescaleChannel((pixel >> shift[k]) & plan.valueMask[k], plan.rescale[k]);
    }
}

// 8-bit palette indices: the values were taken from the palette once.
void ReadPaletteIndices(const ConvertPlan& plan, const std::uint8_t* source, int count,
                        ChannelValues* out)
{
    for (int x = 0; x < count; ++x)
        out[x] = plan.paletteValues[source[x]];
}

// 48- and 64-bit layouts: one 16-bit word per channel, at the word its
// shift names.
template <int Words>
void ReadWordPixels(const ConvertPlan& plan, const std::uint8_t* source, int count,
                    ChannelValues* out)
{
    for (int x = 0; x < count; ++x) {
        const std::uint8_t* pixel = source + x * Words * 2;
        for (int k = 0; k < 4; ++k) {
            std::uint16_t word = 0;
            std::memcpy(&word, pixel + plan.sourceOffset[k], 2);
            out[x].value[k] = RescaleChannel(word & plan.valueMask[k], plan.rescale[k]);
        }
    }
}

// Floats to integers of the destination width: trunc(f x (2^d - 1)),
// keeping the low d bits so that values beyond 0..1 stay in their channel.
template <int Floats>
void ReadFloatsAsIntegers(const ConvertPlan& plan, const std::uint8_t* source, int count,
                          ChannelValues* out)
{
    double scale[4];
    for (int k = 0; k < 4; ++k)
        scale[k] = double(ValueMaskOf(plan.destinationBits[k]));
    for (int x = 0; x < count; ++x) {
        const std::uint8_t* pixel = source + x * Floats * 4;
        for (int k = 0; k < 4; ++k) {
            float f = 0;
            std::memcpy(&f, pixel + plan.sourceOffset[k], 4);
            const auto v = std::uint32_t(TruncToInt64(double(f) * scale[k]));
            out[x].value[k] = v & plan.valueMask[k];
        }
    }
}

// Floats for a float destination: the bits are taken over unchanged.
template <int Floats>
void ReadFloatsAsFloats(const ConvertPlan& plan, const std::uint8_t* source, int count,
                        ChannelValues* out)
{
    for (int x = 0; x < count; ++x) {
        const std::uint8_t* pixel = source + x * Floats * 4;
        for (int k = 0; k < 4; ++k) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, pixel + plan.sourceOffset[k], 4);
            out[x].value[k] = bits & plan.valueMask[k];
        }
    }
}

// ---- Writers: channel values to destination pixels.

void WriteNothing(const ConvertPlan&, const ChannelValues*, int, std::uint8_t*) { }

// Integer pixels of 1 to 4 bytes: the channels the destination has, each
// shifted to its place; the 24-bit layouts are written byte by byte.
template <int Bytes>
void WritePackedPixels(const ConvertPlan& plan, const ChannelValues* in, int count,
                       std::uint8_t* destination)
{
    const std::uint32_t* shift = plan.destination.shift;
    const std::uint32_t* bits = plan.destination.bits;
    for (int x = 0; x < count; ++x) {
        std::uint32_t pixel = 0;
        for (int k = 0; k < 4; ++k)
            if (bits[k] != 0)
                pixel |= in[x].value[k] << shift[k];
        std::memcpy(destination + x * Bytes, &pixel, Bytes);
    }
}

// 48- and 64-bit pixels: a 16-bit word per channel in the order of the
// shifts.
template <int Words>
void WriteWordPixels(const ConvertPlan& plan, const ChannelValues* in, int count,
                     std::uint8_t* destination)
{
    for (int x = 0; x < count; ++x) {
        std::uint8_t* pixel = destination + x * Words * 2;
        for (int k = 0; k < 4; ++k) {
            if (plan.destinationBits[k] == 0)
                continue;
            const auto word = std::uint16_t(in[x].value[k]);
            std::memcpy(pixel + plan.destinationOffset[k], &word, 2);
        }
    }
}

// Float pixels from integer channels already at 32 bits: value x 2^-32.
template <int Floats>
void WriteFloatsFromIntegers(const ConvertPlan& plan, const ChannelValues* in, int count,
                             std::uint8_t* destination)
{
    for (int x = 0; x < count; ++x) {
        std::uint8_t* pixel = destination + x * Floats * 4;
        for (int k = 0; k < 4; ++k) {
            if (plan.destinationBits[k] == 0)
                continue;
            const float f = float(in[x].value[k]) * 0x1p-32f;
            std::memcpy(pixel + plan.destinationOffset[k], &f, 4);
        }
    }
}

// Float pixels from float channels: the bits are copied.
template <int Floats>
void WriteFloatsFromFloats(const ConvertPlan& plan, const ChannelValues* in, int count,
                           std::uint8_t* destination)
{
    for (int x = 0; x < count; ++x) {
        std::uint8_t* pixel = destination + x * Floats * 4;
        for (int k = 0; k < 4; ++k)
            if (plan.destinationBits[k] != 0)
                std::memcpy(pixel + plan.destinationOffset[k], &in[x].value[k], 4);
    }
}

// ---- Choosing the routines, once per call.

bool IsIntegerKind(const PixelFormatInfo& info)
{
    return info.channelKind == ChannelKinds::Unsigned;
}

// Sources the tables cover: integer pixels of 8 to 32 bits (the 8-bit
// index through its palette), 48 and 64 bits, and 32-bit floats. The
// single-bit formats, the 2- and 4-bit indices and 64-bit floats are not
// read.
RowReader ChooseReader(const PixelFormatInfo& source, bool floatDestination)
{
    if (IsIntegerKind(source)) {
        if (source.indexed)
            return source.bitsPerPixel == 8 ? ReadPaletteIndices : ReadNothing;
        switch (source.bitsPerPixel) {
        case 8: return ReadPackedPixels<1>;
        case 16: return ReadPackedPixels<2>;
        case 24: return ReadPackedPixels<3>;
        case 32: return ReadPackedPixels<4>;
        case 48: return ReadWordPixels<3>;
        case 64: return ReadWordPixels<4>;
        default: return ReadNothing;
        }
    }
    if (source.channelKind == ChannelKinds::Float32) {
        switch (source.bitsPerPixel) {
        case 32: return floatDestination ? ReadFloatsAsFloats<1> : ReadFloatsAsIntegers<1>;
        case 96: return floatDestination ? ReadFloatsAsFloats<3> : ReadFloatsAsIntegers<3>;
        case 128: return floatDestination ? ReadFloatsAsFloats<4> : ReadFloatsAsIntegers<4>;
        default: return ReadNothing;
        }
    }
    return ReadNothing;
}

// Destinations the tables cover: integer pixels of 8 to 32 bits (an 8-bit
// index receives the red value), three or four 16-bit words, and 32-bit
// floats. The single-bit formats, the 2- and 4-bit indices and 64-bit
// floats are left alone.
RowWriter ChooseWriter(const PixelFormatInfo& destination, bool floatSource)
{
    if (IsIntegerKind(destination)) {
        switch (destination.bitsPerPixel) {
        case 8: return WritePackedPixels<1>;
        case 16: return WritePackedPixels<2>;
        case 24: return WritePackedPixels<3>;
        case 32: return WritePackedPixels<4>;
        case 48: return WriteWordPixels<3>;
        case 64: return WriteWordPixels<4>;
        default: return WriteNothing;
        }
    }
    if (destination.channelKind == ChannelKinds::Float32) {
        switch (destination.bitsPerPixel) {
        case 32: return floatSource ? WriteFloatsFromFloats<1> : WriteFloatsFromIntegers<1>;
        case 96: return floatSource ? WriteFloatsFromFloats<3> : WriteFloatsFromIntegers<3>;
        case 128: return floatSource ? WriteFloatsFromFloats<4> : WriteFloatsFromIntegers<4>;
        default: return WriteNothing;
        }
    }
    return WriteNothing;
}

// The palette as channel values: entry i is the three bytes at 3 x i,
// blue, green, red, each rescaled from 8 bits to the destination's width.
// Entries beyond the palette buffer read as zero.
void ReadPalette(ConvertPlan& plan, const C_Image& source)
{
    std::memset(plan.paletteValues, 0, sizeof plan.paletteValues);
    if (source.palette == nullptr)
        return;
    ChannelRescale rescale[3];
    for (int k = 0; k < 3; ++k)
        rescale[k] = MakeChannelRescale(8, plan.destination.bits[k]);
    for (std::uint32_t i = 0; i < 256 && 3 * i + 2 < source.paletteBytes; ++i) {
        const std::uint8_t* entry = source.palette + 3 * i;
        const std::uint8_t rgb[3] = {entry[2], entry[1], entry[0]};
        for (int k = 0; k < 3; ++k)
            if (plan.destination.bits[k] != 0)
                plan.paletteValues[i].value[k] = RescaleChannel(rgb[k], rescale[k]);
    }
}

void BuildPlan(ConvertPlan& plan, const C_Image& source)
{
    const PixelFormatInfo& from = plan.source;
    const PixelFormatInfo& to = plan.destination;
    const bool floatSource = from.channelKind == ChannelKinds::Float32;
    const bool floatDestination = to.channelKind == ChannelKinds::Float32;
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t s = from.bits[k];
        const std::uint32_t d = to.bits[k];
        plan.destinationBits[k] = d;
        // Float bits pass unchanged to a float destination; integers and
        // integers made from floats are held at the destination's width.
        const bool passes = s != 0 && d != 0;
        if (floatSource)
            plan.valueMask[k] = passes ? ValueMaskOf(floatDestination ? 32 : d) : 0;
        else
            plan.valueMask[k] = passes ? ValueMaskOf(s) : 0;
        plan.rescale[k] = passes && !floatSource ? MakeChannelRescale(s, d) : ChannelRescale{};
        if (from.bitsPerPixel > 32 || floatSource)
            plan.sourceOffset[k] = from.shift[k] / 8;
        if (to.bitsPerPixel > 32 || floatDestination)
            plan.destinationOffset[k] = to.shift[k] / 8;
    }
    plan.read = ChooseReader(from, floatDestination);
    plan.write = ChooseWriter(to, floatSource);
    // The palette holds 8-bit red, green and blue whatever the index
    // format's own channel says.
    if (plan.read == ReadPaletteIndices && plan.write != WriteNothing)
        ReadPalette(plan, source);
}

// Adds (pixel AND mask) moved by `distance` bits (positive: up) to the
// terms, merging it with a term that moves by the same distance.
void AddFusedTerm(FusedPlan& fused, std::uint32_t mask, int distance)
{
    FusedTerm* terms = distance >= 0 ? fused.left : fused.right;
    int& count = distance >= 0 ? fused.leftCount : fused.rightCount;
    const auto shift = std::uint32_t(distance >= 0 ? distance : -distance);
    for (int i = 0; i < count; ++i) {
        if (terms[i].shift == shift) {
            terms[i].mask |= mask;
            return;
        }
    }
    terms[count++] = FusedTerm{mask, shift};
}

void AddChannelTerms(FusedPlan& fused, const PixelFormatInfo& from, const PixelFormatInfo& to,
                     int k)
{
    const int s = int(from.bits[k]);
    const int d = int(to.bits[k]);
    const int sourceShift = int(from.shift[k]);
    const int destinationShift = int(to.shift[k]);
    const std::uint64_t value = (1ull << s) - 1;
    if (d <= s) {
        const int dropped = s - d;
        AddFusedTerm(fused, std::uint32_t((value >> dropped << dropped) << sourceShift),
                     destinationShift - sourceShift - dropped);
        return;
    }
    const int k2 = d - s;
    AddFusedTerm(fused, std::uint32_t(value << sourceShift), destinationShift + k2 - sourceShift);
    const std::uint64_t low = value & ((1ull << k2) - 1);
    AddFusedTerm(fused, std::uint32_t(low << sourceShift), destinationShift - sourceShift);
}

// Marks a 4-byte to 4-byte conversion whose terms all move whole bytes,
// and records which source byte each destination byte takes.
void FindByteMoves(FusedPlan& fused)
{
    fused.movesBytes = false;
    if (fused.sourceBytes != 4 || fused.destinationBytes != 4)
        return;
    std::uint8_t byteSource[4] = {0x80, 0x80, 0x80, 0x80};
    const auto place = [&](const FusedTerm& term, int byteDistance) {
        if (term.shift % 8 != 0)
            return false;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t byte = (term.mask >> (8 * i)) & 0xFF;
            if (byte != 0 && byte != 0xFF)
                return false;
            const int j = i + byteDistance;
            if (byte != 0 && j >= 0 && j < 4)
                byteSource[j] = std::uint8_t(i);
        }
        return true;
    };
    for (int i = 0; i < fused.leftCount; ++i)
        if (!place(fused.left[i], int(fused.left[i].shift / 8)))
            return;
    for (int i = 0; i < fused.rightCount; ++i)
        if (!place(fused.right[i], -int(fused.right[i].shift / 8)))
            return;
    fused.movesBytes = true;
    std::memcpy(fused.byteSource, byteSource, 4);
}

// Splits the terms of a 2-byte to 4-byte conversion into the halves of the
// destination pixel, for the kernels that work in 16-bit lanes.
void FindWordTerms(FusedPlan& fused)
{
    WordTerms& words = fused.words;
    words = WordTerms{};
    if (fused.sourceBytes != 2 || fused.destinationBytes != 4)
        return;
    bool fits = true;
    const auto add = [&fits](WordTerm* terms, int& count, int limit, std::uint32_t mask,
                             std::uint32_t shift) {
        for (int i = 0; i < count; ++i) {
            if (terms[i].shift == shift) {
                terms[i].mask = std::uint16_t(terms[i].mask | mask);
                return;
            }
        }
        if (count == limit) {
            fits = false;
            return;
        }
        terms[count++] = WordTerm{std::uint16_t(mask), std::uint16_t(shift)};
    };
    for (int i = 0; i < fused.leftCount; ++i) {
        const std::uint32_t mask = fused.left[i].mask & 0xFFFF;
        const std::uint32_t shift = fused.left[i].shift;
        const std::uint64_t landed = (std::uint64_t(mask) << shift) & 0xFFFFFFFFu;
        if ((landed & 0xFFFF) != 0)
            add(words.lowUp, words.lowUpCount, MaxWordTerms, mask, shift);
        if ((landed >> 16) == 0)
            continue;
        if (shift >= 16)
            add(words.highUp, words.highUpCount, MaxWordTerms, mask, shift - 16);
        else
            add(words.highDown, words.highDownCount, MaxWordHighDownTerms, mask, 16 - shift);
    }
    for (int i = 0; i < fused.rightCount; ++i) {
        const std::uint32_t mask = fused.right[i].mask & 0xFFFF;
        const std::uint32_t shift = fused.right[i].shift;
        if (shift < 16 && (mask >> shift) != 0)
            add(words.lowDown, words.lowDownCount, MaxWordTerms, mask, shift);
    }
    words.fits = fits;
}

// Integer layouts of 1, 2 or 4 bytes on both sides can be converted in one
// pass; the plan lists the channels both sides have, and the same
// conversion as masked shifts.
bool BuildFusedPlan(const ConvertPlan& plan, FusedPlan& fused)
{
    const PixelFormatInfo& from = plan.source;
    const PixelFormatInfo& to = plan.destination;
    const auto packedBytes = [](const PixelFormatInfo& info) {
        return info.bitsPerPixel == 8 || info.bitsPerPixel == 16 || info.bitsPerPixel == 32;
    };
    if (!IsIntegerKind(from) || from.indexed || !IsIntegerKind(to) || !packedBytes(from) ||
        !packedBytes(to))
        return false;
    fused = FusedPlan{};
    for (int k = 0; k < 4; ++k) {
        if (plan.valueMask[k] == 0)
            continue;
        FusedChannel& c = fused.channel[fused.channelCount++];
        c.sourceShift = from.shift[k];
        c.valueMask = plan.valueMask[k];
        c.rescale = plan.rescale[k];
        c.destinationShift = to.shift[k];
        fused.rescales |= c.rescale.rightShift != 0 || c.rescale.leftShift != 0;
        AddChannelTerms(fused, from, to, k);
    }
    fused.sourceBytes = from.bytesPerPixel;
    fused.destinationBytes = to.bytesPerPixel;
    FindByteMoves(fused);
    FindWordTerms(fused);
    return fused.channelCount > 0;
}

// Bytes the rows of an image span: (height - 1) x pitch + the row length.
bool RowsFit(const C_Image& image, std::uint64_t rowLength, std::int32_t rows)
{
    if (rowLength == 0 || rows <= 0)
        return true;
    if (image.pixels == nullptr || image.pitch < 0)
        return false;
    return std::uint64_t(rows - 1) * std::uint32_t(image.pitch) + rowLength <= image.pixelBytes;
}

void CopyRows(C_Image& destination, const C_Image& source, std::uint64_t rowLength)
{
    const auto pitch = std::size_t(source.pitch);
    const auto rows = std::size_t(source.height);
    if (pitch == rowLength) {
        std::memcpy(destination.pixels, source.pixels, pitch * rows);
        return;
    }
    for (std::size_t row = 0; row < rows; ++row)
        std::memcpy(destination.pixels + row * pitch, source.pixels + row * pitch, rowLength);
}

void ConvertWithReaderAndWriter(const ConvertPlan& plan, C_Image& destination,
                                const C_Image& source)
{
    ChannelValues values[ChunkPixels];
    const std::uint32_t sourceSize = plan.source.bytesPerPixel;
    const std::uint32_t destinationSize = plan.destination.bytesPerPixel;
    for (std::int32_t row = 0; row < source.height; ++row) {
        const std::uint8_t* from = source.pixels + std::size_t(row) * std::uint32_t(source.pitch);
        std::uint8_t* to = destination.pixels + std::size_t(row) * std::uint32_t(destination.pitch);
        for (std::int32_t x = 0; x < source.width; x += ChunkPixels) {
            const int count = std::min(ChunkPixels, source.width - x);
            plan.read(plan, from ? from + std::size_t(x) * sourceSize : nullptr, count, values);
            plan.write(plan, values, count, to + std::size_t(x) * destinationSize);
        }
    }
}

void ConvertWithFusedRow(FusedRow convertRow, const FusedPlan& fused, C_Image& destination,
                         const C_Image& source)
{
    const auto sourcePitch = std::size_t(std::uint32_t(source.pitch));
    const auto destinationPitch = std::size_t(std::uint32_t(destination.pitch));
    const auto width = std::size_t(source.width);
    const auto rows = std::size_t(source.height);
    // Unpadded rows on both sides make one run, converted in one call.
    if (sourcePitch == width * fused.sourceBytes &&
        destinationPitch == width * fused.destinationBytes && width * rows <= INT32_MAX) {
        convertRow(fused, source.pixels, destination.pixels, int(width * rows));
        return;
    }
    for (std::size_t row = 0; row < rows; ++row)
        convertRow(fused, source.pixels + row * sourcePitch,
                   destination.pixels + row * destinationPitch, int(width));
}

} // namespace

ChannelRescale MakeChannelRescale(std::uint32_t sourceBits, std::uint32_t destinationBits)
{
    // Channel values are held in 32 bits; only the 64-bit float format is
    // wider, and it is neither read nor written.
    sourceBits = std::min<std::uint32_t>(sourceBits, 32);
    destinationBits = std::min<std::uint32_t>(destinationBits, 32);
    ChannelRescale r;
    if (destinationBits <= sourceBits) {
        r.rightShift = sourceBits - destinationBits;
    } else {
        r.leftShift = destinationBits - sourceBits;
        r.lowMask = ValueMaskOf(r.leftShift);
    }
    return r;
}

bool ConvertImageVia(C_Image* destination, const C_Image* source, ConvertRoute route)
{
    if (destination == nullptr || source == nullptr)
        return Fail(ErrorCodes::NoPixelMemory);
    ConvertPlan plan;
    if (!GetPixelFormatInfo(source->format, &plan.source) ||
        !GetPixelFormatInfo(destination->format, &plan.destination))
        return Fail(ErrorCodes::UnknownPixelFormat);
    if (source->width <= 0 || source->height <= 0 || destination == source)
        return true;

    // Both buffers must hold the rows that are read and written.
    const std::uint64_t sourceRow = RowBytesFor(source->width, plan.source.bitsPerPixel);
    const std::uint64_t destinationRow = RowBytesFor(source->width, plan.destination.bitsPerPixel);
    if ((sourceRow != 0 && source->pixels == nullptr) ||
        (destinationRow != 0 && destination->pixels == nullptr))
        return Fail(ErrorCodes::NoPixelMemory);
    if (destination->width < source->width || destination->height < source->height ||
        !RowsFit(*source, sourceRow, source->height) ||
        !RowsFit(*destination, destinationRow, source->height))
        return Fail(ErrorCodes::CopyFailed);

    if (source->format == destination->format && source->pitch == destination->pitch) {
        CopyRows(*destination, *source, sourceRow);
        return true;
    }
    BuildPlan(plan, *source);
    if (plan.write == WriteNothing)
        return true;
    FusedPlan fused;
    if (route != ConvertRoute::ReadersAndWriters && BuildFusedPlan(plan, fused)) {
        const int from = plan.source.bytesPerPixel;
        const int to = plan.destination.bytesPerPixel;
        FusedRow row = route == ConvertRoute::Fastest ? SelectFusedRow(from, to, fused)
                                                      : SelectFusedRowBaseline(from, to, fused);
        if (row != nullptr) {
            ConvertWithFusedRow(row, fused, *destination, *source);
            return true;
        }
    }
    ConvertWithReaderAndWriter(plan, *destination, *source);
    return true;
}

bool ConvertImage(C_Image* destination, const C_Image* source)
{
    return ConvertImageVia(destination, source, ConvertRoute::Fastest);
}

bool ConvertToNewImage(PixelFormat target, C_Image* destination, const C_Image* source)
{
    if (destination == nullptr || source == nullptr)
        return Fail(ErrorCodes::NoPixelMemory);
    PixelFormatInfo sourceInfo;
    PixelFormatInfo targetInfo;
    if (!GetPixelFormatInfo(source->format, &sourceInfo) ||
        !GetPixelFormatInfo(target, &targetInfo))
        return Fail(ErrorCodes::UnknownPixelFormat);
    const bool copiesPalette = targetInfo.indexed && source->palette != nullptr;
    const PixelFormat paletteFormat = copiesPalette ? source->paletteFormat : PixelFormats::None;
    if (!CreateImage(destination, source->width, source->height, target, paletteFormat))
        return Fail(ErrorCodes::Failed);
    if (copiesPalette && destination->palette != nullptr)
        std::memcpy(destination->palette, source->palette,
                    std::min(source->paletteBytes, destination->paletteBytes));
    if (!ConvertImage(destination, source))
        return Fail(ErrorCodes::Failed);
    return true;
}
