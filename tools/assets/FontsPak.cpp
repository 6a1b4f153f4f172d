// "fonts.pak": the fonts the demo and the GUI draw text with, as one
// collection of C_Font objects. First "Arial" (rendered from Liberation
// Sans, which has Arial's metrics): the frame-rate read-out uses the first
// font. Then "MS Sans Serif" (rendered from DejaVu Sans), the face a
// default C_FontType asks for.
//
// Both faces are rendered at every pixel size from 8 to 20 and at 24, 28,
// 32, 40 and 48, so that every size people draw text at has a rendering of
// its own and is never scaled from a neighbouring size. Every glyph of both
// fonts lists the same 144 variants, in this order once loaded: the style
// codes 4 (regular), 5 (bold), 6 (italic), 7 (bold italic); within a style
// variant tag 0, then tag 10; within a tag the pixel sizes from 48 down to
// 8. A default font type asks for tag 0, a type made from a face and a size
// for tag 10. The text drawing picks the variant once per call by walking
// the list until it meets the exact size: regular text, the most common,
// comes first in both tags. It keeps the first of two variants equally near
// the requested size, so sizes run from large to small: a size half-way
// between two renderings (22, 26, 30, 36, 44) is drawn from the larger one,
// scaled down. The asterisk, which masks passwords, is as tall as the
// capitals and centred on them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "text/Font.h"
#include "tools/assets/DataFiles.h"
#include "tools/assets/FontBuilder.h"
#include "png/PngFile.h"

namespace {

constexpr const char* FontsFileName = "fonts.pak";

struct FaceSource {
    const char* name;
    // Style codes 4 to 7: regular, bold, italic, bold italic.
    const char* styleFiles[FontRecipe::StyleCount];
};

// The face files are found when the build is configured.
constexpr FaceSource Faces[] = {
    {"Arial",
     {VELMORA_LIBERATION_SANS_REGULAR, VELMORA_LIBERATION_SANS_BOLD, VELMORA_LIBERATION_SANS_ITALIC,
      VELMORA_LIBERATION_SANS_BOLD_ITALIC}},
    {"MS Sans Serif",
     {VELMORA_DEJAVU_SANS, VELMORA_DEJAVU_SANS_BOLD, VELMORA_DEJAVU_SANS_OBLIQUE,
      VELMORA_DEJAVU_SANS_BOLD_OBLIQUE}},
};

constexpr std::uint8_t VariantTags[] = {0, 10};
constexpr std::uint16_t PixelSizes[] = {48, 40, 32, 28, 24, 20, 19, 18, 17,
                                        16, 15, 14, 13, 12, 11, 10, 9,  8};

// Printable ASCII and the printable upper half of Latin-1: a text byte is
// its Latin-1 code, which is also its Unicode code point.
constexpr int CodeRanges[][2] = {{32, 126}, {160, 255}};

std::vector<VariantKey> VariantOrder()
{
    std::vector<VariantKey> variants;
    for (int style = 0; style < FontRecipe::StyleCount; ++style) {
        for (std::uint8_t tag : VariantTags) {
            for (std::uint16_t size : PixelSizes)
                variants.push_back({size, std::uint8_t(FontRecipe::FirstStyle + style), tag});
        }
    }
    return variants;
}

std::vector<std::uint8_t> CharacterCodes()
{
    std::vector<std::uint8_t> codes;
    for (const auto& range : CodeRanges) {
        for (int code = range[0]; code <= range[1]; ++code)
            codes.push_back(std::uint8_t(code));
    }
    return codes;
}

// Writes every page of the font as "<name>-page<N>.png", spaces in the
// name turned into underscores.
bool WritePagePictures(const C_Font& font, const std::string& directory)
{
    std::string stem = font.name;
    for (char& c : stem) {
        if (c == ' ')
            c = '_';
    }
    for (std::uint32_t i = 0; i < font.pages->count; ++i) {
        auto* page = static_cast<C_Surface*>(font.pages->At(i));
        std::string path = directory + "/" + stem + "-page" + std::to_string(i) + ".png";
        if (!WritePng(*page->FindImage(ChannelIds::Alpha), path.c_str()))
            return false;
    }
    return true;
}

} // namespace

bool BuildFontsPak(const AssetOptions& options)
{
    FontBuilder builder;
    if (!builder.IsReady()) {
        std::fprintf(stderr, "velmora_assets: FreeType cannot be started\n");
        return false;
    }
    C_Collection fonts;
    bool built = true;
    for (const FaceSource& face : Faces) {
        FontRecipe recipe;
        recipe.name = face.name;
        for (int style = 0; style < FontRecipe::StyleCount; ++style)
            recipe.styleFiles[style] = face.styleFiles[style];
        recipe.variants = VariantOrder();
        recipe.codes = CharacterCodes();
        recipe.capitalStar = true;
        C_Font* font = builder.Build(recipe);
        if (font == nullptr) {
            built = false;
            break;
        }
        fonts.Insert(fonts.count, font);
        if (!options.pngDirectory.empty() && !WritePagePictures(*font, options.pngDirectory)) {
            built = false;
            break;
        }
    }
    built = built && SaveDataFile(&fonts, options, FontsFileName);
    // The collection owns only its table.
    fonts.DestroyAll();
    return built;
}
