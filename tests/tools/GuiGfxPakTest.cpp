// The guigfx.pak that the build makes, loaded as the program loads it: a
// collection of surfaces in the order the templates address them,
// each with a colour image and its coverage; the faces that templates draw
// in nine pieces are uniform along their edges and across their middle, so
// that stretching and repeating the pieces keeps every edge crisp; and
// loads of every kind of truncation.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "image/Image.h"
#include "image/PixelFormat.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "tools/GuiDataTestSupport.h"

namespace {

// The images drawn in nine pieces, with the width of their edges.
struct Sliced {
    const char* name;
    int border;
};
constexpr Sliced SlicedImages[] = {
    {"face.normal", 2},   {"face.hover", 2},   {"face.pressed", 2},
    {"face.inactive", 2}, {"field.normal", 2}, {"field.inactive", 2},
    {"frame.window", 4},  {"frame.panel", 2},  {"scroll.thumb", 2},
};

std::uint32_t ColourAt(const C_Image& image, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*>(image.pixels +
                                                  std::ptrdiff_t(y) * image.pitch)[x] &
        0xFFFFFFu;
}
std::uint8_t CoverageAt(const C_Image& image, int x, int y)
{
    return image.pixels[std::ptrdiff_t(y) * image.pitch + x];
}

class GuiGfxPakTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        graphics_ = new C_Collection();
        loaded_ = LoadObjectFromFile(graphics_, DataFilePath("guigfx.pak").c_str());
    }
    static void TearDownTestSuite()
    {
        graphics_->DestroyAll();
        delete graphics_;
        graphics_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(loaded_);
        ASSERT_EQ(graphics_->count, std::size(GuiGfxEntries));
    }
    static const C_Surface& SurfaceNamed(const char* name)
    {
        return *static_cast<const C_Surface*>(graphics_->At(GuiGfxIndexOf(name)));
    }

    static inline C_Collection* graphics_ = nullptr;
    static inline bool loaded_ = false;
};

// A surface's file payload keeps no name: the entries are known by their
// place, and the templates' layers keep the names beside the indices.
TEST_F(GuiGfxPakTest, HoldsTheSurfacesInIndexOrder)
{
    for (std::uint32_t i = 0; i < std::size(GuiGfxEntries); ++i) {
        C_Object* entry = graphics_->At(i);
        ASSERT_NE(entry, nullptr) << i;
        ASSERT_EQ(entry->GetClassId(), ClassIds::Surface) << i;
        const auto& surface = *static_cast<const C_Surface*>(entry);
        EXPECT_EQ(surface.width, GuiGfxEntries[i].width) << GuiGfxEntries[i].name;
        EXPECT_EQ(surface.height, GuiGfxEntries[i].height) << GuiGfxEntries[i].name;
    }
}

// Channel 1 is drawn as colour, channel 2 as per-pixel coverage; the
// surfaces own both, have no colour key, and every image covers something.
TEST_F(GuiGfxPakTest, EverySurfaceHoldsAColourImageAndItsCoverage)
{
    for (const GuiGfxEntry& e : GuiGfxEntries) {
        const C_Surface& surface = SurfaceNamed(e.name);
        ASSERT_NE(surface.channels, nullptr) << e.name;
        EXPECT_EQ(surface.channels->count, 2u) << e.name;
        EXPECT_EQ(surface.colour, nullptr) << e.name;
        const C_Image* colour = surface.FindImage(ChannelIds::Colour);
        const C_Image* alpha = surface.FindImage(ChannelIds::Alpha);
        ASSERT_NE(colour, nullptr) << e.name;
        ASSERT_NE(alpha, nullptr) << e.name;
        EXPECT_EQ(colour->format, PixelFormats::Argb8888) << e.name;
        EXPECT_EQ(alpha->format, PixelFormats::Grey8) << e.name;
        for (const C_Image* image : {colour, alpha}) {
            EXPECT_EQ(image->width, e.width) << e.name;
            EXPECT_EQ(image->height, e.height) << e.name;
            EXPECT_EQ(image->palette, nullptr) << e.name;
        }
        int covered = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x)
                covered += CoverageAt(*alpha, x, y) != 0;
        EXPECT_GT(covered, 0) << e.name;
    }
}

// Edges repeat along their length and the middle stretches, so each edge
// piece must be the same along its length, the middle the same across,
// and the whole inside opaque (only corner pixels may be partly covered).
TEST_F(GuiGfxPakTest, SlicedFacesAreUniformAlongTheirEdgesAndOpaqueInside)
{
    for (const Sliced& s : SlicedImages) {
        const C_Surface& surface = SurfaceNamed(s.name);
        const C_Image& colour = *surface.FindImage(ChannelIds::Colour);
        const C_Image& alpha = *surface.FindImage(ChannelIds::Alpha);
        const int w = colour.width, h = colour.height, b = s.border;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
                if (!corner) {
                    ASSERT_EQ(CoverageAt(alpha, x, y), 255) << s.name << " at " << x << "," << y;
                }
                // Top and bottom edges and the middle rows: the same across.
                if (x > b && x < w - b) {
                    ASSERT_EQ(ColourAt(colour, x, y), ColourAt(colour, b, y))
                        << s.name << " row " << y << " at " << x;
                }
                // Left and right edges: the same down their length.
                if ((x < b || x >= w - b) && y > b && y < h - b) {
                    ASSERT_EQ(ColourAt(colour, x, y), ColourAt(colour, x, b))
                        << s.name << " column " << x << " at " << y;
                }
            }
        }
    }
}

// Title strips are repeated along the title bar.
TEST_F(GuiGfxPakTest, TitleStripsAreUniformAcross)
{
    for (const char* name : {"title.active", "title.inactive"}) {
        const C_Image& colour = *SurfaceNamed(name).FindImage(ChannelIds::Colour);
        for (int y = 0; y < colour.height; ++y)
            for (int x = 1; x < colour.width; ++x)
                ASSERT_EQ(ColourAt(colour, x, y), ColourAt(colour, 0, y)) << name << " row " << y;
    }
}

// Marks are drawn over boxes and faces: outside their shape nothing is
// covered.
TEST_F(GuiGfxPakTest, MarksCoverOnlyTheirShape)
{
    struct EmptyPixel {
        const char* name;
        int x, y;
    };
    constexpr EmptyPixel empty[] = {
        {"option.ring.normal", 0, 0}, {"option.ring.normal", 12, 12},
        {"option.dot", 0, 6},         {"option.dot", 6, 0},
        {"check.mark", 0, 0},         {"check.mark", 12, 12},
        {"arrow.left", 0, 0},         {"arrow.up", 0, 0},
        {"grip.horizontal", 2, 0},    {"glyph.minimise", 0, 0},
        {"glyph.restore", 0, 0},
    };
    for (const EmptyPixel& e : empty) {
        const C_Image& alpha = *SurfaceNamed(e.name).FindImage(ChannelIds::Alpha);
        EXPECT_EQ(CoverageAt(alpha, e.x, e.y), 0) << e.name << " at " << e.x << "," << e.y;
    }
}

// Every truncation loads without a fault. A file shorter than the
// collection's header (its class id and count, 6 bytes) fails; the whole
// file loads every entry.
// The dark theme's guigfx.pak is painted by the same recipes: the same
// surfaces in the same order at the same sizes, in colours of its own.
TEST_F(GuiGfxPakTest, TheDarkThemeHoldsTheSameImagesInItsOwnColours)
{
    C_Collection dark;
    ASSERT_TRUE(LoadObjectFromFile(&dark, DataFilePath("themes/dark/guigfx.pak").c_str()));
    ASSERT_EQ(dark.count, graphics_->count);
    int differing = 0;
    for (std::uint32_t i = 0; i < dark.count; ++i) {
        const auto& light = *static_cast<const C_Surface*>(graphics_->At(i));
        const auto& other = *static_cast<const C_Surface*>(dark.At(i));
        SCOPED_TRACE(light.name);
        EXPECT_STREQ(light.name, other.name);
        const C_Image& a = *light.FindImage(ChannelIds::Colour);
        const C_Image& b = *other.FindImage(ChannelIds::Colour);
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                differing += ColourAt(a, x, y) != ColourAt(b, x, y);
    }
    EXPECT_GT(differing, 0);
    dark.DestroyAll();
}

TEST(GuiGfxPakTruncationTest, EveryTruncationLoadsCleanly)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(DataFilePath("guigfx.pak"));
    ASSERT_GT(bytes.size(), 64u);
    std::set<std::size_t> lengths;
    for (std::size_t length = 0; length < 64; ++length)
        lengths.insert(length);
    constexpr std::size_t Points = 300;
    for (std::size_t i = 1; i <= Points; ++i)
        lengths.insert(bytes.size() * i / Points - (i % 3));
    lengths.insert(bytes.size());

    constexpr std::size_t CollectionHeaderBytes = 6;
    for (std::size_t length : lengths) {
        C_Collection graphics;
        C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(length));
        bool loaded = graphics.Load(stream, 0);
        ReleaseStream(stream);
        if (length < CollectionHeaderBytes) {
            EXPECT_FALSE(loaded) << "length " << length;
        }
        if (length == bytes.size()) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(graphics.count, std::size(GuiGfxEntries));
        }
        // What loaded is whole enough to walk: every image's buffer holds
        // its rows.
        for (std::uint32_t i = 0; i < graphics.count; ++i) {
            auto* surface = dynamic_cast<C_Surface*>(graphics.At(i));
            if (surface == nullptr)
                continue;
            for (std::uint32_t id : {ChannelIds::Colour, ChannelIds::Alpha}) {
                const C_Image* image = surface->FindImage(id);
                if (image == nullptr || image->pixels == nullptr || image->height <= 0)
                    continue;
                ASSERT_GE(image->pixelBytes,
                          std::uint32_t(image->pitch) * std::uint32_t(image->height));
                volatile std::uint8_t last = image->pixels[image->pixelBytes - 1];
                (void)last;
            }
        }
        graphics.DestroyAll();
    }
}

} // namespace
