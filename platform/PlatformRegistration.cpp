// Registers the factories of the platform layer's classes before main runs.
// C_Window is never created from a stream and is not registered.
#include "core/ClassRegistry.h"
#include "platform/Thread.h"

namespace {

const bool registered = [] {
    InitRegistry();
    RegisterClass<C_Thread>(ClassIds::Thread);
    return true;
}();

} // namespace
