// JsonEncoder: the stream of the text form of an object file (JsonWriter),
// made by the same class tables: for every document JsonWriter writes, the
// encoding is the bytes it was written from. Each value is checked as it is
// taken (its JSON type, its range, the counts and sizes it must agree
// with, the class a member must be of, keys that no field has), and the
// first that is wrong ends the encoding with its JSON pointer and what was
// expected there. It also records which value every byte came from, so that
// a later refusal of the bytes (by the loaders' verdict) can name the value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/inspect/JsonValues.h"

class C_Image;

// Fills the image (given its header: width, height, format, palette) with
// the pixels of the picture a {"png": NAME} stands for; false with the
// reason in `problem`.
using PictureReader =
    std::function<bool(const std::string& name, C_Image& image, std::string& problem)>;

struct Encoding {
    bool encoded = false;
    std::vector<std::uint8_t> bytes;
    // Where the encoding stopped and why.
    std::string pointer;
    std::string problem;
    // The pointer of the value every byte from an offset on came from, in
    // rising offsets.
    std::vector<std::pair<std::size_t, std::string>> origins;

    // The pointer of the value the byte at the offset came from.
    std::string PointerAt(std::size_t offset) const;
};

enum class EntryOrder {
    AsListed, // the stream the document describes
    ForLoading, // lists whose loader reverses them are stored reversed, so
                // that the loaded object holds them as listed
};

Encoding EncodeTextForm(const Json& document, EntryOrder order,
                        const PictureReader& pictures = PictureReader());
