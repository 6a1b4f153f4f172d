// Registers the factories of the render layer's classes before main runs.
#include "core/ClassRegistry.h"
#include "render/Surface.h"

namespace {

const bool registered = [] {
    InitRegistry();
    RegisterClass<C_Surface>(ClassIds::Surface);
    return true;
}();

} // namespace
