// How the file reader target compares the two readers, shared with the
// data file sweeps: the bytes are written to a file of the process's own
// and loaded with LoadObjectFromFile, as the program loads its data files,
// and the same bytes are loaded through a memory reader. The two must agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/Object.h"
#include "core/Stream.h"
#include "fuzz/FuzzObjects.h"

// What the two loads of the same bytes gave. A memory load that ran out of
// its budget counts as failed, as the file reader reports it.
struct ReaderLoads {
    bool written = false; // the file could be written; nothing else is set otherwise
    bool fileLoaded = false;
    bool memoryLoaded = false;
    bool sameObject = false; // both loaded and the objects save the same bytes

    bool Agree() const { return fileLoaded == memoryLoaded && (!fileLoaded || sameObject); }
};

// One file per process, rewritten for every input.
inline const std::string& ReaderInputPath()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("velmora_file_load_" + std::to_string(::getpid()) + ".obj"))
                                        .string();
    return path;
}

inline bool WriteReaderInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(ReaderInputPath().c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Loads the bytes into `fromFile` through the file reader and into
// `fromMemory` through a memory reader; the file is removed afterwards.
inline ReaderLoads LoadThroughBothReaders(C_Object& fromFile, C_Object& fromMemory,
                                          const std::uint8_t* data, std::size_t size)
{
    ReaderLoads loads;
    loads.written = WriteReaderInput(data, size);
    if (loads.written) {
        loads.fileLoaded = LoadObjectFromFile(&fromFile, ReaderInputPath().c_str());
        C_Stream* reader = CreateMemoryReader(data, std::uint32_t(size));
        loads.memoryLoaded = fromMemory.Load(reader, 0) && !LoadBudgetSpent(reader);
        ReleaseStream(reader);
        loads.sameObject = loads.fileLoaded && loads.memoryLoaded &&
            SavedBytesOf(fromFile) == SavedBytesOf(fromMemory);
    }
    std::remove(ReaderInputPath().c_str());
    return loads;
}
