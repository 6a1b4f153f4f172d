// velmora_pack: makes an object file from its text form, the JSON that
// `velmora_inspect --json` writes, with the framework's own Save.
//
//   velmora_pack FILE.json --out FILE
//   velmora_pack --help
//
// Image rows given as {"png": NAME} are read from NAME, relative to the
// JSON's folder, and converted to the image's pixel format. The file is
// written whole or not at all (AtomicFile). Exit code 0 when it was written
// (a note on standard error says where saving rewrote what the loader
// read), 1 for bad arguments or a file that cannot be read or written, 2
// when the JSON is not the text form of an object that loads: the message
// names the JSON pointer of the offending value and what was expected.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/Stream.h"
#include "png/AtomicFile.h"
#include "tools/common/CommandLine.h"
#include "tools/common/StandardOutput.h"
#include "tools/pack/PackPictures.h"
#include "tools/pack/Packer.h"

namespace {

constexpr const char* ProgramName = "velmora_pack";
// A document larger than this is refused unread: the text form of the
// largest object stream (4 GiB) in hex would be larger, but no file the
// framework writes comes near.
constexpr long LargestJsonBytes = 1L << 30;

bool ReadText(const std::string& path, std::string& text)
{
    std::FILE* file = nullptr;
    const FileOpening opening = OpenFileForReading(path.c_str(), &file);
    if (opening != FileOpening::Opened) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", ProgramName, path.c_str(),
                     opening == FileOpening::NotRegular ? "not a regular file"
                                                        : std::strerror(errno));
        return false;
    }
    char chunk[1 << 16];
    for (;;) {
        const std::size_t read = std::fread(chunk, 1, sizeof chunk, file);
        if (text.size() + read > std::size_t(LargestJsonBytes)) {
            std::fprintf(stderr, "%s: %s is larger than 1 GiB\n", ProgramName, path.c_str());
            std::fclose(file);
            return false;
        }
        text.append(chunk, read);
        if (read < sizeof chunk)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        std::fprintf(stderr, "%s: cannot read %s\n", ProgramName, path.c_str());
    return !failed;
}

int ParseAndPack(int argc, char** argv)
{
    CLI::App app("Makes an object file (a widget template, a decal, fonts.pak, guigfx.pak, any "
                 "object) from its text form, the JSON that velmora_inspect --json writes, "
                 "with the framework's own Save. Image rows may be given as {\"png\": FILE} "
                 "(relative to the JSON's folder), converted to the image's pixel format. Exit "
                 "code 0 when the file was written, 1 for bad arguments or a file that cannot "
                 "be read or written, 2 when the JSON is not the text form of an object that "
                 "loads (the message names the offending value by its JSON pointer).",
                 ProgramName);
    std::string jsonPath;
    std::string outPath;
    app.add_option("FILE.json", jsonPath, "the text form to pack")->required();
    app.add_option("--out", outPath, "the object file to write (whole, or not at all)")->required();
    int exitCode = 0;
    if (!ParseCommandLine(app, argc, argv, PackExit::Usage, exitCode))
        return exitCode;
    std::string text;
    if (!ReadText(jsonPath, text))
        return PackExit::Usage;
    const std::filesystem::path folder = std::filesystem::path(jsonPath).parent_path();
    PackResult result;
    try {
        result = PackText(text, ReadPicturesFrom(folder.string()));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: %s: not enough memory to pack it\n", ProgramName,
                     jsonPath.c_str());
        return PackExit::Usage;
    }
    if (result.exit != PackExit::Success) {
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName, jsonPath.c_str(), result.problem.c_str());
        return result.exit;
    }
    AtomicFile file(outPath);
    if (!file.IsOpen() || !file.Write(result.bytes.data(), result.bytes.size()) || !file.Commit()) {
        std::fprintf(stderr, "%s: %s %s\n", ProgramName, outPath.c_str(), file.Problem().c_str());
        return PackExit::Usage;
    }
    if (!result.note.empty())
        std::fprintf(stderr, "%s: note: %s\n", ProgramName, result.note.c_str());
    return PackExit::Success;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareStandardStreams();
    return FinishStandardOutput(ProgramName, ParseAndPack(argc, argv));
}
