// Fuzz target for loading through the file reader: the bytes are written
// to a file and loaded with LoadObjectFromFile into an object of the class
// at their head, as the program loads its data files. The file reader must
// agree with a memory reader over the same bytes: the same result (a load
// that ran out of its budget counting as failed) and, when it loaded, the
// same object, as its saved bytes show.
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/ClassRegistry.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"

const char* const TargetName = "file reader";

std::vector<std::vector<std::uint8_t>> TargetSeeds() { return EveryClassSeeds(); }

namespace {

// One file per process, rewritten for every input.
const std::string& InputPath()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("velmora_file_fuzz_" + std::to_string(::getpid()) + ".obj"))
                                        .string();
    return path;
}

bool WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClassId id = 0;
    if (!HeadClassId(data, size, id) || !WriteInput(data, size))
        return 0;
    C_Object* fromFile = CreateObject(id);
    C_Object* fromMemory = CreateObject(id);
    if (fromFile != nullptr && fromMemory != nullptr) {
        const bool fileLoaded = LoadObjectFromFile(fromFile, InputPath().c_str());
        C_Stream* reader = CreateMemoryReader(data, std::uint32_t(size));
        const bool memoryLoaded = fromMemory->Load(reader, 0) && !LoadBudgetSpent(reader);
        ReleaseStream(reader);
        Require(fileLoaded == memoryLoaded);
        if (fileLoaded)
            Require(SavedBytesOf(*fromFile) == SavedBytesOf(*fromMemory));
    }
    DestroyLoaded(fromFile);
    DestroyLoaded(fromMemory);
    std::remove(InputPath().c_str());
    return 0;
}
