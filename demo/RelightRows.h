// Private to the bump-map effect: the per-row lighting routines of Relight,
// one plain and one vectorised for channels of up to 8 bits. Both give the
// same pixels.
#pragma once

#include <cstdint>

struct LightVectors;
struct PixelFormatInfo;

// Lights one row of 32-bit normal pixels into 32-bit lit pixels with the
// normal map's channel layout.
void LightRowPlain(const std::uint32_t* in, std::uint32_t* out, int width,
                   const LightVectors& lights, const PixelFormatInfo& info);
// The same for layouts whose red, green and blue are at most 8 bits wide;
// the per-pixel products are taken in 16-bit lanes, eight pixels at a time.
void LightRowNarrow(const std::uint32_t* in, std::uint32_t* out, int width,
                    const LightVectors& lights, const PixelFormatInfo& info);
