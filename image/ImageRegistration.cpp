// Registers the factory of the image class before main runs.
#include "core/ClassRegistry.h"
#include "image/Image.h"

namespace {

const bool registered = [] {
    InitRegistry();
    RegisterClass<C_Image>(ClassIds::Image);
    return true;
}();

} // namespace
