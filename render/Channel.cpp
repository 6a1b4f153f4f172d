/*
 * Picks the format and byte size of a channel's device copy by its id, and frees, clones or shares
 * the channel's image according to the external flag, leaving the device copy alone throughout.
 */
#include "render/Channel.h"

#include "image/Image.h"

PixelFormat DeviceCopyFormat(std::uint32_t id)
{
    switch (id) {
    case ChannelIds::Colour: return PixelFormats::Argb8888;
    case ChannelIds::Alpha: return PixelFormats::Grey8;
    default: return PixelFormats::None;
    }
}

std::uint64_t DeviceCopyBytes(std::uint32_t id, const C_Image& image)
{
    PixelFormatInfo info;
    const PixelFormat format = DeviceCopyFormat(id);
    if (format == PixelFormats::None || !GetPixelFormatInfo(format, &info) || image.height <= 0)
        return 0;
    // The row count is widened so that the product is taken in 64 bits.
    return RowBytesFor(image.width, info.bitsPerPixel) * std::uint64_t(image.height);
}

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
    // An image that both channels already point at is kept, because it is still read below as the
    // source of the copy.
    if (destination->external == 0 && destination->image != image)
        delete destination->image;
    destination->id = id;
    destination->external = external;
    if (external != 0 || image == nullptr)
        destination->image = image;
    else
        destination->image = static_cast<C_Image*>(image->Clone());
}
