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

    // Queues a bitmap of a group (the bitmaps one text draws from, such as
    // one size and style of a font) and returns its ticket for Placement.
    std::size_t Add(CoverageBitmap bitmap, std::uint32_t group = 0);
    // Places every queued bitmap group by group in rising group order,
    // within a group tallest first, each where its bottom edge lands
    // highest on the page being filled (the leftmost such place), so that
    // short bitmaps fill the room beside tall ones. A page that has no room
    // left for a bitmap is closed and the next one begun: the bitmaps of a
    // group lie together on as few pages as they fill. The result depends
    // only on the bitmaps, their groups and the order they were added in.
    // False, with a message on stderr, when a bitmap does not fit on a page.
    bool Pack();
    // Valid after Pack.
    const PackedRect& Placement(std::size_t ticket) const { return placements_[ticket]; }
    // At least one: a font whose glyphs are all empty still has page 0.
    int PageCount() const { return pageCount_; }

    // Appends one surface per page to the collection, each holding its
    // coverage as a PixelFormat 6 image filed under channel 2; the last page
    // is only as tall as its bitmaps reach (with the bottom border). The caller
    // owns the new surfaces. False when an image cannot be created.
    bool BuildPages(C_Collection* pages) const;

private:
    int pageWidth_;
    int pageHeight_;
    int pageCount_ = 1;
    int lastPageHeight_ = 0; // rows of the last page in use, after Pack
    std::vector<CoverageBitmap> bitmaps_;
    std::vector<std::uint32_t> groups_;
    std::vector<PackedRect> placements_;
};
