#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "demo/BumpMap.h"
#include "demo/RelightRows.h"
#include "image/Image.h"
#include "image/PixelFormat.h"

namespace {

std::uint32_t Pixel32(const C_Image& image, int x, int y)
{
    std::uint32_t value;
    std::memcpy(&value, image.pixels + y * image.pitch + 4 * x, 4);
    return value;
}

std::uint16_t Sample16(const C_Image& image, int x, int y)
{
    std::uint16_t value;
    std::memcpy(&value, image.pixels + y * image.pitch + 2 * x, 2);
    return value;
}

struct Maps {
    C_Image height, normal, lit;
    explicit Maps(PixelFormat heightFormat, int size = 512)
    {
        EXPECT_TRUE(CreateImage(&height, size, size, heightFormat, PixelFormats::None));
        EXPECT_TRUE(CreateImage(&normal, size, size, PixelFormats::Rgba8888, PixelFormats::None));
        std::memset(normal.pixels, 0xEE, normal.pixelBytes);
        BuildHeightMap(&height);
        BuildNormalMap(&height, &normal);
    }
};

} // namespace

TEST(BumpMap, HeightMapCentreAndCorners)
{
    Maps low(PixelFormats::Grey8), high(PixelFormats::Grey16);
    EXPECT_EQ(low.height.pixels[256 * low.height.pitch + 256], 255);
    EXPECT_EQ(low.height.pixels[0], 22);
    EXPECT_EQ(low.height.pixels[511 * low.height.pitch + 511], 22);
    EXPECT_EQ(Sample16(high.height, 256, 256), 65535);
    EXPECT_EQ(Sample16(high.height, 0, 0), 5786);
    EXPECT_EQ(Sample16(high.height, 511, 0), 5786);
    // Worked by hand: (300, 256) is 44 from the centre, r = 48.4000015,
    // sqrt(65536 - r^2) = 251.383 -> 251 and trunc(64354.06) = 64354.
    EXPECT_EQ(low.height.pixels[256 * low.height.pitch + 300], 251);
    EXPECT_EQ(Sample16(high.height, 300, 256), 64354);
    // 99 and 101 from the centre: 231 and 230, or 59310 and 59042.
    EXPECT_EQ(low.height.pixels[256 * low.height.pitch + 355], 231);
    EXPECT_EQ(low.height.pixels[256 * low.height.pitch + 357], 230);
    EXPECT_EQ(Sample16(high.height, 355, 256), 59310);
    EXPECT_EQ(Sample16(high.height, 357, 256), 59042);
}

TEST(BumpMap, NormalMapIsFlatOutsideTheLensAndOffsetByOne)
{
    Maps low(PixelFormats::Grey8), high(PixelFormats::Grey16);
    EXPECT_EQ(Pixel32(low.normal, 0, 0), 0x7F7FFF00u);
    EXPECT_EQ(Pixel32(low.normal, 509, 509), 0x7F7FFF00u);
    // The last two rows and columns are never written.
    EXPECT_EQ(Pixel32(low.normal, 510, 0), 0xEEEEEEEEu);
    EXPECT_EQ(Pixel32(low.normal, 0, 511), 0xEEEEEEEEu);
    // Normal at height (356, 256), written at (355, 255). 8-bit: gx = 231 -
    // 230 = 1, gy = 0, n = 1/sqrt(2): red trunc(127 + 90.51) = 217, green
    // 127, blue 217. 16-bit: gx = (59310 - 59042) / 256 = 1.046875, n =
    // 0.690732: red trunc(219.558) = 219, blue trunc(215.414) = 215.
    EXPECT_EQ(Pixel32(low.normal, 355, 255), 0xD97FD900u);
    EXPECT_EQ(Pixel32(high.normal, 355, 255), 0xDB7FD700u);
}

TEST(BumpMap, HeightMapsNarrowerThanThreeGiveNoNormals)
{
    C_Image height, normal;
    CreateImage(&height, 2, 8, PixelFormats::Grey8, PixelFormats::None);
    CreateImage(&normal, 8, 8, PixelFormats::Rgba8888, PixelFormats::None);
    std::memset(normal.pixels, 0xEE, normal.pixelBytes);
    BuildHeightMap(&height);
    BuildNormalMap(&height, &normal);
    for (std::uint32_t i = 0; i < normal.pixelBytes; ++i)
        ASSERT_EQ(normal.pixels[i], 0xEE);
}

TEST(BumpMap, LightsAtTimeZeroAndTheFlatIntensity)
{
    LightVectors lights = LightsAt(0);
    EXPECT_EQ(lights.light1[0], 181);
    EXPECT_EQ(lights.light1[1], 0);
    EXPECT_EQ(lights.light1[2], 181);
    EXPECT_EQ(lights.light2[0], 181);
    EXPECT_EQ(lights.light2[2], 181);

    Maps low(PixelFormats::Grey8);
    Relight(&low.normal, &low.lit, 0);
    // Flat normal (127, 127, 255): i = (254 * 181 >> 8) + (-2 * 181 >> 8)
    // = 179 - 2 = 177 for both lights; blue is 177 >> 6 = 2.
    EXPECT_EQ(Pixel32(low.lit, 0, 0), 0xB1B10200u);
}

TEST(BumpMap, LightsMoveWithTime)
{
    // t = 1: light 1 = normalise(cos(pi/2), sin(0.3 pi), 1) = (~0, 0.80902, 1)
    // / 1.28620 -> (0, 161, 199); light 2 = (cos(pi/4), sin(0.59 pi), 1) =
    // (0.70711, 0.96029, 1) / 1.55609 -> (116, 157, 164).
    LightVectors lights = LightsAt(1);
    EXPECT_EQ(lights.light1[0], 0);
    EXPECT_EQ(lights.light1[1], 161);
    EXPECT_EQ(lights.light1[2], 199);
    EXPECT_EQ(lights.light2[0], 116);
    EXPECT_EQ(lights.light2[1], 157);
    EXPECT_EQ(lights.light2[2], 164);

    // A normal pixel of red 0, green 255, blue 128 gives n = (-256, 254, 0):
    // i1 = (0) + (254 * 161 >> 8 = 159) + (-256 * 0 >> 8 = 0) = 159;
    // i2 = 0 + (254 * 157 >> 8 = 155) + (-256 * 116 >> 8 = -116) = 39.
    C_Image normal, lit;
    CreateImage(&normal, 1, 1, PixelFormats::Rgba8888, PixelFormats::None);
    std::uint32_t pixel = 0x00FF8000u;
    std::memcpy(normal.pixels, &pixel, 4);
    Relight(&normal, &lit, 1);
    EXPECT_EQ(Pixel32(lit, 0, 0), (39u >> 6) << 8 | 39u << 16 | 159u << 24);
}

TEST(BumpMap, RelightOfANon32BitNormalMapOnlyRecreatesTheLitImage)
{
    C_Image normal, lit;
    CreateImage(&normal, 4, 4, PixelFormats::Rgb565, PixelFormats::None);
    Relight(&normal, &lit, 0);
    EXPECT_EQ(lit.width, 4);
    EXPECT_EQ(lit.format, PixelFormats::Rgb565);
    C_Image empty;
    Relight(nullptr, &lit, 0);
    BuildHeightMap(&empty);
}

// Lights `height` rows of `width` pixels with the routine; the rows are
// apart by more than their width, so a routine that reads or writes past
// a row's end, or mixes up the rows, shows.
std::vector<std::uint32_t> LightWith(LightRows routine, const std::vector<std::uint32_t>& normals,
                                     int width, int height, const LightVectors& lights,
                                     const PixelFormatInfo& info)
{
    const int stride = width + 3;
    std::vector<std::uint32_t> lit(std::size_t(stride) * height, 0xDEADBEEF);
    MapRows rows;
    rows.normals = reinterpret_cast<const std::uint8_t*>(normals.data());
    rows.normalPitch = std::ptrdiff_t(stride) * 4;
    rows.lit = reinterpret_cast<std::uint8_t*>(lit.data());
    rows.litPitch = std::ptrdiff_t(stride) * 4;
    rows.width = width;
    rows.height = height;
    routine(rows, lights, info);
    return lit;
}

TEST(BumpMap, VectorisedRowsMatchThePlainOnes)
{
    // Random normals in every 32-bit layout with 8-bit channels, widths
    // around each form's step (8, 16 and 32 pixels) for the tails, three
    // rows, and light vectors up to the extremes of +-256. Every form the
    // processor runs is compared with the plain routine, pixel for pixel.
    struct Form {
        const char* name;
        LightRows rows;
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> component(-256, 256);
    for (PixelFormat format : {23, 24, 38, 39}) {
        PixelFormatInfo info;
        ASSERT_TRUE(GetPixelFormatInfo(format, &info));
        std::vector<Form> forms = {{"narrow", LightRowsNarrow}};
        if (UseAvx2LightRows) {
            forms.push_back({"256-bit", SelectLightRowsWide(info, false)});
            ASSERT_NE(forms.back().rows, nullptr) << "format " << format;
        }
        if (UseAvx512LightRows)
            forms.push_back({"512-bit", SelectLightRowsWide(info, true)});
        for (int width : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 37, 77, 512}) {
            const int height = 3;
            std::vector<std::uint32_t> normals(std::size_t(width + 3) * height);
            for (auto& p : normals)
                p = random();
            LightVectors lights{{component(random), component(random), component(random)},
                                {component(random), component(random), 256}};
            if (width == 37)
                lights = LightVectors{{-256, -256, -256}, {256, 256, 256}};
            if (width == 33)
                lights = LightVectors{{256, 256, 256}, {-256, -256, -256}};
            const auto plain = LightWith(LightRowsPlain, normals, width, height, lights, info);
            for (const Form& form : forms)
                EXPECT_EQ(LightWith(form.rows, normals, width, height, lights, info), plain)
                    << form.name << ", format " << format << ", width " << width;
        }
    }
}

TEST(BumpMap, OnlyWholeByteChannelsTakeTheWideRows)
{
    // A layout with 5-bit channels keeps to the narrow rows; lights beyond
    // +-256 keep to the plain one.
    PixelFormatInfo info;
    ASSERT_TRUE(GetPixelFormatInfo(PixelFormats::Rgba8888, &info));
    PixelFormatInfo narrow = info;
    for (int c = 0; c < 3; ++c) {
        narrow.bits[c] = 5;
        narrow.mask[c] = 0x1Fu << narrow.shift[c];
    }
    EXPECT_EQ(SelectLightRowsWide(narrow, false), nullptr);
    EXPECT_EQ(SelectLightRowsWide(narrow, true), nullptr);
    const LightVectors lights{{181, 0, 181}, {181, 0, 181}};
    EXPECT_EQ(ChooseLightRows(narrow, lights), LightRows(LightRowsNarrow));
    EXPECT_EQ(ChooseLightRows(info, LightVectors{{300, 0, 0}, {0, 0, 0}}),
              LightRows(LightRowsPlain));
    if (UseAvx2LightRows) {
        EXPECT_EQ(ChooseLightRows(info, lights), SelectLightRowsWide(info, UseAvx512LightRows));
    }
}
