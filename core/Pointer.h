// C_Pointer: a boxed 32-bit value. It has no payload of its own.
#pragma once

#include <cstdint>

#include "core/Object.h"

class C_Pointer : public C_Object {
public:
    ClassId GetClassId() override { return ClassIds::Pointer; }
    // Stores the value.
    virtual void SetValue(std::uint32_t newValue) { value = newValue; }
    // The stored value.
    virtual std::uint32_t GetValue() { return value; }

    // The boxed value; the object does not interpret it.
    std::uint32_t value = 0;
};
