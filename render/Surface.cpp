/*
 * Files a surface's images as channels, finds them by id, and saves, loads, copies and releases
 * them. New images go in through SetChannelImage, also during loading, which is how the size comes
 * back although the payload does not hold it. Load reads the fields in the order Save writes them,
 * so the two must change together. ReleaseContents deletes without clearing the pointers, so after
 * Free a surface needs Init before anything else touches it. Device copies are the business of the
 * hooks that Bind stores.
 */
#include "render/Surface.h"

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/Stream.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/Channel.h"

namespace {

// Save writes this number and Load reads a payload only when it matches, so raising it makes files
// of the old number load as empty surfaces.
constexpr std::uint16_t PayloadVersion = 100;

// Markers of the channel list in the payload.
constexpr std::uint8_t ListStart = 0x7F;
constexpr std::uint8_t ListEnd = 0x80;
constexpr std::uint8_t ChannelMarker = 0x81;

// The cast is unchecked, so only C_Channel records may go into the collection. An entry can be
// null, which the callers test for.
C_Channel* ChannelAt(const C_Collection* channels, std::uint32_t index)
{
    return static_cast<C_Channel*>(channels->At(index));
}

// A channel taken out of its surface: a device copy that no API released
// would be lost with it, so it goes too.
void DestroyChannel(C_Channel* channel)
{
    if (channel == nullptr)
        return;
    // Deleted and cleared first, so that the channel's own destructor finds no dangling pointer.
    delete channel->deviceCopy;
    channel->deviceCopy = nullptr;
    delete channel;
}

} // namespace

C_Surface::C_Surface(C_Image* image)
{
    channels = new C_Collection();
    externalImages = 1;
    if (image != nullptr) {
        channels->Insert(0, new C_Channel(image, ChannelIds::Colour, 1));
        // The image is inserted directly, not through SetChannelImage, so the size has to be taken
        // over here.
        width = image->width;
        height = image->height;
    }
}

// The body runs before the base class is destroyed, so the release hook still receives a whole
// surface.
C_Surface::~C_Surface() { ReleaseContents(); }

// Overwrites the pointers without deleting what they point to, so a surface with contents must go
// through Free first.
void C_Surface::Init()
{
    C_Resource::Init();
    channels = nullptr;
    colour = nullptr;
    wordA = 0;
    wordB = 0;
    width = 0;
    height = 0;
    prepareHook = nullptr;
    spareHookA = nullptr;
    spareHookB = nullptr;
    releaseHook = nullptr;
    drawHandler = nullptr;
    spareA = nullptr;
    spareB = nullptr;
    fillHandler = nullptr;
    spareC = nullptr;
    owner = nullptr;
    externalImages = 0;
}

void C_Surface::Free()
{
    C_Resource::Free();
    ReleaseContents();
}

C_Object* C_Surface::Clone()
{
    auto* copy = new C_Surface();
    CopyTo(copy);
    return copy;
}

bool C_Surface::Load(C_Stream* stream, std::uint32_t)
{
    // Checked before anything is dropped: a stream holding another class leaves the surface's
    // contents as they were.
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // Init also resets externalImages to 0, so the surface owns the images it loads even if it was
    // built over an application image. The hooks are cleared too: a loaded surface is unbound
    // until the next Bind.
    Free();
    Init();
    std::uint16_t version = 0;
    if (!ReadValue(stream, version))
        return Fail(ErrorCodes::Failed);
    // Another version is no error: the surface stays empty, and the rest of the payload is left
    // unread in the stream.
    if (version != PayloadVersion)
        return true;
    // LoadChannels has set the error itself, so the failure is only passed on.
    if (!LoadChannels(stream))
        return false;
    std::uint8_t hasColour = 0;
    if (!ReadValue(stream, hasColour))
        return Fail(ErrorCodes::Failed);
    if (hasColour == 1) {
        colour = new C_Color();
        if (!colour->Load(stream, 0)) {
            // Cleared after the delete, so that ReleaseContents does not delete the colour a
            // second time.
            delete colour;
            colour = nullptr;
            return Fail(ErrorCodes::Failed);
        }
    }
    if (!ReadValue(stream, wordA) || !ReadValue(stream, wordB))
        return Fail(ErrorCodes::Failed);
    return true;
}

bool C_Surface::Save(C_Stream* stream, std::uint32_t option)
{
    WriteClassId(stream, *this);
    WriteValue(stream, PayloadVersion);
    // With no collection the list is the closing marker alone. Two channels give 7F, 81, id,
    // image, 81, id, image, 80.
    if (channels != nullptr) {
        WriteValue(stream, ListStart);
        for (std::uint32_t i = 0; i < channels->count; ++i) {
            C_Channel* channel = ChannelAt(channels, i);
            if (channel == nullptr)
                continue;
            WriteValue(stream, ChannelMarker);
            WriteValue(stream, channel->id);
            // A channel without an image still writes a whole image object,
            // so that the file reads back.
            if (channel->image != nullptr) {
                channel->image->Save(stream, option);
            } else {
                // Such a channel loads back with an empty image in place of none.
                C_Image empty;
                empty.Save(stream, option);
            }
        }
    }
    WriteValue(stream, ListEnd);
    WriteValue(stream, std::uint8_t(colour != nullptr ? 1 : 0));
    if (colour != nullptr)
        colour->Save(stream, option);
    WriteValue(stream, wordA);
    WriteValue(stream, wordB);
    return true;
}

bool C_Surface::Prepare()
{
    if (prepareHook == nullptr)
        return false;
    return prepareHook(this, AllChannels);
}

bool C_Surface::Bind(ResourceBinding* binding)
{
    // Without a record the previous binding stays in force.
    if (binding == nullptr)
        return false;
    prepareHook = binding->prepare;
    spareHookA = binding->spareHookA;
    spareHookB = binding->spareHookB;
    releaseHook = binding->release;
    owner = binding->owner;
    return true;
}

void C_Surface::CopyTo(C_Surface* destination)
{
    // Copying onto itself would destroy the channels below before they could be cloned.
    if (destination == nullptr || destination == this)
        return;
    C_Resource::CopyTo(destination);
    // The destination's own channels would be lost under the copied ones.
    if (destination->channels != nullptr) {
        for (std::uint32_t i = 0; i < destination->channels->count; ++i)
            DestroyChannel(ChannelAt(destination->channels, i));
        delete destination->channels;
        // Stays null when the source has no collection.
        destination->channels = nullptr;
    }
    if (channels != nullptr)
        destination->channels = static_cast<C_Collection*>(channels->Clone());
    destination->wordA = wordA;
    destination->wordB = wordB;
    destination->prepareHook = prepareHook;
    destination->spareHookA = spareHookA;
    destination->spareHookB = spareHookB;
    destination->releaseHook = releaseHook;
    destination->owner = owner;
    destination->width = width;
    destination->height = height;
    destination->externalImages = externalImages;
}

bool C_Surface::SetChannelImage(C_Image* image, std::uint32_t id)
{
    if (channels == nullptr)
        channels = new C_Collection();
    auto* channel = new C_Channel(image, id, externalImages);
    std::uint32_t index = 0;
    // Null entries are passed over, so an index below count stands for a real channel, and an
    // index equal to count means the id is new.
    while (index < channels->count &&
           (ChannelAt(channels, index) == nullptr || ChannelAt(channels, index)->id != id))
        ++index;
    if (index < channels->count) {
        auto* old = static_cast<C_Channel*>(channels->RemoveAt(index));
        // Filing the image the channel already holds must not delete it.
        if (old->image == image)
            old->external = 1;
        DestroyChannel(old);
        // The replacement takes the old index, which keeps the order that Save writes and the
        // lookups follow.
        channels->Insert(index, channel);
    } else {
        channels->Insert(channels->count, channel);
    }
    if (id == ChannelIds::Colour) {
        // Filing no image under the colour id sets the size to 0 by 0.
        width = image != nullptr ? image->width : 0;
        height = image != nullptr ? image->height : 0;
    }
    return true;
}

C_Image* C_Surface::FindImage(std::uint32_t id) const
{
    C_Channel* channel = FindChannel(id);
    return channel != nullptr ? channel->image : nullptr;
}

C_Channel* C_Surface::FindChannel(std::uint32_t id) const
{
    if (channels == nullptr)
        return nullptr;
    for (std::uint32_t i = 0; i < channels->count; ++i) {
        C_Channel* channel = ChannelAt(channels, i);
        if (channel != nullptr && channel->id == id)
            return channel;
    }
    return nullptr;
}

// Both results are written on every call, null for a channel not found, so the caller need not
// preset them. The parameter colour hides the member of that name.
void C_Surface::FindColourAndAlpha(C_Channel** colour, C_Channel** alpha) const
{
    // Every draw asks: the search keeps its finds in locals rather than
    // going through the caller's pointers on every entry.
    C_Channel* foundColour = nullptr;
    C_Channel* foundAlpha = nullptr;
    // Stops once both are found. Of several channels with one id the first wins, as in
    // FindChannel.
    if (channels != nullptr)
        for (std::uint32_t i = 0;
             i < channels->count && (foundColour == nullptr || foundAlpha == nullptr); ++i) {
            C_Channel* channel = ChannelAt(channels, i);
            if (channel == nullptr)
                continue;
            if (channel->id == ChannelIds::Colour && foundColour == nullptr)
                foundColour = channel;
            else if (channel->id == ChannelIds::Alpha && foundAlpha == nullptr)
                foundAlpha = channel;
        }
    *colour = foundColour;
    *alpha = foundAlpha;
}

void C_Surface::ReleaseContents()
{
    // The hook comes first because it works on the channels, which are deleted right after.
    if (releaseHook != nullptr)
        releaseHook(this, AllChannels);
    if (channels != nullptr) {
        for (std::uint32_t i = 0; i < channels->count; ++i)
            DestroyChannel(ChannelAt(channels, i));
        delete channels;
    }
    delete colour;
}

bool C_Surface::LoadChannels(C_Stream* stream)
{
    std::uint8_t marker = 0;
    // One byte is consumed either way. A surface saved without a collection has ListEnd here, so
    // the stream then stands at the colour flag, where Load goes on.
    if (!ReadValue(stream, marker) || marker != ListStart)
        return true;
    channels = new C_Collection();
    // The list ends at its closing marker or where the stream ends.
    while (ReadValue(stream, marker) && marker != ListEnd) {
        // Unknown bytes are skipped one at a time until a marker turns up.
        if (marker != ChannelMarker)
            continue;
        std::uint32_t id = 0;
        if (!ReadValue(stream, id))
            break;
        // The device copy that preparing the channel will make is charged
        // with the image, so that a loaded surface stays within its budget
        // when it is drawn as well.
        auto* image = new C_Image();
        // The image is loaded first because the charge is worked out from it. It belongs to no
        // channel yet, so it is deleted here, while channels already filed stay with the surface.
        if (!image->Load(stream, 0) || !ChargeLoadBudget(stream, DeviceCopyBytes(id, *image))) {
            delete image;
            SetError(ErrorCodes::Failed, 0, 0);
            return false;
        }
        // Hands the image over to the surface; an id that occurs twice in the stream keeps only
        // the later image.
        SetChannelImage(image, id);
    }
    return true;
}
