// velmora_assets: builds the program's data files from code, with the
// framework's own Save operations, into an output directory.
//
//   velmora_assets --out DIR [--png-dir DIR]
//
// --png-dir writes PNG pictures of what was built (the glyph pages), to
// look at; they are not data files. The GUI's pictures are drawn by the
// look test of the data files (tests/tools), which draws them the way the
// desktop does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/assets/DataFiles.h"

namespace {

struct DataFile {
    const char* name;
    bool (*build)(const AssetOptions& options);
};

// Every data file, in the order they are built.
constexpr DataFile DataFiles[] = {
    {"fonts.pak", BuildFontsPak},
    {"guigfx.pak", BuildGuiGfxPak},
    {"widgets/form.wgt", BuildFormTemplate},
    {"widgets/frame.wgt", BuildFrameTemplate},
    {"widgets/button.wgt", BuildButtonTemplate},
    {"widgets/option.wgt", BuildOptionTemplate},
    {"widgets/checkbox.wgt", BuildCheckBoxTemplate},
    {"widgets/hscroll.wgt", BuildHScrollTemplate},
    {"widgets/vscroll.wgt", BuildVScrollTemplate},
    {"widgets/textbox.wgt", BuildTextBoxTemplate},
    {"widgets/scrollspace.wgt", BuildScrollSpaceTemplate},
};

int Usage(const char* message)
{
    std::fprintf(stderr, "velmora_assets: %s\n", message);
    std::fprintf(stderr, "usage: velmora_assets --out DIR [--png-dir DIR]\n");
    return 2;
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
    AssetOptions options;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage("an option is missing its value");
        if (std::strcmp(argv[i], "--out") == 0)
            options.outputDirectory = argv[i + 1];
        else if (std::strcmp(argv[i], "--png-dir") == 0)
            options.pngDirectory = argv[i + 1];
        else
            return Usage("unknown option");
    }
    if (options.outputDirectory.empty())
        return Usage("--out is required");
    if (!MakeDirectory(options.outputDirectory))
        return 1;
    if (!options.pngDirectory.empty() && !MakeDirectory(options.pngDirectory))
        return 1;
    for (const DataFile& file : DataFiles) {
        const std::filesystem::path path =
            std::filesystem::path(options.outputDirectory) / file.name;
        if (!MakeDirectory(path.parent_path().string()))
            return 1;
        if (!file.build(options)) {
            std::fprintf(stderr, "velmora_assets: %s was not built\n", file.name);
            return 1;
        }
    }
    return 0;
}
