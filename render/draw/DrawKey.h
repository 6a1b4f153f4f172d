// DrawKey: the inputs of a draw as a row of 32-bit words, compared whole.
// Floats are taken by their bits, so -0 and NaN stand for themselves (a
// draw can tell -0 from +0, and NaN never equals itself under ==);
// pointers take two words. The capacity holds the longest key the
// framed images build (about 80 words); the words are written without a
// check, so every caller's longest key must fit it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/DrawParams.h"

class DrawKey {
public:
    static constexpr int Capacity = 128;

    DrawKey() = default;
    // The end points into the key's own words.
    DrawKey(const DrawKey&) = delete;
    DrawKey& operator=(const DrawKey&) = delete;

    void Clear() { end_ = words_; }
    // The end is a pointer, which a stored word cannot alias: the writes of
    // a whole key stay in registers.
    void Put(std::uint32_t word) { *end_++ = word; }
    void Put(float value) { Put(std::bit_cast<std::uint32_t>(value)); }
    void Put(const void* pointer)
    {
        const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer));
        Put(std::uint32_t(address));
        Put(std::uint32_t(address >> 32));
    }
    void Put(const C_Vector2D& vector)
    {
        Put(vector.x);
        Put(vector.y);
        Put(std::uint32_t(vector.anchor));
    }
    void Put(const C_Color& colour)
    {
        Put(colour.red);
        Put(colour.green);
        Put(colour.blue);
        Put(colour.alpha);
    }
    // Each optional input is a presence word, then its fields. A rectangle's
    // word also tells a hotspot of all-zero bits, which then takes no words.
    [[gnu::always_inline]] void Put(const C_Rect* rect)
    {
        if (rect == nullptr) {
            Put(std::uint32_t(0));
            return;
        }
        const C_Vector2D& h = rect->hotspot;
        const bool plainHotspot = std::bit_cast<std::uint32_t>(h.x) == 0 &&
            std::bit_cast<std::uint32_t>(h.y) == 0 && h.anchor == 0;
        Put(std::uint32_t(1) | std::uint32_t(plainHotspot) << 1 |
            std::uint32_t(rect->anchor1) << 8 | std::uint32_t(rect->anchor2) << 16);
        Put(rect->x1);
        Put(rect->y1);
        Put(rect->x2);
        Put(rect->y2);
        if (!plainHotspot)
            Put(h);
    }
    void Put(const C_Color* colour)
    {
        Put(std::uint32_t(colour != nullptr));
        if (colour != nullptr)
            Put(*colour);
    }
    [[gnu::always_inline]] void Put(const DrawParams* params)
    {
        Put(std::uint32_t(params != nullptr));
        if (params == nullptr)
            return;
        const DrawParams& p = *params;
        Put(p.scale);
        Put(p.angle);
        Put(p.hotspot);
        Put(p.tileOffset);
        Put(std::uint32_t(p.mirrorY) | std::uint32_t(p.mirrorX) << 8 |
            std::uint32_t(p.wrapX) << 16 | std::uint32_t(p.wrapY) << 24);
        Put(p.reservedA);
        Put(std::uint32_t(p.fillModeX) | std::uint32_t(p.fillModeY) << 8);
        Put(p.opacity);
        Put(p.reservedB);
        Put(p.filter);
        Put(p.reservedC);
        // The four colours take their words only where they differ from a
        // fresh record's, which most draws keep; a word tells which do.
        const std::uint32_t kept = std::uint32_t(SameBits(p.keyColour, FreshKeyColour)) |
            std::uint32_t(SameBits(p.tintColour, FreshTintColour)) << 1 |
            std::uint32_t(SameBits(p.brightness, FreshZeroColour)) << 2 |
            std::uint32_t(SameBits(p.contrast, FreshZeroColour)) << 3;
        Put(kept);
        if ((kept & 1u) == 0)
            Put(p.keyColour);
        if ((kept & 2u) == 0)
            Put(p.tintColour);
        if ((kept & 4u) == 0)
            Put(p.brightness);
        if ((kept & 8u) == 0)
            Put(p.contrast);
        Put(std::uint32_t(p.keyEnabled) | std::uint32_t(p.tintEnabled) << 8 |
            std::uint32_t(p.brightnessEnabled) << 16 | std::uint32_t(p.contrastEnabled) << 24);
    }
    // The image's address and every field the drawing reads of it: its
    // buffer, size, depth, row pitch and order, and format.
    [[gnu::always_inline]] void Put(const C_Image* image)
    {
        Put(static_cast<const void*>(image));
        if (image == nullptr)
            return;
        std::uint32_t fields[ImageFieldWords];
        ImageFields(*image, fields);
        for (std::uint32_t word : fields)
            Put(word);
    }

    // The words an image's fields take after its address.
    static constexpr int ImageFieldWords = 8;
    [[gnu::always_inline]] static void ImageFields(const C_Image& image,
                                                   std::uint32_t (&words)[ImageFieldWords])
    {
        const auto pixels = std::uint64_t(reinterpret_cast<std::uintptr_t>(image.pixels));
        words[0] = std::uint32_t(pixels);
        words[1] = std::uint32_t(pixels >> 32);
        words[2] = std::uint32_t(image.width);
        words[3] = std::uint32_t(image.height);
        words[4] = image.bitsPerPixel | std::uint32_t(image.bottomUp) << 16;
        words[5] = std::uint32_t(image.pitch);
        words[6] = std::uint32_t(image.format);
        words[7] = image.pixelBytes;
    }

    // The bits of a colour's four channels.
    struct ColourBits {
        std::uint32_t red, green, blue, alpha;
    };
    // A fresh record's key, tint, brightness and contrast colours
    // (DrawParams' initialisers; a test holds the two together).
    static constexpr ColourBits FreshKeyColour{0x3F800000u, 0, 0x3F800000u, 0x3F800000u};
    static constexpr ColourBits FreshTintColour{0x3F800000u, 0x3F800000u, 0x3F800000u,
                                                0x3F800000u};
    static constexpr ColourBits FreshZeroColour{0, 0, 0, 0};

    static bool SameBits(const C_Color& a, const ColourBits& b)
    {
        // Bitwise, not short-circuit: four compares and no branches.
        return ((std::bit_cast<std::uint32_t>(a.red) ^ b.red) |
                (std::bit_cast<std::uint32_t>(a.green) ^ b.green) |
                (std::bit_cast<std::uint32_t>(a.blue) ^ b.blue) |
                (std::bit_cast<std::uint32_t>(a.alpha) ^ b.alpha)) == 0;
    }
    // Replaces a word already put.
    void SetWord(int index, std::uint32_t word) { words_[index] = word; }

    int Size() const { return int(end_ - words_); }
    const std::uint32_t* Words() const { return words_; }
    std::uint64_t Hash() const;
    bool Matches(const std::uint32_t* words, int size) const
    {
        return size == Size() &&
            std::memcmp(words, words_, std::size_t(size) * sizeof(std::uint32_t)) == 0;
    }

private:
    std::uint32_t words_[Capacity];
    std::uint32_t* end_ = words_;
};

// True when the two records hold the same bits in every field.
bool SameDrawParams(const DrawParams& a, const DrawParams& b);
