// PNG files for programs on the framework: saving any image, or any channel
// of a surface, as a picture to look at, and reading pictures back (the
// golden images tests compare frames with). This is the framework's
// optional PNG component, velmora_png (Velmora::png in the installed
// package): the only part that links libpng. Files are written atomically
// (AtomicFile). Any thread may call these on images it alone uses.
#pragma once

#include <cstdint>
#include <vector>

#include "render/Channel.h"

class C_Image;
class C_Surface;

// An 8-bit RGB picture read back from a file: rows top first, one
// 0x00RRGGBB word a pixel (the layout of the in-memory backend's client
// areas).
struct RgbPicture {
    // In pixels; 0 for a picture that could not be read.
    std::int32_t width = 0;
    // In pixels.
    std::int32_t height = 0;
    // width x height words, row after row.
    std::vector<std::uint32_t> pixels;
};

// The largest picture ReadPng accepts, in pixels: a file cannot make the
// reader allocate more than this whatever its header says.
inline constexpr std::int64_t MaxPngPixels = std::int64_t(1) << 24;

// Saves an image of any pixel format as an 8-bit RGB PNG, rows top first
// (a bottomUp image is turned the right way up). Unsigned formats of 8 to
// 32 bits are written directly, each channel scaled to 8 bits; every other
// format (palette indices, 1 to 4 bits, 16-bit channels of the 48- and
// 64-bit layouts, floats) is first converted as the graphics API converts
// images for drawing. Formats of one channel come out grey; alpha is
// dropped. The file shows under its name only once it is whole: a failed
// write leaves nothing new there. False, with a message on standard error
// that names the file and the reason, when the image has no pixels, its
// format is unrecognised or the file cannot be written.
bool WritePng(const C_Image& image, const char* path);

// Saves the image a surface files under a channel id (ChannelIds::Colour,
// the default, or ChannelIds::Alpha, which comes out grey) as WritePng of
// the image does. The frame a graphics API draws is channel 1 of its
// GetSurface(). False, with a message, when the surface has no such
// channel or the image cannot be saved.
bool WritePng(const C_Surface& surface, const char* path,
              std::uint32_t channel = ChannelIds::Colour);

// Reads any PNG file as 8-bit RGB (alpha dropped, palettes and grey
// expanded). False, with a message on stderr, when the file cannot be
// read, is not a whole PNG, or is larger than MaxPngPixels; the picture is
// then empty.
bool ReadPng(const char* path, RgbPicture& picture);

// Writes a picture as an 8-bit RGB PNG, as the image WritePng does; false
// (with a message) on failure.
bool WritePng(const RgbPicture& picture, const char* path);
