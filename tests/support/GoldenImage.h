// Comparing a frame with its golden image, and the checksum of the data
// files the goldens were made with. Shared by the gallery's golden tests,
// the examples' checks and the tests of the comparison itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png/PngFile.h"

// What a comparison found: whether the pictures match and, when they do
// not, why, with the first differing pixel in reading order.
struct GoldenComparison {
    bool same = false;
    std::string problem;
    std::int32_t firstX = -1;
    std::int32_t firstY = -1;
    std::int64_t differing = 0;
    // Differing pixels red over a faded copy of the golden picture (the
    // frame's own size when the sizes differ).
    RgbPicture difference;
};

GoldenComparison CompareWithGolden(const RgbPicture& frame, const RgbPicture& golden);

// FNV-1a over the bytes of the files in order, each preceded by its name;
// a missing file counts as the text "missing". Printed as 16 hex digits.
std::string ChecksumOfFiles(const std::string& directory, const std::vector<std::string>& files);
