// The bump-map effect: a lens-shaped height map, the normal map derived
// from it by central differences, and the lit image computed from the
// normals and two moving lights. The operations work directly on the
// images' pixel memory and do nothing when an image is missing or its
// format does not fit; the single-precision roundings are part of the
// result.
#pragma once

class C_Image;

// Fills a PixelFormat 6 (8-bit) or 7 (16-bit) image with a spherical cap
// centred at (256, 256).
void BuildHeightMap(C_Image* heightImage);

// Writes the normal of every inner height sample, one pixel up and left,
// into a 32-bit image at least as large as the height map. The last two
// rows and columns of the normal map are not written.
void BuildNormalMap(const C_Image* heightImage, C_Image* normalImage);

// The two light directions at a time, as integer vectors scaled by 256.
struct LightVectors {
    int light1[3];
    int light2[3];
};
LightVectors LightsAt(double elapsedTime);

// Re-creates litImage in the normal map's size and format, then writes the
// two lights' intensities: red light 1, green light 2, blue light 2 / 64.
void Relight(const C_Image* normalImage, C_Image* litImage, double elapsedTime);
