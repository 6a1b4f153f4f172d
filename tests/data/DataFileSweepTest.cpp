// Sweeps of the data files the build ships: "fonts.pak", "guigfx.pak" and
// the nine widget templates, each loaded from damaged bytes into the class
// the program loads it into (a collection for the two packs, the template's
// widget class) and then used as the program uses it. Nothing may crash,
// read out of bounds, hang (every case has a time limit) or allocate
// hugely: the framework's tracked memory may grow during a load, and the
// binding and preparing after it, by no more than the load budget of the
// bytes.
//
// Prefixes (the file cut off at a length). Nearly every prefix loads: a
// collection keeps the entries it could read and reports success, and a
// widget keeps the fields it reached. Files of up to EveryPrefixBytes (the
// smaller templates) are loaded at every length from 0 to the whole. Every
// prefix of the larger ones would make the sweep quadratic (fonts.pak,
// 8.3 MB, takes about 53 ms a load in the sanitizer build: days), so
// they are cut at (see PrefixesOf):
//   - every length of their first HeadSweepBytes (the collection's header,
//     the first objects with their counts) and last TailSweepBytes;
//   - every MediumPrefixStride-th length (for fonts.pak a prime stride of
//     at least PrefixStride that makes about LargeStrideCuts cuts; primes,
//     so that the cuts fall at every alignment of the records and rows
//     between);
//   - the start of every object the inspector finds (of about
//     LargeObjectCuts evenly spread in fonts.pak, whose 55 000 objects are
//     nearly all glyphs and glyph variants), so that objects are cut off
//     just before them;
//   - every length within HeaderSweepBytes of the start of an object of a
//     class that occurs at most RareClassCount times (collections, fonts,
//     pages and their images), where the counts before it and its own ids,
//     versions, names and image header lie; fonts.pak's 27 pages and
//     their images stand for each other, every LargeRareEvery-th of them
//     is swept so.
// Every prefix is bound and prepared as the program does right after the
// load. Some are also used as after a whole load (see Flips): of a small
// file every UseStride-th and those ending at an object start; of a larger
// one the stride's, those at a rare class's start, and (of a medium one)
// those at every UseStride-th object start; and always the whole file.
// Every FileReaderEvery-th prefix of a case is also loaded through the
// file reader from a temporary file, which must agree with the memory
// reader. VELMORA_SWEEP_FULL=1 in the environment loads every prefix of
// every file and uses every prefix of the small ones. That is for a manual
// run of the test program itself (the cases' time limit is set for the
// default sweep): guigfx.pak alone takes about 20 minutes in the
// sanitizer build, fonts.pak about an hour in the plain build and many in
// the sanitizer build.
//
// Flips (single bits). Every bit of the first FlipHeaderBytes, then
// pseudo-random bits from a fixed seed: alternately anywhere in the file
// and within FlipObjectHeadBytes of a random object start, so that the
// class ids, versions, counts and sizes of every level get their share.
// Whatever each damaged file loads, whether the load succeeded or not, is
// used as after a whole load. The original is saved and used; then it is
// copied as the program copies it, destroyed, and the copy used, which
// shows in the sanitizer build anything the two share. Fonts draw the
// demo's frame (its rate read-out) and text in every font, and are the
// fonts of a desktop page of all nine templates; their clone's pages are
// drawn. GUI graphics are the graphics of that page; their clone's
// surfaces are drawn. A template is only saved; the clone built from it
// as the option buttons are goes on a desktop page, which is laid out,
// painted and fed input.
//
// Nested packs. "fonts.pak" and "guigfx.pak" with a collection inside their
// collection (holding a clone of their first entry) are loaded, used and
// copied as above, and released as the programs release their packs; the
// tracked memory must come back to what it was.
//
// Each file's prefixes and flips are split into shards, interleaved so
// that they cost alike, each a test case of its own that ctest -j runs
// beside the others. In the sanitizer build a case takes at most about
// 30 s on this machine and all of them together about 6 minutes of one
// core; the plain build is about ten times faster. A flip that leaves a
// font with a great many empty pages costs a few seconds there; the
// surfaces drawn per list are capped at SurfacesPerList for that reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/MemoryStats.h"
#include "core/Resource.h"
#include "core/Stream.h"
#include "core/String.h"
#include "demo/DemoState.h"
#include "demo/OptionControls.h"
#include "demo/RenderFrame.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/core/FileReaderLoad.h"
#include "fuzz/desktop/DesktopExercise.h"
#include "fuzz/render/SurfaceDrawing.h"
#include "gui/Form.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
#include "support/StreamBytes.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/TreePrinter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t EveryPrefixBytes = 16 * 1024;
constexpr std::size_t LargeFileBytes = 128 * 1024;
constexpr std::size_t HeadSweepBytes = 4096;
constexpr std::size_t TailSweepBytes = 256;
constexpr std::size_t RareClassCount = 16;
constexpr std::size_t HeaderSweepBytes = 16;
constexpr std::size_t LargeObjectStride = 8;
constexpr std::size_t MediumPrefixStride = 97;
constexpr std::size_t PrefixStride = 4099;
constexpr std::size_t LargeStrideCuts = 250;
constexpr std::size_t LargeObjectCuts = 500;
constexpr std::size_t LargeRareClassCount = 64;
constexpr std::size_t LargeRareEvery = 8;
constexpr std::size_t UseStride = 61;
constexpr std::uint32_t SurfacesPerList = 64;
constexpr std::size_t FileReaderEvery = 64;
constexpr std::size_t FlipHeaderBytes = 16;
constexpr std::size_t FlipObjectHeadBytes = 16;
constexpr std::uint32_t FlipSeed = 0x5EED0000u;

// How the program uses a file once it is loaded.
enum class Use { Fonts, GuiGraphics, Template };

struct DataFile {
    const char* path; // under the data folder
    const char* label; // in the test names
    Use use;
    C_Object* (*create)(); // the class the program loads the file into
    int prefixShards;
    int flips;
    int flipShards;
};

template <typename T> C_Object* Create() { return new T(); }

// The files in the order the program loads them.
const DataFile DataFiles[] = {
    {"fonts.pak", "fonts_pak", Use::Fonts, Create<C_Collection>, 8, 400, 6},
    {"guigfx.pak", "guigfx_pak", Use::GuiGraphics, Create<C_Collection>, 1, 1000, 2},
    {"widgets/form.wgt", "form_wgt", Use::Template, Create<C_Form>, 2, 1000, 1},
    {"widgets/frame.wgt", "frame_wgt", Use::Template, Create<C_Form>, 1, 1000, 1},
    {"widgets/button.wgt", "button_wgt", Use::Template, Create<C_Widget>, 1, 1000, 1},
    {"widgets/option.wgt", "option_wgt", Use::Template, Create<C_Widget>, 1, 1000, 1},
    {"widgets/checkbox.wgt", "checkbox_wgt", Use::Template, Create<C_Widget>, 1, 1000, 1},
    {"widgets/hscroll.wgt", "hscroll_wgt", Use::Template, Create<C_ScrollBar>, 1, 1000, 1},
    {"widgets/vscroll.wgt", "vscroll_wgt", Use::Template, Create<C_ScrollBar>, 1, 1000, 1},
    {"widgets/textbox.wgt", "textbox_wgt", Use::Template, Create<C_TextBox>, 1, 1000, 1},
    {"widgets/scrollspace.wgt", "scrollspace_wgt", Use::Template, Create<C_Widget>, 1, 1000, 1},
};

std::string DataPath(const char* name) { return std::string(VELMORA_DATA_DIR) + "/" + name; }

bool FullSweep()
{
    const char* full = std::getenv("VELMORA_SWEEP_FULL");
    return full != nullptr && std::string(full) == "1";
}

// Collections own only their tables: a loaded object is destroyed with
// every entry it holds, nested collections' included.
struct LoadedDeleter {
    void operator()(C_Object* object) const { DestroyLoaded(object); }
};
using ObjectPtr = std::unique_ptr<C_Object, LoadedDeleter>;

// The growth of the framework's tracked memory (collection tables, array
// and image buffers) from its making to its highest since.
class MemoryWatch {
public:
    MemoryWatch()
        : start_(MemoryStats.total)
    {
        MemoryStats.peak = MemoryStats.total;
    }
    std::uint64_t Growth() const { return MemoryStats.peak - start_; }

private:
    std::uint32_t start_;
};

// --- What the program has when it uses a damaged file: the whole other files.

C_GraphicApi& Api() { return TheDesktopScreen().api; }

// Binds every font or GUI graphic of the collection to the API with one
// binding, as the program does, and prepares them (the desktop prepares
// its graphics when it starts, the program its fonts).
void BindAndPrepare(C_Collection& resources)
{
    std::unique_ptr<ResourceBinding> binding(Api().CreateBinding());
    for (std::uint32_t i = 0; i < resources.count; ++i)
        if (auto* resource = dynamic_cast<C_Resource*>(resources.At(i)))
            resource->Bind(binding.get());
    for (std::uint32_t i = 0; i < resources.count; ++i)
        if (auto* resource = dynamic_cast<C_Resource*>(resources.At(i)))
            resource->Prepare();
}

ObjectPtr LoadWholeFile(const DataFile& file)
{
    ObjectPtr object(file.create());
    EXPECT_TRUE(LoadObjectFromFile(object.get(), DataPath(file.path).c_str())) << file.path;
    return object;
}

const DataFile& FileOfUse(Use use)
{
    return *std::find_if(std::begin(DataFiles), std::end(DataFiles),
                         [use](const DataFile& file) { return file.use == use; });
}

C_Collection* WholeCollection(Use use)
{
    // Bound resources release their device copies through the API when
    // they are destroyed: the screen must outlive them.
    TheDesktopScreen();
    static std::map<Use, ObjectPtr> loaded;
    ObjectPtr& object = loaded[use];
    if (object == nullptr) {
        object = LoadWholeFile(FileOfUse(use));
        BindAndPrepare(static_cast<C_Collection&>(*object));
    }
    return static_cast<C_Collection*>(object.get());
}

C_Collection* WholeFonts() { return WholeCollection(Use::Fonts); }
C_Collection* WholeGraphics() { return WholeCollection(Use::GuiGraphics); }

// A clone of the template as the program builds its option buttons, over
// the rectangle of the screen.
C_Widget* BuildFrom(C_Widget& widget, const C_Rect& rect)
{
    auto* built = dynamic_cast<C_Widget*>(widget.Clone());
    if (built != nullptr)
        BuildOptionButton(rect, built, C_String(OptionNames::Low), C_String("Low Velmora"));
    return built;
}

constexpr std::uint8_t SizeCorner = Anchors::SizeX | Anchors::SizeY;

// Clones of the nine whole templates in a three by three grid.
std::vector<C_Widget*> EveryTemplateBuilt()
{
    TheDesktopScreen();
    static std::vector<ObjectPtr> templates;
    if (templates.empty())
        for (const DataFile& file : DataFiles)
            if (file.use == Use::Template)
                templates.push_back(LoadWholeFile(file));
    constexpr float CellWidth = DesktopScreen::Width / 3.0f;
    constexpr float CellHeight = DesktopScreen::Height / 3.0f;
    std::vector<C_Widget*> built;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const C_Rect cell(float(i % 3) * CellWidth, float(i / 3) * CellHeight, CellWidth - 2,
                          CellHeight - 2, 0, SizeCorner, C_Vector2D());
        if (C_Widget* widget = BuildFrom(static_cast<C_Widget&>(*templates[i]), cell))
            built.push_back(widget);
    }
    return built;
}

// --- Using what a damaged file loaded.

// What the program does right after the load: binding and preparing fonts
// and GUI graphics; a template is only kept.
void UseAfterLoad(const DataFile& file, C_Object& object)
{
    if (file.use != Use::Template)
        if (auto* collection = dynamic_cast<C_Collection*>(&object))
            BindAndPrepare(*collection);
}

// The demo's frame with the fonts as its font collection (its rate
// read-out uses the first), then text in every font.
void DrawTextWithEveryFont(C_Collection& fonts)
{
    Demo.fontCollection = &fonts;
    RenderFrame(&Api());
    Demo.fontCollection = nullptr;
    C_FontType type("Arial", 10);
    const C_String text("Fps: 59.940060 Velmora");
    Api().BeginFrame();
    for (std::uint32_t i = 0; i < fonts.count; ++i)
        if (auto* font = dynamic_cast<C_Font*>(fonts.At(i)))
            Api().DrawText(&text, font, &type, C_Color(0.5f, 0, 0, 1), C_Color(0, 0, 0, 1), 1,
                           C_Vector2D(4, 20), 0, 0, 0, 0);
    Api().EndFrame();
}

void DrawEverySurfaceOf(C_Object& object, const DrawSetup& setup)
{
    Api().BeginFrame();
    DrawEverySurface(Api(), object, setup, SurfacesPerList);
    Api().EndFrame();
    Api().Present();
}

const C_Rect& TemplateScreenRect()
{
    static const C_Rect rect(4, 4, DesktopScreen::Width - 8, DesktopScreen::Height - 8, 0,
                             SizeCorner, C_Vector2D());
    return rect;
}

// The original as loaded: saved, and used where the program uses it most:
// fonts in the demo's frame and as the fonts of a page of every template,
// GUI graphics as the graphics of that page.
void UseOriginal(const DataFile& file, C_Object& object)
{
    SavedBytesOf(object);
    auto* collection = dynamic_cast<C_Collection*>(&object);
    if (collection == nullptr || file.use == Use::Template)
        return;
    if (file.use == Use::Fonts) {
        DrawTextWithEveryFont(*collection);
        ExerciseOnPage(EveryTemplateBuilt(), WholeGraphics(), collection);
    } else {
        ExerciseOnPage(EveryTemplateBuilt(), collection, WholeFonts());
    }
}

// The copy the program would make: a template built from it as the
// option buttons are, anything else cloned.
ObjectPtr CopyOf(const DataFile& file, C_Object& object)
{
    if (file.use != Use::Template)
        return ObjectPtr(object.Clone());
    auto* widget = dynamic_cast<C_Widget*>(&object);
    return ObjectPtr(widget != nullptr ? BuildFrom(*widget, TemplateScreenRect()) : nullptr);
}

// The copy, once the original is gone: a built template on a page, fonts
// and graphics bound, prepared and drawn.
void UseCopy(const DataFile& file, ObjectPtr copy, const DrawSetup& setup)
{
    if (copy == nullptr)
        return;
    if (file.use == Use::Template) {
        ExerciseOnPage({static_cast<C_Widget*>(copy.release())}, WholeGraphics(), WholeFonts());
        return;
    }
    UseAfterLoad(file, *copy);
    if (file.use == Use::Fonts)
        if (auto* fonts = dynamic_cast<C_Collection*>(copy.get()))
            DrawTextWithEveryFont(*fonts);
    DrawEverySurfaceOf(*copy, setup);
}

// Everything after the load: the original used, copied and destroyed,
// and the copy used, so that anything the two share shows.
void UseAndCopy(const DataFile& file, ObjectPtr object, const DrawSetup& setup)
{
    UseOriginal(file, *object);
    ObjectPtr copy = CopyOf(file, *object);
    object.reset();
    UseCopy(file, std::move(copy), setup);
}

struct Loaded {
    ObjectPtr object;
    bool loaded = false;
};

// Loads the bytes into a new object of the program's class and does what
// the program does right after; the tracked memory must stay within the
// load budget of the bytes meanwhile.
Loaded LoadAsTheProgram(const DataFile& file, const std::uint8_t* data, std::size_t size)
{
    MemoryWatch watch;
    Loaded result{ObjectPtr(file.create())};
    C_Stream* stream = CreateMemoryReader(data, std::uint32_t(size));
    result.loaded = result.object->Load(stream, 0);
    ReleaseStream(stream);
    UseAfterLoad(file, *result.object);
    EXPECT_LE(watch.Growth(), LoadBudgetFor(size));
    return result;
}

// --- Where to cut and where to flip.

struct ObjectStart {
    std::size_t offset;
    std::string className;
};

// The start of every object of the file, as the inspector reads it.
std::vector<ObjectStart> ObjectStarts(const Bytes& bytes)
{
    std::string tree;
    {
        TreePrinter printer(&tree);
        InspectBytes(std::span<const std::uint8_t>(bytes), printer);
    }
    static const std::regex object(R"((C_\w+) \(\d+\) @(\d+))");
    std::vector<ObjectStart> starts;
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), object);
         it != std::sregex_iterator(); ++it) {
        const std::size_t offset = std::stoul((*it)[2]);
        if (offset < bytes.size())
            starts.push_back({offset, (*it)[1]});
    }
    return starts;
}

// The smallest prime from n on: strides of prime lengths cut records and
// rows at every alignment.
std::size_t PrimeFrom(std::size_t n)
{
    for (;; ++n) {
        bool prime = n >= 2;
        for (std::size_t d = 2; prime && d * d <= n; ++d)
            prime = n % d != 0;
        if (prime)
            return n;
    }
}

void InsertRange(std::set<std::size_t>& lengths, std::size_t from, std::size_t to)
{
    for (std::size_t length = from; length <= to; ++length)
        lengths.insert(length);
}

struct Prefix {
    std::size_t length;
    bool used; // used, copied and the copy used after the load
};

// The prefixes to load, shortest first, and which of them to use. A small
// file is cut at every length, and every UseStride-th prefix (every one in
// a full sweep) and those that end at an object start are used. A larger
// one is cut at every length of its head and tail, every few lengths
// between (MediumPrefixStride; for a large file a prime stride of at least
// PrefixStride that makes about LargeStrideCuts cuts), at its objects'
// starts (of a large file every LargeObjectStride-th, or fewer so that
// about LargeObjectCuts remain), and at every length within
// HeaderSweepBytes of the starts of the rare classes (in a large file also
// every LargeRareEvery-th object of a class of at most LargeRareClassCount).
// Of those, the stride's prefixes, the rare classes' starts and (of a
// medium file) every UseStride-th start are used. The whole file is always
// used.
std::vector<Prefix> PrefixesOf(const Bytes& bytes, const std::vector<ObjectStart>& starts)
{
    const std::size_t size = bytes.size();
    const bool small = size <= EveryPrefixBytes;
    const bool large = size > LargeFileBytes;
    const std::size_t stride =
        large ? std::max(PrefixStride, PrimeFrom(size / LargeStrideCuts)) : MediumPrefixStride;
    const std::size_t objectStride =
        large ? std::max(LargeObjectStride, starts.size() / LargeObjectCuts) : 1;
    std::set<std::size_t> lengths, used;
    if (small || FullSweep()) {
        InsertRange(lengths, 0, size);
    } else {
        InsertRange(lengths, 0, std::min(size, HeadSweepBytes));
        InsertRange(lengths, size - std::min(size, TailSweepBytes), size);
        for (std::size_t length = 0; length < size; length += stride)
            lengths.insert(length);
    }
    const std::size_t useStride = small ? (FullSweep() ? 1 : UseStride) : stride;
    for (std::size_t length = 0; length <= size; length += useStride)
        used.insert(length);
    used.insert(size);
    std::map<std::string, std::size_t> classCounts, seen;
    for (const ObjectStart& start : starts)
        ++classCounts[start.className];
    auto around = [&](std::size_t offset, std::size_t reach) {
        InsertRange(lengths, offset - std::min(offset, reach), std::min(size, offset + reach));
    };
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const ObjectStart& start = starts[i];
        const std::size_t count = classCounts[start.className];
        const std::size_t nth = seen[start.className]++;
        // Of a large file's pages and their images, a few stand for all.
        const bool rare = count <= RareClassCount ||
            (large && count <= LargeRareClassCount && nth % LargeRareEvery == 0);
        if (small) {
            lengths.insert(start.offset);
            used.insert(start.offset);
            continue;
        }
        if (i % objectStride == 0)
            lengths.insert(start.offset);
        if (!large && i % UseStride == 0)
            used.insert(start.offset);
        if (rare) {
            around(start.offset, HeaderSweepBytes);
            used.insert(start.offset);
        }
    }
    std::vector<Prefix> prefixes;
    for (std::size_t length : lengths)
        prefixes.push_back({length, used.count(length) != 0});
    return prefixes;
}

// Bit positions (byte * 8 + bit) to flip, from a seed of the file's own.
std::vector<std::size_t> FlipBits(const Bytes& bytes, const std::vector<ObjectStart>& starts,
                                  std::size_t count, std::uint32_t seed)
{
    std::vector<std::size_t> bits;
    const std::size_t bitCount = bytes.size() * 8;
    for (std::size_t bit = 0; bit < std::min(bitCount, FlipHeaderBytes * 8); ++bit)
        bits.push_back(bit);
    std::mt19937 random(seed); // its raw output is the same everywhere
    while (bits.size() < count) {
        if (bits.size() % 2 == 0 || starts.empty()) {
            bits.push_back(random() % bitCount);
        } else {
            const std::size_t at = starts[random() % starts.size()].offset;
            const std::size_t byte =
                std::min(bytes.size() - 1, at + random() % FlipObjectHeadBytes);
            bits.push_back(byte * 8 + random() % 8);
        }
    }
    return bits;
}

// --- The cases.

enum class Phase { Prefixes, Flips };

struct SweepCase {
    const DataFile* file;
    Phase phase;
    int shard;
    int shards;
};

std::vector<SweepCase> Cases(Phase phase)
{
    std::vector<SweepCase> cases;
    for (const DataFile& file : DataFiles) {
        const int shards = phase == Phase::Prefixes ? file.prefixShards : file.flipShards;
        for (int shard = 0; shard < shards; ++shard)
            cases.push_back({&file, phase, shard, shards});
    }
    return cases;
}

void PrintTo(const SweepCase& c, std::ostream* out)
{
    *out << c.file->path << (c.phase == Phase::Prefixes ? " prefixes" : " flips") << ", shard "
         << c.shard + 1 << " of " << c.shards;
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info)
{
    const SweepCase& c = info.param;
    return std::string(c.file->label) + "_" + std::to_string(c.shard + 1) + "of" +
        std::to_string(c.shards);
}

// The bytes of the case's file and the starts of its objects.
class DataFileSweep : public ::testing::TestWithParam<SweepCase> {
protected:
    void SetUp() override
    {
        bytes = ReadFileBytes(DataPath(File().path));
        ASSERT_FALSE(bytes.empty()) << File().path;
        starts = ObjectStarts(bytes);
        ASSERT_FALSE(starts.empty());
        ASSERT_EQ(starts.front().offset, 0u);
    }

    const DataFile& File() const { return *GetParam().file; }
    bool InShard(std::size_t item) const
    {
        return int(item % std::size_t(GetParam().shards)) == GetParam().shard;
    }

    Bytes bytes;
    std::vector<ObjectStart> starts;
};

using DataFilePrefixes = DataFileSweep;
using DataFileFlips = DataFileSweep;

TEST_P(DataFilePrefixes, LoadCleanlyIntoTheProgramsClass)
{
    const DataFile& file = File();
    const std::vector<Prefix> prefixes = PrefixesOf(bytes, starts);
    const DrawSetup setup = SetupFrom(Settings(1, 0, 1, 0, 0).data());
    const std::size_t shards = std::size_t(GetParam().shards);
    for (std::size_t item = 0; item < prefixes.size(); ++item) {
        if (!InShard(item))
            continue;
        const std::size_t length = prefixes[item].length;
        SCOPED_TRACE(std::string(file.path) + " cut at " + std::to_string(length));
        Loaded cut = LoadAsTheProgram(file, bytes.data(), length);
        if (length < sizeof(ClassId)) {
            EXPECT_FALSE(cut.loaded);
        }
        if (length == bytes.size()) {
            EXPECT_TRUE(cut.loaded);
        }
        if (prefixes[item].used)
            UseAndCopy(file, std::move(cut.object), setup);
        if (item / shards % FileReaderEvery == 0) {
            ObjectPtr fromFile(file.create());
            ObjectPtr fromMemory(file.create());
            const ReaderLoads loads =
                LoadThroughBothReaders(*fromFile, *fromMemory, bytes.data(), length);
            ASSERT_TRUE(loads.written);
            EXPECT_TRUE(loads.Agree())
                << "file " << loads.fileLoaded << ", memory " << loads.memoryLoaded;
        }
    }
}

TEST_P(DataFileFlips, LoadAndAreUsedCleanly)
{
    const DataFile& file = File();
    const std::uint32_t seed = FlipSeed + std::uint32_t(&file - DataFiles);
    const std::vector<std::size_t> bits = FlipBits(bytes, starts, std::size_t(file.flips), seed);
    const DrawSetup setups[] = {SetupFrom(Settings(1, 0, 1, 0, 0).data()),
                                SetupFrom(Settings(1.5f, 30, 0.5f, 0, 0x10).data()),
                                SetupFrom(Settings(0.75f, -90, 1, 0x7F, 0x0F).data())};
    Bytes damaged = bytes;
    for (std::size_t item = 0; item < bits.size(); ++item) {
        if (!InShard(item))
            continue;
        const std::size_t byte = bits[item] / 8;
        const std::uint8_t mask = std::uint8_t(1u << (bits[item] % 8));
        SCOPED_TRACE(std::string(file.path) + " bit " + std::to_string(bits[item] % 8) +
                     " of byte " + std::to_string(byte));
        damaged[byte] ^= mask;
        Loaded flipped = LoadAsTheProgram(file, damaged.data(), damaged.size());
        UseAndCopy(file, std::move(flipped.object), setups[item % std::size(setups)]);
        damaged[byte] ^= mask;
    }
}

// A pack that holds a collection inside its collection, as a damaged or
// hand-made file may: the shipped "fonts.pak" and "guigfx.pak" with a
// clone of their first entry in a collection after their own entries.
// Loaded, used and copied as the program does, and released as the
// program releases its packs (what the nested collection lists included),
// they leave nothing behind.
TEST(SweepNestedPacks, AreUsedAndReleasedWhole)
{
    // What the uses share, made once beforehand.
    WholeFonts();
    WholeGraphics();
    for (C_Widget* widget : EveryTemplateBuilt())
        delete widget;
    const DrawSetup setup = SetupFrom(Settings(1, 0, 1, 0, 0).data());
    for (Use use : {Use::Fonts, Use::GuiGraphics}) {
        const DataFile& file = FileOfUse(use);
        SCOPED_TRACE(file.path);
        C_Collection pack;
        ASSERT_TRUE(LoadObjectFromFile(&pack, DataPath(file.path).c_str()));
        auto* inner = new C_Collection();
        inner->Insert(0, pack.At(0)->Clone());
        pack.Insert(pack.count, inner);
        const Bytes bytes = SavedBytesOf(pack);
        pack.DestroyNested();

        const std::uint32_t before = MemoryStats.total;
        Loaded nested = LoadAsTheProgram(file, bytes.data(), bytes.size());
        EXPECT_TRUE(nested.loaded);
        auto* loaded = dynamic_cast<C_Collection*>(nested.object.get());
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(dynamic_cast<C_Collection*>(loaded->At(loaded->count - 1)), nullptr);
        UseAndCopy(file, std::move(nested.object), setup);
        EXPECT_EQ(MemoryStats.total, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, DataFilePrefixes, ::testing::ValuesIn(Cases(Phase::Prefixes)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Sweep, DataFileFlips, ::testing::ValuesIn(Cases(Phase::Flips)), CaseName);

} // namespace
