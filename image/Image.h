// C_Image: a rectangular block of pixels in one PixelFormat, with an
// optional 256-entry palette. The image owns its pixel buffer unless
// `borrowed` is set, and always owns its palette; both owned buffers are
// counted in MemoryStats. Images are used from the application thread only.
// A loaded image whose buffer holds bytes that its file did not store keeps
// the file's load budget, from which its copies draw those bytes
// (core/Stream.h).
#pragma once

#include <cstdint>
#include <memory>

#include "core/Object.h"
#include "image/PixelFormat.h"

// The largest image, in pixels (width x height), that the framework
// creates, loads or converts: 8192 x 4096, or 5792 x 5792. One bound for
// all three, so that whatever can be created can be saved and loaded back,
// and its conversion is never refused for its pixel count (only for rows
// wider than the target format allows). It caps what a payload without row
// data (the single-bit and 48- and 64-bit formats) or with padded rows can
// make a load allocate, and the growth of converting such an image: a 1-bit
// image at the limit holds 4 MiB and is 128 MiB in the renderer's 32-bit
// format.
inline constexpr std::uint32_t MaxImagePixels = 1u << 25;

struct LoadBudget;

class C_Image : public C_Object {
public:
    C_Image() = default;
    ~C_Image() override;

    void Init() override;
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Image; }
    using C_Object::CopyTo;
    // Duplicates this image's buffers and fields into the destination (none
    // is ignored). The destination's own buffers are released first; its
    // bottomUp flag stays. Fails with ErrorState 3 only: when memory runs
    // out, or when the bytes of the buffer that this image's file did not
    // store are more than its file's budget has left; the destination is
    // then left without pixels.
    virtual bool CopyTo(C_Image* destination);

    // The pixel rows, pitch bytes apart; owned unless borrowed. None for an empty image.
    std::uint8_t* pixels = nullptr;
    // In pixels.
    std::int32_t width = 0;
    // In rows.
    std::int32_t height = 0;
    // The format's bits per pixel (1 to 64).
    std::uint32_t bitsPerPixel = 0;
    std::int32_t pitch = 0; // bytes from one row to the next
    // The layout of the pixels: a PixelFormat number.
    PixelFormat format = PixelFormats::None;
    // Bytes of the pixel buffer.
    std::uint32_t pixelBytes = 0;
    // The palette of an indexed format, owned: 256 entries in paletteFormat; none without one.
    std::uint8_t* palette = nullptr;
    // Bytes of the palette buffer.
    std::uint32_t paletteBytes = 0;
    // The layout of the palette entries; PixelFormats::None without a palette.
    PixelFormat paletteFormat = PixelFormats::None;
    // Bits of one palette entry.
    std::uint32_t paletteEntryBits = 0;
    std::uint8_t borrowed = 0; // pixels belong to somebody else
    std::uint8_t bottomUp = 0; // row 0 is stored last; drawing steps by -pitch
    std::uint32_t rowBytes = 0; // bytes of one row's pixels, rounded up

private:
    // Bytes of the pixel buffer that no stored row filled (every row of a
    // format without row data, padding beyond the stored rows), in an image
    // a load made or in a copy of one; the budget of that load, which every
    // copy draws them from; and how many of them this image drew from it,
    // which a copy gives back when its buffer goes (a loaded image's stay
    // charged to its load). 0, 0 and none in any other image.
    std::uint32_t unstoredBytes = 0;
    std::uint32_t drawnBytes = 0;
    std::shared_ptr<LoadBudget> fileBudget;

    C_Image(const C_Image&) = delete;
    C_Image& operator=(const C_Image&) = delete;
    void ReleasePixels();
    // Lets go of the file budget: a copy gives back what it drew.
    void ForgetFileBudget();
    void ReleasePalette();
    bool LoadPayload(C_Stream* stream);

    friend bool CreateImage(C_Image*, std::int32_t, std::int32_t, PixelFormat, PixelFormat);
    friend bool WrapImageMemory(C_Image*, std::int32_t, std::int32_t, std::int32_t, PixelFormat,
                                PixelFormat, void*);
};

// Gives the image a size and format with an owned, uninitialised buffer of
// pitch x height bytes (pitch = rowBytes, rows unpadded), reusing the old
// buffer and its contents when the byte size is unchanged, and a 256-entry
// palette unless paletteFormat is NoPixelFormat. Fails on a borrowed image
// (ErrorState untouched), with 15 / 16 for unrecognised formats and with 3
// for sizes that are negative, past MaxImagePixels or overflow 32 bits, or
// failed allocation. A new buffer is taken before the old one is released,
// but MemoryStats counts the release first, so the peak never holds both.
bool CreateImage(C_Image* image, std::int32_t width, std::int32_t height, PixelFormat format,
                 PixelFormat paletteFormat);

// Makes the image describe memory it does not own (`borrowed` = 1), after
// releasing its own buffers. The caller keeps the memory alive while the
// image uses it. Fails with 15, 16 or 14 (no pixels) before changing the
// image, and with 3 when pitch x height does not fit 32 bits.
bool WrapImageMemory(C_Image* image, std::int32_t width, std::int32_t pitch, std::int32_t height,
                     PixelFormat format, PixelFormat paletteFormat, void* pixels);
