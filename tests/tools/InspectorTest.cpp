// The object file inspector: trees of small objects saved by the framework
// (offsets included), GUI payloads built byte by byte, the built fonts.pak,
// a table of files with the framework's verdict and the line that says why,
// the class tables against the registry, and the program's exit codes and
// the files it refuses to read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/Array.h"
#include "core/Circle.h"
#include "core/ClassRegistry.h"
#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Resource.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "tests/tools/ObjectFileFixtures.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/Glyph.h"
#include "text/TextFormat.h"
#include "tools/inspect/ClassLayouts.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/TreePrinter.h"
#include "support/ShellCommand.h"

namespace {

struct Inspection {
    int exit = -1;
    std::string tree;
    std::size_t bytesRead = 0;
};

Inspection Inspect(const Bytes& bytes)
{
    Inspection inspection;
    TreePrinter printer(&inspection.tree);
    inspection.exit = InspectBytes(bytes, printer, &inspection.bytesRead);
    printer.Flush();
    return inspection;
}

std::string LastLine(const std::string& text)
{
    std::size_t end = text.size();
    if (end != 0 && text[end - 1] == '\n')
        --end;
    std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end - start);
}

// The framework's own reading of the same bytes: whether the object its id
// makes loads (within the stream's budget, as a file load is judged), and
// where the load stopped.
struct FrameworkLoad {
    bool loaded = false;
    std::size_t position = 0;
};

FrameworkLoad LoadAsTheFramework(const Bytes& bytes)
{
    C_Stream* reader = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    C_Object* object = CreateObjectFromStream(reader);
    FrameworkLoad load;
    load.loaded = object != nullptr && object->Load(reader, 0) && !LoadBudgetSpent(reader);
    load.position = reader->position;
    DestroyLoadedObject(object);
    ReleaseStream(reader);
    return load;
}

std::vector<std::uint8_t> ReadFileBytes(const char* path)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return bytes;
    std::uint8_t buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    std::fclose(file);
    return bytes;
}

using ProgramRun = ShellRun;

// Runs the inspector program itself, after `before` (shell commands, such
// as a limit on its memory); its error stream is dropped, or kept after its
// output with `keepErrors`.
ProgramRun RunInspector(const std::string& arguments, const std::string& before = "",
                        bool keepErrors = false)
{
    std::string command = before + std::string(VELMORA_INSPECT_PROGRAM) + " " + arguments +
        (keepErrors ? " 2>&1" : " 2>/dev/null");
    return RunShellCommand(command);
}

// Bytes this process has taken in through read calls so far.
std::uint64_t BytesReadSoFar()
{
    std::FILE* io = std::fopen("/proc/self/io", "r");
    unsigned long long read = 0;
    if (io != nullptr) {
        if (std::fscanf(io, "rchar: %llu", &read) != 1)
            read = 0;
        std::fclose(io);
    }
    return read;
}

// What InspectFile printed on its two streams, with its exit code.
struct FileInspection {
    int exit = -1;
    std::string tree;
    std::string errors;
};

FileInspection InspectPath(const std::string& path)
{
    FileInspection inspection;
    char* tree = nullptr;
    char* errors = nullptr;
    std::size_t treeSize = 0;
    std::size_t errorsSize = 0;
    std::FILE* out = open_memstream(&tree, &treeSize);
    std::FILE* err = open_memstream(&errors, &errorsSize);
    inspection.exit = InspectFile(path.c_str(), out, err);
    std::fclose(out);
    std::fclose(err);
    inspection.tree.assign(tree, treeSize);
    inspection.errors.assign(errors, errorsSize);
    std::free(tree);
    std::free(errors);
    return inspection;
}

// A file of `size` bytes that takes no room on the disk.
std::string SparseFile(const std::string& name, std::uint64_t size)
{
    const std::string path = ::testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool made = file != nullptr && ::ftruncate(::fileno(file), off_t(size)) == 0;
    if (file != nullptr)
        std::fclose(file);
    return made ? path : "";
}

} // namespace

struct TreeCase {
    const char* name;
    Bytes (*build)();
    const char* tree;
};

// A failing case is named by its fixture.
void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

class InspectorTree : public ::testing::TestWithParam<TreeCase> { };

// Each fixture prints as the exact tree, offsets included, and reads
// whole; the framework's loaders read it whole too wherever the build has
// the class (the GUI classes are not in every build).
TEST_P(InspectorTree, PrintsEveryObjectFieldAndOffset)
{
    const Bytes bytes = GetParam().build();
    Inspection inspection = Inspect(bytes);
    EXPECT_EQ(inspection.exit, InspectExit::Success);
    EXPECT_EQ(inspection.tree, GetParam().tree);
    ClassId id = 0;
    std::memcpy(&id, bytes.data(), sizeof id);
    if (std::unique_ptr<C_Object>(CreateObject(id)) != nullptr) {
        const FrameworkLoad load = LoadAsTheFramework(bytes);
        EXPECT_TRUE(load.loaded);
        EXPECT_EQ(load.position, bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, InspectorTree,
    ::testing::Values(TreeCase{"String", [] { return Saved(*std::make_unique<C_String>("abc")); },
                               "C_String (13) @0 \"abc\"\n"},
                      TreeCase{"MixedCollection", MixedCollection, R"(C_Collection (22) @0
  count: 8
  [0] C_String (13) @6 "hi"
  [1] C_Rect (11) @15 {x1 1, y1 2, x2 3.5, y2 4, anchor1 0x10, anchor2 0x33, hotspot C_Vector2D (18) @35 {x 5, y 6, anchor 0x22}}
  [2] C_Color (1) @46 {red 0.5, green 0.25, blue 1, alpha 1}
  [3] C_Array (23) @64
    contents: 4 bytes: 01 02 03 04
  [4] C_Resource (24) @78 "res"
  [5] C_Size (27) @88 {width 3, height -4}
  [6] C_Image (8) @98
    version: 100
    pixelBytes: 12
    width: 2
    height: 1
    pitch: 12
    bitsPerPixel: 48
    format: 22 (48 bits per pixel)
    paletteBytes: 0 (no palette)
    rows: none stored for format 22
  [7] C_Collection (22) @130
    count: 2
    [0] C_Circle (10) @136 {centre C_Vector2D (18) @138 {x 1, y 2, anchor 0x00}, radius 3}
    [1] C_Vector4D (20) @153 {x 1, y 2, z 3, w 4}
)"},
                      TreeCase{"PaletteImage", PaletteImage, R"(C_Image (8) @0
  version: 100
  pixelBytes: 6
  width: 3
  height: 2
  pitch: 3
  bitsPerPixel: 8
  format: 4 (8 bits per pixel)
  paletteBytes: 1024
  paletteFormat: 24 (32 bits per pixel)
  paletteEntryBits: 32
  palette: 1024 bytes: f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff ...
  rows: 2 x 3 bytes: 00 01 02 03 04 05
)"},
                      TreeCase{"TwoChannelSurface", TwoChannelSurface, R"(C_Surface (15) @0
  version: 100
  channels: list 0x7f
    channel 1: C_Image (8) @10
      version: 100
      pixelBytes: 16
      width: 2
      height: 2
      pitch: 8
      bitsPerPixel: 32
      format: 23 (32 bits per pixel)
      paletteBytes: 0 (no palette)
      rows: 2 x 8 bytes: 10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f
    channel 2: C_Image (8) @63
      version: 100
      pixelBytes: 4
      width: 2
      height: 2
      pitch: 2
      bitsPerPixel: 8
      format: 6 (8 bits per pixel)
      paletteBytes: 0 (no palette)
      rows: 2 x 2 bytes: a0 a1 a2 a3
    end 0x80 @99
  colour: C_Color (1) @101 {red 1, green 0, blue 1, alpha 1}
  wordA: 7
  wordB: 4294967295
)"},
                      TreeCase{"OneGlyphFont", OneGlyphFont, R"(C_Font (7) @0
  name: "Tiny"
  version: 100
  glyphs: 1
    [0] C_Glyph (6) @17
      version: 100
      variants: 1
        [0] C_BitmapGlyph (5) @25 {version 100, size 10, variant 0, style 4, page 0, rect.left 1, rect.top 2, rect.right 5, rect.bottom 9, advance.x 5, advance.y 0, origin.x -1, origin.y 7}
      code: 65
  pages: 1
    [0] C_Surface (15) @61
      version: 100
      channels: list 0x7f
        channel 2: C_Image (8) @71
          version: 100
          pixelBytes: 12
          width: 4
          height: 3
          pitch: 4
          bitsPerPixel: 8
          format: 6 (8 bits per pixel)
          paletteBytes: 0 (no palette)
          rows: 3 x 4 bytes: 00 01 02 03 04 05 06 07 08 09 0a 0b
        end 0x80 @115
      colour: absent (flag 0)
      wordA: 0
      wordB: 0
)"},
                      // Skipped bytes in the decal list, a slot beyond the ten, a slot
                      // filled twice, decals that stop at their marker, a child whose
                      // widget part stops while its own part is read.
                      TreeCase{"FormTemplate", FormTemplate, R"(C_Form (110) @0
  marker: 100
  decals: list 0x7f
    skipped 2 bytes @5: 05 06
    slot 0: C_Decal (108) @9
      marker: 100
      layers: C_Collection (22) @14
        count: 1
        [0] C_Layer_Zone (107) @20
          marker: 100
          rect: C_Rect (11) @24 {x1 0, y1 0, x2 0, y2 0, anchor1 0x00, anchor2 0x11, hotspot C_Vector2D (18) @44 {x 0, y 0, anchor 0x00}}
          action: 3
          cursor: 1
      selectedLayers: absent (flag 0)
      margins: C_Rect (11) @58 {x1 2, y1 2, x2 2, y2 2, anchor1 0x00, anchor2 0x00, hotspot C_Vector2D (18) @78 {x 0, y 0, anchor 0x00}}
    slot 12 (beyond the ten slots: read, then dropped): C_Decal (108) @91
      marker: 99 (not 100: the reader stops here)
    slot 0 (replaces the earlier decal of this slot): C_Decal (108) @97
      marker: 99 (not 100: the reader stops here)
    end 0x80 @101
  name: C_String (13) @102 "Frame"
  id: 0
  type: 2
  part: 0
  rect: C_Rect (11) @122 {x1 10, y1 20, x2 200, y2 100, anchor1 0x00, anchor2 0x33, hotspot C_Vector2D (18) @142 {x 0, y 0, anchor 0x00}}
  clientRect: C_Rect (11) @153 {x1 0, y1 16, x2 0, y2 0, anchor1 0x00, anchor2 0x11, hotspot C_Vector2D (18) @173 {x 0, y 0, anchor 0x00}}
  limits: C_Rect (11) @184 {x1 -65535, y1 -65535, x2 65535, y2 65535, anchor1 0x00, anchor2 0x11, hotspot C_Vector2D (18) @204 {x 0, y 0, anchor 0x00}}
  color1: C_Color (1) @215 {red 0, green 0, blue 0, alpha 0}
  source1: 15
  childColor: C_Color (1) @237 {red 1, green 1, blue 1, alpha 1}
  childSource: 33
  caption: C_String (13) @259 "Title"
  flag1: 1
  visible: 1
  flag2: 0
  selected: 0
  movable: 1
  pageIndex: -1
  minWidth: 50
  minHeight: 20
  opacity: 1
  resizable: 1
  raiseOnClick: 1
  focusable: 1
  activeMode: 0
  contentRect: C_Rect (11) @297 {x1 0, y1 0, x2 0, y2 0, anchor1 0x00, anchor2 0x00, hotspot C_Vector2D (18) @317 {x 0, y 0, anchor 0x00}}
  extraObjects: C_Collection (22) @328
    count: 0
  children: C_Collection (22) @334
    count: 1
    [0] C_ScrollBar (111) @340
      marker: 99 (not 100: the reader stops here)
      scroll bar marker: 100
  form marker: 100
  formState: 2
)"},
                      // The text format answers the font type's id but reads as a format
                      // where a member is declared one.
                      TreeCase{"StoppedTextBox", StoppedTextBox, R"(C_TextBox (112) @0
  marker: 98 (not 100: the reader stops here)
  text box marker: 100
  fontType: C_FontType (2) @6 {version 100, face C_String (13) @10 "Arial", variant 10, variant padding 3 bytes: 00 00 00, size 12, style1 0, style2 0}
  format: C_TextFormat (2) @32 {version 100, align 0, ellipsis 1, auxByte 0, lineOffset 0, left 0, leftAnchor 0, right 0, rightAnchor 1, auxEdge 0, auxEdgeAnchor 0, auxFlag 0, auxA 0, auxB 0, auxC 0}
  syncScrollBars: 1
  extra1: 0
  extra2: 0
)"}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

// The verdict is the framework's: a file loads (exit 0) exactly when the
// object its class id makes loads, and then the inspector stops where the
// loader does; where the loader reads on past a failure, or finds the data
// ended, the tree notes it. A file that does not load ends its tree with
// the line naming the offset and the expectation, and exit code 2.
TEST(Inspector, VerdictsAreTheLoadersAndSayWhy)
{
    for (const VerdictCase& verdict : VerdictCases()) {
        SCOPED_TRACE(verdict.name);
        const Inspection inspection = Inspect(verdict.bytes);
        const FrameworkLoad load = LoadAsTheFramework(verdict.bytes);
        EXPECT_EQ(load.loaded, verdict.loads);
        EXPECT_EQ(inspection.exit, verdict.loads ? InspectExit::Success : InspectExit::Malformed);
        if (verdict.loads) {
            EXPECT_EQ(inspection.bytesRead, load.position);
            EXPECT_NE(("\n" + inspection.tree).find("\n" + std::string(verdict.line) + "\n"),
                      std::string::npos)
                << inspection.tree;
        } else {
            EXPECT_EQ(LastLine(inspection.tree), verdict.line);
        }
    }
}

// What was read before a failure stays in the tree, an unfinished one-line
// object included; a loader that reads on past the failure goes on in it.
TEST(Inspector, TreeKeepsWhatWasReadAndWhereLoadersReadOn)
{
    Inspection inspection = Inspect(Truncated(OneGlyphFont(), 40));
    EXPECT_EQ(inspection.tree, R"(C_Font (7) @0
  name: "Tiny"
  version: 100
  glyphs: 1
    [0] C_Glyph (6) @17
      version: 100
      variants: 1
        [0] C_BitmapGlyph (5) @25 {version 100, size 10, variant 0, style 4, page 0, rect.left 1
        [0]: failed at offset 39: expected i16 rect.top of C_BitmapGlyph, found only 1 byte
    [0]: failed at offset 40: expected i32 code of C_Glyph, found end of data
error at offset 40: expected u32 pages count of C_Font, found end of data
)");
}

// An entry whose Load reads nothing leaves its class id in place, so every
// later entry of the collection is the same; the tree says so once.
TEST(Inspector, EntriesThatReadNothingAreShownOnce)
{
    Bytes bytes = ByteWriter().U16(ClassIds::Collection).U32(1000).U16(ClassIds::Pointer).Done();
    bytes.resize(bytes.size() + 998); // a byte for each slot
    Inspection inspection = Inspect(bytes);
    EXPECT_EQ(inspection.tree, R"(C_Collection (22) @0
  count: 1000
  [0] C_Pointer (26) @6: reads nothing, its class id stays
  [1] to [999]: the same class id @6 again, reading nothing
1000 more bytes @6 after the object, which its loader leaves unread
)");
}

// Texts show escaped bytes and the byte read as the terminator.
TEST(Inspector, TextsShowTheirBytesAsRead)
{
    Bytes bytes = ByteWriter().U16(ClassIds::String).U32(4).U8('a').U8('"').U8(0x01).U8('z').Done();
    EXPECT_EQ(Inspect(bytes).tree,
              "C_String (13) @0 \"a\\\"\\x01\" (its last byte 0x7a is read as the terminator)\n");
}

TEST(Inspector, PrintsTheBuiltFontsPak)
{
    const Bytes bytes = ReadFileBytes(VELMORA_FONTS_PAK);
    ASSERT_FALSE(bytes.empty());
    Inspection inspection = Inspect(bytes);
    EXPECT_EQ(inspection.exit, InspectExit::Success);
    EXPECT_EQ(inspection.tree.rfind("C_Collection (22) @0\n  count: 2\n  [0] C_Font (7) @6\n"
                                    "    name: \"Arial\"\n",
                                    0),
              0u);
    EXPECT_NE(inspection.tree.find("  [1] C_Font (7) @"), std::string::npos);
    EXPECT_NE(inspection.tree.find("    name: \"MS Sans Serif\"\n"), std::string::npos);
    EXPECT_EQ(inspection.tree.find("error"), std::string::npos);
}

// The tables and the registry agree: every id the registry creates has a
// layout of that id, and only the GUI classes may be known to the tables
// alone (their code is not in every build). A class marked as reading
// nothing reads nothing, not even its id.
TEST(InspectorLayouts, AgreeWithTheRegistry)
{
    for (unsigned id = 0; id < RegistrySize; ++id) {
        SCOPED_TRACE(id);
        std::unique_ptr<C_Object> object(CreateObject(id));
        const ClassLayout* layout = RegisteredLayout(ClassId(id));
        if (object == nullptr) {
            if (layout != nullptr) {
                EXPECT_GE(id, ClassIds::LayerRect);
            }
            continue;
        }
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(object->GetClassId(), id);
        const Bytes idOnly = ByteWriter().U16(ClassId(id)).Done();
        C_Stream* reader = CreateMemoryReader(idOnly.data(), std::uint32_t(idOnly.size()));
        object->Load(reader, 0);
        EXPECT_EQ(reader->position == 0, !layout->readsClassId);
        ReleaseStream(reader);
    }
}

// A one-line object holds only scalars and other one-line objects.
TEST(InspectorLayouts, OneLineObjectsHoldOnlyOneLineParts)
{
    for (const ClassLayout* layout : AllLayouts()) {
        if (!layout->oneLine)
            continue;
        SCOPED_TRACE(layout->className);
        for (const FieldSpec& field : layout->fields) {
            EXPECT_NE(field.kind, FieldKind::CountedObjects);
            EXPECT_NE(field.kind, FieldKind::PresentObject);
            EXPECT_NE(field.kind, FieldKind::Group);
            EXPECT_NE(field.kind, FieldKind::Custom);
            if (field.kind == FieldKind::Object) {
                EXPECT_TRUE(field.layout->oneLine) << field.name;
            }
        }
    }
}

// The program: 0 for a file that loads, 1 for bad arguments or a file that
// cannot be read, 2 for a file whose load fails, with the tree on its output.
TEST(InspectorProgram, ExitCodes)
{
    EXPECT_EQ(RunInspector("").exit, InspectExit::Usage);
    EXPECT_EQ(RunInspector("a b").exit, InspectExit::Usage);
    EXPECT_EQ(RunInspector("/nonexistent/fonts.pak").exit, InspectExit::Usage);
    EXPECT_EQ(RunInspector("/").exit, InspectExit::Usage);

    ProgramRun fonts = RunInspector(VELMORA_FONTS_PAK);
    EXPECT_EQ(fonts.exit, InspectExit::Success);
    EXPECT_EQ(fonts.output.rfind("C_Collection (22) @0\n", 0), 0u);

    struct FileCase {
        Bytes bytes;
        int exit;
        const char* lastLine;
    };
    const FileCase files[] = {
        {Truncated(OneGlyphFont(), 4), InspectExit::Malformed,
         "error at offset 2: expected u32 name count of C_Font, found only 2 bytes"},
        {ByteWriter().U16(ClassIds::Widget).Done(), InspectExit::Success,
         "  the data ends at offset 2: marker to children keep their defaults"},
    };
    const std::string path = ::testing::TempDir() + "inspector_file.pak";
    for (const FileCase& file : files) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
        std::fclose(out);
        ProgramRun run = RunInspector(path);
        EXPECT_EQ(run.exit, file.exit);
        EXPECT_EQ(LastLine(run.output), file.lastLine);
    }
    std::remove(path.c_str());
}

// Only a regular file is read, and one too large for an object stream is
// refused before a byte of it is read: a device never ends, a FIFO without
// a writer would hold the open for good, a folder has no bytes.
TEST(InspectorProgram, ReadsOnlyRegularFilesWithinTheLimit)
{
    const std::string fifo = ::testing::TempDir() + "inspector_fifo_" + std::to_string(::getpid());
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = SparseFile("inspector_large.pak", (1ull << 32) + 1);
    ASSERT_FALSE(large.empty());
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/zero", "cannot open /dev/zero: not a regular file"},
        {fifo, "cannot open " + fifo + ": not a regular file"},
        {"/", "cannot open /: not a regular file"},
        {large, large + " is larger than an object stream can be (4 GiB)"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.path);
        const std::uint64_t before = BytesReadSoFar();
        FileInspection inspection = InspectPath(refused.path);
        EXPECT_LT(BytesReadSoFar() - before, 1u << 16);
        EXPECT_EQ(inspection.exit, InspectExit::Usage);
        EXPECT_EQ(inspection.errors, "velmora_inspect: " + refused.message + "\n");
        EXPECT_EQ(inspection.tree, "");
    }
    std::remove(fifo.c_str());
    std::remove(large.c_str());
}

// A file whose bytes do not fit in the memory the program may take is
// reported, not an abort. The sanitizer build cannot run under such a limit.
TEST(InspectorProgram, ReportsAFileTooLargeForItsMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#else
    const std::string large = SparseFile("inspector_3gib.pak", 3ull << 30);
    ASSERT_FALSE(large.empty());
    ProgramRun run = RunInspector(large, "ulimit -v 1048576; ", true);
    EXPECT_EQ(run.exit, InspectExit::Usage);
    EXPECT_EQ(run.output, "velmora_inspect: cannot read " + large + ": not enough memory for it\n");
    std::remove(large.c_str());
#endif
}
