// Fuzz target for loading through the file reader: the bytes are written
// to a file and loaded with LoadObjectFromFile into an object of the class
// at their head, as the program loads its data files. The file reader must
// agree with a memory reader over the same bytes: the same result (a load
// that ran out of its budget counting as failed) and, when it loaded, the
// same object, as its saved bytes show (FileReaderLoad.h).
#include "core/ClassRegistry.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/core/FileReaderLoad.h"

const char* const TargetName = "file reader";

std::vector<std::vector<std::uint8_t>> TargetSeeds() { return EveryClassSeeds(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClassId id = 0;
    if (!HeadClassId(data, size, id))
        return 0;
    C_Object* fromFile = CreateObject(id);
    C_Object* fromMemory = CreateObject(id);
    if (fromFile != nullptr && fromMemory != nullptr) {
        const ReaderLoads loads = LoadThroughBothReaders(*fromFile, *fromMemory, data, size);
        Require(!loads.written || loads.Agree());
    }
    DestroyLoaded(fromFile);
    DestroyLoaded(fromMemory);
    return 0;
}
