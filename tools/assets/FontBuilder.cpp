#include "tools/assets/FontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "core/Collection.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/Glyph.h"
#include "tools/assets/GlyphPagePacker.h"

namespace {

// FreeType gives advances in 26.6 fixed point.
constexpr double SubpixelsPerPixel = 64.0;
constexpr int CoverageLevels = 256;

// One rendered image of a character at one size and style, shared by the
// variants that differ only in their tag.
struct Rendering {
    std::size_t ticket = 0; // in the page packer
    int advance = 0;
    int left = 0; // pen to the image's left edge
    int top = 0; // the image's top edge above the baseline
};

using RenderingKey = std::tuple<std::uint8_t, std::uint16_t, std::uint8_t>; // code, size, style
using RenderingMap = std::map<RenderingKey, Rendering>;

// The pixel sizes each style is rendered at, styles and sizes in the order
// the variants first name them.
using StyleSizes = std::vector<std::pair<std::uint8_t, std::vector<std::uint16_t>>>;

StyleSizes CollectStyleSizes(const std::vector<VariantKey>& variants)
{
    StyleSizes styles;
    for (const VariantKey& key : variants) {
        auto style = styles.begin();
        while (style != styles.end() && style->first != key.style)
            ++style;
        if (style == styles.end())
            style = styles.insert(styles.end(), {key.style, {}});
        std::vector<std::uint16_t>& sizes = style->second;
        if (std::find(sizes.begin(), sizes.end(), key.size) == sizes.end())
            sizes.push_back(key.size);
    }
    return styles;
}

// Owns one opened face file.
class FaceFile {
public:
    FaceFile(FT_Library library, const std::string& path)
    {
        if (FT_New_Face(library, path.c_str(), 0, &face_) != 0)
            face_ = nullptr;
    }
    ~FaceFile()
    {
        if (face_ != nullptr)
            FT_Done_Face(face_);
    }
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;

    FT_Face Get() const { return face_; }

private:
    FT_Face face_ = nullptr;
};

// A face file given for the wrong style would build a plausible but wrong
// font; the face's own style flags catch a mix-up of the file paths.
bool MatchesStyle(FT_Face face, std::uint8_t style)
{
    int bold = (style - FontRecipe::FirstStyle) & 1;
    int italic = ((style - FontRecipe::FirstStyle) >> 1) & 1;
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) == (bold != 0) &&
        ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) == (italic != 0);
}

// The glyph slot's bitmap as top-down coverage rows.
bool TakeCoverage(const FT_Bitmap& bitmap, CoverageBitmap& out)
{
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    if (out.IsEmpty()) {
        out.width = out.height = 0;
        return true;
    }
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != CoverageLevels)
        return false;
    out.coverage.resize(std::size_t(out.width) * out.height);
    int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int row = 0; row < out.height; ++row) {
        // A negative pitch means the rows are stored bottom row first.
        int stored = bitmap.pitch < 0 ? out.height - 1 - row : row;
        const unsigned char* in = bitmap.buffer + std::size_t(stored) * stride;
        std::copy(in, in + out.width, out.coverage.begin() + std::size_t(row) * out.width);
    }
    return true;
}

bool RenderCharacter(FT_Face face, std::uint8_t code, const std::string& path,
                     CoverageBitmap& bitmap, Rendering& rendering)
{
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        std::fprintf(stderr, "velmora_assets: %s has no glyph for code %d\n", path.c_str(), code);
        return false;
    }
    // Anti-aliased coverage in the normal render mode, with FreeType's own
    // hinting defaults.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0 ||
        !TakeCoverage(face->glyph->bitmap, bitmap)) {
        std::fprintf(stderr, "velmora_assets: %s: code %d does not render as 8-bit coverage\n",
                     path.c_str(), code);
        return false;
    }
    rendering.advance = int(std::lround(double(face->glyph->advance.x) / SubpixelsPerPixel));
    rendering.left = face->glyph->bitmap_left;
    rendering.top = face->glyph->bitmap_top;
    return true;
}

// The rows a character's image takes at the face's current size; false
// when it cannot be rendered.
bool InkRows(FT_Face face, std::uint8_t code, int& rows)
{
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return false;
    rows = int(face->glyph->bitmap.rows);
    return true;
}

// Sets the face to a size in 26.6 pixels.
bool SetSubpixelSize(FT_Face face, long size)
{
    return FT_Set_Char_Size(face, 0, FT_F26Dot6(size), 72, 72) == 0;
}

// The star that masks passwords, as tall as the capitals of the size and
// centred on them: the face's own asterisk, rendered at the size that
// makes it so (of those within a third of the proportional one, in
// quarter pixels, the one whose hinted image comes nearest, the nearer to
// the proportional size on a tie). The face is set back to the size
// afterwards.
bool RenderPasswordStar(FT_Face face, std::uint16_t size, const std::string& path,
                        CoverageBitmap& bitmap, Rendering& rendering)
{
    int capitals = 0, star = 0;
    if (!InkRows(face, 'H', capitals) || !InkRows(face, FontRecipe::PasswordStar, star) ||
        capitals <= 0 || star <= 0) {
        std::fprintf(stderr, "velmora_assets: %s: no capital H or asterisk to size the star by\n",
                     path.c_str());
        return false;
    }
    constexpr long QuarterPixel = long(SubpixelsPerPixel) / 4;
    const long proportional = std::lround(SubpixelsPerPixel * size * capitals / star);
    long chosen = proportional;
    int bestMiss = -1;
    long bestStep = 0;
    for (long step = 0; step <= proportional / 3; step += QuarterPixel) {
        for (long candidate : {proportional - step, proportional + step}) {
            int rows = 0;
            if (candidate <= 0 || !SetSubpixelSize(face, candidate) ||
                !InkRows(face, FontRecipe::PasswordStar, rows))
                continue;
            const int miss = std::abs(rows - capitals);
            if (bestMiss < 0 || miss < bestMiss || (miss == bestMiss && step < bestStep)) {
                bestMiss = miss;
                bestStep = step;
                chosen = candidate;
            }
        }
        if (bestMiss == 0)
            break;
    }
    bool rendered = SetSubpixelSize(face, chosen) &&
        RenderCharacter(face, FontRecipe::PasswordStar, path, bitmap, rendering);
    if (FT_Set_Pixel_Sizes(face, 0, size) != 0)
        rendered = false;
    if (!rendered)
        return false;
    // The middle of the star on the middle of the capitals, rounded up, and
    // a quarter of the size between two stars, so that a row of them reads
    // as so many characters.
    rendering.top = (capitals + bitmap.height + 1) / 2;
    const int spacing = std::max(2, int(std::lround(size * 0.25)));
    rendering.left = spacing / 2;
    rendering.advance = bitmap.width + spacing;
    return true;
}

// Renders every code of one style at each of its sizes into the packer.
// Each size is a packing group of its own, numbered on from `group`: a
// text is drawn at one size and style, so its glyphs then lie together on
// one or two pages instead of among those of every other size.
bool RenderStyle(FT_Library library, const FontRecipe& recipe, std::uint8_t style,
                 const std::vector<std::uint16_t>& sizes, GlyphPagePacker& packer,
                 RenderingMap& renderings, std::uint32_t& group)
{
    const std::string& path = recipe.styleFiles[style - FontRecipe::FirstStyle];
    FaceFile file(library, path);
    FT_Face face = file.Get();
    if (face == nullptr) {
        std::fprintf(stderr, "velmora_assets: cannot read the face file %s\n", path.c_str());
        return false;
    }
    if (!MatchesStyle(face, style)) {
        static const char* const StyleNames[] = {"regular", "bold", "italic", "bold italic"};
        std::fprintf(stderr, "velmora_assets: %s is not a %s face (style code %d)\n", path.c_str(),
                     StyleNames[style - FontRecipe::FirstStyle], style);
        return false;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        std::fprintf(stderr, "velmora_assets: %s has no Unicode character map\n", path.c_str());
        return false;
    }
    for (std::uint16_t size : sizes) {
        if (recipe.progress)
            recipe.progress(path, style, size);
        if (FT_Set_Pixel_Sizes(face, 0, size) != 0) {
            std::fprintf(stderr, "velmora_assets: %s cannot be set to %d pixels\n", path.c_str(),
                         size);
            return false;
        }
        for (std::uint8_t code : recipe.codes) {
            CoverageBitmap bitmap;
            Rendering rendering;
            const bool star = recipe.capitalStar && code == FontRecipe::PasswordStar;
            if (star ? !RenderPasswordStar(face, size, path, bitmap, rendering)
                     : !RenderCharacter(face, code, path, bitmap, rendering))
                return false;
            rendering.ticket = packer.Add(std::move(bitmap), group);
            renderings[{code, size, style}] = rendering;
        }
        ++group;
    }
    return true;
}

C_BitmapGlyph* MakeVariant(const VariantKey& key, const Rendering& rendering,
                           const PackedRect& rect)
{
    auto* variant = new C_BitmapGlyph();
    variant->size = key.size;
    variant->variant = key.tag;
    variant->style = key.style;
    variant->page = rect.page;
    variant->rect.x1 = float(rect.left);
    variant->rect.y1 = float(rect.top);
    variant->rect.x2 = float(rect.right);
    variant->rect.y2 = float(rect.bottom);
    variant->advance = C_Vector2D(float(rendering.advance), 0);
    variant->origin = C_Vector2D(float(rendering.left), float(rendering.top));
    return variant;
}

C_Glyph* MakeGlyph(std::uint8_t code, const FontRecipe& recipe, const RenderingMap& renderings,
                   const GlyphPagePacker& packer)
{
    auto* glyph = new C_Glyph();
    glyph->code = code;
    glyph->variants = new C_Collection();
    // Loading a glyph inserts each stored variant at the front of its list,
    // so the list is kept (and saved) in the reverse of the recipe's order:
    // a loaded font then lists the variants in the recipe's order.
    for (const VariantKey& key : recipe.variants) {
        const Rendering& rendering = renderings.at({code, key.size, key.style});
        glyph->variants->Insert(0, MakeVariant(key, rendering, packer.Placement(rendering.ticket)));
    }
    return glyph;
}

} // namespace

FontBuilder::FontBuilder()
{
    if (FT_Init_FreeType(&library_) != 0)
        library_ = nullptr;
}

FontBuilder::~FontBuilder()
{
    if (library_ != nullptr)
        FT_Done_FreeType(library_);
}

C_Font* FontBuilder::Build(const FontRecipe& recipe)
{
    if (library_ == nullptr)
        return nullptr;
    GlyphPagePacker packer(recipe.pageWidth, recipe.pageHeight);
    RenderingMap renderings;
    std::uint32_t group = 0;
    for (const auto& [style, sizes] : CollectStyleSizes(recipe.variants)) {
        if (style < FontRecipe::FirstStyle ||
            style >= FontRecipe::FirstStyle + FontRecipe::StyleCount) {
            std::fprintf(stderr, "velmora_assets: %d is not a style code\n", style);
            return nullptr;
        }
        if (!RenderStyle(library_, recipe, style, sizes, packer, renderings, group))
            return nullptr;
    }
    if (!packer.Pack())
        return nullptr;

    auto* font = new C_Font();
    font->SetName(recipe.name.c_str());
    font->glyphs = new C_Collection();
    for (std::uint8_t code : recipe.codes)
        font->glyphs->Insert(font->glyphs->count, MakeGlyph(code, recipe, renderings, packer));
    font->pages = new C_Collection();
    if (!packer.BuildPages(font->pages)) {
        delete font;
        return nullptr;
    }
    return font;
}
