// velmora_assets: builds the program's data files from code, with the
// framework's own Save operations, into an output directory.
//
//   velmora_assets --out DIR [--png-dir DIR]
//   velmora_assets font --ttf FILE [--ttf FILE ...] --name NAME --sizes LIST
//                       --styles LIST --codes RANGE --out FILE
//   velmora_assets --help, velmora_assets font --help
//
// The font command renders one's own faces into a font object file
// (FontCommand.h).
// Beside the data files it writes every other theme's guigfx.pak and
// widget templates into the theme's folder (themes/dark/), fonts.pak
// being shared. --png-dir writes PNG pictures of what was built (the glyph pages), to
// look at; they are not data files. The GUI's pictures are drawn by the
// look test of the data files (tests/tools), which draws them the way the
// desktop does. Exit code 0 when every file was built (and after --help),
// 1 when one could not be, 2 for bad arguments.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/assets/DataFiles.h"
#include "tools/assets/FontCommand.h"
#include "tools/common/CommandLine.h"

namespace {

struct DataFile {
    const char* name;
    bool (*build)(const AssetOptions& options);
    bool themed; // built again for every theme, in the theme's folder
};

// Every data file, in the order they are built.
constexpr DataFile DataFiles[] = {
    {"fonts.pak", BuildFontsPak, false},
    {"guigfx.pak", BuildGuiGfxPak, true},
    {"widgets/form.wgt", BuildFormTemplate, true},
    {"widgets/frame.wgt", BuildFrameTemplate, true},
    {"widgets/button.wgt", BuildButtonTemplate, true},
    {"widgets/option.wgt", BuildOptionTemplate, true},
    {"widgets/checkbox.wgt", BuildCheckBoxTemplate, true},
    {"widgets/hscroll.wgt", BuildHScrollTemplate, true},
    {"widgets/vscroll.wgt", BuildVScrollTemplate, true},
    {"widgets/textbox.wgt", BuildTextBoxTemplate, true},
    {"widgets/scrollspace.wgt", BuildScrollSpaceTemplate, true},
};

constexpr int BadArguments = 2;

// A folder option: any name but the empty one.
TakeValue TakeFolder(std::string& folder)
{
    return [&folder](const std::string& value, std::string& problem) {
        if (value.empty()) {
            problem = "the folder name is empty";
            return false;
        }
        folder = value;
        return true;
    };
}

bool MakeDirectory(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "velmora_assets: cannot create %s: %s\n", path.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app("Builds the data files of the demo and the gallery (fonts.pak, guigfx.pak and "
                 "the nine widget templates under widgets/) into a folder, "
                 "and the dark theme's guigfx.pak and templates under themes/dark/. Exit code 0 "
                 "when every file was built, 1 when one could not be, 2 for bad arguments. The font "
                 "command renders one's own faces into a font file (velmora_assets font --help).",
                 "velmora_assets");
    AssetOptions options;
    CLI::Option* out = AddValueOption(app, "--out", "DIR",
                                      "the folder the data files go into, created when missing",
                                      TakeFolder(options.outputDirectory));
    FontCommandOptions fontOptions;
    CLI::App* fontCommand = AddFontCommand(app, fontOptions);
    app.require_subcommand(0, 1);
    AddValueOption(app, "--png-dir", "DIR",
                   "a folder for PNG pictures of the glyph pages, to look at (not data files)",
                   TakeFolder(options.pngDirectory));
    int exitCode = 0;
    if (!ParseCommandLine(app, argc, argv, BadArguments, exitCode))
        return exitCode;
    if (fontCommand->parsed()) {
        if (out->count() > 0 || !options.pngDirectory.empty())
            return RefuseArguments(app,
                                   "--out and --png-dir before the font command are the data "
                                   "files' own: give the font file as font --out FILE",
                                   BadArguments);
        return RunFontCommand(*fontCommand, fontOptions, BadArguments);
    }
    if (out->count() == 0)
        return RefuseArguments(app, "--out is required", BadArguments);
    if (!MakeDirectory(options.outputDirectory))
        return 1;
    if (!options.pngDirectory.empty() && !MakeDirectory(options.pngDirectory))
        return 1;
    // The default theme's files go into the folder itself, every other
    // theme's guigfx.pak and templates into its folder there; fonts.pak
    // is shared.
    const std::string outputDirectory = options.outputDirectory;
    for (const Theme* theme : Themes) {
        AssetOptions themed = options;
        themed.theme = theme;
        if (*theme->folder != '\0')
            themed.outputDirectory = outputDirectory + "/" + theme->folder;
        for (const DataFile& file : DataFiles) {
            if (theme != Themes[0] && !file.themed)
                continue;
            const std::filesystem::path path =
                std::filesystem::path(themed.outputDirectory) / file.name;
            if (!MakeDirectory(path.parent_path().string()))
                return 1;
            if (!file.build(themed)) {
                const std::string name = *theme->folder != '\0'
                    ? std::string(theme->folder) + "/" + file.name
                    : std::string(file.name);
                std::fprintf(stderr, "velmora_assets: %s was not built\n", name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
