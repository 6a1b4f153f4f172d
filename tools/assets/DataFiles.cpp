/*
 * Serialises an object into memory and then hands the finished bytes to an AtomicFile, with
 * SaveDataFile only putting the output directory before the name.
 */
#include "tools/assets/DataFiles.h"

#include <cstdio>

#include "core/Object.h"
#include "core/Stream.h"
#include "png/AtomicFile.h"

bool SaveDataFile(C_Object* object, const AssetOptions& options, const char* fileName)
{
    return SaveObjectFile(object, options.outputDirectory + "/" + fileName);
}

bool SaveObjectFile(C_Object* object, const std::string& path)
{
    // Saved into memory first, then written whole through the temporary file.
    C_Stream* stream = CreateMemoryWriter();
    const bool saved = object->Save(stream, 0);
    bool written = false;
    AtomicFile file(path);
    // A failed Save skips both Write and Commit, so whatever stood at the path stays as it was.
    if (!saved)
        std::fprintf(stderr, "velmora_assets: %s cannot be saved\n", path.c_str());
    else if (file.Write(stream->data, stream->written) && file.Commit())
        written = true;
    else
        std::fprintf(stderr, "velmora_assets: %s %s\n", path.c_str(), file.Problem().c_str());
    ReleaseStream(stream);
    return written;
}
