/*
 * Manages a byte buffer, its memory accounting and its stream form. Load and CopyTo size their
 * target through Resize, which sets the length and leaves allocation to Reallocate. Capacity is
 * the amount charged to the memory statistics, while length is what Save and CopyTo transfer.
 */
#include "core/Array.h"

#include <cstdlib>
#include <cstring>

#include "core/ErrorState.h"
#include "core/MemoryStats.h"
#include "core/Stream.h"

C_Array::~C_Array() { Free(); }

void C_Array::Init()
{
    buffer = nullptr;
    capacity = 0;
    length = 0;
}

void C_Array::Free()
{
    // A null buffer has nothing charged, so a repeated call does not release the capacity twice.
    if (buffer == nullptr)
        return;
    std::free(buffer);
    ReleaseMemory(capacity);
    buffer = nullptr;
}

C_Object* C_Array::Clone()
{
    auto* copy = new C_Array();
    CopyTo(copy);
    return copy;
}

bool C_Array::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    Free();
    Init();
    std::uint64_t size = 0;
    // The 64-bit size is checked before the narrowing cast and the allocation, so a corrupt length
    // cannot request more than the stream holds.
    if (!ReadValue(stream, size) || size > StreamBytesLeft(stream) || size > UINT32_MAX)
        return Fail(ErrorCodes::Failed);
    if (!ChargeLoadBudget(stream, size))
        return false;
    auto n = static_cast<std::uint32_t>(size);
    if (!Resize(n, ArrayPolicy::Exact))
        return false;
    if (!ReadBytes(stream, buffer, n)) {
        Free();
        Init();
        return Fail(ErrorCodes::Failed);
    }
    return true;
}

bool C_Array::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    // Free leaves length as it was, so a null buffer is written as size 0.
    std::uint64_t size = buffer ? length : 0;
    WriteValue(stream, size);
    if (size != 0)
        WriteElements(stream, buffer, 1, length);
    return true;
}

void C_Array::CopyTo(C_Array* destination)
{
    if (destination == nullptr || destination == this || buffer == nullptr)
        return;
    if (destination->Resize(length, ArrayPolicy::Exact) && length != 0)
        std::memcpy(destination->buffer, buffer, length);
}

bool C_Array::Resize(std::uint32_t size, std::uint32_t policy)
{
    std::uint32_t mode = policy & ArrayPolicy::ModeMask;
    if (mode != ArrayPolicy::Exact && mode != ArrayPolicy::GrowOnly)
        return false;
    // With capacity 8 and size 4, Exact reallocates to 4 bytes, while GrowOnly keeps the 8 and
    // just lowers length.
    bool replace = mode == ArrayPolicy::Exact ? size != capacity : size > capacity;
    if (replace && !Reallocate(size, policy))
        return false;
    // Discarding with zero-fill clears the whole buffer, also when its size
    // did not change.
    if (mode == ArrayPolicy::Exact && !replace && buffer && (policy & ArrayPolicy::ZeroFill) &&
        !(policy & ArrayPolicy::Keep))
        std::memset(buffer, 0, capacity);
    length = size;
    return true;
}

bool C_Array::Reallocate(std::uint32_t size, std::uint32_t policy)
{
    bool keep = policy & ArrayPolicy::Keep;
    bool zero = policy & ArrayPolicy::ZeroFill;
    std::uint32_t held = buffer ? capacity : 0;
    std::uint8_t* grown = nullptr;
    if (size != 0) {
        grown = static_cast<std::uint8_t*>(keep ? std::realloc(buffer, size) : std::malloc(size));
        if (grown == nullptr)
            return Fail(ErrorCodes::OutOfMemory);
    }
    // A successful realloc has already disposed of the old block, so it is freed here only when
    // discarding or when the new size is 0.
    if (!keep || size == 0)
        std::free(buffer);
    if (grown != nullptr && zero) {
        // Growing from 4 to 10 with Keep clears bytes 4 to 9; shrinking clears none.
        std::uint32_t from = keep ? (held < size ? held : size) : 0;
        std::memset(grown + from, 0, size - from);
    }
    ReleaseMemory(held);
    AddMemory(size);
    buffer = grown;
    capacity = size;
    return true;
}
