/*
 * Glyph bitmaps go through three steps in a fixed order: Add queues them, Pack gives each queued
 * one a rectangle, and BuildPages draws them there and wraps the pages in surfaces. A ticket is an
 * index into both the bitmaps and the placements, so Pack sorts a separate list of tickets and
 * leaves the bitmaps where they are. A bitmap added after Pack has no placement yet.
 */
#include "tools/assets/GlyphPagePacker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "core/Collection.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "render/Channel.h"
#include "render/Surface.h"

namespace {

// The next free spot of the packing: a shelf is a row of bitmaps whose
// height is that of its first (tallest) bitmap.
struct ShelfCursor {
    std::int32_t page = 0;
    int x = GlyphPagePacker::Border;
    int y = GlyphPagePacker::Border;
    int shelfHeight = 0;
};

void CopyCoverage(const CoverageBitmap& bitmap, const PackedRect& rect, C_Image& image)
{
    // Source rows lie back to back, while image rows start pitch bytes apart, so each row is
    // copied on its own.
    for (int row = 0; row < bitmap.height; ++row) {
        std::uint8_t* out = image.pixels + std::size_t(rect.top + row) * image.pitch + rect.left;
        std::memcpy(out, bitmap.coverage.data() + std::size_t(row) * bitmap.width,
                    std::size_t(bitmap.width));
    }
}

} // namespace

GlyphPagePacker::GlyphPagePacker(int pageWidth, int pageHeight)
    : pageWidth_(pageWidth)
    , pageHeight_(pageHeight)
{
}

std::size_t GlyphPagePacker::Add(CoverageBitmap bitmap)
{
    bitmaps_.push_back(std::move(bitmap));
    return bitmaps_.size() - 1;
}

bool GlyphPagePacker::Pack()
{
    placements_.assign(bitmaps_.size(), PackedRect{});
    std::vector<std::size_t> order(bitmaps_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Tallest first, then widest, then in the order added: a full order, so
    // the layout is the same on every run.
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const CoverageBitmap& x = bitmaps_[a];
        const CoverageBitmap& y = bitmaps_[b];
        if (x.height != y.height)
            return x.height > y.height;
        if (x.width != y.width)
            return x.width > y.width;
        return a < b;
    });

    ShelfCursor cursor;
    for (std::size_t ticket : order) {
        const CoverageBitmap& bitmap = bitmaps_[ticket];
        if (bitmap.IsEmpty())
            continue;
        // A bitmap that passes here fits on a fresh page, so one wrap and one page change below
        // are enough, without a loop.
        if (bitmap.width + 2 * Border > pageWidth_ || bitmap.height + 2 * Border > pageHeight_) {
            std::fprintf(stderr, "velmora_assets: a %d x %d glyph does not fit a %d x %d page\n",
                         bitmap.width, bitmap.height, pageWidth_, pageHeight_);
            return false;
        }
        // With a 512 pixel page and x at 500, a width of 11 stays (500 + 11 + 1 = 512), while 12
        // starts a new shelf at x 1.
        if (cursor.x + bitmap.width + Border > pageWidth_) {
            cursor.x = Border;
            cursor.y += cursor.shelfHeight + Border;
            cursor.shelfHeight = 0;
        }
        // Checked after the wrap, which may have moved y down. pageCount_ starts at 1, so the
        // first overflow yields page 1 and a count of 2.
        if (cursor.y + bitmap.height + Border > pageHeight_) {
            cursor = ShelfCursor{};
            cursor.page = pageCount_++;
        }
        placements_[ticket] = PackedRect{cursor.page, cursor.x, cursor.y, cursor.x + bitmap.width,
                                         cursor.y + bitmap.height};
        cursor.x += bitmap.width + Border;
        cursor.shelfHeight = std::max(cursor.shelfHeight, bitmap.height);
    }
    return true;
}

bool GlyphPagePacker::BuildPages(C_Collection* pages) const
{
    // All images are made before any surface, so a failure leaves the caller's collection
    // untouched.
    std::vector<C_Image*> images;
    for (int page = 0; page < pageCount_; ++page) {
        auto* image = new C_Image();
        if (!CreateImage(image, pageWidth_, pageHeight_, PixelFormats::Grey8, PixelFormats::None)) {
            delete image;
            for (C_Image* made : images)
                delete made;
            std::fprintf(stderr, "velmora_assets: cannot create a %d x %d glyph page\n", pageWidth_,
                         pageHeight_);
            return false;
        }
        // Borders and unused room are never written later, so they must start as zero coverage.
        std::memset(image->pixels, 0, image->pixelBytes);
        images.push_back(image);
    }
    for (std::size_t ticket = 0; ticket < bitmaps_.size(); ++ticket) {
        if (!bitmaps_[ticket].IsEmpty())
            CopyCoverage(bitmaps_[ticket], placements_[ticket], *images[placements_[ticket].page]);
    }
    // An empty surface owns the images filed into it.
    for (C_Image* image : images) {
        // Surfaces go in by page number, so in a collection that started empty, PackedRect::page
        // is the surface's position.
        auto* surface = new C_Surface();
        surface->SetChannelImage(image, ChannelIds::Alpha);
        pages->Insert(pages->count, surface);
    }
    return true;
}
