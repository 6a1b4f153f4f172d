// C_Pointer: a boxed 32-bit value. It has no payload of its own.
#pragma once

#include <cstdint>

#include "core/Object.h"

class C_Pointer : public C_Object {
public:
    ClassId GetClassId() override { return ClassIds::Pointer; }
    virtual void SetValue(std::uint32_t newValue) { value = newValue; }
    virtual std::uint32_t GetValue() { return value; }

    std::uint32_t value = 0;
};
