// C_Array: a growable byte buffer with an allocation policy, used for
// look-up tables and scratch buffers. It owns its buffer.
#pragma once

#include <cstdint>

#include "core/Object.h"

// The policy word of Resize: three hexadecimal digits.
namespace ArrayPolicy {
inline constexpr std::uint32_t Exact = 0x000; // buffer becomes exactly the size
inline constexpr std::uint32_t GrowOnly = 0x001; // never shrinks; length always follows
inline constexpr std::uint32_t ZeroFill = 0x010; // new memory is zeroed
inline constexpr std::uint32_t Keep = 0x100; // contents survive a reallocation
inline constexpr std::uint32_t ModeMask = 0x00F; // the digit that chooses Exact or GrowOnly
} // namespace ArrayPolicy

class C_Array : public C_Object {
public:
    C_Array() = default;
    ~C_Array() override;
    C_Array(const C_Array&) = delete;
    C_Array& operator=(const C_Array&) = delete;

    void Init() override;
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Array; }
    using C_Object::CopyTo;
    // Gives the destination this array's length and bytes (none is ignored).
    virtual void CopyTo(C_Array* destination);

    // False for an unrecognised growth mode, or (ErrorState 3, -1) when
    // the memory cannot be had; the array is then unchanged.
    bool Resize(std::uint32_t size, std::uint32_t policy);

    // The bytes, owned; none until the first Resize.
    std::uint8_t* buffer = nullptr;
    // Bytes allocated in buffer.
    std::uint32_t capacity = 0;
    // Bytes in use, at most capacity.
    std::uint32_t length = 0;

private:
    bool Reallocate(std::uint32_t size, std::uint32_t policy);
};
