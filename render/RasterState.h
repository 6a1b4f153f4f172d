// The rasterisers' shared working set. Every rasteriser (rectangles,
// points, lines, circles, transformed images and their row routines) keeps
// its per-call values in the one RasterState record and the one SpanTable,
// and holds RasterLock from its first access to its last, so no two
// rasterisers ever run at the same time. No other lock is taken while
// RasterLock is held, and RasterLock is not re-entrant: a rasteriser that
// calls another uses the other's *Locked form.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/Rect.h"
#include "core/SpinLock.h"
#include "image/PixelFormat.h"

class C_Image;
class C_Surface;
struct DrawParams;
struct RasterWorkingSet;

extern SpinLock RasterLock;

// Holds RasterLock for a scope, as SpinLockGuard does, for the rasterisers,
// which take it once per draw. Taking it is the compare-exchange of 0 to 1
// in place, and Lock (which sleeps between tries) only when another holder
// has it. Releasing it is the holder's decrement of the word, done as a
// load and a store of one less with release order: while the holder has
// the word at 1 no other thread changes it (a compare-exchange that fails
// writes nothing), so the store leaves the value the locked decrement
// leaves, and every draw's writes are seen by the next holder. The locked
// form would wait for all of the draw's stores to finish, which costs a
// small draw about as much as its pixels.
class RasterLockGuard {
public:
    RasterLockGuard()
    {
        std::int32_t expected = 0;
        if (!RasterLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            Lock(RasterLock);
    }
    ~RasterLockGuard()
    {
        RasterLock.store(RasterLock.load(std::memory_order_relaxed) - 1,
                         std::memory_order_release);
    }
    RasterLockGuard(const RasterLockGuard&) = delete;
    RasterLockGuard& operator=(const RasterLockGuard&) = delete;
};

// Integer pixel bounds: left and top inclusive, right and bottom exclusive.
struct RasterBounds {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A target surface as the rasterisers address it.
struct RasterTarget {
    C_Image* image = nullptr; // the colour image (channel 1)
    std::uint8_t* firstRow = nullptr; // frame row 0: the last stored row of a bottom-up image
    std::ptrdiff_t rowStep = 0; // bytes from one frame row to the next (negative: bottom-up)
    std::int32_t pitchPixels = 0; // |rowStep| in pixels
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t bitsPerPixel = 0; // of the format: 8, 16 and 32 are drawn
    PixelFormatInfo format;
    // The 8-bit coverage image (channel 2), addressed by frame row from its
    // first stored row whatever its bottomUp flag; none when the target has
    // no usable one.
    C_Image* alphaImage = nullptr;
    std::uint8_t* alphaRows = nullptr;
    std::int32_t alphaPitch = 0; // bytes (and pixels) per row

    std::uint8_t* Row(std::int32_t frameRow) const { return firstRow + frameRow * rowStep; }
    std::uint8_t* AlphaRow(std::int32_t frameRow) const
    {
        return alphaRows + std::ptrdiff_t(frameRow) * alphaPitch;
    }
};

// A row routine of the transformed image drawing: fills one target row
// from the values the drawing left in the working set.
using RowRoutine = void (*)(RasterWorkingSet& state);

// The per-call values of the transformed image drawing and of its row
// routines. Addresses are of 32-bit pixels; coordinates and steps are 16.16.
// The drawing sets every field at the start of each call, one by one
// (PrepareSampler): a field added here must be set there too.
struct SamplerState {
    // Target row being written. Row routines read the row addresses below
    // and never change them: the direct path steps them on in place.
    std::uint32_t* targetRow = nullptr;
    std::uint8_t* targetAlphaRow = nullptr; // indexed by column, or none
    // Direct path: the row's first source pixel and source alpha pixel,
    // read forwards or, with mirrorX, backwards.
    const std::uint32_t* directSource = nullptr;
    const std::uint8_t* directSourceAlpha = nullptr;
    std::int32_t directStep = 1; // +1 or -1
    // Scaled and rotated paths: the source images and their pitches.
    const std::uint32_t* sourceBase = nullptr;
    std::int32_t sourcePitch = 0; // pixels
    std::int32_t sourcePitchBytes = 0;
    const std::uint8_t* sourceAlphaBase = nullptr;
    std::int32_t sourceAlphaPitch = 0;
    std::int32_t u = 0, v = 0; // 16.16 source coordinate of the first pixel
    std::int32_t du = 0, dv = 0; // steps per column
    std::int32_t duRow = 0, dvRow = 0; // steps per row (rotated path)
    // Column range: first and last inclusive, or a count (direct path).
    std::int32_t firstColumn = 0;
    std::int32_t lastColumn = -1;
    std::int32_t count = 0;
    // Source rectangle as floats and as integers, and the source image size.
    float left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    std::int32_t sourceWidth = 0, sourceHeight = 0;
    // Position of the source rectangle's top-left corner on the target.
    float px = 0, py = 0;
    // Key and tint packed in the source's format; the tint's components.
    std::uint32_t key = 0;
    std::uint32_t tint = 0;
    std::int32_t tintRed = 0, tintGreen = 0, tintBlue = 0;
    // Adjustments: component x 256, truncated.
    std::int32_t brightness[3] = {};
    std::int32_t contrast[3] = {};
    std::uint8_t brightnessEnabled = 0;
    std::uint8_t contrastEnabled = 0;
    std::uint8_t keyEnabled = 0;
    std::uint8_t tintEnabled = 0;
    std::uint8_t filter = 0;
    std::uint8_t translucent = 0; // 0 < opacity < 1
    std::int32_t weight = 256; // opacity weight W
    PixelFormatInfo sourceFormat;
    DrawParams* params = nullptr;
    RowRoutine rowRoutine = nullptr;
};

struct RasterWorkingSet {
    RasterTarget target;
    RasterBounds bounds;
    std::uint32_t packed = 0; // the colour packed for the target's format
    std::int32_t red = 0; // its components, by the target's masks and shifts
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t weight = 256; // opacity weight out of 256
    SamplerState sampler;
};

extern RasterWorkingSet RasterState;

// Per target row the leftmost and rightmost column of a shape, for the
// filled circle and the rotated image drawing. One table for the program;
// it only grows, so a steady frame allocates nothing.
struct SpanTable {
    std::int32_t* left = nullptr;
    std::int32_t* right = nullptr;
    std::int32_t capacity = 0; // rows both arrays hold
    std::int32_t top = 0; // first row in use
    std::int32_t bottom = 0; // last row in use, inclusive

    SpanTable() = default;
    ~SpanTable();
    SpanTable(const SpanTable&) = delete;
    SpanTable& operator=(const SpanTable&) = delete;

    // Grows both arrays to at least `rows` rows; false (ErrorState 3, -1)
    // when memory runs out, the table then unchanged.
    bool Reserve(std::int32_t rows);
    // Grows to the bounds' bottom row, empties every row of the bounds
    // (left 65535, right -65535) and sets top = bottom bound and bottom =
    // top bound, so the first widened row sets both.
    bool Prepare(const RasterBounds& bounds);
    // Widens the used rows to take in firstRow to lastRow, then limits them
    // to the bounds' rows.
    void TakeRows(std::int32_t firstRow, std::int32_t lastRow, const RasterBounds& bounds);
    // Widens the span of a row; the caller checks that the row lies within
    // the bounds Prepare was given.
    void Widen(std::int32_t row, std::int32_t column)
    {
        if (column < left[row])
            left[row] = column;
        if (column > right[row])
            right[row] = column;
    }
    // Limits every used row's span to the bounds' columns; a row that
    // nothing widened, and every row when the bounds hold no column, ends
    // with left > right.
    void ClampColumns(const RasterBounds& bounds);
};

extern SpanTable Spans;

// Float to integer by truncation toward zero, saturated to +-2^29 so that
// a few sums and differences of the results still fit 32 bits and huge or
// non-finite coordinates cannot overflow. Inline: every draw truncates a
// dozen coordinates.
inline std::int32_t TruncateCoordinate(float value)
{
    constexpr std::int32_t Limit = 1 << 29;
    if (!(value > -float(Limit))) // also catches NaN
        return value != value ? 0 : -Limit;
    if (value > float(Limit))
        return Limit;
    return std::int32_t(value);
}

// Fills RasterState.target from the surface's channel images. False when
// the surface has no usable colour image (ErrorState untouched) or its
// format has no descriptor (ErrorState 15, then -1). The alpha image takes
// part only when it is 8 bits per pixel and covers the colour image.
bool BindRasterTarget(C_Surface* surface);
// BindRasterTarget for a surface's colour and alpha images (each none when
// the surface has no such channel), looked up by the caller.
bool BindRasterImages(C_Image* image, C_Image* alpha);
// Counts the binds that filled the target record anew: while the count is
// the same, the record holds what one bind made of the same images.
extern std::uint64_t RasterBinds;

// The viewport truncated, or (0, 0, width, height) without one.
inline RasterBounds ViewportBounds(const C_Rect* viewport, std::int32_t width, std::int32_t height)
{
    if (viewport == nullptr)
        return RasterBounds{0, 0, width, height};
    return RasterBounds{TruncateCoordinate(viewport->x1), TruncateCoordinate(viewport->y1),
                        TruncateCoordinate(viewport->x2), TruncateCoordinate(viewport->y2)};
}

// Limits the bounds to the image (left and top at least 0, right and bottom
// at most the size), then to the truncated clip rectangle when there is one.
// Inline, with ViewportBounds, so that the bounds of a draw stay in
// registers.
inline void ClampBounds(RasterBounds& bounds, std::int32_t width, std::int32_t height,
                        const C_Rect* clip)
{
    if (bounds.left < 0)
        bounds.left = 0;
    if (bounds.top < 0)
        bounds.top = 0;
    if (bounds.right > width)
        bounds.right = width;
    if (bounds.bottom > height)
        bounds.bottom = height;
    if (clip == nullptr)
        return;
    const std::int32_t clipLeft = TruncateCoordinate(clip->x1);
    const std::int32_t clipTop = TruncateCoordinate(clip->y1);
    const std::int32_t clipRight = TruncateCoordinate(clip->x2);
    const std::int32_t clipBottom = TruncateCoordinate(clip->y2);
    if (clipLeft > bounds.left)
        bounds.left = clipLeft;
    if (clipTop > bounds.top)
        bounds.top = clipTop;
    if (clipRight < bounds.right)
        bounds.right = clipRight;
    if (clipBottom < bounds.bottom)
        bounds.bottom = clipBottom;
}
// ViewportBounds followed by ClampBounds, into RasterState.bounds.
void ComputeRasterBounds(const C_Rect* viewport, const C_Rect* clip);
