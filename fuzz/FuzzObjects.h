// Helpers of the fuzz targets for the objects they load: destroying what a
// load made (collections own only their tables, so the entries, nested
// collections' included, are destroyed with DestroyNested, as the programs
// release their packs), the bytes an object saves, and stopping at a
// broken rule.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"

// Aborts, which the fuzzing engine and the smoke runs report, when a rule
// the target checks does not hold.
inline void Require(bool holds)
{
    if (!holds)
        std::abort();
}

// Destroys the entries of a collection, and of the collections among them,
// leaving it empty: the library's own release of what a load made.
inline void DestroyCollectionEntries(C_Collection& collection) { collection.DestroyNested(); }

inline void DestroyLoaded(C_Object* object) { DestroyLoadedObject(object); }

inline std::vector<std::uint8_t> SavedBytesOf(C_Object& object)
{
    C_Stream* writer = CreateMemoryWriter();
    object.Save(writer, 0);
    std::vector<std::uint8_t> bytes(writer->data, writer->data + writer->written);
    ReleaseStream(writer);
    return bytes;
}

// The class id at the head of the bytes; false when there are fewer than two.
inline bool HeadClassId(const std::uint8_t* data, std::size_t size, ClassId& id)
{
    if (size < sizeof id)
        return false;
    id = ClassId(data[0] | data[1] << 8);
    return true;
}
