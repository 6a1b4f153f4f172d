// ClassLayouts: the payload of every class an object stream can hold,
// described once as a table of fields in the order the loaders read them,
// with the class id and name, whether the class registry creates the class
// from its id, and how the tree shows it. The tables are constant data.
#pragma once

#include <cstdint>
#include <span>

#include "core/ClassId.h"

class ObjectDecoder;
struct ClassLayout;
struct FieldSpec;

using FieldTable = std::span<const FieldSpec>;

// A part of a payload with control flow of its own (markers, sizes that
// decide what follows); it reads and shows the part at the given depth.
using CustomDecoder = bool (*)(ObjectDecoder& decoder, int depth, const FieldSpec& field);

enum class FieldKind : std::uint8_t {
    U8,
    Anchor, // u8 anchor code, shown in hexadecimal
    U16,
    U32,
    I32,
    F32,
    Whole16, // i16 stored for a float field that holds whole numbers
    Bytes, // `count` raw bytes
    Version, // u16; a value other than 100 ends the table it stands in
    Text, // u32 count n, then n bytes ending in the terminator
    Object, // a complete object of `layout` (its class id is checked)
    PresentObject, // u8 flag; when it is 1 a complete object of `layout` follows
    CountedObjects, // u32 count, then that many complete objects of `layout`
    Group, // the fields of `group` in line, with a version scope of their own
    Custom, // read by `custom`
};

struct FieldSpec {
    const char* name = nullptr;
    FieldKind kind = FieldKind::U8;
    const ClassLayout* layout = nullptr;
    FieldTable group{};
    CustomDecoder custom = nullptr;
    std::uint32_t count = 0;
    // CountedObjects whose owner's loader holds the entries in the reverse
    // of their stored order (a glyph's variants), so that saving what was
    // loaded writes them reversed.
    bool loadsReversed = false;
};

struct ClassLayout {
    ClassId id = 0;
    const char* className = nullptr;
    FieldTable fields{};
    // The class registry creates the class for this id. C_TextFormat
    // answers the id of C_FontType, so only a member declared as a text
    // format is read as one.
    bool registered = true;
    // Shown on one line; only scalar fields and one-line objects inside.
    bool oneLine = false;
    // False for classes whose Load reads nothing, not even the class id,
    // which therefore stays in the stream for the next reader.
    bool readsClassId = true;
    // True for classes whose Load, once the class id is checked, reads on
    // past a field or a nested object that fails, and succeeds (the GUI
    // classes). The others fail at the first field that fails.
    bool readsOnPastFailures = false;
};

// The layout of the class the registry creates for the id, or none.
const ClassLayout* RegisteredLayout(ClassId id);
// Every layout, the unregistered ones included.
std::span<const ClassLayout* const> AllLayouts();
// The class name of an id ("C_Desktop" for the unregistered desktop), or none.
const char* ClassNameOf(ClassId id);
