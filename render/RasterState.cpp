#include "render/RasterState.h"

#include <cmath>
#include <cstdlib>

#include "core/ErrorState.h"
#include "core/Rect.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"

SpinLock RasterLock{0};
RasterWorkingSet RasterState;
SpanTable Spans;

namespace {

constexpr std::int32_t EmptyLeft = 65535;
constexpr std::int32_t EmptyRight = -65535;

// True when the image's buffer holds height rows of width pixels, pitch
// bytes apart.
bool HoldsRows(const C_Image& image, std::uint32_t bitsPerPixel)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || image.pitch < 0)
        return false;
    std::uint64_t rowLength = RowBytesFor(image.width, bitsPerPixel);
    return std::uint64_t(image.pitch) >= rowLength &&
        std::uint64_t(image.height - 1) * std::uint64_t(image.pitch) + rowLength <=
        image.pixelBytes;
}

} // namespace

SpanTable::~SpanTable()
{
    std::free(left);
    std::free(right);
}

bool SpanTable::Reserve(std::int32_t rows)
{
    if (rows <= capacity)
        return true;
    std::size_t bytes = std::size_t(rows) * sizeof(std::int32_t);
    auto* newLeft = static_cast<std::int32_t*>(std::realloc(left, bytes));
    if (newLeft == nullptr)
        return Fail(ErrorCodes::OutOfMemory);
    left = newLeft;
    auto* newRight = static_cast<std::int32_t*>(std::realloc(right, bytes));
    if (newRight == nullptr)
        return Fail(ErrorCodes::OutOfMemory);
    right = newRight;
    capacity = rows;
    return true;
}

bool SpanTable::Prepare(const RasterBounds& bounds)
{
    if (!Reserve(bounds.bottom))
        return false;
    for (std::int32_t row = bounds.top < 0 ? 0 : bounds.top; row < bounds.bottom; ++row) {
        left[row] = EmptyLeft;
        right[row] = EmptyRight;
    }
    top = bounds.bottom;
    bottom = bounds.top;
    return true;
}

void SpanTable::TakeRows(std::int32_t firstRow, std::int32_t lastRow, const RasterBounds& bounds)
{
    if (firstRow < top)
        top = firstRow;
    if (lastRow > bottom)
        bottom = lastRow;
    if (top < bounds.top)
        top = bounds.top;
    if (bottom > bounds.bottom - 1)
        bottom = bounds.bottom - 1;
}

void SpanTable::ClampColumns(const RasterBounds& bounds)
{
    const std::int32_t last = bounds.right - 1;
    // Bounds without a column leave every row empty. The clamp below would
    // turn a row that nothing widened (left 65535, right -65535) into the
    // right bound .. the left bound - 1, which is a span outside the bounds
    // whenever the left bound lies past the right one.
    if (bounds.left > last) {
        for (std::int32_t row = top; row <= bottom; ++row) {
            left[row] = bounds.left;
            right[row] = bounds.left - 1;
        }
        return;
    }
    for (std::int32_t row = top; row <= bottom; ++row) {
        if (left[row] < bounds.left)
            left[row] = bounds.left;
        else if (left[row] > last)
            left[row] = bounds.right;
        if (right[row] < bounds.left)
            right[row] = bounds.left - 1;
        else if (right[row] > last)
            right[row] = last;
    }
}

bool BindRasterTarget(C_Surface* surface)
{
    C_Channel* colour = nullptr;
    C_Channel* alpha = nullptr;
    if (surface != nullptr)
        surface->FindColourAndAlpha(&colour, &alpha);
    return BindRasterImages(colour != nullptr ? colour->image : nullptr,
                            alpha != nullptr ? alpha->image : nullptr);
}

namespace {

// What the last successful bind was made from: the two images and every
// field of theirs that the bound record depends on. Used under RasterLock.
struct BoundImages {
    const C_Image* image = nullptr;
    const C_Image* alpha = nullptr;
    PixelFormat format = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pitch = 0;
    const std::uint8_t* pixels = nullptr;
    std::uint64_t pixelBytes = 0;
    std::uint8_t bottomUp = 0;
    PixelFormat alphaFormat = 0;
    std::int32_t alphaWidth = 0;
    std::int32_t alphaHeight = 0;
    std::int32_t alphaPitch = 0;
    const std::uint8_t* alphaPixels = nullptr;
    std::uint64_t alphaBytes = 0;
    // The record's fields that tell whether another writer replaced it.
    const std::uint8_t* firstRow = nullptr;
    const C_Image* boundAlpha = nullptr;
};

BoundImages LastBound;

void Remember(const C_Image& image, const C_Image* alpha)
{
    BoundImages bound;
    bound.image = &image;
    bound.alpha = alpha;
    bound.format = image.format;
    bound.width = image.width;
    bound.height = image.height;
    bound.pitch = image.pitch;
    bound.pixels = image.pixels;
    bound.pixelBytes = image.pixelBytes;
    bound.bottomUp = image.bottomUp;
    if (alpha != nullptr) {
        bound.alphaFormat = alpha->format;
        bound.alphaWidth = alpha->width;
        bound.alphaHeight = alpha->height;
        bound.alphaPitch = alpha->pitch;
        bound.alphaPixels = alpha->pixels;
        bound.alphaBytes = alpha->pixelBytes;
    }
    bound.firstRow = RasterState.target.firstRow;
    bound.boundAlpha = RasterState.target.alphaImage;
    LastBound = bound;
}

// True when the record still holds the last successful bind of these two
// images and nothing it was made from has changed.
bool StillBound(const C_Image* image, const C_Image* alpha)
{
    const BoundImages& b = LastBound;
    const RasterTarget& t = RasterState.target;
    if (image == nullptr || b.image != image || t.image != image || b.alpha != alpha ||
        t.firstRow != b.firstRow || t.alphaImage != b.boundAlpha)
        return false;
    if (image->pixels != b.pixels || image->format != b.format || image->width != b.width ||
        image->height != b.height || image->pitch != b.pitch || image->pixelBytes != b.pixelBytes ||
        image->bottomUp != b.bottomUp)
        return false;
    return alpha == nullptr ||
        (alpha->pixels == b.alphaPixels && alpha->format == b.alphaFormat &&
         alpha->width == b.alphaWidth && alpha->height == b.alphaHeight &&
         alpha->pitch == b.alphaPitch && alpha->pixelBytes == b.alphaBytes);
}

bool BindAnew(C_Image* image, C_Image* alpha);

} // namespace

// Draw after draw binds the same frame: when neither image nor anything
// the record is made from has changed since the last successful bind, and
// the record is still the one that bind filled, it is kept as it is.
std::uint64_t RasterBinds = 0;

bool BindRasterImages(C_Image* image, C_Image* alpha)
{
    if (StillBound(image, alpha))
        return true;
    LastBound = BoundImages();
    if (!BindAnew(image, alpha))
        return false;
    if (RasterState.target.image == image)
        Remember(*image, alpha);
    return true;
}

namespace {

bool BindAnew(C_Image* image, C_Image* alpha)
{
    ++RasterBinds;
    RasterTarget& target = RasterState.target;
    // The empty record is copied in, not built.
    static const RasterTarget Empty;
    target = Empty;
    if (image == nullptr)
        return false;
    const PixelFormatInfo* info = FindPixelFormatInfo(image->format);
    if (info == nullptr) {
        // Described as GetPixelFormatInfo leaves an unknown format.
        target.format.format = image->format;
        return Fail(ErrorCodes::UnknownPixelFormat);
    }
    target.format = *info;
    target.image = image;
    target.bitsPerPixel = info->bitsPerPixel;
    // An image without pixels to hold its rows is a target of size 0: every
    // bound is empty and nothing is drawn.
    if (!HoldsRows(*image, info->bitsPerPixel))
        return true;
    target.width = image->width;
    target.height = image->height;
    target.rowStep = image->pitch;
    target.firstRow = image->pixels;
    if (image->bottomUp != 0) {
        target.firstRow = image->pixels + std::ptrdiff_t(image->height - 1) * image->pitch;
        target.rowStep = -std::ptrdiff_t(image->pitch);
    }
    target.pitchPixels = info->bytesPerPixel != 0 ? image->pitch / info->bytesPerPixel : 0;

    const PixelFormatInfo* alphaInfo =
        alpha != nullptr ? FindPixelFormatInfo(alpha->format) : nullptr;
    // A coverage image smaller than the colour image would be read and
    // written past its end; it is left out instead.
    if (alphaInfo != nullptr && alphaInfo->bitsPerPixel == 8 && HoldsRows(*alpha, 8) &&
        alpha->width >= image->width && alpha->height >= image->height) {
        target.alphaImage = alpha;
        target.alphaRows = alpha->pixels;
        target.alphaPitch = alpha->pitch;
    }
    return true;
}

} // namespace

void ComputeRasterBounds(const C_Rect* viewport, const C_Rect* clip)
{
    const RasterTarget& target = RasterState.target;
    RasterState.bounds = ViewportBounds(viewport, target.width, target.height);
    ClampBounds(RasterState.bounds, target.width, target.height, clip);
}
