// Registers the factories of the core classes before main runs.
#include "core/Array.h"
#include "core/Circle.h"
#include "core/ClassRegistry.h"
#include "core/Collection.h"
#include "core/Pointer.h"
#include "core/Rect.h"
#include "core/Resource.h"
#include "core/String.h"
#include "core/ValueTypes.h"

namespace {

// RegisterClass only runs a default constructor; strings also need the Assign call, so they get
// their own factory.
C_Object* CreateEmptyString()
{
    // A string created for a stream starts with an empty buffer.
    auto* string = new C_String();
    string->Assign("");
    return string;
}

// Initialising this constant runs the registrations once; its value carries nothing.
const bool registered = [] {
    // This comes first because, until the sentinels are set, it empties the table and would wipe
    // factories already stored. If another initialiser has called it, it returns at once and those
    // entries stay.
    InitRegistry();
    RegisterFactory(ClassIds::String, CreateEmptyString);
    RegisterClass<C_Complex>(ClassIds::Complex);
    RegisterClass<C_Vector2D>(ClassIds::Vector2D);
    RegisterClass<C_Vector3D>(ClassIds::Vector3D);
    RegisterClass<C_Vector4D>(ClassIds::Vector4D);
    RegisterClass<C_Size>(ClassIds::Size);
    RegisterClass<C_Object>(ClassIds::Object);
    RegisterClass<C_Collection>(ClassIds::Collection);
    RegisterClass<C_Array>(ClassIds::Array);
    RegisterClass<C_Resource>(ClassIds::Resource);
    RegisterClass<C_Pointer>(ClassIds::Pointer);
    RegisterClass<C_Circle>(ClassIds::Circle);
    RegisterClass<C_Rect>(ClassIds::Rect);
    RegisterClass<C_Color>(ClassIds::Color);
    return true;
}();

} // namespace
