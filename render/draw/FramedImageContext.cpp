#include "render/draw/FramedImageContext.h"

#include <bit>

#include "core/Collection.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "render/draw/WideSamplers.h"

namespace {

void ReadKeyColour(const C_Color* key, std::uint32_t (&words)[4])
{
    if (key == nullptr)
        return;
    words[0] = std::bit_cast<std::uint32_t>(key->red);
    words[1] = std::bit_cast<std::uint32_t>(key->green);
    words[2] = std::bit_cast<std::uint32_t>(key->blue);
    words[3] = std::bit_cast<std::uint32_t>(key->alpha);
}

void ReadImage(SurfaceReading::ImageReading& reading, const C_Image* image)
{
    reading.image = image;
    if (image != nullptr)
        DrawKey::ImageFields(*image, reading.words);
}

// The channel search of C_Surface::FindColourAndAlpha, step by step, so
// that the entries it passes and their ids are known: the first colour
// and the first alpha channel in list order, stopping once both are found.
bool ReadSurface(SurfaceReading& r, const C_Surface* surface, bool key, bool deviceCopies)
{
    r = SurfaceReading();
    r.surface = surface;
    if (key) {
        r.key = surface->colour;
        ReadKeyColour(r.key, r.keyWords);
    }
    r.channels = surface->channels;
    if (r.channels != nullptr) {
        r.count = r.channels->count;
        r.entries = r.channels->entries;
        for (std::uint32_t i = 0; i < r.count && (r.colour == nullptr || r.alpha == nullptr);
             ++i) {
            if (r.scanned == SurfaceReading::MaxEntries)
                return false;
            const auto* channel = static_cast<const C_Channel*>(r.channels->At(i));
            r.entry[r.scanned] = channel;
            r.id[r.scanned] = channel != nullptr ? channel->id : 0;
            ++r.scanned;
            if (channel == nullptr)
                continue;
            if (channel->id == ChannelIds::Colour && r.colour == nullptr)
                r.colour = channel;
            else if (channel->id == ChannelIds::Alpha && r.alpha == nullptr)
                r.alpha = channel;
        }
    }
    const C_Channel* found[2] = {r.colour, r.alpha};
    for (int c = 0; c < 2; ++c) {
        if (found[c] == nullptr)
            continue;
        ReadImage(r.images[2 * c], found[c]->image);
        if (deviceCopies)
            ReadImage(r.images[2 * c + 1], found[c]->deviceCopy);
    }
    return true;
}

// The address as read, once it compared equal to the live one: reads
// through it then start from the reading, known well ahead, and not from
// the live load they would otherwise wait on (which the compiler, knowing
// the two equal, could pick).
template <typename T> T* KnownAddress(T* address)
{
    asm("" : "+r"(address));
    return address;
}

bool SameWords(const std::uint32_t* a, const std::uint32_t* b, int count)
{
    std::uint32_t difference = 0;
    for (int i = 0; i < count; ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

// The live image pointer against the one read, and only then its fields.
bool SameImage(const SurfaceReading::ImageReading& reading, const C_Image* live)
{
    if (live != reading.image)
        return false;
    if (live == nullptr)
        return true;
    std::uint32_t words[DrawKey::ImageFieldWords];
    DrawKey::ImageFields(*KnownAddress(reading.image), words);
    return SameWords(words, reading.words, DrawKey::ImageFieldWords);
}

// Every pointer is compared with the live one before it is followed, so
// nothing is read that the surface no longer reaches.
bool SameSurface(const SurfaceReading& r, const C_Surface* surface, bool key, bool deviceCopies)
{
    if (surface != r.surface || surface->channels != r.channels)
        return false;
    if (key) {
        if (surface->colour != r.key)
            return false;
        if (r.key != nullptr) {
            std::uint32_t words[4];
            ReadKeyColour(KnownAddress(r.key), words);
            if (!SameWords(words, r.keyWords, 4))
                return false;
        }
    }
    if (r.channels != nullptr) {
        const C_Collection* channels = KnownAddress(r.channels);
        if (channels->count != r.count || channels->entries != r.entries)
            return false;
        // The same count, table and entries with the same ids: the search
        // passes the same entries and finds the same channels. The entries
        // read lie below the count (C_Collection::At).
        C_Object* const* entries = KnownAddress(r.entries);
        for (int i = 0; i < r.scanned; ++i) {
            const C_Object* entry = entries != nullptr ? entries[i] : nullptr;
            if (entry != r.entry[i])
                return false;
            if (entry != nullptr &&
                static_cast<const C_Channel*>(KnownAddress(r.entry[i]))->id != r.id[i])
                return false;
        }
    }
    const C_Channel* found[2] = {r.colour, r.alpha};
    for (int c = 0; c < 2; ++c) {
        if (found[c] == nullptr)
            continue;
        if (!SameImage(r.images[2 * c], found[c]->image))
            return false;
        if (deviceCopies && !SameImage(r.images[2 * c + 1], found[c]->deviceCopy))
            return false;
    }
    return true;
}

} // namespace

std::uint32_t RoutineSwitchWord()
{
    return std::uint32_t(UseWideRoutines) | std::uint32_t(UseAvx2Routines) << 1 |
        std::uint32_t(UseAvx512Routines) << 2;
}

void ContextReading::Read(const C_Surface* sourceSurface, const C_Surface* targetSurface)
{
    valid = sourceSurface != nullptr && targetSurface != nullptr &&
        ReadSurface(source, sourceSurface, true, true) &&
        ReadSurface(target, targetSurface, false, false);
    switches = RoutineSwitchWord();
}

bool ContextReading::Unchanged(const C_Surface* sourceSurface, const C_Surface* targetSurface,
                               C_Image*& targetColour, C_Image*& targetAlpha) const
{
    if (!valid || sourceSurface != source.surface || targetSurface != target.surface ||
        sourceSurface->drawHandler != nullptr || switches != RoutineSwitchWord() ||
        !SameSurface(source, sourceSurface, true, true) ||
        !SameSurface(target, targetSurface, false, false))
        return false;
    targetColour = const_cast<C_Image*>(target.images[0].image);
    targetAlpha = const_cast<C_Image*>(target.images[2].image);
    return true;
}
