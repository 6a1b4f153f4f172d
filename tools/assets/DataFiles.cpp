/*
 * Gives a built object its final file name only after its save succeeds; either failing step
 * removes the temporary file.
 */
#include "tools/assets/DataFiles.h"

#include <cstdio>

#include "core/Stream.h"

bool SaveDataFile(C_Object* object, const AssetOptions& options, const char* fileName)
{
    std::string path = options.outputDirectory + "/" + fileName;
    // For "out" and "fonts.pak" this is "out/fonts.pak.partial"; the shared folder keeps the
    // rename within one file system.
    std::string partial = path + ".partial";
    if (!SaveObjectToFile(object, partial.c_str())) {
        std::fprintf(stderr, "velmora_assets: cannot write %s\n", partial.c_str());
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "velmora_assets: cannot replace %s\n", path.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}
