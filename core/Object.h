// C_Object: the root of every framework class. It holds no data; it fixes
// the set of virtual operations all classes share, in this order. Objects
// are created empty and owned by whoever creates them.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "core/ClassId.h"

struct C_Stream;

class C_Object {
public:
    C_Object() = default;
    virtual ~C_Object() = default;

    // Sets the members to the empty state without freeing anything.
    virtual void Init() { }
    // Releases what the object owns without resetting the members; callers
    // follow it with Init.
    virtual void Free() { }
    // Brings up and tears down an outside resource (a window, say).
    virtual void Open() { }
    // Tears down what Open brought up.
    virtual void Close() { }
    // The untyped copy does nothing; copying classes add a typed CopyTo.
    virtual void CopyTo(C_Object* destination);
    // A new object of the same class, filled by the typed copy.
    virtual C_Object* Clone();
    // Load reads and checks the class id, then the payload; Save writes both.
    // The option word is passed on to nested objects and read by nobody.
    virtual bool Load(C_Stream* stream, std::uint32_t option);
    virtual bool Save(C_Stream* stream, std::uint32_t option);
    // The id the class's objects are stored under (ClassIds).
    virtual ClassId GetClassId() { return ClassIds::Object; }

protected:
    C_Object(const C_Object&) = default;
    C_Object& operator=(const C_Object&) = default;
};

// Reads the class id at the head of a payload and checks it against the
// object's own; on a mismatch or a missing id records 10 then -1.
bool ReadAndCheckClassId(C_Stream* stream, C_Object& object);
// Writes the object's class id.
bool WriteClassId(C_Stream* stream, C_Object& object);

// The object as a T, or none when it is not one. Objects met on every draw
// are mostly of exactly the class asked for, which one comparison of their
// class settles; dynamic_cast answers for the rest (subclasses of T and
// objects of other classes).
template <typename T> T* ObjectAs(C_Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (typeid(*object) == typeid(T))
        return static_cast<T*>(object);
    return dynamic_cast<T*>(object);
}
