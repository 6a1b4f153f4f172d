// C_Resource: the base of named resources (surfaces, fonts). It owns its
// name. Prepare and Bind are the hooks through which a graphics API makes
// the resource ready for drawing; the base has nothing to prepare.
#pragma once

#include <cstdint>

#include "core/Object.h"

struct ResourceBinding;

class C_Resource : public C_Object {
public:
    C_Resource() = default;
    ~C_Resource() override;
    C_Resource(const C_Resource&) = delete;
    C_Resource& operator=(const C_Resource&) = delete;

    void Init() override;
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Resource; }
    using C_Object::CopyTo;
    // The destination receives a copy of the name.
    virtual void CopyTo(C_Resource* destination);
    // Has the bound graphics API make the resource ready for drawing; the base has nothing to
    // prepare and answers false.
    virtual bool Prepare() { return false; }
    // Binds the resource to the graphics API of the record (see ResourceBinding); the base keeps
    // nothing and answers false.
    virtual bool Bind(ResourceBinding*) { return false; }

    // Replaces the name with a copy of the text (none clears it).
    void SetName(const char* text);

    // The name, owned; none when the resource has none.
    char* name = nullptr;

protected:
    // The name payload alone, for subclasses that extend it.
    bool LoadName(C_Stream* stream);
    // Writes the name payload that LoadName reads.
    void SaveName(C_Stream* stream);
};
