// Writing images as PNG files, for the capture tool, the screenshots and
// the pictures tests leave behind when a golden image differs.
#pragma once

class C_Image;

// Writes an image of an unsigned 8- to 32-bit format (channels scaled to
// 8 bits, single-channel formats as grey) as an 8-bit RGB PNG; honours
// bottomUp. False, with a message on stderr, when the format does not fit
// or the file cannot be written.
bool WritePng(const C_Image& image, const char* path);
