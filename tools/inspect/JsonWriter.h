// JsonWriter: the text form of an object file. Walks the stream by the
// class tables (ClassLayouts) as the loaders read it and writes a JSON
// document of what was read:
//
//   {"object": {"class": "C_Widget", "marker": 100, "decals": [...], ...},
//    "unread": "0a0b"}
//
// Every object is a JSON object with its "class" and its fields by name, in
// payload order (the fields of a subclass's base part in line with its
// own); collections are {"entries": [...]} with null for an entry the
// registry makes nothing for, and an absent object is null, so an absent
// collection and an empty one differ. Floats, bytes and texts follow
// JsonValues. Where the stream holds what the loaders read but no saving
// writes, the document says what was read: a version other than 100 ends
// its object's fields there, a text whose last byte is not its terminator
// is {"stored": "..."} with all its bytes, a presence flag other than 0 or
// 1 and a list whose first byte is not its start are {"absent": BYTE},
// bytes skipped between the entries of a marked list are {"skipped":
// "hex"}, and bytes after the object, which its loader leaves unread, are
// the document's "unread". Image rows are hexadecimal strings, one a row,
// unless a picture writer takes them: then {"png": "NAME.png"}, with
// "alpha", the alpha value of every pixel (a byte each, a hex string a
// row), when the format has an alpha channel that is not opaque
// throughout, as a picture keeps only the colour.
//
// Only a file that reads whole has a text form: one whose load fails, or
// reads on past a part that fails or ends early (fields left at their
// defaults), is refused with the offset and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "tools/inspect/JsonValues.h"

class C_Image;

// Takes the rows of an image as a picture: given the image loaded from its
// payload and where it stands in the document (a JSON pointer), it returns
// the name of the file the rows went to, none to keep the rows as hex, or
// sets `problem` to end the writing.
using PictureWriter = std::function<std::optional<std::string>(
    const C_Image& image, const std::string& pointer, std::string& problem)>;

struct TextForm {
    bool written = false;
    Json document;
    // Why a file has no text form, and where the reading met it.
    std::size_t offset = 0;
    std::string problem;
};

TextForm WriteTextForm(std::span<const std::uint8_t> bytes,
                       const PictureWriter& pictures = PictureWriter());
