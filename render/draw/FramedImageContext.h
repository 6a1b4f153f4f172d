// ContextReading: what the words of a framed image's context were read
// from (the source and target surfaces, their channel lists, the entries
// the channel search passed, the channels it found and their images), kept
// beside the context in the memo. A later call of the same source and
// target checks these objects against what they held instead of building
// the context's words again: each pointer is compared with the live one
// before it is followed, so only objects the surfaces still reach are read,
// and as every address is known ahead the reads need not wait on one
// another. Private to render/draw; owned by value by FramedImageMemo.
#pragma once

#include <cstdint>

#include "render/draw/DrawKey.h"

class C_Channel;
class C_Collection;
class C_Object;
class C_Surface;

struct SurfaceReading {
    // Surfaces whose channel search passes more entries are not read.
    static constexpr int MaxEntries = 4;
    // The colour image, its device copy, the alpha image, its device copy.
    static constexpr int Images = 4;

    struct ImageReading {
        const C_Image* image = nullptr;
        std::uint32_t words[DrawKey::ImageFieldWords] = {};
    };

    const C_Surface* surface = nullptr;
    const C_Color* key = nullptr; // the source's key colour
    std::uint32_t keyWords[4] = {};
    const C_Collection* channels = nullptr;
    std::uint32_t count = 0;
    C_Object* const* entries = nullptr;
    int scanned = 0; // entries the channel search read
    const C_Object* entry[MaxEntries] = {};
    std::uint32_t id[MaxEntries] = {};
    const C_Channel* colour = nullptr;
    const C_Channel* alpha = nullptr;
    ImageReading images[Images];
};

struct ContextReading {
    SurfaceReading source;
    SurfaceReading target;
    std::uint32_t switches = 0; // the wide routines' switches
    bool valid = false;

    // Reads what the context of a draw from `source` onto `target` is built
    // from; not valid when a surface's channel search passes too many
    // entries (such a context is built every time).
    void Read(const C_Surface* source, const C_Surface* target);
    // True when the reading is valid, is of this source and target, and
    // every object it holds still holds what it was read with: the context
    // built now would be the one built when it was read. Hands back the
    // target's colour and alpha images then.
    bool Unchanged(const C_Surface* source, const C_Surface* target, C_Image*& targetColour,
                   C_Image*& targetAlpha) const;
};

// The wide routines' switches as the context holds them.
std::uint32_t RoutineSwitchWord();
