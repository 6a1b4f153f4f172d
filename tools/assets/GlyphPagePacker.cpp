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

// The outline of what a page has taken so far, seen from below: runs of
// columns, left to right without gaps, each with the first free row under
// it. Every bitmap takes its size plus one border column on its right and
// one border row below it; the page keeps a border column and row along
// its left and top edges.
class Skyline {
public:
    Skyline(int pageWidth, int pageHeight)
        : pageWidth_(pageWidth)
        , pageHeight_(pageHeight)
        , runs_{{GlyphPagePacker::Border, GlyphPagePacker::Border,
                 pageWidth - GlyphPagePacker::Border}}
    {
    }

    // The top-left corner for a block of the size (border included) whose
    // bottom lands highest, the leftmost of those; false when it fits
    // nowhere.
    bool Find(int width, int height, int& x, int& y) const
    {
        int bestBottom = pageHeight_ + 1;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const int left = runs_[i].x;
            if (left + width > pageWidth_)
                break;
            int top = 0;
            for (std::size_t j = i; j < runs_.size() && runs_[j].x < left + width; ++j)
                top = std::max(top, runs_[j].y);
            if (top + height <= pageHeight_ && top + height < bestBottom) {
                bestBottom = top + height;
                x = left;
                y = top;
            }
        }
        return bestBottom <= pageHeight_;
    }

    // Takes the block at (x, y), found by Find.
    void Take(int x, int y, int width, int height)
    {
        std::vector<Run> runs;
        for (const Run& run : runs_) {
            const int end = run.x + run.width;
            if (end <= x || run.x >= x + width) {
                runs.push_back(run);
                continue;
            }
            if (run.x < x)
                runs.push_back({run.x, run.y, x - run.x});
            if (run.x <= x)
                runs.push_back({x, y + height, width});
            if (end > x + width)
                runs.push_back({x + width, run.y, end - (x + width)});
        }
        // Neighbours at the same height become one run.
        runs_.clear();
        for (const Run& run : runs) {
            if (!runs_.empty() && runs_.back().y == run.y)
                runs_.back().width += run.width;
            else
                runs_.push_back(run);
        }
    }

    // Rows in use, the bottom border rows included.
    int UsedHeight() const
    {
        int height = 0;
        for (const Run& run : runs_)
            height = std::max(height, run.y);
        return height;
    }

private:
    struct Run {
        int x;
        int y;
        int width;
    };
    int pageWidth_;
    int pageHeight_;
    std::vector<Run> runs_;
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

std::size_t GlyphPagePacker::Add(CoverageBitmap bitmap, std::uint32_t group)
{
    bitmaps_.push_back(std::move(bitmap));
    groups_.push_back(group);
    return bitmaps_.size() - 1;
}

bool GlyphPagePacker::Pack()
{
    placements_.assign(bitmaps_.size(), PackedRect{});
    std::vector<std::size_t> order(bitmaps_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // By group, then tallest first, then widest, then in the order added: a
    // full order, so the layout is the same on every run.
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        if (groups_[a] != groups_[b])
            return groups_[a] < groups_[b];
        const CoverageBitmap& x = bitmaps_[a];
        const CoverageBitmap& y = bitmaps_[b];
        if (x.height != y.height)
            return x.height > y.height;
        if (x.width != y.width)
            return x.width > y.width;
        return a < b;
    });

    Skyline skyline(pageWidth_, pageHeight_);
    std::int32_t page = 0;
    for (std::size_t ticket : order) {
        const CoverageBitmap& bitmap = bitmaps_[ticket];
        if (bitmap.IsEmpty())
            continue;
        if (bitmap.width + 2 * Border > pageWidth_ || bitmap.height + 2 * Border > pageHeight_) {
            std::fprintf(stderr, "velmora_assets: a %d x %d glyph does not fit a %d x %d page\n",
                         bitmap.width, bitmap.height, pageWidth_, pageHeight_);
            return false;
        }
        const int width = bitmap.width + Border, height = bitmap.height + Border;
        int x = 0, y = 0;
        // A full page is done with: what follows goes on the next one, so
        // that a group's bitmaps stay together.
        if (!skyline.Find(width, height, x, y)) {
            skyline = Skyline(pageWidth_, pageHeight_);
            page = pageCount_++;
            skyline.Find(width, height, x, y);
        }
        skyline.Take(x, y, width, height);
        placements_[ticket] = PackedRect{page, x, y, x + bitmap.width, y + bitmap.height};
    }
    lastPageHeight_ = skyline.UsedHeight();
    return true;
}

bool GlyphPagePacker::BuildPages(C_Collection* pages) const
{
    std::vector<C_Image*> images;
    for (int page = 0; page < pageCount_; ++page) {
        auto* image = new C_Image();
        const int height = page == pageCount_ - 1 ? std::max(lastPageHeight_, 1) : pageHeight_;
        if (!CreateImage(image, pageWidth_, height, PixelFormats::Grey8, PixelFormats::None)) {
            delete image;
            for (C_Image* made : images)
                delete made;
            std::fprintf(stderr, "velmora_assets: cannot create a %d x %d glyph page\n", pageWidth_,
                         height);
            return false;
        }
        std::memset(image->pixels, 0, image->pixelBytes);
        images.push_back(image);
    }
    for (std::size_t ticket = 0; ticket < bitmaps_.size(); ++ticket) {
        if (!bitmaps_[ticket].IsEmpty())
            CopyCoverage(bitmaps_[ticket], placements_[ticket], *images[placements_[ticket].page]);
    }
    // An empty surface owns the images filed into it.
    for (C_Image* image : images) {
        auto* surface = new C_Surface();
        surface->SetChannelImage(image, ChannelIds::Alpha);
        pages->Insert(pages->count, surface);
    }
    return true;
}
