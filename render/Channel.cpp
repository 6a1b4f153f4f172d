#include "render/Channel.h"

#include "image/Image.h"

C_Channel::~C_Channel()
{
    if (external == 0)
        delete image;
}

void C_Channel::Init()
{
    image = nullptr;
    id = 0;
    external = 0;
}

void C_Channel::Free()
{
    if (external == 0)
        delete image;
}

C_Object* C_Channel::Clone()
{
    auto* copy = new C_Channel();
    CopyTo(copy);
    return copy;
}

bool C_Channel::Load(C_Stream* stream, std::uint32_t) { return stream != nullptr; }

bool C_Channel::Save(C_Stream* stream, std::uint32_t) { return stream != nullptr; }

void C_Channel::CopyTo(C_Channel* destination)
{
    if (destination == nullptr || destination == this)
        return;
    if (destination->external == 0 && destination->image != image)
        delete destination->image;
    destination->id = id;
    destination->external = external;
    if (external != 0 || image == nullptr)
        destination->image = image;
    else
        destination->image = static_cast<C_Image*>(image->Clone());
}
