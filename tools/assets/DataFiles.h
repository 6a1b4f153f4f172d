// The data files the asset builder writes, one function each. Every
// function builds its file from code and saves it with the framework's own
// Save operations into the output directory; false, with a message on
// stderr, when the file could not be built or written.
#pragma once

#include <string>

class C_Object;

struct AssetOptions {
    std::string outputDirectory;
    // When not empty, PNG pictures of what was built go here.
    std::string pngDirectory;
};

// "fonts.pak": a collection of the fonts "Arial" and "MS Sans Serif".
bool BuildFontsPak(const AssetOptions& options);

// Writes the object to a temporary file beside the target and renames it,
// so that a failed run never leaves a partial data file that looks new.
bool SaveDataFile(C_Object* object, const AssetOptions& options, const char* fileName);
