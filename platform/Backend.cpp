/*
 * Keeps the process's backend in one owning slot shared by both public functions; GetBackend fills
 * the slot when it finds it empty.
 */
#include "platform/Backend.h"

#include <cstdlib>
#include <cstring>

#include "platform/memory/MemoryBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace {

std::unique_ptr<PlatformBackend>& InstalledBackend()
{
    static std::unique_ptr<PlatformBackend> backend;
    return backend;
}

std::unique_ptr<PlatformBackend> CreateDefaultBackend()
{
    const char* choice = std::getenv("VELMORA_PLATFORM");
    if (choice != nullptr && std::strcmp(choice, "memory") == 0)
        return std::make_unique<MemoryBackend>();
    return std::make_unique<SdlBackend>();
}

} // namespace

PlatformBackend& GetBackend()
{
    std::unique_ptr<PlatformBackend>& backend = InstalledBackend();
    if (!backend)
        backend = CreateDefaultBackend();
    return *backend;
}

void InstallBackend(std::unique_ptr<PlatformBackend> backend)
{
    // The assignment destroys the previous backend, so references GetBackend returned earlier
    // dangle. Installing null makes the next GetBackend create the default again.
    InstalledBackend() = std::move(backend);
}
