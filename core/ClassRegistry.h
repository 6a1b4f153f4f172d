// ClassRegistry: the process-wide table of 4096 factories indexed by
// ClassId. Modules fill it from static initialisers before main runs; after
// that it is only read, under its own SpinLock.
#pragma once

#include "core/ClassId.h"

class C_Object;

// Makes a new empty object of one class; the caller owns it.
using ObjectFactory = C_Object* (*)();

// Entries in the table: one per ClassId from 0 to 4095.
inline constexpr unsigned RegistrySize = 4096;

// Clears the table unless its guard words already hold the sentinels, so
// the first caller empties it and later callers keep what is registered,
// whatever order the static initialisers run in.
void InitRegistry();
// Puts the factory in the id's entry, replacing what was there.
void RegisterFactory(ClassId id, ObjectFactory factory);
// A new empty object of the class, or none for an empty entry or an id
// outside the table.
C_Object* CreateObject(unsigned id);

// Registers the default constructor of T under an id; for use in a module's
// static initialiser.
template <typename T> void RegisterClass(ClassId id)
{
    RegisterFactory(id, []() -> C_Object* { return new T(); });
}
