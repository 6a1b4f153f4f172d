/*
 * Turns the arguments of the `font` subcommand into one font object file. AddFontCommand ties each
 * option to a Take function, whose lambda checks the text and stores the converted value in the
 * caller's FontCommandOptions. RunFontCommand works on those filled options: it pairs faces with
 * styles, lays out a FontRecipe, has FontBuilder render it and saves the font inside a collection.
 * The order of the lists matters on the way: faces and styles pair by position, and codes must
 * rise.
 */
#include "tools/assets/FontCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>
#include <system_error>

#include "core/Collection.h"
#include "text/Font.h"
#include "tools/assets/DataFiles.h"
#include "tools/assets/FontBuilder.h"
#include "tools/common/CommandLine.h"
#include "tools/common/StrictNumbers.h"

namespace {

// Sizes above this would put few glyphs on a 512 x 512 page, or none.
constexpr std::int64_t LargestSize = 128;
// Codes are Latin-1, which are their Unicode code points; below 32 are
// control codes, which no face draws.
constexpr std::int64_t FirstCode = 32;
constexpr std::int64_t LastCode = 255;
// Each size and style is listed once per tag. FontBuilder renders by size and style alone, so a
// further tag adds variants but no images.
constexpr std::uint8_t VariantTags[] = {0, 10};

// The codes must stay within the four that start at FontRecipe::FirstStyle, because RunFontCommand
// subtracts that value to index styleFiles: bold-italic, 7, lands in slot 3, the last one.
struct StyleName {
    const char* name;
    std::uint8_t code;
};
constexpr StyleName StyleNames[] = {
    {"regular", 4},
    {"bold", 5},
    {"italic", 6},
    {"bold-italic", 7},
};

// Both ends of a range are included. The gap in latin1, 127 to 159, leaves out control codes.
struct CodeRangeName {
    const char* name;
    std::vector<std::pair<int, int>> ranges;
};
const CodeRangeName CodeRangeNames[] = {
    {"ascii", {{32, 126}}},
    {"latin1", {{32, 126}, {160, 255}}},
};

// Serves the progress lines only; a code outside the table gives a question mark instead of
// failing.
const char* NameOfStyle(std::uint8_t code)
{
    for (const StyleName& style : StyleNames)
        if (style.code == code)
            return style.name;
    return "?";
}

// The comma-separated items of a list; false when one is empty.
bool SplitList(const std::string& value, std::vector<std::string_view>& items)
{
    // The items are views into `value`, so they may be used only while that string lives.
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // Catches an empty value, "8,,9" and also "8,": after the last comma an empty rest
        // remains, and the next round finds it.
        if (item.empty())
            return false;
        items.push_back(item);
        if (comma == std::string_view::npos)
            return true;
        rest.remove_prefix(comma + 1);
    }
}

// "FIRST-LAST" or one number, each from lowest to highest, FIRST <= LAST.
bool ParseRange(std::string_view item, std::int64_t lowest, std::int64_t highest,
                std::int64_t& first, std::int64_t& last)
{
    // The search starts at the second character, so a leading dash is not taken for the separator
    // and "-5" goes to the number parser whole. "8-20" splits into 8 and 20; "20-8" parses but
    // fails the final comparison.
    const std::size_t dash = item.find('-', 1);
    if (dash == std::string_view::npos) {
        if (!ParseCodeNumber(item, lowest, highest, first))
            return false;
        last = first;
        return true;
    }
    return ParseCodeNumber(item.substr(0, dash), lowest, highest, first) &&
        ParseCodeNumber(item.substr(dash + 1), lowest, highest, last) && first <= last;
}

// Appends instead of replacing, so the list keeps one entry per accepted face. The lambda holds
// `files` by reference; the vector must outlive the parsing.
TakeValue TakeFaceFile(std::vector<std::string>& files)
{
    return [&files](const std::string& value, std::string& problem) {
        std::error_code error;
        if (value.empty()) {
            problem = "the file name is empty";
            return false;
        }
        // With an error code these calls do not throw; a path that cannot be examined counts as
        // missing.
        if (!std::filesystem::exists(value, error)) {
            problem = "there is no such face file";
            return false;
        }
        if (!std::filesystem::is_regular_file(value, error)) {
            problem = "the face is not a file";
            return false;
        }
        files.push_back(value);
        return true;
    };
}

// `what` is kept as a bare pointer until the lambda runs, so it must point to text that lasts,
// such as a literal.
TakeValue TakeText(std::string& text, const char* what)
{
    return [&text, what](const std::string& value, std::string& problem) {
        if (value.empty()) {
            problem = std::string("the ") + what + " is empty";
            return false;
        }
        text = value;
        return true;
    };
}

// Overlapping items merge and the result runs from largest to smallest: "8-10,9,24" gives 24, 10,
// 9, 8. `sizes` is replaced only once the whole list has passed.
TakeValue TakeSizes(std::vector<std::uint16_t>& sizes)
{
    return [&sizes](const std::string& value, std::string& problem) {
        std::vector<std::string_view> items;
        if (!SplitList(value, items)) {
            problem = "the list has an empty item";
            return false;
        }
        std::set<std::uint16_t, std::greater<>> taken;
        for (std::string_view item : items) {
            std::int64_t first = 0, last = 0;
            // Zero is let through here so that it gets its own message below. Testing `first` is
            // enough, as a range that contains 0 must start with it.
            if (!ParseRange(item, 0, LargestSize, first, last)) {
                problem = "a size is a whole number of pixels from 1 to " +
                    std::to_string(LargestSize) + ", or a range of them (8-20)";
                return false;
            }
            if (first == 0) {
                problem = "a size of 0 pixels draws nothing";
                return false;
            }
            for (std::int64_t size = first; size <= last; ++size)
                taken.insert(std::uint16_t(size));
        }
        sizes.assign(taken.begin(), taken.end());
        return true;
    };
}

// Keeps the order as typed, unlike the sizes and codes, because the position of a style selects
// its face file.
TakeValue TakeStyles(std::vector<std::uint8_t>& styles)
{
    return [&styles](const std::string& value, std::string& problem) {
        std::vector<std::string_view> items;
        if (!SplitList(value, items)) {
            problem = "the list has an empty item";
            return false;
        }
        styles.clear();
        for (std::string_view item : items) {
            const auto known = std::find_if(std::begin(StyleNames), std::end(StyleNames),
                                            [item](const StyleName& s) { return item == s.name; });
            if (known == std::end(StyleNames)) {
                problem = "unknown style " + std::string(item) +
                    " (the styles are regular, bold, italic and bold-italic)";
                return false;
            }
            // Each style has a single slot in the recipe, so a second face for it would overwrite
            // the first.
            if (std::find(styles.begin(), styles.end(), known->code) != styles.end()) {
                problem = "the style " + std::string(item) + " is named twice";
                return false;
            }
            styles.push_back(known->code);
        }
        return true;
    };
}

// The set removes duplicates and sorts: "ascii,65" still gives 95 codes. The rising order is
// required by the recipe and by the binary searches in RunFontCommand.
TakeValue TakeCodes(std::vector<std::uint8_t>& codes)
{
    return [&codes](const std::string& value, std::string& problem) {
        std::vector<std::string_view> items;
        if (!SplitList(value, items)) {
            problem = "the list has an empty item";
            return false;
        }
        std::set<std::uint8_t> taken;
        for (std::string_view item : items) {
            // Names are tried before numbers, and one list may mix both, as in "ascii,160-255".
            const auto named =
                std::find_if(std::begin(CodeRangeNames), std::end(CodeRangeNames),
                             [item](const CodeRangeName& r) { return item == r.name; });
            std::vector<std::pair<int, int>> ranges;
            std::int64_t first = 0, last = 0;
            if (named != std::end(CodeRangeNames)) {
                ranges = named->ranges;
            } else if (ParseRange(item, FirstCode, LastCode, first, last)) {
                ranges.push_back({int(first), int(last)});
            } else {
                problem = "unknown code range " + std::string(item) +
                    " (ranges are ascii, latin1, or codes FIRST-LAST from " +
                    std::to_string(FirstCode) + " to " + std::to_string(LastCode) + ")";
                return false;
            }
            // The counter is an int because an 8-bit one would wrap from 255 to 0 and never pass
            // the end of latin1.
            for (const auto& [from, to] : ranges)
                for (int code = from; code <= to; ++code)
                    taken.insert(std::uint8_t(code));
        }
        codes.assign(taken.begin(), taken.end());
        return true;
    };
}

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

// The lambdas refer to members of `options`, which must therefore stay in place until the command
// line has been parsed.
CLI::App* AddFontCommand(CLI::App& app, FontCommandOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "font",
        "Renders TrueType or OpenType faces with FreeType into a font object file that the "
        "framework loads as it loads fonts.pak: one face file per style, every size and every "
        "code of the lists. Exit code 0 when the file was written, 1 when it could not be built "
        "or written, 2 for bad arguments.");
    // TakeAll allows --ttf to be repeated.
    AddValueOption(*command, "--ttf", "FILE",
                   "a face file, once per style, in the order of --styles",
                   TakeFaceFile(options.faceFiles))
        ->required()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    AddValueOption(*command, "--name", "NAME", "the font's name, which font types ask for",
                   TakeText(options.name, "name"))
        ->required();
    AddValueOption(*command, "--sizes", "LIST",
                   "pixel sizes and ranges of them, 1 to 128: 8-20,24,32",
                   TakeSizes(options.sizes))
        ->required();
    AddValueOption(*command, "--styles", "LIST",
                   "the style of each face file: regular, bold, italic, bold-italic",
                   TakeStyles(options.styles))
        ->required();
    AddValueOption(*command, "--codes", "RANGE",
                   "the character codes (Latin-1): ascii, latin1, or ranges 32-126,160-255",
                   TakeCodes(options.codes))
        ->required();
    AddValueOption(*command, "--out", "FILE", "the font object file to write, in a folder that exists",
                   TakeText(options.outputFile, "file name"))
        ->required();
    return command;
}

int RunFontCommand(const CLI::App& command, const FontCommandOptions& options,
                   int badArgumentsExit)
{
    // The options may come in any order, so the counts can be compared only after parsing. Equal
    // counts also keep the index into faceFiles below within range.
    if (options.faceFiles.size() != options.styles.size())
        return RefuseArguments(*command.get_parent(),
                               std::to_string(options.faceFiles.size()) + " face files for " +
                                   std::to_string(options.styles.size()) +
                                   " styles: give one --ttf per style of --styles",
                               badArgumentsExit);
    FontBuilder builder;
    if (!builder.IsReady()) {
        std::fprintf(stderr, "velmora_assets: FreeType cannot be started\n");
        return 1;
    }
    FontRecipe recipe;
    recipe.name = options.name;
    // A copy, since the faces must be assigned in the typed order before the sort. For
    // "bold,regular" the first file goes to slot 1 and the second to slot 0; sorting first would
    // swap them.
    std::vector<std::uint8_t> styles = options.styles;
    for (std::size_t i = 0; i < styles.size(); ++i)
        recipe.styleFiles[styles[i] - FontRecipe::FirstStyle] = options.faceFiles[i];
    // Regular text, the most common, comes first, as in fonts.pak.
    std::sort(styles.begin(), styles.end());
    // The innermost loop runs over sizes: with sizes 12 and 10, regular gives 12 and 10 under the
    // first tag, then both under the second, before the next style begins.
    for (std::uint8_t style : styles)
        for (std::uint8_t tag : VariantTags)
            for (std::uint16_t size : options.sizes)
                recipe.variants.push_back({size, style, tag});
    recipe.codes = options.codes;
    // The password star needs the capitals to size it by.
    recipe.capitalStar =
        std::binary_search(recipe.codes.begin(), recipe.codes.end(), FontRecipe::PasswordStar) &&
        std::binary_search(recipe.codes.begin(), recipe.codes.end(), std::uint8_t('H'));
    // Tags are not counted, because progress is reported once per size and style: two styles at 13
    // sizes make 26 steps.
    const std::size_t steps = styles.size() * options.sizes.size();
    std::size_t step = 0;
    // Captures local variables by reference, which holds because Build calls it only while this
    // function is still running.
    recipe.progress = [&](const std::string& file, std::uint8_t style, std::uint16_t size) {
        ++step;
        std::fprintf(stderr, "velmora_assets: [%zu/%zu] %s, %s, %u pixels\n", step, steps,
                     FileName(file).c_str(), NameOfStyle(style), unsigned(size));
    };
    C_Font* font = builder.Build(recipe);
    if (font == nullptr) {
        std::fprintf(stderr, "velmora_assets: the font %s was not built\n", options.name.c_str());
        return 1;
    }
    // Read now because the font no longer exists when the closing message is printed.
    const std::uint32_t glyphs = font->glyphs->count, pages = font->pages->count;
    C_Collection fonts;
    fonts.Insert(0, font);
    // The result is kept instead of returning at once, so that the font is destroyed whether or
    // not the write succeeded.
    const bool written = SaveObjectFile(&fonts, options.outputFile);
    // The collection owns only its table.
    fonts.DestroyAll();
    if (!written)
        return 1;
    std::fprintf(stderr, "velmora_assets: wrote %s: the font %s, %u glyphs, %zu variants each, %u pages\n",
                 options.outputFile.c_str(), options.name.c_str(), glyphs, recipe.variants.size(),
                 pages);
    return 0;
}
