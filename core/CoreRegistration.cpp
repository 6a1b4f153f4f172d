// Registers the factories of the core classes before main runs.
#include "core/ClassRegistry.h"
#include "core/String.h"

namespace {

const bool registered = [] {
    InitRegistry();
    RegisterClass<C_String>(ClassIds::String);
    RegisterClass<C_Object>(ClassIds::Object);
    return true;
}();

}  // namespace
