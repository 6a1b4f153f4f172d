#include "core/ClassRegistry.h"

#include <cstdint>

#include "core/SpinLock.h"

namespace {

constexpr std::uint32_t Sentinels[4] = {0x56454C4Du, 0x4F524121u, 0x52454749u, 0x53545259u};

// Plain zero-initialised storage: it is valid before any dynamic
// initialiser runs, which is what lets InitRegistry be called from them.
struct Registry {
    std::uint32_t guard[4];
    ObjectFactory factories[RegistrySize];
};

Registry registry;
SpinLock registryLock{0};

bool IsInitialised()
{
    for (int i = 0; i < 4; ++i)
        if (registry.guard[i] != Sentinels[i])
            return false;
    return true;
}

} // namespace

void InitRegistry()
{
    if (IsInitialised())
        return;
    for (ObjectFactory& entry : registry.factories)
        entry = nullptr;
    for (int i = 0; i < 4; ++i)
        registry.guard[i] = Sentinels[i];
}

void RegisterFactory(ClassId id, ObjectFactory factory)
{
    if (id < RegistrySize)
        registry.factories[id] = factory;
}

C_Object* CreateObject(unsigned id)
{
    if (id >= RegistrySize)
        return nullptr;
    SpinLockGuard hold(registryLock);
    ObjectFactory factory = registry.factories[id];
    return factory ? factory() : nullptr;
}

// Test access to the guard and the table, so the clearing rule can be
// exercised and the table put back afterwards.
std::uint32_t* RegistryGuardForTesting() { return registry.guard; }
ObjectFactory* RegistryFactoriesForTesting() { return registry.factories; }
