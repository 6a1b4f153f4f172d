// Fuzz target: any bytes given to the object-file reader must load or fail
// cleanly. The object is created from the id at the head of the data, as
// a container creates its entries, loaded, saved again and destroyed.
#include <cstddef>
#include <cstdint>

#include "core/Collection.h"
#include "core/Stream.h"

namespace {

// Collections own only their tables; the harness owns every entry.
void DestroyLoaded(C_Object* object)
{
    if (auto* collection = dynamic_cast<C_Collection*>(object)) {
        for (std::uint32_t i = 0; i < collection->count; ++i)
            DestroyLoaded(collection->At(i));
        collection->Free();
        collection->Init();
    }
    delete object;
}

} // namespace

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
        DestroyLoaded(object);
    }
    ReleaseStream(stream);
    return 0;
}
