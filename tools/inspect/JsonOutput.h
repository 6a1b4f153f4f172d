// JsonOutput: velmora_inspect --json: the text form of an object file
// (JsonWriter) on standard output or in a file written whole (AtomicFile),
// with image rows as PNG files in a folder when one is given.
#pragma once

#include <cstdio>
#include <string>

struct JsonOutputOptions {
    // Where the JSON goes; empty for standard output.
    std::string outPath;
    // Where the PNG files of image rows go; empty keeps rows as hex. The
    // document names them relative to the folder of outPath (to the
    // working directory for standard output).
    std::string pngDirectory;
};

// Exit codes as InspectFile's: Usage also when an output cannot be written,
// Malformed when the file has no text form (said on `errors`).
int WriteJsonOfFile(const char* path, const JsonOutputOptions& options, std::FILE* out,
                    std::FILE* errors);

// The name of the PNG file for the image at a JSON pointer of a document:
// "/object/entries/3/channels/0/image" gives "entries-3-channels-0-image.png".
std::string PictureFileName(const std::string& pointer);
