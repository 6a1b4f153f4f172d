// C_Channel: files one image under one channel id inside a surface (1 the
// colour image, 2 the alpha image). The channel owns its image unless
// `external` is set. The device copy belongs to the graphics API that made
// it (PrepareResource / ReleaseResource), never to the channel.
#pragma once

#include <cstdint>

#include "core/Object.h"
#include "image/PixelFormat.h"

class C_Image;

namespace ChannelIds {
inline constexpr std::uint32_t Colour = 1; // the colour image
inline constexpr std::uint32_t Alpha = 2; // the 8-bit coverage (alpha) image
} // namespace ChannelIds

// The format of a channel's device copy: 32-bit colour for channel 1, 8-bit
// coverage for channel 2; the copies of other channels stay empty (None).
PixelFormat DeviceCopyFormat(std::uint32_t id);
// The bytes of the device copy that preparing the channel's image makes.
std::uint64_t DeviceCopyBytes(std::uint32_t id, const C_Image& image);

class C_Channel : public C_Object {
public:
    C_Channel() = default;
    // Files the image under the id (ChannelIds); external 1 leaves the image to its owner.
    C_Channel(C_Image* image, std::uint32_t id, std::uint8_t external)
        : image(image)
        , id(id)
        , external(external)
    {
    }
    // Deletes the image when the channel owns it; the device copy is left.
    ~C_Channel() override;
    C_Channel(const C_Channel&) = delete;
    C_Channel& operator=(const C_Channel&) = delete;

    void Init() override;
    void Free() override;
    C_Object* Clone() override;
    // A channel has no payload: both report whether a stream was given.
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Object; }
    using C_Object::CopyTo;
    // Copies id and external flag. An owned image is cloned for the copy,
    // an external one is shared. The device copy is never copied.
    virtual void CopyTo(C_Channel* destination);

    // The channel's image, owned unless external; none for an empty channel.
    C_Image* image = nullptr;
    // A ChannelIds value.
    std::uint32_t id = 0;
    // The image in the graphics API's own format (DeviceCopyFormat) that drawing reads; owned by
    // that API, none until prepared.
    C_Image* deviceCopy = nullptr;
    std::uint8_t external = 0; // 1: the image belongs to somebody else
};
