// The asset builder's "font" command: renders one's own TrueType or
// OpenType faces into a font object file, with the builder that makes
// fonts.pak.
//
//   velmora_assets font --ttf FILE [--ttf FILE ...] --name NAME
//                       --sizes LIST --styles LIST --codes RANGE --out FILE
//
// The file holds a collection of one C_Font, as fonts.pak holds two, so
// that the framework loads it as it loads fonts.pak (and can take it in
// fonts.pak's place). Every glyph lists the variants of each style, tag 0
// and then tag 10, sizes from large to small, so that default font types
// and font types made from a face and a size both find them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

struct FontCommandOptions {
    std::vector<std::string> faceFiles; // one per style, in the order of `styles`
    std::string name;
    std::vector<std::uint16_t> sizes; // pixel sizes, from large to small, each once
    std::vector<std::uint8_t> styles; // style codes 4 to 7, as given
    std::vector<std::uint8_t> codes; // character codes, rising, each once
    std::string outputFile;
};

// Adds the command and its options to the app; the options are checked one
// by one as they are parsed. The command belongs to the app.
CLI::App* AddFontCommand(CLI::App& app, FontCommandOptions& options);

// After a parse that chose the command: checks what the options say
// together (a face per style, each style once), then builds and writes the
// file, telling its progress on stderr. Exit code 0 when the file was
// written, 1 when it could not be built or written, `badArgumentsExit`
// when the options do not fit together.
int RunFontCommand(const CLI::App& command, const FontCommandOptions& options,
                   int badArgumentsExit);
