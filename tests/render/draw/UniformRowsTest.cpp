// Stretched draws whose source rows each hold one value: replayed by the
// framed images' memo, their rows are drawn from that value and give every
// byte the general routine gives; rows that do not hold one value (then or
// since) take the general routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "render/draw/DrawTestSupport.h"
#include "render/draw/FramedImage.h"
#include "render/draw/FramedImageMemo.h"
#include "render/draw/UniformRows.h"
#include "render/draw/WideSamplers.h"

namespace {

constexpr int SourceWidth = 13, SourceHeight = 9;
constexpr int TargetWidth = 45, TargetHeight = 35;

// Per source row a pixel (every byte, the one outside the colour too) and
// an alpha covering 0, 255 and values between, some rounding to 0 or 255
// at the opacities drawn.
std::uint32_t RowPixel(int y) { return 0x3A5C7E90u * std::uint32_t(y + 1) ^ 0x1F2E3D4Cu; }
constexpr std::uint8_t RowAlpha[SourceHeight] = {255, 0, 128, 37, 255, 200, 1, 254, 255};

void FillUniform(TestSource& source)
{
    for (int y = 0; y < SourceHeight; ++y)
        for (int x = 0; x < SourceWidth; ++x) {
            SetPixel(*source.colour, x, y, RowPixel(y));
            SetPixel(*source.alpha, x, y, RowAlpha[y]);
        }
}

// What differs from uniform rows, if anything.
enum class Flaw { None, Pixel, Alpha, LastColumnPixel };

void Spoil(TestSource& source, Flaw flaw)
{
    switch (flaw) {
    case Flaw::None: break;
    case Flaw::Pixel: SetPixel(*source.colour, 6, 4, RowPixel(4) ^ 0x00000100u); break;
    case Flaw::Alpha: SetPixel(*source.alpha, 3, 5, 201); break;
    case Flaw::LastColumnPixel:
        SetPixel(*source.colour, SourceWidth - 1, 2, RowPixel(2) ^ 0x01000000u);
        break;
    }
}

// True when the flaw lies among the pixels the draw can read: the columns
// and rows of its source area (the first alone where it is narrower than
// a pixel).
bool ReadsFlaw(const C_Rect* sourceRect, Flaw flaw)
{
    int x = 0, y = 0;
    switch (flaw) {
    case Flaw::None: return false;
    case Flaw::Pixel: x = 6, y = 4; break;
    case Flaw::Alpha: x = 3, y = 5; break;
    case Flaw::LastColumnPixel: x = SourceWidth - 1, y = 2; break;
    }
    int x0 = 0, y0 = 0, x1 = SourceWidth, y1 = SourceHeight;
    if (sourceRect != nullptr) {
        x0 = int(sourceRect->x1), y0 = int(sourceRect->y1);
        x1 = std::max(int(sourceRect->x2), x0 + 1), y1 = std::max(int(sourceRect->y2), y0 + 1);
    }
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

void Paint(const TestTarget& target)
{
    for (int y = 0; y < TargetHeight; ++y)
        for (int x = 0; x < TargetWidth; ++x)
            SetPixel(target.Colour(), x, y, 0x9E3779B9u * std::uint32_t(y * TargetWidth + x + 1));
    if (target.surface->FindImage(ChannelIds::Alpha) != nullptr)
        for (int y = 0; y < TargetHeight; ++y)
            for (int x = 0; x < TargetWidth; ++x)
                SetPixel(target.Coverage(), x, y, std::uint32_t(x * 7 + y) & 0xFF);
}

// One stretched framed image.
struct Geometry {
    const char* name;
    C_Rect dest;
    bool hasSourceRect = false;
    C_Rect sourceRect;
    bool hasClip = false;
    C_Rect clip;
    bool mirrorX = false, mirrorY = false;
};

const C_Rect None;
const C_Rect Whole = AbsoluteRect(3, 2, 40, 31);
const Geometry Geometries[] = {
    {"enlarged, odd sizes", Whole, false, None, false, None, false, false},
    {"reduced", AbsoluteRect(5, 4, 10, 8), false, None, false, None, false, false},
    {"fractional corners", AbsoluteRect(1.5f, 2.25f, 37.75f, 30.5f), false, None, false, None,
     false, false},
    {"source rectangle", AbsoluteRect(2, 3, 43, 33), true, AbsoluteRect(2, 1, 11, 8), false, None,
     false, false},
    {"source narrower than a pixel", AbsoluteRect(2, 3, 19, 33), true,
     AbsoluteRect(4.25f, 1, 4.75f, 8), false, None, false, false},
    {"clipped on the left", Whole, false, None, true, AbsoluteRect(11, 0, 45, 35), false, false},
    {"clipped on the right", Whole, false, None, true, AbsoluteRect(0, 0, 28, 35), false, false},
    {"clipped at the top", Whole, false, None, true, AbsoluteRect(0, 9, 45, 35), false, false},
    {"clipped at the bottom", Whole, false, None, true, AbsoluteRect(0, 0, 45, 19), false, false},
    {"past the target's edges", AbsoluteRect(-7, -5, 52, 41), false, None, false, None, false,
     false},
    {"mirrored across", Whole, false, None, false, None, true, false},
    {"mirrored down", Whole, true, AbsoluteRect(1, 2, 12, 9), false, None, false, true},
};

// The source's and the target's formats: the first three keep red, green
// and blue in the same bytes, the last pair does not.
struct Formats {
    PixelFormat source, target;
};
const Formats FormatPairs[] = {{PixelFormats::Argb8888, PixelFormats::Argb8888},
                               {PixelFormats::Rgba8888, PixelFormats::Rgba8888},
                               {39, 39},
                               {PixelFormats::Argb8888, PixelFormats::Rgba8888}};

// The routine forms the processor runs: AVX-512, AVX2, SSE2 and scalar.
struct Forms {
    bool wide, avx2, avx512;
};

class UniformRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memo_ = UseFramedImageMemo;
        wide_ = UseWideRoutines;
        avx2_ = UseAvx2Routines;
        avx512_ = UseAvx512Routines;
        ThreadFramedImageMemo().Clear();
    }
    void TearDown() override
    {
        UseFramedImageMemo = memo_;
        UseWideRoutines = wide_;
        UseAvx2Routines = avx2_;
        UseAvx512Routines = avx512_;
        ThreadFramedImageMemo().Clear();
    }
    std::vector<Forms> AvailableForms() const
    {
        std::vector<Forms> forms{{false, false, false}, {true, false, false}};
        if (avx2_)
            forms.push_back({true, true, false});
        if (avx2_ && avx512_)
            forms.push_back({true, true, true});
        return forms;
    }

private:
    bool memo_ = true, wide_ = true, avx2_ = true, avx512_ = true;
};

std::vector<std::uint32_t> Draw(TestSource& source, TestTarget& target, const Geometry& g,
                                float opacity, bool memo)
{
    UseFramedImageMemo = memo;
    Paint(target);
    DrawParams params;
    params.opacity = opacity;
    params.mirrorX = g.mirrorX ? 1 : 0;
    params.mirrorY = g.mirrorY ? 1 : 0;
    DrawFramedImage(&source.surface, target.surface, g.hasSourceRect ? &g.sourceRect : nullptr,
                    nullptr, g.hasClip ? &g.clip : nullptr, C_Vector2D(), 0, &params, &g.dest);
    return target.Pixels();
}

// Every geometry, format pair, opacity, routine form and flaw: the
// recorded call and its replay give the bytes of the call drawn afresh,
// and the replay draws rows from their one value exactly where the source
// rows are uniform and the layouts match.
TEST_F(UniformRowsTest, ReplayedRowsGiveTheGeneralRoutinesBytes)
{
    const Flaw flaws[] = {Flaw::None, Flaw::Pixel, Flaw::Alpha, Flaw::LastColumnPixel};
    for (const Forms& forms : AvailableForms())
        for (const Formats& formats : FormatPairs)
            for (bool coverage : {false, true})
                for (float opacity : {1.0f, 0.6f, 2.5f})
                    for (Flaw flaw : flaws)
                        for (const Geometry& g : Geometries) {
                            SCOPED_TRACE(::testing::Message()
                                         << g.name << ", formats " << formats.source << " onto "
                                         << formats.target << (coverage ? " with coverage" : "")
                                         << ", opacity " << opacity << ", flaw " << int(flaw)
                                         << ", forms " << forms.wide << forms.avx2 << forms.avx512);
                            UseWideRoutines = forms.wide;
                            UseAvx2Routines = forms.avx2;
                            UseAvx512Routines = forms.avx512;
                            ThreadFramedImageMemo().Clear();
                            TestSource source(SourceWidth, SourceHeight, true, true);
                            source.colour->format = formats.source;
                            FillUniform(source);
                            Spoil(source, flaw);
                            TestTarget target(TargetWidth, TargetHeight, coverage, formats.target);
                            const auto fresh = Draw(source, target, g, opacity, false);
                            const auto recorded = Draw(source, target, g, opacity, true);
                            const std::uint64_t before = UniformRowsDrawn;
                            const auto replayed = Draw(source, target, g, opacity, true);
                            EXPECT_EQ(recorded, fresh);
                            EXPECT_EQ(replayed, fresh);
                            const bool taken = !coverage && formats.source == formats.target &&
                                !ReadsFlaw(g.hasSourceRect ? &g.sourceRect : nullptr, flaw);
                            EXPECT_EQ(UniformRowsDrawn != before, taken);
                        }
}

// A draw kept with uniform rows whose source pixels then change (the memo
// replays a change of pixels alone): the rows that no longer hold one value
// take the general routine, the others still come from their value, and
// every byte is the fresh draw's.
TEST_F(UniformRowsTest, PixelsChangedSinceTheRecordingAreDrawnAsTheyAre)
{
    const Flaw flaws[] = {Flaw::Pixel, Flaw::Alpha, Flaw::LastColumnPixel};
    for (const Forms& forms : AvailableForms())
        for (Flaw flaw : flaws)
            for (const Geometry& g : Geometries) {
                SCOPED_TRACE(::testing::Message() << g.name << ", flaw " << int(flaw) << ", forms "
                                                  << forms.wide << forms.avx2 << forms.avx512);
                UseWideRoutines = forms.wide;
                UseAvx2Routines = forms.avx2;
                UseAvx512Routines = forms.avx512;
                ThreadFramedImageMemo().Clear();
                TestSource source(SourceWidth, SourceHeight, true, true);
                FillUniform(source);
                TestTarget target(TargetWidth, TargetHeight);
                Draw(source, target, g, 0.6f, true);
                Spoil(source, flaw);
                const std::uint64_t before = UniformRowsDrawn;
                const auto replayed = Draw(source, target, g, 0.6f, true);
                EXPECT_NE(UniformRowsDrawn, before);
                EXPECT_EQ(ThreadFramedImageMemo().EntryCount(), 1u);
                EXPECT_EQ(replayed, Draw(source, target, g, 0.6f, false));
            }
}

// A target whose colour image is the source's own pixels, the draw's rows
// overwriting source rows it reads: the replay gives the fresh draw's bytes.
TEST_F(UniformRowsTest, ADrawOntoItsOwnSourceGivesTheFreshBytes)
{
    TestSource source(SourceWidth, SourceHeight, true, true);
    C_Surface target;
    auto* colour = new C_Image();
    ASSERT_TRUE(WrapImageMemory(colour, SourceWidth, source.colour->pitch, SourceHeight,
                                PixelFormats::Argb8888, PixelFormats::None, source.colour->pixels));
    target.SetChannelImage(colour, ChannelIds::Colour);
    const C_Rect dest = AbsoluteRect(1, 1, 12, 9);
    const C_Rect area = AbsoluteRect(2, 2, 11, 6);
    auto draw = [&](bool memo) {
        UseFramedImageMemo = memo;
        FillUniform(source);
        DrawParams params;
        params.opacity = 0.6f;
        DrawFramedImage(&source.surface, &target, &area, nullptr, nullptr, C_Vector2D(), 0, &params,
                        &dest);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < SourceHeight; ++y)
            for (int x = 0; x < SourceWidth; ++x)
                pixels.push_back(PixelAt(*colour, x, y));
        return pixels;
    };
    const auto fresh = draw(false);
    EXPECT_EQ(draw(true), fresh);
    EXPECT_EQ(draw(true), fresh);
    EXPECT_EQ(ThreadFramedImageMemo().EntryCount(), 1u);
}

} // namespace
