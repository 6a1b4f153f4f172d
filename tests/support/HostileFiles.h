// Test helpers: small hostile data files, made in the tests, that a
// program may find in place of its shipped ones: an image header that
// promises a large buffer in a format whose rows are not stored, a
// template whose extra objects hold such an image, a template with a
// great many empty children, and a pack that holds a collection inside
// the collection.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gui/Widget.h"
#include "image/Image.h"
#include "support/StreamBytes.h"

namespace HostileFiles {

// Format 22 (48-bit, no row data): the payload holds only the header.
inline constexpr std::uint32_t RowlessFormat = 22;
inline constexpr std::uint32_t RowlessPixelBytes = 6;

// The 32 bytes of a C_Image of format 22 with width x height pixels: a
// buffer of 6 x width x height bytes that the file does not store.
inline std::vector<std::uint8_t> RowlessImageBytes(std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t pitch = width * RowlessPixelBytes;
    ByteWriter image;
    image.Put<std::uint16_t>(ClassIds::Image).Put<std::uint16_t>(100);
    image.Put<std::uint32_t>(pitch * height).Put(width).Put(height).Put(pitch);
    image.Put<std::uint32_t>(RowlessPixelBytes * 8).Put(RowlessFormat).Put<std::uint32_t>(0);
    return image.bytes;
}

// The image of the hostile templates: 4096 x 2730 pixels, 64 MiB less
// 16 KiB of buffer behind 32 bytes, within the budget of a small file.
inline constexpr std::uint32_t TemplateImageWidth = 4096;
inline constexpr std::uint32_t TemplateImageHeight = 2730;
inline constexpr std::uint32_t TemplateImageBytes =
    TemplateImageWidth * TemplateImageHeight * RowlessPixelBytes;

// A template of the widget's class (the class the program loads the file
// into; the widget is given new, and filled here) with default fields,
// whose extra objects hold one image of 64 MiB without stored rows: about
// 270 bytes.
inline std::vector<std::uint8_t> TemplateWithARowlessImage(C_Widget& widget)
{
    // A 1 x 1 image of the same format marks the place of the image in the
    // saved template; its header is then replaced by the large one's.
    widget.extraObjects = new C_Collection();
    auto* marker = new C_Image();
    CreateImage(marker, 1, 1, PixelFormat(RowlessFormat), PixelFormats::None);
    widget.extraObjects->Insert(0, marker);
    std::vector<std::uint8_t> bytes = SavedBytes(widget);
    const std::vector<std::uint8_t> small = RowlessImageBytes(1, 1);
    const std::vector<std::uint8_t> large =
        RowlessImageBytes(TemplateImageWidth, TemplateImageHeight);
    auto at = std::search(bytes.begin(), bytes.end(), small.begin(), small.end());
    if (at != bytes.end())
        std::copy(large.begin(), large.end(), at);
    return bytes;
}

// A C_Widget template with default fields whose children count, the last
// field of its payload, says `children`: none of them is in the file (about
// 240 bytes).
inline std::vector<std::uint8_t> TemplateWithEmptyChildren(std::uint32_t children)
{
    C_Widget widget;
    std::vector<std::uint8_t> bytes = SavedBytes(widget);
    std::memcpy(bytes.data() + bytes.size() - sizeof children, &children, sizeof children);
    return bytes;
}

// The pack (a collection) of the file with, after its own entries, a
// collection holding a clone of its first entry; none when the file
// cannot be loaded.
inline std::vector<std::uint8_t> PackWithANestedCollection(const std::string& path)
{
    C_Collection pack;
    if (!LoadObjectFromFile(&pack, path.c_str()) || pack.At(0) == nullptr) {
        pack.DestroyNested();
        return {};
    }
    auto* inner = new C_Collection();
    inner->Insert(0, pack.At(0)->Clone());
    pack.Insert(pack.count, inner);
    std::vector<std::uint8_t> bytes = SavedBytes(pack);
    pack.DestroyNested();
    return bytes;
}

// Writes the bytes as the file; false when it cannot be written.
inline bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace HostileFiles
