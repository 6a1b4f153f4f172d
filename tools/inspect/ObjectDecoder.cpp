/*
 * Turns a binary object stream into indented text by following class tables, which say what fields
 * each class has and in what order. An object starts with its class id, which is peeked and
 * checked before the body decoder consumes it. Its fields are then dispatched by kind, and those
 * that hold objects recurse into the same path. The object being read is kept as shared state,
 * saved and restored around each nested one, so failure messages name the right owner. False means
 * a failure is recorded in the reader, and the owner's table decides whether that ends the owner
 * too or is noted and read past.
 */
#include "tools/inspect/ObjectDecoder.h"

#include <cassert>

#include "core/Stream.h"

namespace {

// DecodeVersion compares against this value, but its message spells out 100 as text, so the two
// must change together.
constexpr std::uint16_t PayloadVersion = 100;
// Every complete object is at least its class id, which bounds a count of
// objects by the bytes left, as the loaders bound it.
constexpr std::uint64_t SmallestObjectBytes = sizeof(ClassId);

// Labels starting with a bracket are list positions, others are field names. The choice sets the
// separator in a heading and the word "entry" or "member" in a failure. The emptiness test must
// come first, since front() needs a character.
bool IsEntryLabel(std::string_view label) { return !label.empty() && label.front() == '['; }

// The head of an object on its own line: "rect: C_Rect (11) @20", "[3] ...".
std::string Labelled(std::string_view label, const std::string& head)
{
    if (label.empty())
        return head;
    return std::string(label) + (IsEntryLabel(label) ? " " : ": ") + head;
}

std::string Plural(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The name a field is known by in a note; a group by its first and last.
const char* FirstFieldName(const FieldSpec& field)
{
    // Groups can nest, so this descends until it meets a field that is not a group. An empty group
    // has nothing to descend into and gives its own name.
    if (field.kind == FieldKind::Group && !field.group.empty())
        return FirstFieldName(field.group.front());
    return field.name;
}

const char* LastFieldName(const FieldSpec& field)
{
    if (field.kind == FieldKind::Group && !field.group.empty())
        return LastFieldName(field.group.back());
    return field.name;
}

} // namespace

ObjectDecoder::ObjectDecoder(PayloadReader& reader, TreePrinter& printer)
    : reader_(reader)
    , printer_(printer)
{
}

bool ObjectDecoder::DecodeRegistered(int depth, std::string_view label)
{
    // RegisteredAt only peeks at the class id, so the position still stands on it when DecodeBody
    // reads it as the first part of the object.
    const ClassLayout* layout = RegisteredAt(label);
    return layout != nullptr && DecodeBody(depth, label, *layout);
}

const ClassLayout* ObjectDecoder::RegisteredAt(std::string_view label)
{
    const std::size_t offset = reader_.Offset();
    ClassId id = 0;
    std::string where = label.empty() ? "" : " for " + Describe("entry", label);
    if (!reader_.PeekClassId(id)) {
        reader_.Fail(offset, "the class id of an object" + where, reader_.DescribeShortData());
        return nullptr;
    }
    const ClassLayout* layout = RegisteredLayout(id);
    if (layout == nullptr)
        reader_.Fail(offset, "a class id the registry creates" + where, DescribeClassId(id));
    return layout;
}

bool ObjectDecoder::DecodeBody(int depth, std::string_view label, const ClassLayout& layout)
{
    const std::size_t offset = reader_.Offset();
    std::string head = ObjectHead(layout, offset);
    if (!layout.readsClassId) {
        // Its Load reads nothing: the next reader meets the same class id.
        printer_.Line(depth, Labelled(label, head) + ": reads nothing, its class id stays");
        return true;
    }
    ClassId id = 0;
    reader_.Read(id, "class id");
    // The owner's class and offset come back on success and on failure alike. ReadOnAfterFailure
    // depends on this: it runs after the nested object has returned, and must name the owner as
    // the one that reads on.
    const ClassLayout* outer = current_;
    const std::size_t outerOffset = currentOffset_;
    current_ = &layout;
    currentOffset_ = offset;
    bool decoded = false;
    if (layout.oneLine) {
        decoded = DecodeOneLine(depth, label, layout, offset);
    } else {
        printer_.Line(depth, Labelled(label, head));
        decoded = DecodeFields(depth + 1, layout.fields);
    }
    current_ = outer;
    currentOffset_ = outerOffset;
    return decoded;
}

// The loader reads the class id whole, or what is left of it, before it
// compares it.
bool ObjectDecoder::DecodeTyped(int depth, std::string_view label, const ClassLayout& layout)
{
    const std::size_t offset = reader_.Offset();
    ClassId id = 0;
    std::string expected = "class id " + std::to_string(layout.id) + " (" + layout.className +
        ") for " + Describe(IsEntryLabel(label) ? "entry" : "member", label);
    if (!reader_.PeekClassId(id)) {
        ClassId partial = 0;
        return reader_.Read(partial, expected);
    }
    if (id != layout.id) {
        // Consuming the unexpected id moves the position past it, while the failure keeps the
        // offset where it began. For a wrong id at offset 40, the failure reports 40 and an owner
        // that reads on resumes at 42.
        reader_.Read(id, expected);
        return reader_.Fail(offset, expected, DescribeClassId(id));
    }
    return DecodeBody(depth, label, layout);
}

bool ObjectDecoder::DecodeFields(int depth, FieldTable fields)
{
    // The mode belongs to the current class, not to the table passed in. A group comes back
    // through here with the same current class, so its fields are read on past failures exactly
    // when those of its owner are.
    if (current_ != nullptr && current_->readsOnPastFailures)
        return DecodeFieldsReadingOn(depth, fields);
    for (const FieldSpec& field : fields) {
        bool stopped = false;
        if (!DecodeField(depth, field, stopped))
            return false;
        // A version stop counts as success: the fields after it are skipped, but the owner carries
        // on with its next field.
        if (stopped)
            return true;
    }
    return true;
}

bool ObjectDecoder::ReadOnAfterFailure(int depth, std::string_view label)
{
    assert(reader_.Failed() && "a load that fails records why");
    if (reader_.BudgetSpent())
        return false;
    // The failure has to leave the reader before decoding goes on. Its offset says where the load
    // failed, which can differ from the current position printed after it.
    const Malformation failure = reader_.TakeFailure();
    std::string note = std::string(label) + ": failed at offset " + std::to_string(failure.offset) +
        ": expected " + failure.expected + ", found " + failure.found;
    // With no data left there is nowhere to read on from, so that clause is dropped. The loops
    // that call this test for the end themselves before their next field or entry.
    if (!reader_.AtEnd())
        note += "; " + std::string(CurrentClassName()) + " reads on at offset " +
            std::to_string(reader_.Offset());
    printer_.Line(depth, note);
    NoteReadOn();
    return true;
}

void ObjectDecoder::ShowField(int depth, std::string_view name, std::string_view value)
{
    // The same field takes three forms. With no line open, a width of 3 is the line "width: 3";
    // inside a braced one-line object it is the part "width 3"; in a one-field object it is just "
    // 3" after the head.
    if (!printer_.LineOpen()) {
        printer_.Line(depth, std::string(name) + ": " + std::string(value));
    } else if (bareLine_) {
        printer_.AppendRaw(" ");
        printer_.AppendRaw(value);
    } else {
        printer_.AppendPart(std::string(name) + " " + std::string(value));
    }
}

void ObjectDecoder::ShowNote(int depth, std::string_view text) { printer_.Line(depth, text); }

std::string ObjectDecoder::Describe(std::string_view type, std::string_view name) const
{
    std::string text = std::string(type) + " " + std::string(name);
    if (current_ != nullptr)
        text += std::string(" of ") + current_->className;
    return text;
}

const char* ObjectDecoder::CurrentClassName() const
{
    return current_ != nullptr ? current_->className : "the file";
}

bool ObjectDecoder::EnterCollection()
{
    // The depth rises even when the answer is false, so one LeaveCollection per call keeps the
    // count balanced, refused calls included.
    ++collectionDepth_;
    return collectionDepth_ <= NestingGuard::MaxDepth;
}

bool ObjectDecoder::CountCollectionSlots(std::uint64_t slots)
{
    const std::uint64_t bytes = reader_.Offset() + reader_.BytesLeft();
    // Comparing with the remainder avoids a sum that could overflow, and the first test keeps the
    // subtraction from wrapping below zero. In a file of 100 bytes with 90 slots counted, 10 more
    // are accepted and 11 are refused.
    if (collectionSlots_ > bytes || slots > bytes - collectionSlots_)
        return false;
    collectionSlots_ += slots;
    return true;
}

std::string ObjectDecoder::ObjectHead(const ClassLayout& layout, std::size_t offset)
{
    return std::string(layout.className) + " (" + std::to_string(layout.id) + ") @" +
        std::to_string(offset);
}

std::string ObjectDecoder::DescribeClassId(ClassId id)
{
    std::string text = "class id " + std::to_string(id);
    if (const char* name = ClassNameOf(id))
        text += std::string(" (") + name +
            (RegisteredLayout(id) ? ")" : ", not created by the registry)");
    return text;
}

std::string ObjectDecoder::EntryRange(std::uint64_t first, std::uint64_t count)
{
    std::string range = "[" + std::to_string(first) + "]";
    // For first 4 of count 10 this gives "[4] to [9]". For first 9 of count 10 nothing follows, so
    // it is "[9]" alone.
    if (first + 1 < count)
        range += " to [" + std::to_string(count - 1) + "]";
    return range;
}

// A one-line object inside another one's line is a braced group of it; a
// class of one field shows the value after its head, without the name.
bool ObjectDecoder::DecodeOneLine(int depth, std::string_view label, const ClassLayout& layout,
                                  std::size_t offset)
{
    std::string head = ObjectHead(layout, offset);
    // This must be asked before anything is opened below, as opening a line changes the answer. It
    // also decides the end: only the outermost one-line object closes the line. A class without
    // fields is neither bare nor braced and shows its head alone.
    const bool nested = printer_.LineOpen();
    const bool bare = layout.fields.size() == 1;
    const bool braced = layout.fields.size() > 1;
    if (nested) {
        std::string part = std::string(label) + " " + head;
        if (braced)
            printer_.OpenGroup(part);
        else
            printer_.AppendPart(part);
    } else {
        printer_.OpenLine(depth, Labelled(label, head));
        if (braced)
            printer_.AppendRaw(" {");
    }
    // A one-line object can hold another with a different number of fields, so the outer setting
    // is put back before the outer object shows its next field, and also when the fields fail.
    const bool outerBare = bareLine_;
    bareLine_ = bare;
    const bool decoded = DecodeFields(depth, layout.fields);
    bareLine_ = outerBare;
    // A failure leaves the line open with what was read; whoever shows the
    // failure ends it.
    if (!decoded)
        return false;
    if (braced)
        printer_.CloseGroup();
    if (!nested)
        printer_.CloseLine();
    return true;
}

// Once the data has ended every read fails and takes nothing, so the
// fields left all keep their defaults and the load succeeds.
bool ObjectDecoder::DecodeFieldsReadingOn(int depth, FieldTable fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The end is tested before each field, so running out exactly between two fields is
        // reported as defaults, not as a failed read. If the data ends after the first of fields
        // a, b and c, the line says "b to c keep their defaults".
        if (reader_.AtEnd()) {
            const char* first = FirstFieldName(fields[i]);
            const char* last = LastFieldName(fields.back());
            // This compares pointers, which are equal when both names come from the same field, as
            // when only the last one is left.
            std::string unread = first == last
                ? std::string(first) + " keeps its default"
                : std::string(first) + " to " + last + " keep their defaults";
            printer_.Line(depth,
                          "the data ends at offset " + std::to_string(reader_.Offset()) + ": " +
                              unread);
            NoteReadOn();
            return true;
        }
        bool stopped = false;
        if (!DecodeField(depth, fields[i], stopped)) {
            if (!ReadOnAfterFailure(depth, fields[i].name))
                return false;
            continue;
        }
        if (stopped)
            return true;
    }
    return true;
}

bool ObjectDecoder::DecodeField(int depth, const FieldSpec& field, bool& stopped)
{
    // One-line objects hold only scalars and other one-line objects.
    assert(!printer_.LineOpen() || field.kind != FieldKind::CountedObjects);
    switch (field.kind) {
    case FieldKind::Version: return DecodeVersion(depth, field, stopped);
    case FieldKind::Text: return DecodeText(depth, field);
    case FieldKind::Object: return DecodeTyped(depth, field.name, *field.layout);
    case FieldKind::PresentObject: return DecodePresent(depth, field);
    case FieldKind::CountedObjects: return DecodeCounted(depth, field);
    case FieldKind::Group: return DecodeFields(depth, field.group);
    // A custom decoder works through this object's public methods. When it returns false it must
    // have left a failure in the reader, because ReadOnAfterFailure asserts that and then takes
    // it.
    case FieldKind::Custom: return field.custom(*this, depth, field);
    default: return DecodeScalar(depth, field);
    }
}

bool ObjectDecoder::DecodeScalar(int depth, const FieldSpec& field)
{
    std::string value;
    switch (field.kind) {
    case FieldKind::U8:
    case FieldKind::Anchor: {
        std::uint8_t read = 0;
        if (!ReadField(read, "u8", field.name))
            return false;
        // An anchor is read as the same single byte as a plain u8 and differs only in display: two
        // hex digits instead of a decimal number.
        value = field.kind == FieldKind::Anchor ? TreePrinter::FormatHex(read, 2)
                                                : std::to_string(read);
        break;
    }
    case FieldKind::U16: {
        std::uint16_t read = 0;
        if (!ReadField(read, "u16", field.name))
            return false;
        value = std::to_string(read);
        break;
    }
    case FieldKind::U32: {
        std::uint32_t read = 0;
        if (!ReadField(read, "u32", field.name))
            return false;
        value = std::to_string(read);
        break;
    }
    case FieldKind::I32: {
        std::int32_t read = 0;
        if (!ReadField(read, "i32", field.name))
            return false;
        value = std::to_string(read);
        break;
    }
    case FieldKind::F32: {
        float read = 0;
        if (!ReadField(read, "f32", field.name))
            return false;
        value = TreePrinter::FormatFloat(read);
        break;
    }
    case FieldKind::Whole16: {
        // The value is signed, so the bytes FF FF show as -1, not 65535.
        std::int16_t read = 0;
        if (!ReadField(read, "i16", field.name))
            return false;
        value = std::to_string(read);
        break;
    }
    case FieldKind::Bytes: {
        std::span<const std::uint8_t> read;
        if (!reader_.ReadSpan(field.count, read,
                              Describe(Plural(field.count, "byte", "bytes"), field.name)))
            return false;
        value = TreePrinter::FormatBytes(read);
        break;
    }
    default: assert(false && "not a scalar field"); return false;
    }
    ShowField(depth, field.name, value);
    return true;
}

bool ObjectDecoder::DecodeVersion(int depth, const FieldSpec& field, bool& stopped)
{
    std::uint16_t version = 0;
    if (!ReadField(version, "u16", field.name))
        return false;
    if (version == PayloadVersion) {
        ShowField(depth, field.name, std::to_string(version));
        return true;
    }
    ShowField(depth, field.name, std::to_string(version) + " (not 100: the reader stops here)");
    // Each stop overwrites the one before. The offset kept is where the object starts, not where
    // its version field lies.
    lastStop_ = {true, currentOffset_, CurrentClassName(), version};
    stopped = true;
    return true;
}

// A text is terminated at its count - 1 whatever the last byte holds. Its
// count is checked against the bytes left, then charged.
bool ObjectDecoder::DecodeText(int depth, const FieldSpec& field)
{
    const std::size_t offset = reader_.Offset();
    const std::string countName = std::string(field.name) + " count";
    std::uint32_t count = 0;
    if (!ReadField(count, "u32", countName))
        return false;
    // The failure points at the count itself, not at the bytes after it. Testing before charging
    // means an impossible count is reported as such and costs no budget.
    if (count > reader_.BytesLeft())
        return reader_.Fail(offset,
                            "a " + countName + " of " + CurrentClassName() + " within the " +
                                Plural(reader_.BytesLeft(), "byte", "bytes") + " left",
                            "count " + std::to_string(count));
    if (!reader_.Charge(count, Describe("the", field.name)))
        return false;
    std::span<const std::uint8_t> bytes;
    reader_.ReadSpan(count, bytes, countName);
    // The count includes the terminator, so a count of 5 shows 4 characters. A count of 0 has no
    // terminator, and taking 1 from it would wrap, so the empty span is used as it is.
    std::string value = TreePrinter::FormatText(count != 0 ? bytes.first(count - 1) : bytes);
    if (count != 0 && bytes.back() != 0)
        value += " (its last byte " + TreePrinter::FormatHex(bytes.back(), 2) +
            " is read as the terminator)";
    ShowField(depth, field.name, value);
    return true;
}

// A flag of 1 announces the object; any other value means none.
bool ObjectDecoder::DecodePresent(int depth, const FieldSpec& field)
{
    std::uint8_t flag = 0;
    if (!ReadField(flag, "u8", std::string(field.name) + " flag"))
        return false;
    if (flag != 1) {
        ShowField(depth, field.name, "absent (flag " + std::to_string(flag) + ")");
        return true;
    }
    return DecodeTyped(depth, field.name, *field.layout);
}

// Entries of a count are objects of one class made by the owner, each
// charged before it loads; one that fails keeps its place with what it
// read, and the owner reads on.
bool ObjectDecoder::DecodeCounted(int depth, const FieldSpec& field)
{
    const std::size_t offset = reader_.Offset();
    const std::string countName = std::string(field.name) + " count";
    std::uint32_t count = 0;
    if (!ReadField(count, "u32", countName))
        return false;
    // The constant is 64 bits wide, so the product cannot wrap even for the largest 32-bit count.
    // With 6 bytes left, a count of 3 passes and 4 is refused.
    if (count * SmallestObjectBytes > reader_.BytesLeft())
        return reader_.Fail(offset,
                            "a " + countName + " of " + CurrentClassName() + " within the " +
                                Plural(reader_.BytesLeft(), "byte", "bytes") +
                                " left (2 bytes at least each)",
                            "count " + std::to_string(count));
    ShowField(depth, field.name, std::to_string(count));
    const std::string charged = Describe("an entry of", field.name);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!reader_.Charge(LoadEntryBytes, charged))
            return false;
        const std::string label = "[" + std::to_string(i) + "]";
        if (reader_.AtEnd()) {
            // Every entry left finds no class id and reads nothing.
            if (!reader_.Charge((count - i - 1) * LoadEntryBytes, charged))
                return false;
            ShowNote(depth + 1,
                     EntryRange(i, count) + ": the data has ended, so " +
                         (i + 1 < count ? "each stays a new " : "it stays a new ") +
                         field.layout->className + " that read nothing");
            NoteReadOn();
            return true;
        }
        // A failed entry does not end the list, whatever the owner's table says about reading on.
        // Only a spent budget makes ReadOnAfterFailure return false and stop the loop.
        if (!DecodeTyped(depth + 1, label, *field.layout) && !ReadOnAfterFailure(depth + 1, label))
            return false;
    }
    return true;
}
