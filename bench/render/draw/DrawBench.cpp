// Image drawing speed against pixman doing the same composite on the same
// memory: PixelFormat 24 sources and targets (pixman x8r8g8b8 / a8r8g8b8,
// the same layout), an 800 x 600 frame. Each case is a pair: Velmora's
// DrawTransformed, then pixman with the matching operator, transform and
// filter. Figures are Mpixel/s of source-sized output; the small pieces
// case counts pieces.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/Surface.h"
#include "render/draw/DrawTransformed.h"
#include "render/draw/WideSamplers.h"

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;
constexpr int CopySize = 512; // direct cases: 512 x 512 at (144, 44)
constexpr int SampledSize = 256; // scaled and rotated cases
constexpr float RotationDegrees = 30;

C_Image* NewFilledImage(int width, int height, PixelFormat format, std::uint32_t seed)
{
    auto* image = new C_Image();
    CreateImage(image, width, height, format, PixelFormats::None);
    for (std::uint32_t i = 0; i < image->pixelBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        image->pixels[i] = std::uint8_t(seed >> 23);
    }
    return image;
}

// The frame, and a source whose channel images are their own device
// copies' twins (the surface owns both, as after PrepareResource).
struct Scene {
    std::unique_ptr<C_Surface> frame = std::make_unique<C_Surface>();
    std::unique_ptr<C_Surface> source = std::make_unique<C_Surface>();
    C_Image* frameImage = nullptr;
    C_Image* colourCopy = nullptr;
    C_Image* alphaCopy = nullptr;

    Scene(int size, bool withAlpha)
    {
        frameImage = NewFilledImage(FrameWidth, FrameHeight, PixelFormats::Argb8888, 1);
        frame->SetChannelImage(frameImage, ChannelIds::Colour);
        colourCopy = NewFilledImage(size, size, PixelFormats::Argb8888, 2);
        for (std::uint32_t i = 3; i < colourCopy->pixelBytes; i += 4)
            colourCopy->pixels[i] = 0xFF; // opaque, as converted images are
        source->SetChannelImage(NewFilledImage(size, size, PixelFormats::Argb8888, 2),
                                ChannelIds::Colour);
        source->FindChannel(ChannelIds::Colour)->deviceCopy = colourCopy;
        if (withAlpha) {
            alphaCopy = NewFilledImage(size, size, PixelFormats::Grey8, 3);
            source->SetChannelImage(NewFilledImage(size, size, PixelFormats::Grey8, 3),
                                    ChannelIds::Alpha);
            source->FindChannel(ChannelIds::Alpha)->deviceCopy = alphaCopy;
        }
    }
};

// One scene per source size and alpha, shared by both sides of a pair, so
// that they run on the very same memory.
Scene& SharedScene(int size, bool withAlpha)
{
    static std::unique_ptr<Scene> scenes[2][2];
    std::unique_ptr<Scene>& scene = scenes[size == CopySize][withAlpha];
    if (!scene)
        scene = std::make_unique<Scene>(size, withAlpha);
    return *scene;
}

pixman_image_t* Wrap(C_Image* image, pixman_format_code_t format)
{
    return pixman_image_create_bits(format, image->width, image->height,
                                    reinterpret_cast<std::uint32_t*>(image->pixels), image->pitch);
}

void CountPixels(benchmark::State& state, std::int64_t pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["Mpix/s"] =
        benchmark::Counter(double(state.iterations() * pixels) / 1e6, benchmark::Counter::kIsRate);
}

struct Case {
    int size;
    float opacity;
    bool sourceAlpha;
    float scale;
    float angle;
    std::uint32_t filter;
};

const Case Copy{CopySize, 1, false, 1, 0, 0};
const Case Opacity{CopySize, 0.5f, false, 1, 0, 0};
const Case PerPixelAlpha{CopySize, 1, true, 1, 0, 0};
const Case ScaledNearest{SampledSize, 1, false, 2, 0, 0};
const Case ScaledBilinear{SampledSize, 1, false, 2, 0, 1};
// Enlarged with per-pixel alpha, as the GUI stretches the middle pieces of
// its framed images.
const Case ScaledAlpha{SampledSize, 1, true, 2, 0, 0};
const Case RotatedNearest{SampledSize, 1, false, 1, RotationDegrees, 0};
const Case RotatedBilinear{SampledSize, 1, false, 1, RotationDegrees, 1};

// Where the case puts the source's top-left corner: the output centred.
void Placement(const Case& c, float& x, float& y)
{
    float extent = c.size * c.scale;
    x = (FrameWidth - extent) / 2;
    y = (FrameHeight - extent) / 2;
    if (c.angle != 0) {
        // Centre the turned square: its centre is the corner plus R(c/2, c/2).
        double a = c.angle * 3.14159265358979 / 180, half = extent / 2.0;
        x = float(FrameWidth / 2.0 - (half * std::cos(a) - half * std::sin(a)));
        y = float(FrameHeight / 2.0 - (half * std::sin(a) + half * std::cos(a)));
    }
}

void RunVelmora(benchmark::State& state, const Case& c, const char* peers)
{
    Scene& scene = SharedScene(c.size, c.sourceAlpha);
    DrawParams params;
    params.opacity = c.opacity;
    params.scale = C_Vector2D(c.scale, c.scale);
    params.angle = c.angle;
    params.filter = c.filter;
    float x = 0, y = 0;
    Placement(c, x, y);
    for (auto _ : state) {
        DrawTransformed(scene.source.get(), scene.frame.get(), nullptr, nullptr, nullptr,
                        C_Vector2D(x, y), &params);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(c.size * c.scale) * std::int64_t(c.size * c.scale));
    state.SetLabel(peers);
}

void RunPixman(benchmark::State& state, const Case& c)
{
    Scene& scene = SharedScene(c.size, c.sourceAlpha);
    pixman_image_t* destination = Wrap(scene.frameImage, PIXMAN_x8r8g8b8);
    // Rotated draws leave the target alone outside the image: OVER of an
    // opaque a8r8g8b8 source; the others have no alpha to honour.
    pixman_image_t* source =
        Wrap(scene.colourCopy, c.angle != 0 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8);
    pixman_image_t* mask = nullptr;
    pixman_op_t op = PIXMAN_OP_SRC;
    if (c.sourceAlpha) {
        mask = Wrap(scene.alphaCopy, PIXMAN_a8);
        op = PIXMAN_OP_OVER;
    } else if (c.opacity < 1) {
        pixman_color_t grey = {0, 0, 0, std::uint16_t(c.opacity * 0xFFFF)};
        mask = pixman_image_create_solid_fill(&grey);
        op = PIXMAN_OP_OVER;
    }
    float x = 0, y = 0;
    Placement(c, x, y);
    int dx = int(x), dy = int(y), width = int(c.size * c.scale), height = width;
    if (c.scale != 1 || c.angle != 0) {
        // Destination to source: u = ((x - px) cos a + (y - py) sin a) / s, likewise v.
        double a = c.angle * 3.14159265358979 / 180, co = std::cos(a) / c.scale,
               si = std::sin(a) / c.scale;
        pixman_f_transform_t f;
        f.m[0][0] = co;
        f.m[0][1] = si;
        f.m[0][2] = -(co * x + si * y);
        f.m[1][0] = -si;
        f.m[1][1] = co;
        f.m[1][2] = si * x - co * y;
        f.m[2][0] = 0;
        f.m[2][1] = 0;
        f.m[2][2] = 1;
        pixman_transform_t t;
        pixman_transform_from_pixman_f_transform(&t, &f);
        const pixman_filter_t filter = c.filter ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST;
        pixman_image_set_transform(source, &t);
        pixman_image_set_filter(source, filter, nullptr, 0);
        if (c.sourceAlpha) {
            // The alpha image is sampled where the source is.
            pixman_image_set_transform(mask, &t);
            pixman_image_set_filter(mask, filter, nullptr, 0);
        }
        if (c.angle != 0) {
            op = PIXMAN_OP_OVER;
            double extent = c.size * c.scale * (std::fabs(std::cos(a)) + std::fabs(std::sin(a)));
            width = height = int(extent) + 1;
            dx = int((FrameWidth - extent) / 2);
            dy = int((FrameHeight - extent) / 2);
        } else {
            dx = int(x);
            dy = int(y);
        }
    }
    for (auto _ : state) {
        // Source coordinates are the destination's: the transform maps them.
        int sx = c.scale != 1 || c.angle != 0 ? dx : 0, sy = c.scale != 1 || c.angle != 0 ? dy : 0;
        // A transformed alpha image is addressed like the source; a solid
        // or untransformed one from its origin.
        const bool maskTransformed = c.sourceAlpha && (c.scale != 1 || c.angle != 0);
        pixman_image_composite32(op, source, mask, destination, sx, sy, maskTransformed ? sx : 0,
                                 maskTransformed ? sy : 0, dx, dy, width, height);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(c.size * c.scale) * std::int64_t(c.size * c.scale));
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(source);
    pixman_image_unref(destination);
}

// The copy's floor: memcpy of the same rows.
void BM_Copy_Memcpy(benchmark::State& state)
{
    Scene& scene = SharedScene(CopySize, false);
    float x = 0, y = 0;
    Placement(Copy, x, y);
    for (auto _ : state) {
        for (int row = 0; row < CopySize; ++row)
            std::memcpy(scene.frameImage->pixels +
                            std::ptrdiff_t(int(y) + row) * scene.frameImage->pitch + int(x) * 4,
                        scene.colourCopy->pixels + std::ptrdiff_t(row) * scene.colourCopy->pitch,
                        CopySize * 4);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(CopySize) * CopySize);
}

// The per-pixel alpha case's other peer: the same source with its alpha
// multiplied in (an a8r8g8b8 image of premultiplied pixels, as pixman keeps
// translucent images) composited OVER the frame without a mask, pixman's
// quickest form of the same blend.
void BM_PerPixelAlpha_PixmanPremultiplied(benchmark::State& state)
{
    Scene& scene = SharedScene(CopySize, true);
    static C_Image* premultiplied = [&] {
        auto* image = new C_Image();
        CreateImage(image, CopySize, CopySize, PixelFormats::Argb8888, PixelFormats::None);
        for (int i = 0; i < CopySize * CopySize; ++i) {
            const std::uint32_t a = scene.alphaCopy->pixels[i];
            std::uint8_t* out = image->pixels + 4 * i;
            const std::uint8_t* in = scene.colourCopy->pixels + 4 * i;
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t((in[c] * a + 127) / 255);
            out[3] = std::uint8_t(a);
        }
        return image;
    }();
    pixman_image_t* destination = Wrap(scene.frameImage, PIXMAN_x8r8g8b8);
    pixman_image_t* source = Wrap(premultiplied, PIXMAN_a8r8g8b8);
    float x = 0, y = 0;
    Placement(PerPixelAlpha, x, y);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, destination, 0, 0, 0, 0, int(x),
                                 int(y), CopySize, CopySize);
        benchmark::ClobberMemory();
    }
    CountPixels(state, std::int64_t(CopySize) * CopySize);
    pixman_image_unref(source);
    pixman_image_unref(destination);
}

// The per-pixel alpha blend in its AVX2 form, for processors without
// AVX-512 (the same as the Velmora case where the processor has no AVX-512).
void BM_PerPixelAlpha_VelmoraAvx2(benchmark::State& state)
{
    const bool saved = UseAvx512Routines;
    UseAvx512Routines = false;
    RunVelmora(state, PerPixelAlpha,
               "peers: BM_PerPixelAlpha_PixmanPremultiplied BM_PerPixelAlpha_Pixman");
    UseAvx512Routines = saved;
}

// The GUI's nine-piece looks draw thousands of small pieces a frame: the
// per-call cost of the drawing. Pieces of the sizes the GUI draws most
// (edges of 12 x 2, 2 x 12, 28 x 2 and corners of 2 x 2 pixels) from the
// source's top-left corner with its alpha, at full opacity, over a grid of
// the frame; figures are pieces per second.
struct Piece {
    int width, height;
};
constexpr Piece Pieces[] = {{12, 2}, {2, 12}, {28, 2}, {2, 2}};
constexpr int PiecesPerRun = 1024;

void RunSmallPieces(benchmark::State& state)
{
    Scene& scene = SharedScene(SampledSize, true);
    DrawParams params;
    for (auto _ : state) {
        for (int i = 0; i < PiecesPerRun; ++i) {
            const Piece& piece = Pieces[i % 4];
            const C_Rect source(0, 0, float(piece.width), float(piece.height), Anchors::Absolute,
                                Anchors::Absolute, C_Vector2D());
            DrawTransformed(scene.source.get(), scene.frame.get(), &source, nullptr, nullptr,
                            C_Vector2D(float(i % 32 * 24), float(i / 32 * 18)), &params);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PiecesPerRun);
    state.SetLabel("peers: BM_SmallPieces_Pixman");
}

void BM_SmallPieces_Velmora(benchmark::State& state) { RunSmallPieces(state); }

// The same on the routines of a processor without AVX-512 (AVX2), and of
// one without AVX2 either (SSE2).
void BM_SmallPieces_VelmoraAvx2(benchmark::State& state)
{
    const bool saved = UseAvx512Routines;
    UseAvx512Routines = false;
    RunSmallPieces(state);
    UseAvx512Routines = saved;
}

void BM_SmallPieces_VelmoraSse2(benchmark::State& state)
{
    const bool savedAvx2 = UseAvx2Routines, savedAvx512 = UseAvx512Routines;
    UseAvx2Routines = false;
    UseAvx512Routines = false;
    RunSmallPieces(state);
    UseAvx2Routines = savedAvx2;
    UseAvx512Routines = savedAvx512;
}

void BM_SmallPieces_Pixman(benchmark::State& state)
{
    Scene& scene = SharedScene(SampledSize, true);
    pixman_image_t* destination = Wrap(scene.frameImage, PIXMAN_x8r8g8b8);
    pixman_image_t* source = Wrap(scene.colourCopy, PIXMAN_x8r8g8b8);
    pixman_image_t* mask = Wrap(scene.alphaCopy, PIXMAN_a8);
    for (auto _ : state) {
        for (int i = 0; i < PiecesPerRun; ++i) {
            const Piece& piece = Pieces[i % 4];
            pixman_image_composite32(PIXMAN_OP_OVER, source, mask, destination, 0, 0, 0, 0,
                                     i % 32 * 24, i / 32 * 18, piece.width, piece.height);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PiecesPerRun);
    pixman_image_unref(mask);
    pixman_image_unref(source);
    pixman_image_unref(destination);
}

// Each case and its pixman peer; the copy is also set beside memcpy of the
// same rows, the per-pixel alpha blend beside pixman's premultiplied OVER.
#define VELMORA_DRAW_CASE(name, peers)                                                             \
    void BM_##name##_Velmora(benchmark::State& s)                                                  \
    {                                                                                              \
        RunVelmora(s, name, "peers: BM_" #name "_Pixman" peers);                                   \
    }                                                                                              \
    void BM_##name##_Pixman(benchmark::State& s) { RunPixman(s, name); }                           \
    BENCHMARK(BM_##name##_Velmora);                                                                \
    BENCHMARK(BM_##name##_Pixman);

VELMORA_DRAW_CASE(Copy, " BM_Copy_Memcpy")
VELMORA_DRAW_CASE(Opacity, "")
VELMORA_DRAW_CASE(PerPixelAlpha, " BM_PerPixelAlpha_PixmanPremultiplied")
VELMORA_DRAW_CASE(ScaledNearest, "")
VELMORA_DRAW_CASE(ScaledBilinear, "")
VELMORA_DRAW_CASE(ScaledAlpha, "")
VELMORA_DRAW_CASE(RotatedNearest, "")
VELMORA_DRAW_CASE(RotatedBilinear, "")
BENCHMARK(BM_SmallPieces_Velmora);
BENCHMARK(BM_SmallPieces_Pixman);
BENCHMARK(BM_SmallPieces_VelmoraAvx2);
BENCHMARK(BM_SmallPieces_VelmoraSse2);
BENCHMARK(BM_Copy_Memcpy);
BENCHMARK(BM_PerPixelAlpha_PixmanPremultiplied);
BENCHMARK(BM_PerPixelAlpha_VelmoraAvx2);

} // namespace
