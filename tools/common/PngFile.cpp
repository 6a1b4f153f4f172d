/*
 * Turns pixel images into 8-bit RGB PNG files and reads PNG files back into 0x00RRGGBB words. The
 * image writer checks the format, then converts and writes one row at a time through a single row
 * buffer. The picture writer only wraps its words as an image and hands them to that same path.
 * Reading uses libpng's simplified interface, which reports errors by return value, while writing
 * uses the classic one, which reports them by a long jump.
 */
#include "tools/common/PngFile.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/Image.h"
#include "image/PixelFormat.h"

namespace {

// A channel value scaled from its own width to 8 bits.
std::uint8_t ChannelByte(std::uint32_t pixel, const PixelFormatInfo& info, int channel)
{
    std::uint32_t bits = info.bits[channel];
    // An absent channel has no bits; returning here also keeps `top` from being 0 in the division
    // below.
    if (bits == 0)
        return 0;
    std::uint32_t value = (pixel & info.mask[channel]) >> info.shift[channel];
    std::uint32_t top = (1u << bits) - 1;
    // Adding half of `top` rounds to nearest: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132, and a
    // full 31 gives 255.
    return std::uint8_t((value * 255 + top / 2) / top);
}

void ConvertRow(const std::uint8_t* in, std::uint8_t* out, int width, const PixelFormatInfo& info)
{
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = 0;
        // Copying by bytes copes with three-byte pixels and unaligned addresses; bytes it does not
        // fill stay 0 from the initialisation.
        std::memcpy(&pixel, in + x * info.bytesPerPixel, info.bytesPerPixel);
        if (info.channelCount == 1) {
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = ChannelByte(pixel, info, RedChannel);
        } else {
            out[3 * x] = ChannelByte(pixel, info, RedChannel);
            out[3 * x + 1] = ChannelByte(pixel, info, GreenChannel);
            out[3 * x + 2] = ChannelByte(pixel, info, BlueChannel);
        }
    }
}

} // namespace

bool WritePng(const C_Image& image, const char* path)
{
    PixelFormatInfo info;
    // The order matters: `info` is filled by the second test, and the later ones read it.
    if (image.pixels == nullptr || !GetPixelFormatInfo(image.format, &info) ||
        info.channelKind != ChannelKinds::Unsigned || info.indexed || info.bitsPerPixel < 8 ||
        info.bitsPerPixel > 32 || image.width <= 0 || image.height <= 0) {
        std::fprintf(stderr, "%s: the image has no pixels in a format PNG can take\n", path);
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot be written\n", path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp, so a jump back from libpng does not skip its construction or
    // destruction.
    std::vector<std::uint8_t> row(std::size_t(image.width) * 3);
    bool written = false;
    if (pngInfo != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, pngInfo, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, pngInfo);
        for (int y = 0; y < image.height; ++y) {
            // In a bottom-up image of 4 rows, output row 0 comes from stored row 3.
            int stored = image.bottomUp ? image.height - 1 - y : y;
            ConvertRow(image.pixels + std::ptrdiff_t(stored) * image.pitch, row.data(), image.width,
                       info);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, pngInfo ? &pngInfo : nullptr);
    // fclose stands first so that it runs even after a failure; it also flushes, so a full disk
    // can still turn success into failure here.
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "%s: writing the PNG failed\n", path);
    return written;
}

bool ReadPng(const char* path, RgbPicture& picture)
{
    picture = RgbPicture();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) {
        std::fprintf(stderr, "%s: cannot be read as PNG: %s\n", path, image.message);
        return false;
    }
    // Widened to 64 bits before multiplying; 4096 x 4096 is exactly the limit and passes.
    if (std::int64_t(image.width) * image.height > MaxPngPixels || image.width == 0 ||
        image.height == 0) {
        std::fprintf(stderr, "%s: %u x %u pixels is not a size this reader takes\n", path,
                     image.width, image.height);
        png_image_free(&image);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "%s: reading the PNG failed: %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    // Filled only once decoding has succeeded, so every failure above leaves the picture empty.
    picture.width = std::int32_t(image.width);
    picture.height = std::int32_t(image.height);
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = std::uint32_t(bytes[3 * i]) << 16 |
            std::uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return true;
}

bool WritePng(const RgbPicture& picture, const char* path)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) {
        std::fprintf(stderr, "%s: the picture has no pixels\n", path);
        return false;
    }
    // The words read as PixelFormat 24 with the alpha byte unused.
    C_Image image;
    WrapImageMemory(&image, picture.width, picture.width * 4, picture.height,
                    PixelFormats::Argb8888, PixelFormats::None,
                    const_cast<std::uint32_t*>(picture.pixels.data()));
    return WritePng(image, path);
}
