// FontBuilder: renders TrueType faces with FreeType into C_Font objects:
// one glyph per character code, every glyph with the same variants in the
// same order, their coverage packed into glyph pages. The builder owns its
// FreeType library; the fonts it builds belong to the caller. Used by the
// asset builder only, on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class C_Font;
struct FT_LibraryRec_;

// One variant every glyph of the font carries: the pixel size it is
// rendered at, its style code (4 regular, 5 bold, 6 italic, 7 bold italic)
// and its variant tag. Variants that differ only in the tag share one image.
struct VariantKey {
    std::uint16_t size = 0;
    std::uint8_t style = 0;
    std::uint8_t tag = 0;
};

// What to build: the font's name, the face file of each style code, the
// variants in the order a loaded font lists them, and the character codes
// (Latin-1 codes, which are their Unicode code points) in rising order.
struct FontRecipe {
    static constexpr std::uint8_t FirstStyle = 4;
    static constexpr int StyleCount = 4;
    // The text drawing shows every character of a password as this one.
    static constexpr std::uint8_t PasswordStar = '*';

    std::string name;
    std::array<std::string, StyleCount> styleFiles; // style code 4 + index
    std::vector<VariantKey> variants;
    std::vector<std::uint8_t> codes;
    // True: the asterisk is drawn as tall as the capitals and centred on
    // them, so that a masked password reads at the size of the text (a
    // face's own asterisk is a small mark near the top of the capitals).
    bool capitalStar = false;
    int pageWidth = 512;
    int pageHeight = 512;
    // When set, told of every size of every style before it is rendered
    // (the face file, the style code, the size), so that a long run can
    // show how far it has come.
    std::function<void(const std::string& file, std::uint8_t style, std::uint16_t size)> progress;
};

class FontBuilder {
public:
    FontBuilder();
    ~FontBuilder();
    FontBuilder(const FontBuilder&) = delete;
    FontBuilder& operator=(const FontBuilder&) = delete;

    // False when FreeType could not be started.
    bool IsReady() const { return library_ != nullptr; }

    // The font, or none with a message on stderr when a face file cannot be
    // read, lacks one of the codes or renders something other than 8-bit
    // coverage. The font's code index is not built: it is rebuilt whenever
    // the font is loaded, and never stored.
    C_Font* Build(const FontRecipe& recipe);

private:
    FT_LibraryRec_* library_ = nullptr;
};
