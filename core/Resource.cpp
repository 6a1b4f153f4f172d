/*
 * Manages one heap-allocated name through copying, loading and saving. SetName and ReadText both
 * allocate it with malloc, so it is released with free.
 */
#include "core/Resource.h"

#include <cstdlib>
#include <cstring>

#include "core/ErrorState.h"
#include "core/Stream.h"

C_Resource::~C_Resource() { std::free(name); }

void C_Resource::Init() { name = nullptr; }

// The pointer is left dangling: without Init afterwards, the destructor would free it again.
void C_Resource::Free() { std::free(name); }

C_Object* C_Resource::Clone()
{
    auto* copy = new C_Resource();
    CopyTo(copy);
    return copy;
}

bool C_Resource::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    return LoadName(stream);
}

bool C_Resource::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    SaveName(stream);
    return true;
}

void C_Resource::CopyTo(C_Resource* destination)
{
    if (destination != nullptr && destination != this)
        destination->SetName(name);
}

void C_Resource::SetName(const char* text)
{
    char* copy = nullptr;
    if (text != nullptr) {
        std::size_t n = std::strlen(text) + 1;
        copy = static_cast<char*>(std::malloc(n));
        if (copy == nullptr)
            return;
        std::memcpy(copy, text, n);
    }
    // Freed only once the copy exists, so a failed allocation keeps the old name and text may
    // point into it.
    std::free(name);
    name = copy;
}

bool C_Resource::LoadName(C_Stream* stream)
{
    std::free(name);
    // ReadText leaves name untouched on failure, so it must not still hold the freed pointer.
    name = nullptr;
    std::uint32_t length = 0;
    if (!ReadText(stream, &name, &length))
        return Fail(ErrorCodes::Failed);
    return true;
}

void C_Resource::SaveName(C_Stream* stream)
{
    // WriteText adds the terminator: "abc" is stored as count 4 and four bytes. A null name
    // becomes count 1 and a zero byte, and loads back as an empty string.
    WriteText(stream, name, name ? std::uint32_t(std::strlen(name)) : 0);
}
