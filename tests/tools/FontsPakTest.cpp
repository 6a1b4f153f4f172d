// The fonts.pak that the build makes, loaded as the program loads it: the
// faces, the character set, the variant lists every glyph must share, the
// packed images and their pages, and loads of every kind of truncation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "support/StreamBytes.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"

namespace {

constexpr const char* FontsPakPath = VELMORA_FONTS_PAK;
constexpr const char* FaceNames[] = {"Arial", "MS Sans Serif"};
constexpr std::uint8_t Tags[] = {0, 10};
constexpr std::uint8_t Styles[] = {4, 5, 6, 7};
// Every size from 8 to 20 and the large ones, from large to small.
constexpr std::uint16_t Sizes[] = {48, 40, 32, 28, 24, 20, 19, 18, 17,
                                   16, 15, 14, 13, 12, 11, 10, 9,  8};

// Accepts the printable codes of Latin-1: 95 from 32 to 126 and 96 from 160 to 255, 191 in all.
// The control codes 0 to 31 and 127 to 159 must have no glyph.
bool IsFontCode(int code) { return (code >= 32 && code <= 126) || (code >= 160 && code <= 255); }

// The three values that tell the variants of one glyph apart. The defaulted comparison lets
// ASSERT_EQ compare them as a whole.
struct VariantId {
    std::uint16_t size;
    std::uint8_t style;
    std::uint8_t tag;
    bool operator==(const VariantId&) const = default;
};

VariantId IdOf(const C_BitmapGlyph& variant)
{
    return {variant.size, variant.style, variant.variant};
}

// The order a loaded font lists its variants in: style, then tag, then size
// from large to small.
std::vector<VariantId> ExpectedVariantOrder()
{
    std::vector<VariantId> order;
    for (std::uint8_t style : Styles)
        for (std::uint8_t tag : Tags)
            for (std::uint16_t size : Sizes)
                order.push_back({size, style, tag});
    return order;
}

// Gives null both when the font has no such page and when the page has no alpha image, so callers
// test a single pointer.
const C_Image* PageImage(const C_Font& font, std::int32_t page)
{
    const C_Surface* surface = font.PageAt(page);
    return surface != nullptr ? surface->FindImage(ChannelIds::Alpha) : nullptr;
}

// The variant the text drawing would choose for the font type: matching
// style code and tag, nearest size, the earlier one on a tie.
const C_BitmapGlyph* ChooseVariant(const C_Glyph& glyph, const C_FontType& type)
{
    // Stays null when no variant has the wanted style and tag. The glyph must have a variant list,
    // since its count is read without a test.
    const C_BitmapGlyph* winner = nullptr;
    // Larger than any distance between two 16-bit sizes, so the first variant that matches is
    // taken whatever its size.
    float best = 65536;
    for (std::uint32_t i = 0; i < glyph.variants->count; ++i) {
        const C_BitmapGlyph* variant = glyph.VariantAt(i);
        // Style and tag must match exactly; size is the one property that may differ from what the
        // type asks for.
        if (variant->style != type.StyleCode() || variant->variant != type.variant)
            continue;
        float distance = std::abs(float(variant->size) - type.size);
        // The strict comparison keeps the earlier variant on a tie. Sizes are listed from large to
        // small, so that is the larger one.
        if (distance < best) {
            best = distance;
            winner = variant;
        }
    }
    return winner;
}

// Loads the file once for the whole suite and shares the fonts between the tests, which read them
// through const references. A test that changed a font would affect those that run after it.
class FontsPakTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fonts_ = new C_Collection();
        // The result is kept rather than checked here, so that SetUp can report a failed load in
        // each test.
        loaded_ = LoadObjectFromFile(fonts_, FontsPakPath);
    }
    static void TearDownTestSuite()
    {
        // The fonts are released through the collection before the collection object itself is
        // deleted.
        fonts_->DestroyAll();
        delete fonts_;
        fonts_ = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can ask for
        // fonts 0 and 1 without checking the count again.
        ASSERT_TRUE(loaded_) << FontsPakPath;
        ASSERT_EQ(fonts_->count, 2u);
    }

    // The cast is unchecked: i must be below the count and the entry must be a C_Font.
    static const C_Font& Font(std::uint32_t i) { return *static_cast<C_Font*>(fonts_->At(i)); }

    static inline C_Collection* fonts_ = nullptr;
    static inline bool loaded_ = false;
};

TEST_F(FontsPakTest, HoldsArialThenMsSansSerif)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(fonts_->At(i), nullptr);
        // The class id is checked before Font(i) is used, because its static_cast would accept an
        // object of any class.
        ASSERT_EQ(fonts_->At(i)->GetClassId(), ClassIds::Font);
        EXPECT_STREQ(Font(i).name, FaceNames[i]);
        EXPECT_EQ(fonts_->IndexOfName(FaceNames[i]), std::int32_t(i));
    }
}

TEST_F(FontsPakTest, EveryLatin1PrintableCodeHasItsGlyph)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
        // loop.
        for (int code = 0; code < 256; ++code) {
            const C_Glyph* glyph = font.FindGlyph(std::uint8_t(code));
            if (!IsFontCode(code)) {
                EXPECT_EQ(glyph, nullptr) << font.name << " code " << code;
                continue;
            }
            ASSERT_NE(glyph, nullptr) << font.name << " code " << code;
            EXPECT_EQ(glyph->code, code);
        }
    }
}

// The text drawing picks a variant position on one character and uses it
// for every other one.
TEST_F(FontsPakTest, EveryGlyphListsTheSameVariantsInTheSameOrder)
{
    const std::vector<VariantId> expected = ExpectedVariantOrder();
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        ASSERT_NE(font.glyphs, nullptr);
        for (std::uint32_t g = 0; g < font.glyphs->count; ++g) {
            const auto* glyph = static_cast<const C_Glyph*>(font.glyphs->At(g));
            ASSERT_NE(glyph->variants, nullptr);
            // Once the count is known to be 40, each position read below exists in both lists.
            ASSERT_EQ(glyph->variants->count, expected.size()) << font.name << " " << glyph->code;
            for (std::uint32_t v = 0; v < expected.size(); ++v)
                ASSERT_EQ(IdOf(*glyph->VariantAt(v)), expected[v])
                    << font.name << " code " << glyph->code << " position " << v;
        }
    }
}

// Variants of one size and style differ only in their tag: one image.
TEST_F(FontsPakTest, BothTagsOfASizeAndStyleShareOneImage)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        for (std::uint32_t g = 0; g < font.glyphs->count; ++g) {
            const auto* glyph = static_cast<const C_Glyph*>(font.glyphs->At(g));
            std::map<std::pair<std::uint16_t, std::uint8_t>, const C_BitmapGlyph*> tagZero;
            for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                const C_BitmapGlyph* variant = glyph->VariantAt(v);
                if (variant->variant == 0)
                    tagZero[{variant->size, variant->style}] = variant;
            }
            for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                const C_BitmapGlyph& b = *glyph->VariantAt(v);
                if (b.variant == 0)
                    continue;
                ASSERT_EQ(tagZero.count({b.size, b.style}), 1u) << b.size << " " << int(b.style);
                const C_BitmapGlyph& a = *tagZero.at({b.size, b.style});
                EXPECT_EQ(std::tie(a.page, a.rect.x1, a.rect.y1, a.rect.x2, a.rect.y2, a.advance.x,
                                   a.origin.x, a.origin.y),
                          std::tie(b.page, b.rect.x1, b.rect.y1, b.rect.x2, b.rect.y2, b.advance.x,
                                   b.origin.x, b.origin.y))
                    << font.name << " code " << glyph->code << " size " << b.size;
            }
        }
    }
}

// Each size is rendered at its own size, not copied or scaled from a
// neighbour: a line of text grows wider at every step from one size to the
// next, in every style.
TEST_F(FontsPakTest, EverySizeHasARenderingOfItsOwn)
{
    const char* const line = "Hamburgefonstiv 0123";
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        const std::vector<VariantId> order = ExpectedVariantOrder();
        for (std::uint32_t v = 0; v + 1 < order.size(); ++v) {
            if (order[v + 1].style != order[v].style || order[v + 1].tag != order[v].tag)
                continue;
            float larger = 0, smaller = 0;
            for (const char* c = line; *c != '\0'; ++c) {
                const C_Glyph* glyph = font.FindGlyph(std::uint8_t(*c));
                larger += glyph->VariantAt(v)->advance.x;
                smaller += glyph->VariantAt(v + 1)->advance.x;
            }
            EXPECT_GT(larger, smaller) << font.name << " sizes " << order[v].size << " and "
                                       << order[v + 1].size << " style " << int(order[v].style);
        }
    }
}

// A text is drawn at one size and style: its glyphs lie together on one
// page, or on two where a page filled up, not among those of other sizes.
TEST_F(FontsPakTest, TheGlyphsOfASizeAndStyleLieOnAtMostTwoPages)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        std::map<std::pair<std::uint16_t, std::uint8_t>, std::set<std::int32_t>> pagesOf;
        for (std::uint32_t g = 0; g < font.glyphs->count; ++g) {
            const auto* glyph = static_cast<const C_Glyph*>(font.glyphs->At(g));
            for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                const C_BitmapGlyph& b = *glyph->VariantAt(v);
                if (b.rect.x2 > b.rect.x1)
                    pagesOf[{b.size, b.style}].insert(b.page);
            }
        }
        EXPECT_EQ(pagesOf.size(), std::size(Sizes) * std::size(Styles));
        for (const auto& [key, pages] : pagesOf)
            EXPECT_LE(pages.size(), 2u)
                << font.name << " size " << key.first << " style " << int(key.second);
    }
}

// The text drawing tints pages that hold only an alpha image.
TEST_F(FontsPakTest, PagesHoldOnlyAnEightBitAlphaImageInChannelTwo)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        ASSERT_NE(font.pages, nullptr);
        ASSERT_GE(font.pages->count, 1u);
        for (std::uint32_t p = 0; p < font.pages->count; ++p) {
            const C_Surface* page = font.PageAt(std::int32_t(p));
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->channels, nullptr);
            // Exactly one channel, so the alpha image found below is the whole content of the
            // page.
            ASSERT_EQ(page->channels->count, 1u) << font.name << " page " << p;
            EXPECT_EQ(page->FindImage(ChannelIds::Colour), nullptr);
            const C_Image* image = page->FindImage(ChannelIds::Alpha);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->format, PixelFormats::Grey8);
            EXPECT_GT(image->width, 0);
            EXPECT_GT(image->height, 0);
            // Rows follow each other without padding, at one byte per pixel.
            EXPECT_EQ(image->pitch, image->width);
            EXPECT_EQ(image->palette, nullptr);
        }
    }
}

TEST_F(FontsPakTest, EveryVariantNamesItsPageAndARectangleInsideIt)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        for (std::uint32_t g = 0; g < font.glyphs->count; ++g) {
            const auto* glyph = static_cast<const C_Glyph*>(font.glyphs->At(g));
            for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                const C_BitmapGlyph& variant = *glyph->VariantAt(v);
                // A variant left at its default page of -1 would give null here and stop the test.
                const C_Image* image = PageImage(font, variant.page);
                ASSERT_NE(image, nullptr) << font.name << " page " << variant.page;
                const C_Rect& r = variant.rect;
                // The right and bottom edges are exclusive, so x2 may equal the width: on a page
                // 256 wide, x2 = 256 ends at column 255. Equal edges are allowed because blank
                // characters have empty rectangles.
                EXPECT_TRUE(0 <= r.x1 && r.x1 <= r.x2 && r.x2 <= image->width && 0 <= r.y1 &&
                            r.y1 <= r.y2 && r.y2 <= image->height)
                    << font.name << " code " << glyph->code << " rect " << r.x1 << "," << r.y1
                    << "," << r.x2 << "," << r.y2;
            }
        }
    }
}

// Bilinear sampling reads one pixel beyond a glyph's rectangle: the frame
// around every rectangle is empty and no two rectangles overlap.
TEST_F(FontsPakTest, PackedImagesKeepAnEmptyFrameAndNeverOverlap)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        // The two tags of a size and style name the same rectangle. The set keeps one of them;
        // otherwise the second would be reported as an overlap with the first.
        std::set<std::tuple<std::int32_t, int, int, int, int>> rects;
        for (std::uint32_t g = 0; g < font.glyphs->count; ++g) {
            const auto* glyph = static_cast<const C_Glyph*>(font.glyphs->At(g));
            for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                const C_BitmapGlyph& b = *glyph->VariantAt(v);
                // Empty rectangles, such as that of the space, cover no pixel and need no frame.
                if (b.rect.x2 > b.rect.x1 && b.rect.y2 > b.rect.y1)
                    rects.insert(
                        {b.page, int(b.rect.x1), int(b.rect.y1), int(b.rect.x2), int(b.rect.y2)});
            }
        }
        // One map per page with a byte for each pixel: 0 while free, 1 once a rectangle has
        // claimed it.
        std::map<std::int32_t, std::vector<std::uint8_t>> owners;
        for (const auto& [page, left, top, right, bottom] : rects) {
            const C_Image& image = *PageImage(font, page);
            std::vector<std::uint8_t>& taken = owners[page];
            // The first rectangle of a page creates the map filled with zeros. Later calls ask for
            // the same size and leave the marks in place.
            taken.resize(std::size_t(image.width) * image.height);
            // Visits the rectangle and one pixel on every side. With left 10 and right 14, x runs
            // from 9 to 14: columns 10 to 13 are inside, 9 and 14 are the frame.
            for (int y = top - 1; y <= bottom; ++y) {
                for (int x = left - 1; x <= right; ++x) {
                    // A rectangle may touch the page edge; the part of its frame that would lie
                    // off the page has no pixels to check.
                    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                        continue;
                    bool inside = x >= left && x < right && y >= top && y < bottom;
                    if (inside) {
                        // The map is indexed by width because it has no padding of its own, while
                        // the image below is indexed by its pitch.
                        ASSERT_EQ(taken[std::size_t(y) * image.width + x], 0)
                            << font.name << " page " << page << " overlap at " << x << "," << y;
                        taken[std::size_t(y) * image.width + x] = 1;
                    } else {
                        // Frame pixels are tested but not marked as taken, so neighbours may share
                        // a gap of a single pixel.
                        ASSERT_EQ(image.pixels[std::size_t(y) * image.pitch + x], 0)
                            << font.name << " page " << page << " frame of " << left << "," << top
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Metrics as the text drawing reads them: the image's top edge origin.y
// above the baseline, its left edge origin.x right of the pen.
TEST_F(FontsPakTest, MetricsPlaceGlyphsOnTheBaseline)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        for (std::uint32_t v = 0; v < ExpectedVariantOrder().size(); ++v) {
            const C_BitmapGlyph& space = *font.FindGlyph(' ')->VariantAt(v);
            const C_BitmapGlyph& nbsp = *font.FindGlyph(160)->VariantAt(v);
            const C_BitmapGlyph& capital = *font.FindGlyph('H')->VariantAt(v);
            const C_BitmapGlyph& descender = *font.FindGlyph('p')->VariantAt(v);
            const C_BitmapGlyph& narrow = *font.FindGlyph('i')->VariantAt(v);
            const C_BitmapGlyph& wide = *font.FindGlyph('M')->VariantAt(v);
            SCOPED_TRACE(std::string(font.name) + " size " + std::to_string(space.size) +
                         " style " + std::to_string(space.style));

            for (const C_BitmapGlyph* blank : {&space, &nbsp}) {
                EXPECT_EQ(blank->rect.x1, blank->rect.x2);
                EXPECT_EQ(blank->rect.y1, blank->rect.y2);
                EXPECT_GT(blank->advance.x, 0);
            }
            // A capital stands on the baseline and is shorter than the size.
            float capitalHeight = capital.rect.y2 - capital.rect.y1;
            EXPECT_GT(capitalHeight, 0.5f * capital.size);
            EXPECT_LE(capitalHeight, float(capital.size));
            EXPECT_NEAR(capital.origin.y, capitalHeight, 1.0f);
            EXPECT_GE(capital.origin.x, -1.0f);
            // A descender reaches below it.
            EXPECT_LT(descender.origin.y, descender.rect.y2 - descender.rect.y1);
            EXPECT_GT(descender.origin.y, 0);
            EXPECT_LT(narrow.advance.x, wide.advance.x);
            // A wide letter's ink fills its advance; a slanted one leans out
            // of it by a share of the size.
            const bool slanted = wide.style >= 6;
            const float overhang = slanted ? 1 + 0.05f * float(wide.size) : 1;
            EXPECT_GE(wide.advance.x, wide.rect.x2 - wide.rect.x1 - overhang);
        }
    }
}

// The text drawing shows a password as a row of asterisks: they stand as
// tall as the capitals, centred on them, with room between two of them.
TEST_F(FontsPakTest, TheAsteriskIsAStarAsTallAsTheCapitals)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        for (std::uint32_t v = 0; v < ExpectedVariantOrder().size(); ++v) {
            const C_BitmapGlyph& star = *font.FindGlyph('*')->VariantAt(v);
            const C_BitmapGlyph& capital = *font.FindGlyph('H')->VariantAt(v);
            SCOPED_TRACE(std::string(font.name) + " size " + std::to_string(star.size) + " style " +
                         std::to_string(star.style));
            const float height = star.rect.y2 - star.rect.y1;
            const float capitals = capital.rect.y2 - capital.rect.y1;
            EXPECT_NEAR(height, capitals, 1.0f);
            // Middles above the baseline.
            EXPECT_NEAR(star.origin.y - height / 2, capital.origin.y - capitals / 2, 0.5f);
            EXPECT_GE(star.origin.x, 1);
            EXPECT_GE(star.advance.x, star.origin.x + star.rect.x2 - star.rect.x1 + 1);
        }
    }
}

// A default font type asks "MS Sans Serif" for tag 0; one built from a face
// and a size asks for tag 10. Both find a variant of the exact size and
// their style in every glyph.
TEST_F(FontsPakTest, BothKindsOfFontTypeFindTheirVariants)
{
    for (std::uint32_t i = 0; i < 2; ++i) {
        const C_Font& font = Font(i);
        for (std::uint8_t style = 0; style < 4; ++style) {
            for (std::uint16_t size : Sizes) {
                C_FontType byDefault;
                C_FontType byFace(FaceNames[i], float(size));
                for (C_FontType* type : {&byDefault, &byFace}) {
                    type->size = float(size);
                    type->style1 = style & 1;
                    type->style2 = style >> 1;
                    const C_BitmapGlyph* chosen = ChooseVariant(*font.FindGlyph('k'), *type);
                    ASSERT_NE(chosen, nullptr) << font.name << " size " << size;
                    EXPECT_EQ(chosen->size, size);
                    EXPECT_EQ(chosen->style, type->StyleCode());
                    EXPECT_EQ(chosen->variant, type->variant);
                }
                EXPECT_EQ(byDefault.variant, 0);
                EXPECT_EQ(byFace.variant, 10);
            }
        }
        // Half-way between two renderings the larger one is scaled down.
        const std::pair<float, std::uint16_t> between[] = {
            {22, 24}, {26, 28}, {30, 32}, {36, 40}, {44, 48}, {12.5f, 13}, {60, 48}, {6, 8}};
        for (auto [size, chosen] : between) {
            C_FontType type(FaceNames[i], size);
            EXPECT_EQ(ChooseVariant(*font.FindGlyph('k'), type)->size, chosen) << size;
        }
    }
}

// Walks what a damaged file left behind the way the text drawing would.
void TouchEveryGlyphImage(const C_Collection& fonts)
{
    for (std::uint32_t i = 0; i < fonts.count; ++i) {
        C_Object* entry = fonts.At(i);
        // A damaged file can leave empty entries or objects of another class, which must not be
        // cast to a font.
        if (entry == nullptr || entry->GetClassId() != ClassIds::Font)
            continue;
        const auto& font = *static_cast<const C_Font*>(entry);
        for (int code = 0; code < 256; ++code) {
            const C_Glyph* glyph = font.FindGlyph(std::uint8_t(code));
            if (glyph == nullptr || glyph->variants == nullptr)
                continue;
            for (std::uint32_t v = 0; v < glyph->variants->count; ++v) {
                const C_BitmapGlyph* variant = glyph->VariantAt(v);
                const C_Image* image =
                    variant != nullptr ? PageImage(font, variant->page) : nullptr;
                // Variants without a usable page are passed over; a default variant names page -1.
                if (image == nullptr || image->pixels == nullptr)
                    continue;
                const C_Rect& r = variant->rect;
                // The rectangle must be inside the image and not empty before its last pixel is
                // worked out: with x2 or y2 at 0 the subtraction below would give a huge index.
                if (r.x1 >= 0 && r.y1 >= 0 && r.x2 <= image->width && r.y2 <= image->height &&
                    r.x2 > r.x1 && r.y2 > r.y1) {
                    // Reads the pixel of the rectangle with the highest address. For a rectangle
                    // ending at x2 = 4, y2 = 6 with a pitch of 64 that is 5 * 64 + 3 = 323. The
                    // volatile variable keeps the compiler from dropping a read whose value is not
                    // used.
                    volatile std::uint8_t last =
                        image->pixels[std::size_t(r.y2 - 1) * image->pitch + std::size_t(r.x2 - 1)];
                    (void)last;
                }
            }
        }
    }
}

// Every truncation loads without a fault. A file shorter than the
// collection's header (its class id and count, 6 bytes) fails; what loads
// from a longer one is whatever its bytes held.
TEST(FontsPakTruncationTest, EveryTruncationLoadsCleanly)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(FontsPakPath);
    // The loop below tries every length under 64, which must all be shorter than the file.
    ASSERT_GT(bytes.size(), 64u) << FontsPakPath;
    std::set<std::size_t> lengths;
    // Short lengths are tried one by one so that cuts fall within the header and the first fields
    // after it.
    for (std::size_t length = 0; length < 64; ++length)
        lengths.insert(length);
    constexpr std::size_t Points = 200;
    // Spreads 200 cuts over the file. For 20000 bytes the first three are 100 - 1 = 99, 200 - 2 =
    // 198 and 300 - 0 = 300.
    for (std::size_t i = 1; i <= Points; ++i)
        lengths.insert(bytes.size() * i / Points - (i % 3)); // ends off the even offsets too
    // Added separately because the last point, i = 200, stops two bytes short of the end (200 % 3
    // is 2).
    lengths.insert(bytes.size());

    constexpr std::size_t CollectionHeaderBytes = 6;
    for (std::size_t length : lengths) {
        C_Collection fonts;
        // The reader is given the shortened length, so the load meets the end of its data there.
        C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(length));
        bool loaded = fonts.Load(stream, 0);
        ReleaseStream(stream);
        // Lengths 0 to 5 must fail. Longer cuts get no check on the result, since either outcome
        // is accepted.
        if (length < CollectionHeaderBytes) {
            EXPECT_FALSE(loaded) << "length " << length;
        }
        // The complete file must give both fonts, which shows that the loop reads the real data
        // correctly.
        if (length == bytes.size()) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(fonts.count, 2u);
        }
        // Runs after failed loads as well, because the collection must be fit to walk in whatever
        // state the load left it.
        TouchEveryGlyphImage(fonts);
        // Releases whatever this length produced, including the objects of a partial load, before
        // the next round starts with a new collection.
        fonts.DestroyAll();
    }
}

} // namespace
