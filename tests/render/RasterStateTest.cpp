/*
 * Checks that binding images into the shared RasterState record gives the same result whether or
 * not the same images were bound just before, and that drawing respects RasterLock. The first test
 * binds, changes something, binds again and compares the record with one built after a bind to an
 * unrelated image. The second draws through RasterFillRect on two threads and uses the lock count
 * and the first pixel to tell whether a draw has happened.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "core/SpinLock.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "image/ImageFill.h"
#include "render/Channel.h"
#include "render/RasterState.h"
#include "render/Surface.h"
#include "render/raster/RectRaster.h"

namespace {

// The bound record's fields, compared as a whole.
void ExpectSameTarget(const RasterTarget& a, const RasterTarget& b)
{
    // Images are compared by address, so both records must come from the same C_Image objects.
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(a.firstRow, b.firstRow);
    EXPECT_EQ(a.rowStep, b.rowStep);
    EXPECT_EQ(a.pitchPixels, b.pitchPixels);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.bitsPerPixel, b.bitsPerPixel);
    EXPECT_EQ(a.format.format, b.format.format);
    EXPECT_EQ(a.format.bitsPerPixel, b.format.bitsPerPixel);
    EXPECT_EQ(a.format.bytesPerPixel, b.format.bytesPerPixel);
    EXPECT_EQ(a.alphaImage, b.alphaImage);
    EXPECT_EQ(a.alphaRows, b.alphaRows);
    EXPECT_EQ(a.alphaPitch, b.alphaPitch);
}

// The alpha image matches the 13 x 7 colour image exactly, while smallAlpha is one column short.
struct Images {
    C_Image colour;
    C_Image alpha;
    C_Image smallAlpha;
    C_Image other;
    Images()
    {
        CreateImage(&colour, 13, 7, PixelFormats::Argb8888, PixelFormats::None);
        CreateImage(&alpha, 13, 7, PixelFormats::Grey8, PixelFormats::None);
        CreateImage(&smallAlpha, 12, 7, PixelFormats::Grey8, PixelFormats::None);
        CreateImage(&other, 3, 3, PixelFormats::Rgb565, PixelFormats::None);
    }
};

// The first pixel of a 32-bit image.
std::uint32_t ReadPixel(const C_Image* image)
{
    std::uint32_t pixel = 0;
    // Copies four bytes, so the image must have pixels and be 32 bits deep.
    std::memcpy(&pixel, image->pixels, sizeof pixel);
    return pixel;
}

} // namespace

// A bind that follows another of the same images keeps the bound record;
// every change of the images or of the record in between must give the
// record that a bind from scratch gives.
TEST(RasterState, ARepeatedBindMatchesABindFromScratch)
{
    using Change = std::function<void(Images&, C_Image * &alpha)>;
    // The alpha pointer is passed by reference so that a case can swap or drop it before the
    // second bind.
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"nothing", [](Images&, C_Image*&) {}},
        {"re-created larger",
         [](Images& i, C_Image*&) {
             // The C_Image keeps its address while its size and pixels change, so comparing
             // pointers alone would not reveal this change.
             CreateImage(&i.colour, 40, 9, PixelFormats::Argb8888, PixelFormats::None);
         }},
        {"format changed",
         [](Images& i, C_Image*&) {
             CreateImage(&i.colour, 13, 7, PixelFormats::Rgb565, PixelFormats::None);
         }},
        {"turned bottom-up", [](Images& i, C_Image*&) { i.colour.bottomUp = 1; }},
        {"re-created narrower (alpha now wider)",
         [](Images& i, C_Image*&) {
             // The colour image is now 6 wide against an alpha image still 13 wide.
             CreateImage(&i.colour, 6, 7, PixelFormats::Argb8888, PixelFormats::None);
         }},
        {"re-created empty",
         [](Images& i, C_Image*&) {
             CreateImage(&i.colour, 0, 0, PixelFormats::Argb8888, PixelFormats::None);
         }},
        {"alpha dropped", [](Images&, C_Image*& alpha) { alpha = nullptr; }},
        {"alpha too small", [](Images& i, C_Image*& alpha) { alpha = &i.smallAlpha; }},
        {"alpha re-created smaller",
         [](Images& i, C_Image*&) {
             CreateImage(&i.alpha, 5, 5, PixelFormats::Grey8, PixelFormats::None);
         }},
        {"record replaced", [](Images&, C_Image*&) { RasterState.target = RasterTarget(); }},
        {"record pointed elsewhere",
         [](Images& i, C_Image*&) { RasterState.target.image = &i.other; }},
    };
    // Held for the whole test, because it binds and edits the shared record directly instead of
    // going through a rasteriser.
    SpinLockGuard guard(RasterLock);
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        // Built anew for each case, since a change alters the images themselves.
        Images images;
        C_Image* alpha = &images.alpha;
        ASSERT_TRUE(BindRasterImages(&images.colour, alpha));
        change(images, alpha);
        const bool again = BindRasterImages(&images.colour, alpha);
        // A copy is needed because the next two binds overwrite the shared record.
        const RasterTarget repeated = RasterState.target;

        // Leaves the record on a different image without alpha, so the bind that follows cannot
        // count as a repeat.
        ASSERT_TRUE(BindRasterImages(&images.other, nullptr));
        const bool fresh = BindRasterImages(&images.colour, alpha);
        // Only agreement is required, so a change that makes binding fail must do so both times.
        EXPECT_EQ(again, fresh);
        ExpectSameTarget(repeated, RasterState.target);
    }
    // An unknown format fails every time, also right after a good bind.
    Images images;
    ASSERT_TRUE(BindRasterImages(&images.colour, nullptr));
    // Only the format field changes; the image's address and pixels stay those of the good bind.
    images.colour.format = 0x7FFF;
    EXPECT_FALSE(BindRasterImages(&images.colour, nullptr));
    EXPECT_FALSE(BindRasterImages(&images.colour, nullptr));
    EXPECT_FALSE(BindRasterImages(nullptr, nullptr));
    EXPECT_EQ(RasterState.target.image, nullptr);
}

// The rasterisers' guard leaves RasterLock free after every draw, as the
// decrement would, and keeps a draw on another thread waiting until the
// holder lets go.
TEST(RasterState, RasterLockIsFreeAfterADrawAndExcludesOtherThreads)
{
    C_Surface target;
    // The surface owns the image it is given, so the test never deletes it, and frame is usable
    // only while target lives.
    auto* frame = new C_Image();
    CreateImage(frame, 4, 4, PixelFormats::Argb8888, PixelFormats::None);
    FillImage(C_Color(0.0f, 0.0f, 0.0f, 1.0f), frame);
    target.SetChannelImage(frame, ChannelIds::Colour);
    const C_Rect square = AbsoluteRect(0, 0, 4, 4);
    const C_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Taken from the filled image, so the later comparisons assume no particular byte layout.
    const std::uint32_t black = ReadPixel(frame);

    ASSERT_TRUE(RasterFillRect(&target, square, C_Color(0.0f, 0.0f, 1.0f, 1.0f), nullptr, nullptr,
                               1, 1.0f));
    EXPECT_EQ(RasterLock.load(), 0);
    // Removes the blue square, so that a changed first pixel can only come from the other thread's
    // draw.
    FillImage(C_Color(0.0f, 0.0f, 0.0f, 1.0f), frame);

    // Must be taken before the thread starts, or the drawer could finish first.
    Lock(RasterLock);
    std::atomic<bool> done{false};
    std::thread drawer([&] {
        RasterFillRect(&target, square, white, nullptr, nullptr, 1, 1.0f);
        done = true;
    });
    // However long the other thread runs, it cannot draw while the lock is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A thread that starts late still passes here, so timing cannot cause a false failure.
    EXPECT_FALSE(done.load());
    EXPECT_EQ(ReadPixel(frame), black);
    Unlock(RasterLock);
    // Joining first guarantees that the draw is complete before the flag, the pixel and the lock
    // count are read.
    drawer.join();
    EXPECT_TRUE(done.load());
    EXPECT_NE(ReadPixel(frame), black);
    EXPECT_EQ(RasterLock.load(), 0);
}
