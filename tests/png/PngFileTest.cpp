// Reading PNG files back: a written picture reads back pixel for pixel,
// and files that are missing, cut short, not PNG at all, or declare a size
// beyond the reader's limit fail cleanly with an empty picture. A write
// that fails part of the way leaves no partial file under the name. Images
// of every pixel format save, and surfaces save the channel asked for.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "image/ImageFill.h"
#include "image/PixelFormat.h"
#include "png/PngFile.h"
#include "render/Surface.h"

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + "/velmora-png-" + name; }

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

RgbPicture Sample()
{
    RgbPicture picture;
    picture.width = 5;
    picture.height = 3;
    for (std::uint32_t i = 0; i < 15; ++i)
        picture.pixels.push_back(i * 0x110d07u & 0xFFFFFF);
    return picture;
}

void PutBigEndian(std::vector<char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char(value >> (24 - 8 * i));
}

} // namespace

TEST(PngFile, AWrittenPictureReadsBackPixelForPixel)
{
    const std::string path = TempPath("round.png");
    const RgbPicture written = Sample();
    ASSERT_TRUE(WritePng(written, path.c_str()));
    RgbPicture read;
    ASSERT_TRUE(ReadPng(path.c_str(), read));
    EXPECT_EQ(read.width, 5);
    EXPECT_EQ(read.height, 3);
    EXPECT_EQ(read.pixels, written.pixels);
}

TEST(PngFile, BadFilesFailWithAnEmptyPicture)
{
    const std::string good = TempPath("good.png");
    ASSERT_TRUE(WritePng(Sample(), good.c_str()));
    const std::vector<char> bytes = ReadBytes(good);
    ASSERT_GT(bytes.size(), 33u);

    // The header's width and height (IHDR data starts at byte 16) set to
    // 100000 x 100000, with the chunk's checksum made right again.
    std::vector<char> huge = bytes;
    PutBigEndian(huge, 16, 100000);
    PutBigEndian(huge, 20, 100000);
    PutBigEndian(huge, 29,
                 std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17)));
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    const Case cases[] = {
        {"cut after the header", std::vector<char>(bytes.begin(), bytes.begin() + 40)},
        {"cut in the pixel data", std::vector<char>(bytes.begin(), bytes.end() - 20)},
        {"not a PNG", std::vector<char>{'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"empty", {}},
        {"ten billion pixels declared", huge},
    };
    for (const Case& bad : cases) {
        const std::string path = TempPath("bad.png");
        WriteBytes(path, bad.bytes);
        RgbPicture picture;
        picture.width = 9;
        EXPECT_FALSE(ReadPng(path.c_str(), picture)) << bad.name;
        EXPECT_EQ(picture.width, 0) << bad.name;
        EXPECT_TRUE(picture.pixels.empty()) << bad.name;
    }
    RgbPicture missing;
    EXPECT_FALSE(ReadPng(TempPath("no-such-file.png").c_str(), missing));
}

// A picture of 64 KiB of noise, written where files stop growing at 8 KiB
// (as on a disk that fills up): the write fails saying why, and neither a
// cut-off picture nor a temporary file is left; a picture already under
// the name stays whole.
TEST(PngFile, AWriteThatFailsPartWayLeavesNoPartialFile)
{
    const std::filesystem::path folder = TempPath("full");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    RgbPicture noise;
    noise.width = noise.height = 128;
    std::uint32_t state = 1;
    for (int i = 0; i < 128 * 128; ++i)
        noise.pixels.push_back((state = state * 1664525u + 1013904223u) >> 8);
    const std::string fresh = (folder / "fresh.png").string();
    const std::string kept = (folder / "kept.png").string();
    ASSERT_TRUE(WritePng(Sample(), kept.c_str()));
    const std::vector<char> keptBytes = ReadBytes(kept);
    {
        FileSizeLimit limit(8192);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(WritePng(noise, fresh.c_str()));
        EXPECT_FALSE(WritePng(noise, kept.c_str()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(fresh + ": cannot be written: File too large"), std::string::npos)
            << said;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.png"});
    EXPECT_EQ(ReadBytes(kept), keptBytes);
    std::filesystem::remove_all(folder);
}

namespace {

// The one colour of a saved picture, or 0xFF000000 when its pixels differ.
std::uint32_t SavedColour(const C_Image& image, const std::string& path)
{
    if (!WritePng(image, path.c_str()))
        return 0xFF000001;
    RgbPicture read;
    if (!ReadPng(path.c_str(), read) || read.width != image.width || read.height != image.height)
        return 0xFF000002;
    for (std::uint32_t pixel : read.pixels)
        if (pixel != read.pixels[0])
            return 0xFF000000;
    return read.pixels[0];
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (difference > tolerance || difference < -tolerance)
            return false;
    }
    return true;
}

} // namespace

// Every format of the table saves; the formats whose channels fill as the
// colour (all but the 1- to 4-bit and palette layouts, and the 64-bit
// floats the fill leaves alone) read back as the colour: the direct
// formats scaled, the others through the conversion, single channels grey.
TEST(PngFile, ImagesOfEveryFormatSaveAsTheirColour)
{
    const C_Color colour(0.2f, 0.6f, 1.0f, 1.0f);
    const std::string path = TempPath("format.png");
    for (const PixelFormatInfo& info : PixelFormatTable) {
        C_Image image;
        ASSERT_TRUE(CreateImage(&image, 3, 2, info.format, PixelFormats::None)) << info.format;
        std::memset(image.pixels, 0, image.pixelBytes);
        ASSERT_TRUE(FillImage(colour, &image)) << info.format;
        const std::uint32_t saved = SavedColour(image, path);
        ASSERT_EQ(saved >> 24, 0u) << "format " << info.format << " did not save whole";
        std::uint32_t smallest = 32;
        for (int k = 0; k < info.channelCount; ++k)
            smallest = std::min(smallest, info.bits[k]);
        const bool filled = info.channelKind == ChannelKinds::Float32 ||
            (info.channelKind == ChannelKinds::Unsigned && !info.indexed && smallest >= 5);
        if (!filled)
            continue;
        const std::uint32_t expected = info.channelCount == 1 ? 0x333333 : 0x3399FF;
        EXPECT_TRUE(Near(saved, expected, 5))
            << "format " << info.format << ": " << std::hex << saved;
    }
}

TEST(PngFile, PaletteImagesSaveTheirEntriesAndBottomUpImagesTurnRightWayUp)
{
    const std::string path = TempPath("palette.png");
    C_Image indexed;
    ASSERT_TRUE(CreateImage(&indexed, 3, 2, PixelFormats::Index8, PixelFormats::Rgb888));
    std::memset(indexed.pixels, 5, indexed.pixelBytes);
    const std::uint8_t blueGreenRed[3] = {0x30, 0x20, 0x10};
    std::memcpy(indexed.palette + 3 * 5, blueGreenRed, 3);
    EXPECT_EQ(SavedColour(indexed, path), 0x102030u);

    // Two rows stored bottom row first: the top of the picture is row 1.
    std::uint32_t rows[2] = {0x00000010, 0x00FF0000};
    C_Image upsideDown;
    ASSERT_TRUE(WrapImageMemory(&upsideDown, 1, 4, 2, PixelFormats::Argb8888, PixelFormats::None,
                                rows));
    upsideDown.bottomUp = 1;
    ASSERT_TRUE(WritePng(upsideDown, path.c_str()));
    RgbPicture read;
    ASSERT_TRUE(ReadPng(path.c_str(), read));
    EXPECT_EQ(read.pixels, (std::vector<std::uint32_t>{0xFF0000, 0x000010}));
}

TEST(PngFile, SurfacesSaveTheChannelAskedForAndNameAMissingOne)
{
    const std::string path = TempPath("surface.png");
    auto* colourImage = new C_Image();
    auto* alphaImage = new C_Image();
    ASSERT_TRUE(CreateImage(colourImage, 4, 4, PixelFormats::Argb8888, PixelFormats::None));
    ASSERT_TRUE(CreateImage(alphaImage, 4, 4, PixelFormats::Grey8, PixelFormats::None));
    FillImage(C_Color(0, 1.0f, 0, 1.0f), colourImage);
    FillImage(C_Color(0.5f, 0, 0, 1.0f), alphaImage);
    C_Surface surface;
    surface.SetChannelImage(colourImage, ChannelIds::Colour);
    surface.SetChannelImage(alphaImage, ChannelIds::Alpha);
    RgbPicture read;
    ASSERT_TRUE(WritePng(surface, path.c_str()));
    ASSERT_TRUE(ReadPng(path.c_str(), read));
    EXPECT_EQ(read.pixels[0], 0x00FF00u);
    ASSERT_TRUE(WritePng(surface, path.c_str(), ChannelIds::Alpha));
    ASSERT_TRUE(ReadPng(path.c_str(), read));
    EXPECT_TRUE(Near(read.pixels[0], 0x808080, 1)) << std::hex << read.pixels[0];

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(WritePng(surface, path.c_str(), 7));
    EXPECT_FALSE(WritePng(C_Surface(), path.c_str()));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path + ": the surface has no image in channel 7"), std::string::npos)
        << said;
}
