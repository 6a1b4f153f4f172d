/*
 * Turns one object file into JSON text and delivers it. The bytes are read whole, WriteTextForm
 * builds the document from them, and the text goes to `out` or through an AtomicFile. When a
 * picture folder is given, a callback runs during that conversion and writes PNG files, so
 * pictures reach the disk before the JSON does. The callback reports a failed write through a flag
 * shared with the caller, which decides the exit code.
 */
#include "tools/inspect/JsonOutput.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "image/Image.h"
#include "image/PixelFormat.h"
#include "png/AtomicFile.h"
#include "png/PngFile.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/JsonWriter.h"

namespace {

namespace fs = std::filesystem;

// The images a PNG holds without loss of their colour: unsigned 8- to
// 32-bit pixels without a palette. (The alpha values of an image with an
// alpha channel stay in the JSON beside the picture.)
bool FitsAPicture(const C_Image& image)
{
    PixelFormatInfo info;
    return GetPixelFormatInfo(image.format, &info) && info.channelKind == ChannelKinds::Unsigned &&
        info.bitsPerPixel >= 8 && info.bitsPerPixel <= 32 && !info.indexed &&
        image.palette == nullptr;
}

} // namespace

// A pointer of just "/object" lacks the trailing slash of the prefix, so an image that is the root
// object gives "-object.png". The plain "object.png" comes out when nothing is left after the
// prefix.
std::string PictureFileName(const std::string& pointer)
{
    std::string name = pointer;
    const std::string root = "/object/";
    if (name.compare(0, root.size(), root) == 0)
        name = name.substr(root.size());
    for (char& c : name)
        if (c == '/' || c == ' ' || c == '~')
            c = '-';
    return name.empty() ? "object.png" : name + ".png";
}

int WriteJsonOfFile(const char* path, const JsonOutputOptions& options, std::FILE* out,
                    std::FILE* errors)
{
    std::vector<std::uint8_t> bytes;
    if (const int read = ReadObjectFile(path, bytes, errors); read != InspectExit::Success)
        return read;
    // Left empty when no folder is given; the writer tests it and then keeps the rows as hex.
    PictureWriter pictures;
    // A failed PNG write also ends the conversion as a refusal. This flag tells that case (Usage)
    // from a file that has no text form (Malformed).
    bool pictureFailed = false;
    if (!options.pngDirectory.empty()) {
        std::error_code error;
        fs::create_directories(options.pngDirectory, error);
        if (error) {
            std::fprintf(errors, "velmora_inspect: cannot make the folder %s: %s\n",
                         options.pngDirectory.c_str(), error.message().c_str());
            return InspectExit::Usage;
        }
        // Made absolute before taking the parent, because a bare name such as "a.json" has an
        // empty parent path. For standard output the names are relative to the working directory.
        const fs::path jsonFolder = options.outPath.empty()
            ? fs::path(".")
            : fs::absolute(fs::path(options.outPath)).parent_path();
        pictures = [&pictureFailed, &options,
                    jsonFolder](const C_Image& image, const std::string& pointer,
                                std::string& problem) -> std::optional<std::string> {
            // No name and no problem means the rows stay in the JSON as hex.
            if (!FitsAPicture(image))
                return std::nullopt;
            const fs::path file = fs::path(options.pngDirectory) / PictureFileName(pointer);
            // WritePng names the file and the reason on standard error.
            if (!WritePng(image, file.c_str())) {
                pictureFailed = true;
                problem = "cannot write " + file.string();
                return std::nullopt;
            }
            // With the JSON in out/a.json and the pictures in out/pics, the name recorded is
            // "pics/entries-3-image.png", with forward slashes on any platform.
            return fs::proximate(fs::absolute(file), fs::absolute(jsonFolder)).generic_string();
        };
    }
    TextForm form;
    std::string text;
    // Covers both the building of the document and its dump, since either can be large.
    try {
        form = WriteTextForm(bytes, pictures);
        if (form.written)
            text = form.document.dump(2) + "\n";
    } catch (const std::bad_alloc&) {
        std::fprintf(errors, "velmora_inspect: not enough memory for the text form of %s\n", path);
        return InspectExit::Usage;
    }
    // Comes before the check of form.written, which is false here too; WritePng has already given
    // the reason.
    if (pictureFailed)
        return InspectExit::Usage;
    if (!form.written) {
        std::fprintf(errors, "velmora_inspect: %s has no text form: %s\n", path,
                     form.problem.c_str());
        return InspectExit::Malformed;
    }
    if (options.outPath.empty()) {
        std::fwrite(text.data(), 1, text.size(), out);
        return InspectExit::Success;
    }
    // The chain stops at the first failure, so Commit is reached only once the whole text was
    // accepted.
    AtomicFile file(options.outPath);
    if (!file.IsOpen() || !file.Write(text.data(), text.size()) || !file.Commit()) {
        std::fprintf(errors, "velmora_inspect: %s %s\n", options.outPath.c_str(),
                     file.Problem().c_str());
        return InspectExit::Usage;
    }
    return InspectExit::Success;
}
