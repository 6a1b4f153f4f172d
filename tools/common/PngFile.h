// Writing and reading PNG files: for the capture tool, the screenshots,
// the golden images tests compare frames with, and the pictures they leave
// behind when a frame differs.
#pragma once

#include <cstdint>
#include <vector>

class C_Image;

// An 8-bit RGB picture read back from a file: rows top first, one
// 0x00RRGGBB word a pixel (the layout of the in-memory backend's client
// areas).
struct RgbPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// The largest picture ReadPng accepts, in pixels: a file cannot make the
// reader allocate more than this whatever its header says.
inline constexpr std::int64_t MaxPngPixels = std::int64_t(1) << 24;

// Writes an image of an unsigned 8- to 32-bit format (channels scaled to
// 8 bits, single-channel formats as grey) as an 8-bit RGB PNG; honours
// bottomUp. The file shows under its name only once it is whole
// (AtomicFile): a failed write leaves nothing new there. False, with a
// message on stderr that names the file and the reason, when the format
// does not fit or the file cannot be written.
bool WritePng(const C_Image& image, const char* path);

// Reads any PNG file as 8-bit RGB (alpha dropped, palettes and grey
// expanded). False, with a message on stderr, when the file cannot be
// read, is not a whole PNG, or is larger than MaxPngPixels; the picture is
// then empty.
bool ReadPng(const char* path, RgbPicture& picture);

// Writes a picture as an 8-bit RGB PNG, as the image WritePng does; false
// (with a message) on failure.
bool WritePng(const RgbPicture& picture, const char* path);
