// ObjectDecoder: walks an object stream by the class tables, reading each
// object through a PayloadReader as its loader reads it, and showing it
// through a TreePrinter: class name, id and offset of every object, every
// field with its value. A field or object whose load fails ends the load of
// its owner, unless the owner reads on past it as its loader does: then the
// tree notes the failure and where reading goes on, or which fields keep
// their defaults once the data has ended. The decoder borrows the reader
// and the printer; one thread uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/inspect/ClassLayouts.h"
#include "tools/inspect/PayloadReader.h"
#include "tools/inspect/TreePrinter.h"

// Where a payload last stopped at a version other than 100.
struct VersionStop {
    bool happened = false;
    std::size_t objectOffset = 0;
    const char* className = nullptr;
    std::uint16_t version = 0;
};

class ObjectDecoder {
public:
    ObjectDecoder(PayloadReader& reader, TreePrinter& printer);

    // The object at the position, of the class the registry creates for
    // its id; false, with the reader's failure, when its load fails or no
    // object is made. `label` is a field name, an entry index such as "[3]",
    // or empty.
    bool DecodeRegistered(int depth, std::string_view label);
    // The object of a class the registry creates for the id, or none (the
    // failure then says why: no id left, or an id without a factory).
    const ClassLayout* RegisteredAt(std::string_view label);
    // The object at the position as the layout's class loads it, its class
    // id already known to be the layout's.
    bool DecodeBody(int depth, std::string_view label, const ClassLayout& layout);
    // A complete object that must be of the layout's class: its loader
    // reads the class id and fails when it is another.
    bool DecodeTyped(int depth, std::string_view label, const ClassLayout& layout);
    // The fields of a table; a version other than 100 ends the table.
    bool DecodeFields(int depth, FieldTable fields);

    // After the load of `label` failed, for an owner whose loader reads on:
    // shows the failure and where reading goes on, and takes it from the
    // reader. False, with the failure kept, when the load budget is spent,
    // which fails every load.
    bool ReadOnAfterFailure(int depth, std::string_view label);

    // Shows a field's value: a line of its own, or a part of the open line.
    void ShowField(int depth, std::string_view name, std::string_view value);
    // Shows a note about the data (skipped bytes, repeated entries) as a line.
    void ShowNote(int depth, std::string_view text);

    // Reads a value of a field of the current object; on short data the
    // failure names `type name of C_Class`.
    template <typename T> bool ReadField(T& value, std::string_view type, std::string_view name)
    {
        return reader_.Read(value, Describe(type, name));
    }
    // "u32 count of C_Collection": a value of the object being read.
    std::string Describe(std::string_view type, std::string_view name) const;
    // The class of the object being read, or "the file".
    const char* CurrentClassName() const;

    // Collections inside collections are refused past the loaders' depth.
    bool EnterCollection();
    void LeaveCollection() { --collectionDepth_; }
    // Counts a collection's slots as the loaders do: the slots of all the
    // collections of the file may not outnumber its bytes. False when they
    // would (nothing is counted then).
    bool CountCollectionSlots(std::uint64_t slots);
    std::uint64_t CollectionSlots() const { return collectionSlots_; }

    // Counts the places where a loader read on past a part that failed or
    // found the data ended (fields left at their defaults, a list ended
    // without its closing marker): a file without any reads whole.
    void NoteReadOn() { ++readOns_; }
    int ReadOns() const { return readOns_; }

    PayloadReader& Reader() { return reader_; }
    const VersionStop& LastVersionStop() const { return lastStop_; }

    // The size of the last image read whole, for the device copy a surface
    // channel is charged (0 x 0 for an image that stopped at its version).
    struct ImageSize {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    void SetLastImageSize(ImageSize size) { lastImage_ = size; }
    ImageSize LastImageSize() const { return lastImage_; }

    // "C_Rect (11) @20".
    static std::string ObjectHead(const ClassLayout& layout, std::size_t offset);
    // "class id 13 (C_String)".
    static std::string DescribeClassId(ClassId id);
    // "[4]", or "[4] to [9]": the entries from `first` on of `count`.
    static std::string EntryRange(std::uint64_t first, std::uint64_t count);

private:
    bool DecodeOneLine(int depth, std::string_view label, const ClassLayout& layout,
                       std::size_t offset);
    bool DecodeFieldsReadingOn(int depth, FieldTable fields);
    bool DecodeField(int depth, const FieldSpec& field, bool& stopped);
    bool DecodeScalar(int depth, const FieldSpec& field);
    bool DecodeVersion(int depth, const FieldSpec& field, bool& stopped);
    bool DecodeText(int depth, const FieldSpec& field);
    bool DecodePresent(int depth, const FieldSpec& field);
    bool DecodeCounted(int depth, const FieldSpec& field);

    PayloadReader& reader_;
    TreePrinter& printer_;
    const ClassLayout* current_ = nullptr;
    std::size_t currentOffset_ = 0;
    int collectionDepth_ = 0;
    std::uint64_t collectionSlots_ = 0;
    // The one field of a bare one-line object is shown without its name.
    bool bareLine_ = false;
    VersionStop lastStop_;
    ImageSize lastImage_;
    int readOns_ = 0;
};
