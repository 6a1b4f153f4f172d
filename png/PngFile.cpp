#include "png/PngFile.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/ConvertImage.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "png/AtomicFile.h"
#include "render/Surface.h"

namespace {

// A channel value scaled from its own width to 8 bits.
std::uint8_t ChannelByte(std::uint32_t pixel, const PixelFormatInfo& info, int channel)
{
    std::uint32_t bits = info.bits[channel];
    if (bits == 0)
        return 0;
    // In 64 bits: a 32-bit channel's top is 2^32 - 1, and its values times
    // 255 do not fit 32 bits.
    const std::uint64_t value = (pixel & info.mask[channel]) >> info.shift[channel];
    const std::uint64_t top = (std::uint64_t(1) << bits) - 1;
    return std::uint8_t((value * 255 + top / 2) / top);
}

void ConvertRow(const std::uint8_t* in, std::uint8_t* out, int width, const PixelFormatInfo& info)
{
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = 0;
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

// Unsigned channels of 8 to 32 bits a pixel are scaled to 8 bits as they
// are read; everything else is converted first.
bool WritesDirectly(const PixelFormatInfo& info)
{
    return info.channelKind == ChannelKinds::Unsigned && !info.indexed && info.bitsPerPixel >= 8 &&
        info.bitsPerPixel <= 32;
}

// Where libpng's bytes go, and why encoding stopped when it was not a
// failed write (AtomicFile says why for those).
struct PngOutput {
    AtomicFile* file = nullptr;
    std::string message;
};

void WriteBytes(png_structp png, png_bytep bytes, png_size_t length)
{
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (!output->file->Write(bytes, length))
        png_error(png, "write error");
}

// The file is flushed once, when it is committed.
void FlushBytes(png_structp) { }

// libpng's errors end the encoding (it must not return); the message is
// printed with the file's name instead of on its own.
[[noreturn]] void StopOnError(png_structp png, png_const_charp message)
{
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    if (output->message.empty())
        output->message = message;
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) { }

// Encodes the image into the output as an 8-bit RGB PNG; false when
// libpng or a write failed. The output lives in the caller's frame, so
// that what the callbacks record survives the jump out of libpng.
bool EncodePng(const C_Image& image, const PixelFormatInfo& info, PngOutput& output)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, StopOnError, IgnoreWarning);
    png_infop pngInfo = png ? png_create_info_struct(png) : nullptr;
    std::vector<std::uint8_t> row(std::size_t(image.width) * 3);
    bool encoded = false;
    if (pngInfo != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &output, WriteBytes, FlushBytes);
        png_set_IHDR(png, pngInfo, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, pngInfo);
        for (int y = 0; y < image.height; ++y) {
            int stored = image.bottomUp ? image.height - 1 - y : y;
            ConvertRow(image.pixels + std::ptrdiff_t(stored) * image.pitch, row.data(), image.width,
                       info);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        encoded = true;
    }
    if (pngInfo == nullptr && output.message.empty())
        output.message = "libpng cannot start";
    png_destroy_write_struct(&png, pngInfo ? &pngInfo : nullptr);
    return encoded;
}

} // namespace

bool WritePng(const C_Image& image, const char* path)
{
    PixelFormatInfo info;
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        !GetPixelFormatInfo(image.format, &info) || image.format == PixelFormats::None) {
        std::fprintf(stderr, "%s: the image has no pixels in a format PNG can take\n", path);
        return false;
    }
    if (!WritesDirectly(info)) {
        // Through the framework's conversion, into 8-bit channels the writer
        // takes as they are: grey stays one channel, the rest becomes colour.
        C_Image converted;
        const PixelFormat target =
            info.channelCount == 1 && !info.indexed ? PixelFormats::Grey8 : PixelFormats::Argb8888;
        if (!ConvertToNewImage(target, &converted, &image)) {
            std::fprintf(stderr, "%s: the image cannot be converted for PNG\n", path);
            return false;
        }
        converted.bottomUp = image.bottomUp;
        return WritePng(converted, path);
    }
    AtomicFile file(path);
    if (!file.IsOpen()) {
        std::fprintf(stderr, "%s: %s\n", path, file.Problem().c_str());
        return false;
    }
    PngOutput output;
    output.file = &file;
    if (!EncodePng(image, info, output)) {
        file.Discard();
        if (!file.Problem().empty())
            std::fprintf(stderr, "%s: %s\n", path, file.Problem().c_str());
        else
            std::fprintf(stderr, "%s: writing the PNG failed: %s\n", path, output.message.c_str());
        return false;
    }
    if (!file.Commit()) {
        std::fprintf(stderr, "%s: %s\n", path, file.Problem().c_str());
        return false;
    }
    return true;
}

bool WritePng(const C_Surface& surface, const char* path, std::uint32_t channel)
{
    const C_Image* image = surface.FindImage(channel);
    if (image == nullptr) {
        std::fprintf(stderr, "%s: the surface has no image in channel %u\n", path,
                     unsigned(channel));
        return false;
    }
    return WritePng(*image, path);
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
    if (std::int64_t(image.width) * image.height > MaxPngPixels || image.width == 0 ||
        image.height == 0) {
        std::fprintf(stderr, "%s: %u x %u pixels is not a size this reader takes\n", path,
                     image.width, image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "%s: reading the PNG failed: %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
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
