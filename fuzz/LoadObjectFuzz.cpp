// Fuzz target: any bytes given to the object-file reader must load or fail
// cleanly. The object is created from the id at the head of the data, as
// a container creates its entries, loaded, saved again and destroyed.
#include <cstddef>
#include <cstdint>

#include "core/Collection.h"
#include "core/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    C_Stream* stream = CreateMemoryReader(data, std::uint32_t(size));
    if (stream == nullptr)
        return 0;
    if (C_Object* object = CreateObjectFromStream(stream)) {
        if (object->Load(stream, 0)) {
            C_Stream* writer = CreateMemoryWriter();
            object->Save(writer, 0);
            ReleaseStream(writer);
        }
        DestroyLoadedObject(object);
    }
    ReleaseStream(stream);
    return 0;
}
