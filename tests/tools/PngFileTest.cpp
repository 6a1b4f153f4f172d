// Reading PNG files back: a written picture reads back pixel for pixel,
// and files that are missing, cut short, not PNG at all, or declare a size
// beyond the reader's limit fail cleanly with an empty picture. A write
// that fails part of the way leaves no partial file under the name.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "tools/common/PngFile.h"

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
