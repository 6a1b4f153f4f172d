// Private to the bump-map effect: the lighting routines of Relight, one
// plain, one vectorised for channels of up to 8 bits, and, on x86, 256- and
// 512-bit forms for channels that are whole bytes. All give the same
// pixels. A routine is chosen once per call and lights every row, so that
// its constants are set up once.
#pragma once

#include <cstddef>
#include <cstdint>

struct LightVectors;
struct PixelFormatInfo;

// `height` rows of `width` 32-bit normal pixels and the lit pixels they
// give, each row `pitch` bytes after the one before.
struct MapRows {
    const std::uint8_t* normals = nullptr;
    std::ptrdiff_t normalPitch = 0;
    std::uint8_t* lit = nullptr;
    std::ptrdiff_t litPitch = 0;
    int width = 0;
    int height = 0;
};

// Lights the rows with the normal map's channel layout.
using LightRows = void (*)(const MapRows& rows, const LightVectors& lights,
                           const PixelFormatInfo& info);

void LightRowsPlain(const MapRows& rows, const LightVectors& lights, const PixelFormatInfo& info);
// The same for layouts whose red, green and blue are at most 8 bits wide
// and lights within +-256; the per-pixel products are taken in 16-bit
// lanes, eight pixels at a time (SSE2).
void LightRowsNarrow(const MapRows& rows, const LightVectors& lights, const PixelFormatInfo& info);

// Where the processor runs the 256-bit (AVX2) and 512-bit (AVX-512BW)
// forms, looked up once at start-up; clearing one keeps to the narrower
// forms, which give the same pixels.
extern bool UseAvx2LightRows;
extern bool UseAvx512LightRows;

// The wide form for a layout whose red, green and blue are whole bytes, on
// 512-bit vectors when avx512 is set, else on 256-bit ones; none for other
// layouts or builds without them. The caller checks that the processor
// has the instructions and that the lights fit the narrow rows.
LightRows SelectLightRowsWide(const PixelFormatInfo& info, bool avx512);

// The fastest routine that gives the plain routine's pixels for the layout
// and the lights on this processor.
LightRows ChooseLightRows(const PixelFormatInfo& info, const LightVectors& lights);
