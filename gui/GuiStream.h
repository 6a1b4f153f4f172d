// Private to gui/: reading and writing the fields of GUI payloads. A field
// that cannot be read (the stream ended) keeps its value; nested objects
// load with option 0 and their results are not used, because a GUI
// payload that has passed its class id check always loads as far as it can.
#pragma once

#include <cstdint>
#include <new>

#include "core/Collection.h"
#include "core/Object.h"
#include "core/Stream.h"

template <typename T> inline void ReadField(C_Stream* stream, T& field)
{
    ReadValue(stream, field);
}

template <typename T> inline void WriteField(C_Stream* stream, const T& field)
{
    WriteValue(stream, field);
}

inline void ReadObject(C_Stream* stream, C_Object& object) { object.Load(stream, 0); }

inline void WriteObject(C_Stream* stream, C_Object& object) { object.Save(stream, 0); }

// A nested collection: loaded into a new one (none when memory ran out),
// and saved as an empty one when absent, so that the payload keeps its shape.
inline C_Collection* LoadCollection(C_Stream* stream)
{
    auto* collection = new (std::nothrow) C_Collection();
    if (collection != nullptr)
        collection->Load(stream, 0);
    return collection;
}

inline void SaveCollection(C_Stream* stream, C_Collection* collection)
{
    if (collection != nullptr)
        collection->Save(stream, 0);
    else
        C_Collection::SaveEmptyCollection(stream);
}
