#include "tools/pack/PackPictures.h"

#include <filesystem>
#include <vector>

#include "image/ConvertImage.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "png/PngFile.h"

namespace {

// Format 24 holds alpha in the top byte of a 32-bit pixel, red, green and
// blue below it: a picture's 0x00RRGGBB words with that byte set.
constexpr PixelFormat PictureFormat = 24;
constexpr std::uint32_t Opaque = 0xFF000000u;

} // namespace

PictureReader ReadPicturesFrom(const std::string& folder)
{
    return [folder](const std::string& name, C_Image& image, std::string& problem) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        RgbPicture picture;
        // ReadPng names the file and the reason on standard error.
        if (!ReadPng(path.c_str(), picture)) {
            problem = "cannot read the PNG file " + path.string();
            return false;
        }
        if (picture.width != image.width || picture.height != image.height) {
            problem = "expected a picture of " + std::to_string(image.width) + " x " +
                std::to_string(image.height) +
                " pixels, as the image's width and height say, "
                "found " +
                path.string() + " of " + std::to_string(picture.width) + " x " +
                std::to_string(picture.height);
            return false;
        }
        std::vector<std::uint32_t> pixels(picture.pixels);
        for (std::uint32_t& pixel : pixels)
            pixel |= Opaque;
        C_Image source;
        if (!WrapImageMemory(&source, picture.width, picture.width * 4, picture.height,
                             PictureFormat, PixelFormats::None, pixels.data()) ||
            !ConvertImage(&image, &source)) {
            problem = "cannot convert " + path.string() + " to pixel format " +
                std::to_string(image.format);
            return false;
        }
        return true;
    };
}
