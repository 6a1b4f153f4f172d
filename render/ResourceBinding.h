// ResourceBinding: the record through which a graphics API hands a
// resource the hooks that build and drop its device copies. It has a
// header of its own so that code that asks an API for a binding and
// deletes it needs no more than the API's header.
#pragma once

#include <cstdint>

class C_GraphicApi;
class C_Surface;

// Asks the bound API to build or refresh the device copies of the selected
// channels; the API is the surface's owner.
using PrepareHook = bool (*)(C_Surface* surface, std::uint32_t selector);
// Asks the bound API to drop the device copies of the selected channels.
using ReleaseHook = void (*)(C_Surface* surface, std::uint32_t selector);

// The ten-word record a graphics API's CreateBinding returns. Whoever asked
// for it owns it; a surface keeps copies of its words, not the record.
struct ResourceBinding {
    PrepareHook prepare = nullptr; // word 1: calls owner->PrepareResource
    void* spareHookA = nullptr; // words 2 and 3: copied, never called
    void* spareHookB = nullptr; // word 3
    ReleaseHook release = nullptr; // word 4: calls owner->ReleaseResource
    void* empty[5] = {}; // words 5 to 9
    C_GraphicApi* owner = nullptr; // word 10
};
