// The text form of object files: the JSON that velmora_inspect --json
// writes (fields by name in payload order, floats to the bit, texts as
// their bytes, absent and empty collections apart, what was read where no
// saving writes it), velmora_pack making the file again with the
// framework's Save, the exact round trip over every shipped file and the
// inspector's fixtures with the rewriting that saving does stated case by
// case, hostile JSON ending with the pointer of the offending value, and
// the two programs' command lines.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/Collection.h"
#include "core/Object.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "core/String.h"
#include "gui/Decal.h"
#include "gui/LayerZone.h"
#include "tests/tools/ObjectFileFixtures.h"
#include "png/PngFile.h"
#include "tools/inspect/JsonEncoder.h"
#include "tools/inspect/JsonValues.h"
#include "tools/inspect/JsonWriter.h"
#include "tools/pack/PackPictures.h"
#include "tools/pack/Packer.h"
#include "support/ShellCommand.h"

namespace {

namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path)
{
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    std::uint8_t buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    std::fclose(file);
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// The text as the program writes it.
std::string TextOf(const Bytes& bytes)
{
    const TextForm form = WriteTextForm(bytes);
    EXPECT_TRUE(form.written) << form.problem;
    return form.written ? form.document.dump(2) + "\n" : "";
}

Bytes Packed(const std::string& text)
{
    const PackResult result = PackText(text);
    EXPECT_EQ(result.exit, PackExit::Success) << result.problem;
    return result.bytes;
}

// A fixture whose saved form does not load back: packing it is refused.
constexpr const char* NoRewrite = "(no file)";

// What the framework's own Load then Save make of the bytes.
Bytes LoadedAndSaved(const Bytes& bytes)
{
    C_Stream* reader = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    C_Object* object = CreateObjectFromStream(reader);
    Bytes saved;
    if (object != nullptr && object->Load(reader, 0)) {
        C_Stream* writer = CreateMemoryWriter();
        object->Save(writer, 0);
        saved.assign(writer->data, writer->data + writer->written);
        ReleaseStream(writer);
    }
    ReleaseStream(reader);
    DestroyLoadedObject(object);
    return saved;
}

using ProgramRun = ShellRun;

// Runs a program with its error stream after its output.
ProgramRun RunProgram(const std::string& program, const std::string& arguments)
{
    const std::string command = program + " " + arguments + " 2>&1";
    return RunShellCommand(command);
}

fs::path Scratch(const std::string& name)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("text_form_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

// Every object with its class and its fields by name, in payload order;
// the rows of an image as hex, one string a row; the variants of a glyph as
// stored.
TEST(TextForm, WritesEveryObjectByItsFieldsInPayloadOrder)
{
    EXPECT_EQ(WriteTextForm(OneGlyphFont()).document.dump(),
              R"({"object":{"class":"C_Font","name":"Tiny","version":100,"glyphs":[{"class":)"
              R"("C_Glyph","version":100,"variants":[{"class":"C_BitmapGlyph","version":100,)"
              R"("size":10,"variant":0,"style":4,"page":0,"rect.left":1,"rect.top":2,)"
              R"("rect.right":5,"rect.bottom":9,"advance.x":5,"advance.y":0,"origin.x":-1,)"
              R"("origin.y":7}],"code":65}],"pages":[{"class":"C_Surface","version":100,)"
              R"("channels":[{"channel":2,"image":{"class":"C_Image","version":100,)"
              R"("pixelBytes":12,"width":4,"height":3,"pitch":4,"bitsPerPixel":8,"format":6,)"
              R"("paletteBytes":0,"pixels":["00010203","04050607","08090a0b"]}}],)"
              R"("colour":null,"wordA":0,"wordB":0}]}})");
}

// Rows of no bytes are not listed, however many the height says: found by
// the packer's fuzz target, where an image of width 0 and a height of
// millions in a file of a few bytes made millions of empty rows.
TEST(TextForm, ImagesOfWidthZeroListNoRows)
{
    const Bytes image = ByteWriter()
                            .U16(8)
                            .U16(100)
                            .U32(0) // pixelBytes
                            .U32(0) // width
                            .U32(0x7FFFFFFF) // height
                            .U32(0) // pitch
                            .U32(32)
                            .U32(23)
                            .U32(0)
                            .Done();
    const TextForm form = WriteTextForm(image);
    ASSERT_TRUE(form.written) << form.problem;
    EXPECT_EQ(form.document["object"]["pixels"].dump(), "[]");
    EXPECT_EQ(Packed(form.document.dump()), image);
    std::string rows = form.document.dump();
    rows.replace(rows.find("\"pixels\":[]"), 11, "\"pixels\":[\"\"]");
    const PackResult listed = PackText(rows);
    EXPECT_EQ(listed.exit, PackExit::Refused);
    EXPECT_EQ(listed.problem,
              "/object/pixels: expected []: rows of width 0 hold no bytes, found an "
              "array of 1");
}

// A decal whose layers are an empty collection and whose selected layers
// are absent: an empty array of entries, and null.
TEST(TextForm, TellsAbsentAndEmptyCollectionsApart)
{
    C_Decal decal;
    decal.layers = new C_Collection();
    const Json object = WriteTextForm(Saved(decal)).document["object"];
    EXPECT_EQ(object["layers"].dump(), R"({"class":"C_Collection","entries":[]})");
    EXPECT_TRUE(object["selectedLayers"].is_null());
    EXPECT_EQ(Packed(WriteTextForm(Saved(decal)).document.dump()), Saved(decal));
}

// Floats are written so that they read back as the same bits, the ones
// JSON has no number for included.
TEST(TextForm, FloatsReadBackAsTheSameBits)
{
    const float floats[] = {0.1f,
                            -0.0f,
                            1.0f / 3,
                            16777217.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7FC00000u),
                            std::bit_cast<float>(0xFFC00001u),
                            std::bit_cast<float>(0x7F800001u)};
    for (float value : floats) {
        const std::string text = Json(FloatToJson(value)).dump();
        SCOPED_TRACE(text);
        const std::optional<float> back = FloatFromJson(Json::parse(text));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(value));
    }
    EXPECT_EQ(Json(FloatToJson(0.1f)).dump(), "0.1");
    EXPECT_EQ(Json(FloatToJson(std::bit_cast<float>(0xFFC00001u))).dump(), "\"nan:0xffc00001\"");
    // Beyond the floats, and strings that name no float.
    for (const char* text : {"1e39", "-3.5e38", "\"NaN\"", "\"nan:0x3f800000\"", "true", "null"})
        EXPECT_FALSE(FloatFromJson(Json::parse(text)).has_value()) << text;
}

// Texts are strings of their bytes, each byte the character of its code;
// a text whose last byte is not zero shows all its bytes as stored.
TEST(TextForm, TextsAreTheirBytesAsLatin1)
{
    const Bytes text = ByteWriter().U16(13).U32(5).U8('a').U8(0xE9).U8(0).U8(0x80).U8(0).Done();
    EXPECT_EQ(WriteTextForm(text).document.dump(),
              "{\"object\":{\"class\":\"C_String\",\"text\":\"a\xC3\xA9\\u0000\xC2\x80\"}}");
    EXPECT_EQ(Packed(WriteTextForm(text).document.dump()), text);
    const Bytes unterminated = ByteWriter().U16(13).U32(2).U8('a').U8('z').Done();
    EXPECT_EQ(WriteTextForm(unterminated).document.dump(),
              R"({"object":{"class":"C_String","text":{"stored":"az"}}})");
    EXPECT_EQ(EncodeTextForm(WriteTextForm(unterminated).document, EntryOrder::AsListed).bytes,
              unterminated);
    // A character past U+00FF is no byte.
    const PackResult wide = PackText(R"({"object":{"class":"C_String","text":"\u0100"}})");
    EXPECT_EQ(wide.exit, PackExit::Refused);
    EXPECT_EQ(wide.problem.substr(0, 19), "/object/text: expec");
}

// Only a file that reads whole has a text form: one whose load fails, or
// whose loader reads on past a part that fails or ends early, is refused
// with the reason.
TEST(TextForm, FilesThatDoNotReadWholeHaveNone)
{
    for (const VerdictCase& verdict : VerdictCases()) {
        SCOPED_TRACE(verdict.name);
        const TextForm form = WriteTextForm(verdict.bytes);
        if (!verdict.loads) {
            EXPECT_FALSE(form.written);
            EXPECT_EQ(form.problem, verdict.line);
        }
        if (form.written) {
            EXPECT_EQ(EncodeTextForm(form.document, EntryOrder::AsListed).bytes, verdict.bytes);
        }
    }
    const TextForm cut = WriteTextForm(Truncated(FormTemplate(), 7));
    EXPECT_FALSE(cut.written);
    EXPECT_EQ(cut.problem,
              "its loader reads on past a part that fails or ends early, which the text form "
              "does not describe: the data ends at offset 7 in the decals list marker: the list "
              "ends there");
}

// Every shipped data file comes back byte for byte through its text form,
// and its text through the file: the packer hands a glyph's variants to its
// loader reversed, so that the file lists them as stored, where the
// framework's own load and save reverse them.
TEST(TextFormRoundTrip, ShippedFilesComeBackByteForByte)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(VELMORA_DATA_DIR))
        if (entry.is_regular_file() &&
            (entry.path().extension() == ".pak" || entry.path().extension() == ".wgt"))
            files.push_back(entry.path());
    // fonts.pak, guigfx.pak and the nine widget templates at least.
    EXPECT_GE(files.size(), 11u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const Bytes bytes = ReadFile(file);
        const std::string text = TextOf(bytes);
        const PackResult packed = PackText(text);
        ASSERT_EQ(packed.exit, PackExit::Success) << packed.problem;
        EXPECT_EQ(packed.bytes == bytes, true);
        EXPECT_EQ(packed.note, "");
        EXPECT_EQ(TextOf(packed.bytes) == text, true);
        if (file.filename() == "fonts.pak") {
            EXPECT_NE(LoadedAndSaved(bytes) == bytes, true);
        }
    }
}

// The inspector's fixtures that read whole: their text form is the bytes
// exactly, and packing it gives what the framework's own load and save
// give, which for some is a rewriting, stated here by where the text of the
// saved file first differs; and so does the text of the packed file.
TEST(TextFormRoundTrip, FixturesComeBackAsSavingRewritesThem)
{
    struct Expected {
        const char* name;
        Bytes bytes;
        const char* rewrittenAt; // empty: byte for byte
    };
    std::vector<Expected> cases = {
        {"mixed collection", MixedCollection(), ""},
        {"palette image", PaletteImage(), ""},
        {"two-channel surface", TwoChannelSurface(), ""},
        {"one-glyph font", OneGlyphFont(), ""},
        // The skipped bytes go, the decal of slot 12 is dropped, and the
        // second decal of slot 0, which stopped at its marker, replaces the
        // first and is saved whole; the scroll bar child saves its widget
        // part whole.
        {"form template", FormTemplate(), "/object/decals/0/skipped"},
        // The widget part, stopped at marker 98, is saved whole.
        {"stopped text box", StoppedTextBox(), "/object/marker"},
    };
    // The damaged files that read whole; each of the others has no text
    // form (TextForm.FilesThatDoNotReadWholeHaveNone).
    const std::pair<const char*, const char*> verdicts[] = {
        // The entries left none are not written, nor counted.
        {"entry of an unknown class id", "/object/entries/0"},
        {"channel without a device copy", ""},
        // The image stopped at its version saves as an empty image.
        {"image of version 99", "/object/version"},
        // The class id they left is not theirs to write, and a C_Pointer
        // saves no bytes: the collection Save writes counts an entry the
        // bytes do not stand for, which its load refuses, so the packer
        // refuses the document (NoRewrite: no file).
        {"entries that read nothing", NoRewrite},
        {"bytes after the object", "/unread"},
    };
    for (const VerdictCase& verdict : VerdictCases()) {
        if (!WriteTextForm(verdict.bytes).written)
            continue;
        const char* rewrittenAt = nullptr;
        for (const auto& [name, at] : verdicts)
            if (std::string(name) == verdict.name)
                rewrittenAt = at;
        ASSERT_NE(rewrittenAt, nullptr) << "no rewriting stated for " << verdict.name;
        cases.push_back({verdict.name, verdict.bytes, rewrittenAt});
    }
    EXPECT_EQ(cases.size(), 6 + std::size(verdicts));
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.name);
        const std::string text = TextOf(expected.bytes);
        EXPECT_EQ(EncodeTextForm(Json::parse(text), EntryOrder::AsListed).bytes, expected.bytes);
        const PackResult packed = PackText(text);
        if (expected.rewrittenAt == NoRewrite) {
            EXPECT_EQ(packed.exit, PackExit::Refused);
            EXPECT_NE(packed.problem.find("does not load back"), std::string::npos)
                << packed.problem;
            continue;
        }
        if (expected.rewrittenAt == NoRewrite) {
            EXPECT_EQ(packed.exit, PackExit::Refused);
            EXPECT_NE(packed.problem.find("does not load back"), std::string::npos)
                << packed.problem;
            continue;
        }
        ASSERT_EQ(packed.exit, PackExit::Success) << packed.problem;
        EXPECT_EQ(packed.bytes, LoadedAndSaved(expected.bytes));
        const std::string again = TextOf(packed.bytes);
        if (std::string(expected.rewrittenAt).empty()) {
            EXPECT_EQ(packed.bytes, expected.bytes);
            EXPECT_EQ(again, text);
            EXPECT_EQ(packed.note, "");
        } else {
            EXPECT_EQ(FirstDifference(Json::parse(text), Json::parse(again)),
                      std::string(expected.rewrittenAt));
            EXPECT_NE(packed.note.find(std::string(", first at ") + expected.rewrittenAt),
                      std::string::npos)
                << packed.note;
            EXPECT_EQ(Packed(again), LoadedAndSaved(packed.bytes));
        }
    }
}

namespace {

// A zone layer in its text form, with one of its values replaced.
std::string ZoneLayerText(const std::string& field, const std::string& value)
{
    Json document = WriteTextForm(ZoneLayer()).document;
    std::string text = document.dump();
    if (field.empty())
        return text;
    const std::string key = "\"" + field + "\":";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return text;
    const std::size_t start = at + key.size();
    std::size_t end = start;
    int depth = 0;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && depth-- == 0)
            break;
        else if (c == ',' && depth == 0)
            break;
    }
    if (value.empty()) {
        // Drops the field with its comma.
        const std::size_t from = text[at - 1] == ',' ? at - 1 : at;
        return text.erase(from, end - from + (text[at - 1] == ',' ? 0 : 1));
    }
    return text.replace(start, end - start, value);
}

// An image in its text form: 3 x 2 pixels of format 6.
std::string GreyImageText(const std::string& header, const std::string& pixels)
{
    return R"({"object":{"class":"C_Image","version":100,)" + header +
        R"(,"bitsPerPixel":8,"format":6,"paletteBytes":0,"pixels":)" + pixels + "}}";
}

} // namespace

// Hostile JSON ends with the pointer of the offending value (or the line
// and column of bad JSON) and exit 2, never a crash.
TEST(TextFormPack, HostileJsonEndsWithThePointerOfTheOffendingValue)
{
    const std::string imageHeader = R"("pixelBytes":6,"width":3,"height":2,"pitch":3)";
    struct Case {
        const char* name;
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"not JSON", "{\"object\": ", "parse error at line 1, column 12"},
        {"NaN", "{\"object\": NaN}", "parse error at line 1, column 12"},
        {"deep nesting", std::string(100000, '['),
         "line 1, column 513: arrays and objects nested more than 512 deep"},
        {"not a document", "[1]",
         "the document: expected a document object {\"object\": ...}, found an array of 1"},
        {"no object", "{}", "the document: expected the key \"object\" in the document"},
        {"key given twice", ZoneLayerText("cursor", "1,\"action\":4"),
         "/object/action: a key given twice in one object"},
        {"key given twice in an entry",
         R"({"object":{"class":"C_Collection","entries":[{"class":"C_Object"},)"
         R"([],{"class":"C_String","text":"a","text":"b"}]}})",
         "/object/entries/2/text: a key given twice in one object"},
        {"unknown key of the document", "{\"object\":{\"class\":\"C_Object\"},\"extra\":1}",
         "/extra: a document has no such key (only \"object\" and \"unread\")"},
        {"unknown class", ZoneLayerText("class", "\"C_Gadget\""),
         "/object/class: expected a class the registry makes, found the string \"C_Gadget\""},
        {"class the registry does not make", ZoneLayerText("class", "\"C_TextFormat\""),
         "/object/class: expected a class the registry makes, found the string \"C_TextFormat\""},
        {"member of another class",
         ZoneLayerText("rect", R"({"class":"C_Color","red":0,"green":0,"blue":0,"alpha":0})"),
         "/object/rect/class: expected \"C_Rect\", found the string \"C_Color\""},
        {"wrong type", ZoneLayerText("action", "\"3\""),
         "/object/action: expected a whole number from 0 to 255, found the string \"3\""},
        {"fraction for a whole number", ZoneLayerText("action", "2.5"),
         "/object/action: expected a whole number from 0 to 255, found the number 2.5"},
        {"number too large", ZoneLayerText("cursor", "256"),
         "/object/cursor: expected a whole number from 0 to 255, found the number 256"},
        {"number past 64 bits", ZoneLayerText("cursor", "18446744073709551616"),
         "/object/cursor: expected a whole number from 0 to 255, found the number "
         "1.8446744073709552e+19"},
        // Found by the packer's fuzz target: the parser's own refusal of it
        // ended the program.
        {"number past the doubles", ZoneLayerText("cursor", "1e400"),
         "number overflow parsing '1e400'"},
        {"long number past the doubles", ZoneLayerText("cursor", "8" + std::string(400, '0')),
         "number overflow parsing '8" + std::string(174, '0') + "..."},
        {"negative number", ZoneLayerText("marker", "-1"),
         "/object/marker: expected a whole number from 0 to 65535, found the number -1"},
        {"float beyond the floats", ZoneLayerText("x1", "1e39"),
         "/object/rect/x1: expected a number within the range of a float, or \"inf\", \"-inf\", "
         "\"nan\" or \"nan:0x\" and its eight hexadecimal digits, found the number 1e+39"},
        {"missing field", ZoneLayerText("cursor", ""), "/object: expected the field \"cursor\""},
        {"unknown field", ZoneLayerText("cursor", "1,\"colour\":2"),
         "/object/colour: C_Layer_Zone has no field \"colour\""},
        {"field after a version other than 100", ZoneLayerText("marker", "99"),
         "/object/rect: no field is read here: the version other than 100 before it ends what "
         "the loader reads"},
        {"rows that do not match the height", GreyImageText(imageHeader, R"(["000102"])"),
         "/object/pixels: expected 2 rows, as height says, found an array of 1"},
        {"row of the wrong length", GreyImageText(imageHeader, R"(["000102","0304"])"),
         "/object/pixels/1: expected a row of 3 bytes in hexadecimal, found the string \"0304\""},
        {"row that is not hex", GreyImageText(imageHeader, R"(["000102","03045z"])"),
         "/object/pixels/1: expected a string of hexadecimal digits, two a byte, found the string "
         "\"03045z\""},
        {"rows as a picture where none are read",
         GreyImageText(imageHeader, R"({"png":"face.png"})"),
         "/object/pixels/png: expected rows in hexadecimal: pictures are not read here"},
        {"pitch the loaders refuse",
         GreyImageText(R"("pixelBytes":6,"width":3,"height":2,"pitch":2)",
                       R"(["000102","030405"])"),
         "/object/pitch: the loaders refuse it: expected a pitch of at least the 3 bytes of a "
         "row, found pitch 2"},
        {"image past the load budget",
         GreyImageText(R"("pixelBytes":4000000000,"width":0,"height":0,"pitch":0)", "[]"),
         "/object/pixelBytes: the loaders refuse it: expected pixelBytes of at most 33554432 for "
         "format 6, found pixelBytes 4000000000"},
        {"text past U+00FF", R"({"object":{"class":"C_String","text":"\u20ac"}})",
         "/object/text: expected a string of characters up to U+00FF, or {\"stored\": such a "
         "string}, found the string \"\xE2\x82\xAC\""},
        {"null entry that the bytes after do not stand for",
         R"({"object":{"class":"C_Collection","entries":[null,{"class":"C_Object"}]}})",
         "/object/entries: the loaders refuse it: expected a count of C_Collection"},
        {"entry that reads nothing with more fields",
         R"({"object":{"class":"C_Collection","entries":[{"class":"C_Object","x":1}]}})",
         "/object/entries/0/x: C_Object has no field \"x\""},
        {"null entry followed by an entry",
         R"({"object":{"class":"C_Collection","entries":[null,{"class":"C_String","text":""}]}})",
         "/object/entries/0: the bytes made of the document read back otherwise here (a null "
         "entry, an entry that reads nothing or a skipped byte needs the bytes that follow it to "
         "stand for it)"},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const PackResult result = PackText(hostile.text);
        EXPECT_EQ(result.exit, PackExit::Refused);
        EXPECT_EQ(result.problem.substr(0, hostile.problem.size()), hostile.problem)
            << result.problem;
        EXPECT_TRUE(result.bytes.empty());
    }
}

// The two programs: the text form of a template written whole and packed
// back to the same file; their exit codes and messages.
TEST(TextFormPrograms, WriteAndPackFilesWithTheirExitCodes)
{
    const fs::path folder = Scratch("programs");
    const fs::path button = fs::path(VELMORA_DATA_DIR) / "widgets" / "button.wgt";
    const std::string json = (folder / "button.json").string();
    const std::string packed = (folder / "button.wgt").string();
    const std::string inspect = VELMORA_INSPECT_PROGRAM;
    const std::string pack = VELMORA_PACK_PROGRAM;

    ProgramRun run = RunProgram(inspect, "--json " + button.string() + " --out " + json);
    EXPECT_EQ(run.exit, 0) << run.output;
    EXPECT_EQ(run.output, "");
    run = RunProgram(pack, json + " --out " + packed);
    EXPECT_EQ(run.exit, 0) << run.output;
    EXPECT_EQ(ReadFile(packed), ReadFile(button));
    // On standard output the same text.
    run = RunProgram(inspect, "--json " + button.string());
    EXPECT_EQ(run.exit, 0);
    const Bytes written = ReadFile(json);
    EXPECT_EQ(run.output, std::string(written.begin(), written.end()));

    // A file that reads on past a part that fails has no text form.
    const Bytes cut = Truncated(FormTemplate(), 7);
    const std::string cutPath = (folder / "cut.wgt").string();
    WriteFile(cutPath, std::string(cut.begin(), cut.end()));
    run = RunProgram(inspect, "--json " + cutPath + " --out " + (folder / "cut.json").string());
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.output.rfind("velmora_inspect: " + cutPath + " has no text form: its loader", 0),
              0u)
        << run.output;
    EXPECT_FALSE(fs::exists(folder / "cut.json"));
    run = RunProgram(inspect, "--png-dir " + folder.string() + " " + button.string());
    EXPECT_EQ(run.exit, 1);

    // Hostile JSON names the value and leaves no file.
    const std::string bad = (folder / "bad.json").string();
    WriteFile(bad, ZoneLayerText("action", "\"3\""));
    run = RunProgram(pack, bad + " --out " + (folder / "bad.wgt").string());
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(run.output,
              "velmora_pack: " + bad +
                  ": /object/action: expected a whole number from 0 to 255, found "
                  "the string \"3\"\n");
    EXPECT_FALSE(fs::exists(folder / "bad.wgt"));
    // A rewriting is written, with a note.
    const std::string form = (folder / "form.json").string();
    WriteFile(form, TextOf(FormTemplate()));
    run = RunProgram(pack, form + " --out " + (folder / "form.wgt").string());
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.output.rfind("velmora_pack: note: saving rewrites what the loader read", 0), 0u)
        << run.output;
    EXPECT_EQ(ReadFile(folder / "form.wgt"), LoadedAndSaved(FormTemplate()));
    EXPECT_EQ(RunProgram(pack, form).exit, 1);
    EXPECT_EQ(RunProgram(pack, (folder / "missing.json").string() + " --out x").exit, 1);
}

// Image rows as PNG files beside the JSON: every image of 8- to 32-bit
// unsigned pixels becomes a picture named in the JSON relative to its
// folder, its alpha values beside it unless they are opaque, and the
// pictures pack back to the same file.
TEST(TextFormPictures, ImagesGoToPngFilesAndComeBackExactly)
{
    const fs::path folder = Scratch("pictures");
    const fs::path guigfx = fs::path(VELMORA_DATA_DIR) / "guigfx.pak";
    const std::string json = (folder / "guigfx.json").string();
    ProgramRun run = RunProgram(VELMORA_INSPECT_PROGRAM,
                                "--json " + guigfx.string() + " --out " + json + " --png-dir " +
                                    (folder / "faces").string());
    ASSERT_EQ(run.exit, 0) << run.output;
    const Bytes text = ReadFile(json);
    const Json document = Json::parse(text.begin(), text.end());
    const Json& channels = document["object"]["entries"][0]["channels"];
    // The colour, whose corner pixel is transparent, and the surface's own
    // alpha image.
    EXPECT_EQ(channels[0]["image"]["pixels"]["png"], "faces/entries-0-channels-0-image.png");
    EXPECT_EQ(channels[0]["image"]["pixels"]["alpha"][0].get<std::string>().substr(0, 4), "00ff");
    EXPECT_EQ(channels[1]["image"]["pixels"].dump(),
              R"({"png":"faces/entries-0-channels-1-image.png"})");
    EXPECT_TRUE(fs::exists(folder / "faces" / "entries-0-channels-0-image.png"));

    run = RunProgram(VELMORA_PACK_PROGRAM, json + " --out " + (folder / "guigfx.pak").string());
    ASSERT_EQ(run.exit, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadFile(folder / "guigfx.pak") == ReadFile(guigfx), true);
}

// A painted picture is converted to the image's format; one of another
// size, or none, names the value and the file.
TEST(TextFormPictures, PicturesMustFitTheirImage)
{
    const fs::path folder = Scratch("painted");
    RgbPicture red;
    red.width = 2;
    red.height = 1;
    red.pixels = {0x00FF0000, 0x000000FF};
    ASSERT_TRUE(WritePng(red, (folder / "red.png").c_str()));
    auto image = [](int width, int format) {
        return R"({"object":{"class":"C_Image","version":100,"pixelBytes":)" +
            std::to_string(width * (format == 24 ? 4 : 1)) + R"(,"width":)" +
            std::to_string(width) + R"(,"height":1,"pitch":)" +
            std::to_string(width * (format == 24 ? 4 : 1)) + R"(,"bitsPerPixel":)" +
            (format == 24 ? "32" : "8") + R"(,"format":)" + std::to_string(format) +
            R"(,"paletteBytes":0,"pixels":{"png":"red.png"}}})";
    };
    const PictureReader pictures = ReadPicturesFrom(folder.string());
    PackResult result = PackText(image(2, 24), pictures);
    ASSERT_EQ(result.exit, PackExit::Success) << result.problem;
    EXPECT_EQ(WriteTextForm(result.bytes).document["object"]["pixels"].dump(),
              R"(["0000ffffff0000ff"])");
    result = PackText(image(3, 24), pictures);
    EXPECT_EQ(result.exit, PackExit::Refused);
    EXPECT_EQ(result.problem,
              "/object/pixels/png: expected a picture of 3 x 1 pixels, as the "
              "image's width and height say, found " +
                  (folder / "red.png").string() + " of 2 x 1");
    // The alpha values beside the picture go into the alpha channel.
    std::string translucent = image(2, 24);
    translucent.replace(translucent.find("}}}"), 3, R"(,"alpha":["80ff"]}}})");
    result = PackText(translucent, pictures);
    ASSERT_EQ(result.exit, PackExit::Success) << result.problem;
    EXPECT_EQ(WriteTextForm(result.bytes).document["object"]["pixels"].dump(),
              R"(["0000ff80ff0000ff"])");
    std::string greyAlpha = image(2, 6);
    greyAlpha.replace(greyAlpha.find("}}}"), 3, R"(,"alpha":["80ff"]}}})");
    result = PackText(greyAlpha, pictures);
    EXPECT_EQ(result.exit, PackExit::Refused);
    EXPECT_EQ(result.problem,
              "/object/pixels/alpha: expected no alpha: format 6 has no alpha channel");
    std::string missing = image(2, 6);
    missing.replace(missing.find("red.png"), 7, "gone.png");
    result = PackText(missing, pictures);
    EXPECT_EQ(result.exit, PackExit::Refused);
    EXPECT_EQ(result.problem,
              "/object/pixels/png: cannot read the PNG file " + (folder / "gone.png").string());
}
