// GlyphPagePacker: places glyph coverage bitmaps on fixed-size pages and
// turns the pages into glyph-page surfaces (an 8-bit alpha image in channel
// 2, no colour image). The packer keeps the bitmaps it is given; the
// surfaces it builds belong to the caller. Used by the asset builder only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class C_Collection;

// Anti-aliased coverage of one rendered glyph: width x height bytes, rows
// top to bottom, 0 empty and 255 fully covered.
struct CoverageBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Where a bitmap landed: its page's position and its rectangle in the page
// image (left and top inclusive, right and bottom exclusive). An empty
// bitmap takes no room and gets the empty rectangle (0, 0, 0, 0) on page 0.
struct PackedRect {
    std::int32_t page = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class GlyphPagePacker {
public:
    // Empty pixels kept between two packed bitmaps and along the page edges,
    // so that bilinear sampling of one glyph never reads another.
    static constexpr int Border = 1;

    GlyphPagePacker(int pageWidth, int pageHeight);

    // Queues a bitmap and returns its ticket for Placement.
    std::size_t Add(CoverageBitmap bitmap);
    // Places every queued bitmap, tallest first, on shelves filled left to
    // right. The result depends only on the bitmaps and the order they were
    // added in. False, with a message on stderr, when a bitmap does not fit
    // on a page.
    bool Pack();
    // Valid after Pack.
    const PackedRect& Placement(std::size_t ticket) const { return placements_[ticket]; }
    // At least one: a font whose glyphs are all empty still has page 0.
    int PageCount() const { return pageCount_; }

    // Appends one surface per page to the collection, each holding its
    // coverage as a PixelFormat 6 image filed under channel 2. The caller
    // owns the new surfaces. False when an image cannot be created.
    bool BuildPages(C_Collection* pages) const;

private:
    int pageWidth_;
    int pageHeight_;
    int pageCount_ = 1;
    std::vector<CoverageBitmap> bitmaps_;
    std::vector<PackedRect> placements_;
};
