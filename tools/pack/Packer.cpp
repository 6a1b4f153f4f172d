/*
 * Turns JSON text into the bytes of an object file in stages, each of which can refuse the
 * document with a pointer or position and a reason. The parsed document is encoded in its listed
 * order, and those bytes are inspected, written back as JSON and compared with what was given.
 * Only then is a second encoding, ordered for the loaders, passed through the framework's Load and
 * Save, and the saved bytes are loaded once more. The result starts out as refused, so an early
 * return has only to set the problem.
 */
#include "tools/pack/Packer.h"

#include <bit>
#include <set>

#include "core/Collection.h"
#include "core/Object.h"
#include "core/Stream.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/JsonWriter.h"
#include "tools/inspect/TreePrinter.h"

namespace {

// A message quotes at most this much of the text it refuses.
constexpr std::size_t MaxMessageBytes = 200;

// Escapes a key for a JSON pointer, where a bare "/" would read as a separator: "a/b~" becomes
// "a~1b~0". A single pass over the key keeps the "~" it inserts from being escaped again.
std::string Escape(const std::string& key)
{
    std::string escaped;
    for (char c : key) {
        if (c == '~')
            escaped += "~0";
        else if (c == '/')
            escaped += "~1";
        else
            escaped += c;
    }
    return escaped;
}

// Follows the parse to find the first key given twice in one object (the
// parser keeps the last of them), by its JSON pointer.
struct DuplicateKeys {
    struct Level {
        bool object = false;
        std::string key; // the key of the member being parsed
        std::size_t index = 0; // the index of the element being parsed
        std::set<std::string> keys;
    };
    // The arrays and objects open at this point of the parse, outermost first.
    std::vector<Level> levels;
    std::string first;

    // Joins the current key or index of each open level. In {"a": [{}, {"b": 1, "b": 2}]} the
    // second "b" arrives with the levels at "a", 1 and "b", which gives "/a/1/b".
    std::string Pointer() const
    {
        std::string pointer;
        for (const Level& level : levels)
            pointer += "/" + (level.object ? Escape(level.key) : std::to_string(level.index));
        return pointer;
    }

    // An element of an array is over: the next one has the next index.
    void ElementEnded()
    {
        // Members of an object need no counting, since their key names them.
        if (!levels.empty() && !levels.back().object)
            ++levels.back().index;
    }

    void Take(Json::parse_event_t event, const Json& parsed)
    {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            levels.emplace_back();
            levels.back().object = event == Json::parse_event_t::object_start;
            break;
        case Json::parse_event_t::key:
            if (!levels.empty()) {
                Level& level = levels.back();
                level.key = parsed.is_string() ? parsed.get<std::string>() : "";
                // The key is stored in the level first, because Pointer reads it from there. Later
                // duplicates leave `first` alone.
                if (!level.keys.insert(level.key).second && first.empty())
                    first = Pointer();
            }
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            if (!levels.empty())
                levels.pop_back();
            // Called after the pop, so that it counts the closed container as an element of the
            // one around it.
            ElementEnded();
            break;
        case Json::parse_event_t::value: ElementEnded(); break;
        }
    }
};

// Compares bit patterns, so 0.0 and -0.0 differ while NaNs with the same bits agree. A value that
// gives no float never matches.
bool SameFloat(const Json& a, const Json& b)
{
    const std::optional<float> x = FloatFromJson(a);
    const std::optional<float> y = FloatFromJson(b);
    return x && y && std::bit_cast<std::uint32_t>(*x) == std::bit_cast<std::uint32_t>(*y);
}

// Copies the bytes out, so that they outlive the release of the writer.
std::vector<std::uint8_t> StreamBytes(const C_Stream* writer)
{
    if (writer->data == nullptr)
        return {};
    return std::vector<std::uint8_t>(writer->data, writer->data + writer->written);
}

// The framework's reading of the bytes and its saving of what it read.
bool LoadAndSave(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& saved)
{
    C_Stream* reader = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    if (reader == nullptr)
        return false;
    C_Object* object = CreateObjectFromStream(reader);
    // A load that returns true still counts as failed when it has spent its budget.
    const bool loaded = object != nullptr && object->Load(reader, 0) && !LoadBudgetSpent(reader);
    ReleaseStream(reader);
    bool savedWhole = false;
    if (loaded) {
        C_Stream* writer = CreateMemoryWriter();
        if (writer != nullptr) {
            savedWhole = object->Save(writer, 0);
            // Taken whatever Save returned, so after a failure `saved` may hold part of a file;
            // PackText clears its result then.
            saved = StreamBytes(writer);
            ReleaseStream(writer);
        }
    }
    // Reached after a failed load as well, so that an object read only in part is given up too.
    DestroyLoadedObject(object);
    return savedWhole;
}

// The empty pointer stands for the root, which a message could not show.
std::string Refusal(const std::string& pointer, const std::string& problem)
{
    return (pointer.empty() ? std::string("the document") : pointer) + ": " + problem;
}

} // namespace

std::optional<std::string> FirstDifference(const Json& given, const Json& read,
                                           const std::string& pointer)
{
    // Tested before the types are compared, since an object set against an array would otherwise
    // count as a difference.
    if (given.is_object() && given.contains("png") && read.is_array())
        return std::nullopt;
    if (given.is_number() && read.is_number()) {
        // Integers are compared exactly: as floats, 16777216 and 16777217 would be the same.
        if (given.is_number_integer() && read.is_number_integer())
            return given == read ? std::nullopt : std::optional(pointer);
        return SameFloat(given, read) ? std::nullopt : std::optional(pointer);
    }
    // At least one side is not a number here. The two still agree when FloatFromJson gets the same
    // float from both.
    if (given.type() != read.type()) {
        if (SameFloat(given, read))
            return std::nullopt;
        return pointer;
    }
    if (given.is_object()) {
        // Goes through the given keys first, so a key that is missing or differs there is reported
        // before one that only the read document has.
        for (auto& [key, value] : given.items()) {
            auto other = read.find(key);
            if (other == read.end())
                return pointer + "/" + Escape(key);
            if (auto at = FirstDifference(value, *other, pointer + "/" + Escape(key)))
                return at;
        }
        for (auto& [key, value] : read.items())
            if (!given.contains(key))
                return pointer + "/" + Escape(key);
        return std::nullopt;
    }
    if (given.is_array()) {
        // The shared elements are compared before the lengths: [1, 2] against [1, 2, 3] agrees on
        // two elements and differs at "/2".
        const std::size_t common = std::min(given.size(), read.size());
        for (std::size_t i = 0; i < common; ++i)
            if (auto at = FirstDifference(given[i], read[i], pointer + "/" + std::to_string(i)))
                return at;
        if (given.size() != read.size())
            return pointer + "/" + std::to_string(common);
        return std::nullopt;
    }
    return given == read ? std::nullopt : std::optional(pointer);
}

PackResult PackText(std::string_view text, const PictureReader& pictures)
{
    PackResult result;
    std::size_t deepAt = 0;
    // Measured on the raw text, before a document is built from it. The limit also bounds how deep
    // FirstDifference recurses, as it descends only where the given document does.
    if (JsonNesting(text, MaxJsonNesting, deepAt) > MaxJsonNesting) {
        result.problem = LineAndColumn(text, deepAt) + ": arrays and objects nested more than " +
            std::to_string(MaxJsonNesting) + " deep";
        return result;
    }
    Json document;
    DuplicateKeys duplicates;
    try {
        // The callback returns true for each event, so the parser drops nothing; it is there only
        // to watch for repeated keys.
        document = Json::parse(text.begin(), text.end(),
                               [&duplicates](int, Json::parse_event_t event, Json& parsed) {
                                   duplicates.Take(event, parsed);
                                   return true;
                               });
    } catch (const Json::exception& error) {
        // A syntax error ("[json.exception.parse_error.101] parse error at
        // line 1, column 2: ...") or a number past the doubles
        // ("[json.exception.out_of_range.406] number overflow parsing '1e400'").
        std::string what = error.what();
        const std::size_t at = what.find("] ");
        what = at == std::string::npos ? what : what.substr(at + 2);
        if (what.size() > MaxMessageBytes)
            what = what.substr(0, MaxMessageBytes) + "...";
        result.problem = what;
        return result;
    }

    if (!duplicates.first.empty()) {
        result.problem = duplicates.first + ": a key given twice in one object";
        return result;
    }

    // The stream the document describes, which must be what the loaders
    // read and read back as the document itself.
    const Encoding listed = EncodeTextForm(document, EntryOrder::AsListed, pictures);
    if (!listed.encoded) {
        result.problem = Refusal(listed.pointer, listed.problem);
        return result;
    }
    {
        std::string tree;
        TreePrinter printer(&tree);
        std::size_t stopped = 0;
        if (InspectBytes(listed.bytes, printer, &stopped) != InspectExit::Success) {
            // The printer buffers its output, so it is flushed before `tree` is read.
            printer.Flush();
            // Picks out the last line without its newline. For "a\nbc\n" the end is 4, the search
            // back from 3 finds the newline at 1, and the line starts at 2: "bc".
            std::size_t end = tree.empty() ? 0 : tree.size() - 1;
            std::size_t start = tree.rfind('\n', end > 0 ? end - 1 : 0);
            start = start == std::string::npos ? 0 : start + 1;
            std::string line = tree.substr(start, end - start);
            // "error at offset N: expected ..., found ..." names the value.
            std::size_t offset = 0;
            // When the line has another form, it is quoted as it stands and the offset stays 0.
            if (std::sscanf(line.c_str(), "error at offset %zu", &offset) == 1) {
                const std::size_t colon = line.find(": ");
                line = "the loaders refuse it: " + line.substr(colon + 2);
            }
            result.problem = Refusal(listed.PointerAt(offset), line);
            return result;
        }
    }
    const TextForm readBack = WriteTextForm(listed.bytes);
    if (!readBack.written) {
        result.problem = Refusal(listed.PointerAt(readBack.offset), readBack.problem);
        return result;
    }
    // A document can encode and load and still mean something else once read, for instance when
    // bytes are taken by a neighbouring value, so the two documents are compared as well.
    if (auto at = FirstDifference(document, readBack.document)) {
        result.problem = Refusal(*at,
                                 "the bytes made of the document read back otherwise here (a null "
                                 "entry, an entry that reads nothing or a skipped byte needs the "
                                 "bytes that follow it to stand for it)");
        return result;
    }

    // Encoded anew because the bytes checked so far follow the document's order, while some
    // loaders reverse their lists.
    const Encoding forLoading = EncodeTextForm(document, EntryOrder::ForLoading, pictures);
    if (!forLoading.encoded || !LoadAndSave(forLoading.bytes, result.bytes)) {
        result.problem = "the document: the framework's Load or Save of it fails";
        result.bytes.clear();
        return result;
    }
    // A file the framework's Save writes does not always load back: entries
    // that save no bytes (a C_Pointer) still count in their collection, and
    // a count beyond the bytes left is refused. No such file is written.
    std::vector<std::uint8_t> savedAgain;
    // Only the verdict matters here; the bytes of this second save are not used.
    if (!LoadAndSave(result.bytes, savedAgain)) {
        result.problem = "the document: the file the framework's Save writes of it does not load "
                         "back (an entry that saves no bytes still takes a byte of its "
                         "collection's count)";
        result.bytes.clear();
        return result;
    }
    result.exit = PackExit::Success;
    // Compared with the listed encoding rather than the one that was loaded, since the saved file
    // should follow the document's order.
    if (result.bytes != listed.bytes) {
        const TextForm saved = WriteTextForm(result.bytes);
        // Stays empty when the saved bytes have no text form or their document shows no
        // difference; the note then gives the offset alone.
        std::optional<std::string> at;
        if (saved.written)
            at = FirstDifference(readBack.document, saved.document);
        std::size_t offset = 0;
        // Stops at the first differing byte, or at the shorter length when one is the start of the
        // other: 01 02 against 01 02 03 gives 2.
        while (offset < result.bytes.size() && offset < listed.bytes.size() &&
               result.bytes[offset] == listed.bytes[offset])
            ++offset;
        result.note = "saving rewrites what the loader read: the file differs from the bytes of "
                      "the document from offset " +
            std::to_string(offset) + (at ? ", first at " + (at->empty() ? "/" : *at) : "");
    }
    return result;
}
