#include "core/Object.h"

#include "core/ErrorState.h"
#include "core/Stream.h"

void C_Object::CopyTo(C_Object*) { }

C_Object* C_Object::Clone()
{
    C_Object* copy = new C_Object();
    CopyTo(copy);
    return copy;
}

bool C_Object::Load(C_Stream* stream, std::uint32_t) { return stream != nullptr; }

bool C_Object::Save(C_Stream* stream, std::uint32_t) { return stream != nullptr; }

bool ReadAndCheckClassId(C_Stream* stream, C_Object& object)
{
    // A lone byte at the end of the data holds no id, even when it matches
    // the id's low byte.
    ClassId id = 0;
    if (!ReadValue(stream, id) || id != object.GetClassId()) {
        SetError(10, 0, 0);
        SetError(-1, 0, 0);
        return false;
    }
    return true;
}

bool WriteClassId(C_Stream* stream, C_Object& object)
{
    ClassId id = object.GetClassId();
    return WriteElements(stream, &id, sizeof id, 1) != 0;
}
