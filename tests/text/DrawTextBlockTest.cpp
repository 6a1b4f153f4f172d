#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/Collection.h"
#include "core/Rect.h"
#include "core/String.h"
#include "platform/RenderTarget.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"
#include "render/draw/DrawTestSupport.h"
#include "render/draw/WideSamplers.h"
#include "support/StreamBytes.h"
#include "text/BitmapGlyph.h"
#include "render/TextShortcuts.h"
#include "text/DrawTextBlock.h"
#include "text/Font.h"
#include "text/FontTextCache.h"
#include "text/FontType.h"
#include "text/Glyph.h"
#include "text/GlyphDelivery.h"
#include "text/TextFormat.h"
#include "text/TextLayout.h"

namespace {

// The synthetic font: every glyph image is a block of a 128 x 128 page
// whose coverage is 255 everywhere; code c has its cell at column
// (c % 16) x 8, row (c / 16) x 8, so a drawn source rectangle tells its
// code. Its top edge lies `size` above the baseline, so a glyph drawn at
// scale 1 covers the columns from the pen and the rows from the row top.
constexpr int PageSize = 128;
constexpr int CellSize = 8;

struct VariantFields {
    std::uint16_t size = 10;
    float advance = 6;
    std::uint8_t style = 4;
    std::uint8_t tag = 0;
    float width = 4;
    float height = 6;
    std::int32_t page = 0;
};

C_BitmapGlyph* NewVariant(std::uint8_t code, const VariantFields& fields)
{
    auto* variant = new C_BitmapGlyph();
    variant->size = fields.size;
    variant->variant = fields.tag;
    variant->style = fields.style;
    variant->page = fields.page;
    const float x = float(code % 16 * CellSize), y = float(code / 16 * CellSize);
    variant->rect = C_Rect(x, y, x + fields.width, y + fields.height, 0, 0, C_Vector2D());
    variant->advance = C_Vector2D(fields.advance, 0);
    variant->origin = C_Vector2D(0, float(fields.size));
    return variant;
}

class TestFont {
public:
    // With a device copy the page draws through the blit as a bound page
    // does; without one it waits for a graphics API to prepare it.
    explicit TestFont(bool withDeviceCopy = true)
    {
        font.glyphs = new C_Collection();
        font.pages = new C_Collection();
        font.codeIndex = new C_Array();
        font.codeIndex->Resize(256 * 4, ArrayPolicy::ZeroFill);
        page = new C_Surface();
        C_Image* alpha = NewImage(PageSize, PageSize, PixelFormats::Grey8);
        std::memset(alpha->pixels, 0xFF, alpha->pixelBytes);
        page->SetChannelImage(alpha, ChannelIds::Alpha);
        if (withDeviceCopy) {
            C_Image* copy = NewImage(PageSize, PageSize, PixelFormats::Grey8);
            std::memset(copy->pixels, 0xFF, copy->pixelBytes);
            page->FindChannel(ChannelIds::Alpha)->deviceCopy = copy;
        }
        font.pages->Insert(0, page);
    }
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;

    // The standard set at size 10: letters 6 wide, "W" 10, "i" 3, the
    // space 4, "." 2, "*" 6; no glyph for tab, line feed or codes 0 to 8.
    static void AddStandard(TestFont& f, std::vector<VariantFields> variants = {VariantFields()})
    {
        auto with = [&](float advance) {
            std::vector<VariantFields> list = variants;
            for (VariantFields& v : list)
                v.advance = advance * float(v.size) / 10.0f;
            return list;
        };
        for (int c = 'a'; c <= 'z'; ++c)
            f.Add(std::uint8_t(c), with(c == 'i' ? 3 : 6));
        f.Add('W', with(10));
        f.Add(' ', with(4));
        f.Add('.', with(2));
        f.Add('*', with(6));
    }

    // Adds (or replaces in the index) the glyph of the code.
    C_Glyph* Add(std::uint8_t code, const std::vector<VariantFields>& variants)
    {
        auto* glyph = new C_Glyph();
        glyph->code = code;
        glyph->variants = new C_Collection();
        for (const VariantFields& fields : variants)
            glyph->variants->Insert(glyph->variants->count, NewVariant(code, fields));
        font.glyphs->Insert(font.glyphs->count, glyph);
        const std::uint32_t entry = font.glyphs->count;
        std::memcpy(font.codeIndex->buffer + 4 * code, &entry, sizeof entry);
        return glyph;
    }
    C_BitmapGlyph& Variant(std::uint8_t code, std::uint32_t position = 0)
    {
        return *font.FindGlyph(code)->VariantAt(position);
    }

    C_Font font;
    C_Surface* page = nullptr;
};

// One glyph as the page's draw handler saw it.
struct LoggedGlyph {
    char code;
    float left; // where the image's left edge lands
    float top;
    float width; // of the source rectangle
    DrawParams params;
    C_Rect clip;
    bool hadViewport;
};

std::vector<LoggedGlyph> glyphLog;

bool LogGlyph(C_Surface*, const C_Rect* rect, const C_Rect* viewport, const C_Rect* clip,
              const C_Vector2D& position, float, DrawParams* params)
{
    const int code = int(rect->y1) / CellSize * 16 + int(rect->x1) / CellSize;
    glyphLog.push_back({char(code), position.x - params->hotspot.x * params->scale.x,
                        position.y - params->hotspot.y * params->scale.y, rect->x2 - rect->x1,
                        *params, clip != nullptr ? *clip : C_Rect(), viewport != nullptr});
    return true;
}

// The log as "code x,y" items.
std::string Placed()
{
    std::ostringstream out;
    for (const LoggedGlyph& g : glyphLog)
        out << (out.tellp() > 0 ? " " : "") << g.code << g.left << "," << g.top;
    return out.str();
}

// One call's arguments with the defaults of these tests: a 30 x 100 box
// at the origin of a 200 x 100 target, the pen at the box's corner, a
// default format and type, white text, red selection.
struct TextCall {
    C_Rect box = AbsoluteRect(0, 0, 30, 100);
    std::string text;
    C_FontType type;
    C_TextFormat format;
    C_Vector2D position;
    std::uint8_t blockAnchor = 0;
    std::uint8_t wrapX = 0;
    std::uint8_t wrapY = 0;
    std::uint8_t layoutOnly = 0;
    TextLayout* layout = nullptr;
    C_Color colour = White;
    const C_Rect* viewport = nullptr;
    const C_Rect* clip = nullptr;

    bool Run(TestFont& font, C_Surface* target)
    {
        C_String string(text.c_str());
        return DrawTextBlock(box, &string, &font.font, &type, &format, target, colour, position,
                             blockAnchor, wrapX, wrapY, Red, layoutOnly, layout, viewport, clip);
    }
    // The same call through the internal entry, with every glyph blitted
    // on its own.
    bool RunOneBlitEach(TestFont& font, C_Surface* target)
    {
        C_String string(text.c_str());
        return DrawTextBlockWith(GlyphDelivery::OneBlitEach, box, &string, &font.font, &type,
                                 &format, target, colour, position, blockAnchor, wrapX, wrapY, Red,
                                 layoutOnly, layout, viewport, clip);
    }
};

// A layout that asks for nothing: no caret, no selection, no hit yet.
TextLayout FreshLayout()
{
    TextLayout layout;
    layout.hitPoint = C_Vector2D(-100000, -100000);
    layout.caretIndex = -1;
    layout.hitIndex = -1;
    layout.selectionStart = -1;
    layout.selectionEnd = -1;
    layout.caretX = -7;
    layout.topLineOffset = -1;
    return layout;
}

// Tests that read the glyph log: the page hands every glyph to LogGlyph.
class TextLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        glyphLog.clear();
        TestFont::AddStandard(font);
        font.page->drawHandler = &LogGlyph;
    }
    bool Run(TextCall& call) { return call.Run(font, target.surface); }

    TestFont font;
    TestTarget target{200, 100};
};

// Tests that read pixels: glyphs go through the blit into the target.
class TextPixelTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t Grey = 0xFF808080u;
    static constexpr std::uint32_t Black = 0xFF000000u;
    static constexpr std::uint32_t WhitePixel = 0xFFFFFFFFu;
    static constexpr std::uint32_t RedPixel = 0xFFFF0000u;

    void SetUp() override
    {
        TestFont::AddStandard(font);
        target.Fill(Grey);
    }
    bool Run(TextCall& call) { return call.Run(font, target.surface); }
    PixelSet PixelsOf(std::uint32_t value) const
    {
        PixelSet set;
        for (int y = 0; y < target.Colour().height; ++y)
            for (int x = 0; x < target.Colour().width; ++x)
                if (target.At(x, y) == value)
                    set.insert({x, y});
        return set;
    }

    TestFont font;
    TestTarget target{200, 100};
};

PixelSet Union(std::initializer_list<PixelSet> sets)
{
    PixelSet all;
    for (const PixelSet& s : sets)
        all.insert(s.begin(), s.end());
    return all;
}

PixelSet Minus(PixelSet set, const PixelSet& taken)
{
    for (const auto& p : taken)
        set.erase(p);
    return set;
}

// ---------------------------------------------------------------------------
// Variant choice and scale

struct VariantCase {
    const char* name;
    std::vector<VariantFields> variants; // every glyph gets these, widths 1, 2, 3 ...
    float size;
    std::uint8_t style1, style2, tag;
    bool drawn;
    float chosenWidth; // identifies the chosen position
    float scale;
};

TEST(DrawTextBlockVariantTest, TheNearestMatchingVariantIsChosenAndScaled)
{
    auto sized = [](std::uint16_t size, std::uint8_t style = 4, std::uint8_t tag = 0) {
        VariantFields v;
        v.size = size;
        v.style = style;
        v.tag = tag;
        return v;
    };
    const VariantCase cases[] = {
        {"tie keeps the earlier", {sized(8), sized(12)}, 10, 0, 0, 0, true, 1, 1.25f},
        {"closer later one replaces", {sized(11), sized(10)}, 10, 0, 0, 0, true, 2, 1.0f},
        {"other style is no candidate",
         {sized(10, 5), sized(14)},
         10,
         0,
         0,
         0,
         true,
         2,
         10.0f / 14.0f},
        {"style code 7", {sized(10), sized(10, 7)}, 10, 1, 1, 0, true, 2, 1.0f},
        {"style code 6", {sized(10, 5), sized(10, 6)}, 10, 0, 1, 0, true, 2, 1.0f},
        {"variant tag must match", {sized(10), sized(20, 4, 10)}, 10, 0, 0, 10, true, 2, 0.5f},
        {"no candidate", {sized(10, 5)}, 10, 0, 0, 0, false, 0, 0},
        {"size 0 cannot be scaled", {sized(0), sized(20)}, 10, 0, 0, 0, true, 2, 0.5f},
        {"only size 0", {sized(0)}, 0, 0, 0, 0, false, 0, 0},
        {"requested size far from all", {sized(10)}, 70000, 0, 0, 0, false, 0, 0},
        {"requested size NaN", {sized(10)}, std::nanf(""), 0, 0, 0, false, 0, 0},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        glyphLog.clear();
        TestFont font;
        std::vector<VariantFields> variants = c.variants;
        for (std::size_t p = 0; p < variants.size(); ++p)
            variants[p].width = float(p + 1);
        font.Add('a', variants);
        font.page->drawHandler = &LogGlyph;
        TestTarget target(200, 100);
        TextCall call;
        call.box = AbsoluteRect(0, 0, 200, 100);
        call.text = "a";
        call.type.size = c.size;
        call.type.style1 = c.style1;
        call.type.style2 = c.style2;
        call.type.variant = c.tag;
        EXPECT_EQ(call.Run(font, target.surface), c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(glyphLog.empty());
            continue;
        }
        ASSERT_EQ(glyphLog.size(), 1u);
        EXPECT_EQ(glyphLog[0].width, c.chosenWidth);
        EXPECT_FLOAT_EQ(glyphLog[0].params.scale.x, c.scale);
        EXPECT_FLOAT_EQ(glyphLog[0].params.scale.y, c.scale);
    }
}

TEST_F(TextLogTest, AdvancesScaleWithTheVariantAndLinesAreOneAndAHalfSizesPlusOne)
{
    // A size-20 variant drawn at size 10: scale 0.5, advance 12 becomes 6;
    // size 10 gives a line height of 16.
    TestFont big;
    VariantFields v;
    v.size = 20;
    v.width = 8;
    v.height = 12;
    TestFont::AddStandard(big, {v});
    big.page->drawHandler = &LogGlyph;
    EXPECT_EQ(big.Variant('a').advance.x, 12);
    TextCall call;
    call.text = "ab\nc";
    call.format.multiLine = 1;
    ASSERT_TRUE(call.Run(big, target.surface));
    EXPECT_EQ(Placed(), "a0,0 b6,0 c0,16");
    EXPECT_FLOAT_EQ(glyphLog[0].params.scale.x, 0.5f);

    // Advances are truncated after scaling: 6 x 1.25 = 7.5 gives 7.
    glyphLog.clear();
    TestFont small;
    v.size = 8;
    TestFont::AddStandard(small, {v});
    small.Variant('a').advance.x = 6;
    small.page->drawHandler = &LogGlyph;
    call.text = "ab";
    call.type.size = 10;
    ASSERT_TRUE(call.Run(small, target.surface));
    ASSERT_EQ(glyphLog.size(), 2u);
    EXPECT_FLOAT_EQ(glyphLog[1].left - glyphLog[0].left, 7.0f);
}

// The reference character picks the variant for the whole text. In this
// font "x", "k" and "*" list a first variant of another style, so with one
// of them as reference every character takes the second variant (size 20,
// advances 30 at scale 0.5: 15); otherwise the first (size 10, advance 6,
// the space 4). The measured width tells which.
TEST(DrawTextBlockReferenceTest, TheReferenceCharacterChoosesTheVariant)
{
    TestFont font;
    VariantFields small, large;
    large.size = 20;
    large.advance = 30;
    VariantFields otherStyle = small;
    otherStyle.style = 5;
    for (int c = 'a'; c <= 'z'; ++c)
        if (c != 'q' && c != 'z')
            font.Add(std::uint8_t(c),
                     c == 'x' || c == 'k' ? std::vector{otherStyle, large}
                                          : std::vector{small, large});
    VariantFields space = small;
    space.advance = 4;
    font.Add(' ', {space, large});
    font.Add('*', {otherStyle, large});
    font.Add('z', {}); // a glyph without variants
    TestTarget target(200, 100);

    struct Case {
        const char* text;
        std::uint8_t password;
        bool result;
        std::int32_t width;
    };
    const Case cases[] = {
        {"ab", 0, true, 12},       {"  x", 0, true, 45}, // the first character from 33 to 127
        {"   ", 0, true, 12}, // none qualifies: the last character
        {"\x01\x02 ", 0, true, 4}, // the last one is the space
        {"", 0, true, 0}, // "k"
        {"ab", 1, true, 30}, // "*", and the text is drawn as stars
        {"  q", 0, false, -1}, // the reference has no glyph
        {"z", 0, false, -1}, // its glyph has no variants
        {"\x01", 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout layout = FreshLayout();
        layout.measureFlag = 1;
        layout.measuredSize = C_Size(-1, -1);
        TextCall call;
        call.box = AbsoluteRect(0, 0, 200, 100);
        call.text = c.text;
        call.format.password = c.password;
        call.layout = &layout;
        EXPECT_EQ(call.Run(font, target.surface), c.result);
        EXPECT_EQ(layout.measuredSize.width, c.width);
    }

    // An empty text needs "k" even when other characters have glyphs.
    std::memset(font.font.codeIndex->buffer + 4 * 'k', 0, 4);
    TextCall empty;
    EXPECT_FALSE(empty.Run(font, target.surface));
}

// ---------------------------------------------------------------------------
// Line breaking, alignment, ellipsis, tabs, password and line feeds

struct BreakCase {
    const char* name;
    const char* text;
    std::uint8_t align;
    std::uint8_t ellipsis;
    float width;
    float height;
    const char* placed;
    std::uint8_t multiLine = 0;
    std::uint8_t password = 0;
};

TEST_F(TextLogTest, LinesBreakAndAlignAsTheFormatSays)
{
    using namespace TextAlign;
    const BreakCase cases[] = {
        {"single line never wraps; glyphs from the box's right edge on are not drawn", "abcdefgh",
         SingleLine, 0, 30, 100, "a0,0 b6,0 c12,0 d18,0 e24,0"},
        {"left: breaks after the space", "abc def", Left, 0, 30, 100,
         "a0,0 b6,0 c12,0 d0,16 e6,16 f12,16"},
        {"left: a long word breaks at the character that passes the limit", "abcdefgh", Left, 0, 30,
         100, "a0,0 b6,0 c12,0 d18,0 e0,16 f6,16 g12,16 h18,16"},
        {"left: a first character that alone passes stays, also at a word start", "a bc", Left, 0,
         5, 100, "a0,0 b0,32 c0,48"},
        {"right: the end x lands on the limit", "ab", Right, 0, 30, 100, "a18,0 b24,0"},
        {"right: a line that ended at a space ends at its last word", "abc def", Right, 0, 30, 100,
         "a12,0 b18,0 c24,0 d12,16 e18,16 f24,16"},
        {"centred: half the shift", "ab", Centre, 0, 30, 100, "a9,0 b15,0"},
        {"justified: spaces spread, the last line is not", "ab cd ef gh", Justify, 0, 30, 100,
         "a0,0 b6,0 c18,0 d24,0 e0,16 f6,16 g16,16 h22,16"},
        {"justified: one word and its space keep plain advances", "abcd efgh", Justify, 0, 26, 100,
         "a0,0 b6,0 c12,0 d18,0 e0,16 f6,16 g12,16 h18,16"},
        {"ellipsis on a single line: the dots end before the limit", "abcdefgh", SingleLine, 1, 30,
         100, "a0,0 b6,0 c12,0 .18,0 .20,0 .22,0"},
        {"ellipsis on the last row of a wrapped text", "abc def", Left, 1, 30, 20,
         "a0,0 b6,0 c12,0 .22,0 .24,0 .26,0"},
        {"ellipsis of a right-aligned row: the dots end on the limit", "abc def", Right, 1, 30, 20,
         "a2,0 b8,0 c14,0 .24,0 .26,0 .28,0"},
        {"ellipsis with room for more rows wraps instead", "abc def", Left, 1, 30, 100,
         "a0,0 b6,0 c12,0 d0,16 e6,16 f12,16"},
        {"line feed with multiLine", "ab\ncd", SingleLine, 0, 30, 100, "a0,0 b6,0 c0,16 d6,16", 1},
        {"line feed without multiLine is measured by its advance, 0", "ab\ncd", SingleLine, 0, 30,
         100, "a0,0 b6,0 c12,0 d18,0"},
        {"tab at the start: 48", "\tx", SingleLine, 0, 200, 100, "x48,0"},
        {"tab after 10: 38", "W\tx", SingleLine, 0, 200, 100, "W0,0 x48,0"},
        {"tab after 47: 1", "WWWW i\tx", SingleLine, 0, 200, 100,
         "W0,0 W10,0 W20,0 W30,0 i44,0 x48,0"},
        {"tab after 50: 45", "WWWWW\tx", SingleLine, 0, 200, 100,
         "W0,0 W10,0 W20,0 W30,0 W40,0 x95,0"},
        {"password: stars, the tab stays", "ab\tc", SingleLine, 0, 200, 100, "*0,0 *6,0 *48,0", 0,
         1},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        glyphLog.clear();
        TextCall call;
        call.box = AbsoluteRect(0, 0, c.width, c.height);
        call.text = c.text;
        call.format.align = c.align;
        call.format.ellipsis = c.ellipsis;
        call.format.multiLine = c.multiLine;
        call.format.password = c.password;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(Placed(), c.placed);
    }
}

TEST_F(TextLogTest, TheLineOffsetMovesGlyphRowsButNotTheDots)
{
    TextCall call;
    call.text = "abcdefgh";
    call.format.lineOffset = 3;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(Placed(), "a0,3 b6,3 c12,3 .18,0 .20,0 .22,0");
}

TEST_F(TextLogTest, AFullStopWithoutTheVariantGivesNoDotsAndNoEllipsisWidth)
{
    // "." exists but lacks the chosen variant: nothing is reserved and
    // nothing drawn for the dots, so the line is cut at the limit itself.
    std::memset(font.font.codeIndex->buffer + 4 * '.', 0, 4);
    font.Add('.', {});
    TextLayout layout = FreshLayout();
    layout.measureFlag = 1;
    TextCall call;
    call.text = "abcdefgh";
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(Placed(), "a0,0 b6,0 c12,0 d18,0");
    EXPECT_EQ(layout.measuredSize.width, 24);

    // Without any "." the same holds.
    glyphLog.clear();
    std::memset(font.font.codeIndex->buffer + 4 * '.', 0, 4);
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(Placed(), "a0,0 b6,0 c12,0 d18,0");
}

struct AnchorCase {
    std::uint8_t blockAnchor;
    const char* placed;
};

TEST_F(TextLogTest, TheBlockAnchorPlacesTheMeasuredBlockOnThePen)
{
    // Two lines of 12 pixels: W = 12, H = 32.
    const AnchorCase cases[] = {
        {0x00, "a100,50 b106,50 c100,66 d106,66"},
        {0x22, "a94,34 b100,34 c94,50 d100,50"},
        {0x11, "a88,18 b94,18 c88,34 d94,34"},
        {0x33, "a100,50 b106,50 c100,66 d106,66"}, // other nibbles do nothing
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(int(c.blockAnchor));
        glyphLog.clear();
        TextCall call;
        call.box = AbsoluteRect(0, 0, 200, 100);
        call.position = C_Vector2D(100, 50);
        call.text = "ab\ncd";
        call.format.multiLine = 1;
        call.blockAnchor = c.blockAnchor;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(Placed(), c.placed);
    }
}

struct MeasureCase {
    const char* name;
    const char* text;
    std::uint8_t align;
    std::uint8_t ellipsis;
    std::int32_t width;
    std::int32_t height;
};

TEST_F(TextLogTest, TheMeasuredWidthCoversTheWidestLineAsDrawn)
{
    using namespace TextAlign;
    const MeasureCase cases[] = {
        {"left", "ab", Left, 0, 12, 16},
        {"right-aligned lines reach the limit", "ab", Right, 0, 30, 16},
        {"centred lines reach half way past their shift", "ab", Centre, 0, 21, 16},
        {"justified lines count their gaps", "ab cd ef gh", Justify, 0, 36, 32},
        {"a cut line counts its dots", "abcdefgh", SingleLine, 1, 24, 16},
        {"a tab counts by the tab rule", "W\tx", SingleLine, 0, 54, 16},
        {"every line feed ends a measured line", "a\nb\nc", SingleLine, 0, 6, 48},
        {"an empty text is one line", "", Left, 0, 0, 16},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout layout = FreshLayout();
        layout.measureFlag = 1;
        TextCall call;
        call.text = c.text;
        call.format.align = c.align;
        call.format.ellipsis = c.ellipsis;
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(layout.measuredSize.width, c.width);
        EXPECT_EQ(layout.measuredSize.height, c.height);
        EXPECT_EQ(layout.boxSize.width, 30);
        EXPECT_EQ(layout.boxSize.height, 100);
    }
    // Without a reason to measure the sizes are 0.
    TextLayout layout = FreshLayout();
    TextCall call;
    call.text = "ab";
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(layout.measuredSize.width, 0);
    EXPECT_EQ(layout.measuredSize.height, 0);
}

TEST_F(TextLogTest, WrapAroundFoldsGlyphPositionsIntoTheMeasuredBlock)
{
    // W = 18, H = 16: the pen at x 10 puts "a" at 10, "b" at 16 -> 16,
    // "c" at 22 -> 22 - 18 = 4; y 20 folds to 20 - 16 = 4.
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.position = C_Vector2D(10, 20);
    call.text = "abc";
    call.wrapX = 1;
    call.wrapY = 1;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(Placed(), "a10,4 b16,4 c4,4");
}

// ---------------------------------------------------------------------------
// Glyph parameters, the clip area and the hook

TEST_F(TextLogTest, GlyphsAreTintedWithTheTextColourAndClippedToTheBox)
{
    const C_Rect viewport = AbsoluteRect(10, 10, 150, 90);
    const C_Rect clip = AbsoluteRect(0, 0, 100, 45);
    TextCall call;
    call.box = C_Rect(0, 0, 50, 40, 0, 0, C_Vector2D()); // relative to the viewport
    call.viewport = &viewport;
    call.clip = &clip;
    call.colour = C_Color(0.2f, 0.4f, 0.6f, 0.5f);
    call.text = "ab";
    ASSERT_TRUE(Run(call));
    ASSERT_EQ(glyphLog.size(), 2u);
    EXPECT_EQ(Placed(), "a10,10 b16,10");
    const LoggedGlyph& a = glyphLog[0];
    EXPECT_FALSE(a.hadViewport);
    EXPECT_EQ(a.clip.x1, 10);
    EXPECT_EQ(a.clip.y1, 10);
    EXPECT_EQ(a.clip.x2, 60);
    EXPECT_EQ(a.clip.y2, 45);
    EXPECT_EQ(a.params.tintColour.blue, 0.6f);
    EXPECT_EQ(a.params.tintColour.alpha, 0.5f);
    EXPECT_EQ(a.params.opacity, 0.5f);
    EXPECT_EQ(a.params.tintEnabled, 0);
    EXPECT_EQ(a.params.hotspot.x, 2);
    EXPECT_EQ(a.params.hotspot.y, 3);
    EXPECT_EQ(a.params.hotspot.anchor, 0);
    EXPECT_EQ(a.params.angle, 0);
    EXPECT_EQ(a.params.filter, 0u);
}

GlyphPlacement TurnAndShift(const GlyphPlacement& placement)
{
    GlyphPlacement moved = placement;
    moved.position.x += 100;
    moved.position.y += 0.25f; // shows that y came in truncated
    moved.angle = placement.angle + 30;
    return moved;
}

TEST_F(TextLogTest, TheGlyphHookPlacesEachGlyphAndItsAngleIsSetBack)
{
    VariantFields half;
    half.size = 20;
    TestFont scaled;
    TestFont::AddStandard(scaled, {half}); // s = 0.5: the y position has a fraction
    scaled.page->drawHandler = &LogGlyph;
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.format.glyphHook = &TurnAndShift;
    call.text = "ab";
    ASSERT_TRUE(call.Run(scaled, target.surface));
    ASSERT_EQ(glyphLog.size(), 2u);
    // Unhooked, "a" sits at y = 0 + 10 + 0.5 x (3 - 20) = 1.5 before the
    // blit's hotspot offset of 1.5; the hook sees trunc(1.5) = 1.
    EXPECT_EQ(glyphLog[0].left, 100);
    EXPECT_EQ(glyphLog[0].top, 1 + 0.25f - 1.5f);
    EXPECT_EQ(glyphLog[1].left, 106);
    EXPECT_EQ(glyphLog[0].params.angle, 30);
    EXPECT_EQ(glyphLog[1].params.angle, 30);
}

// ---------------------------------------------------------------------------
// Hit test, caret, selection and the layout record

struct HitCase {
    const char* name;
    const char* text;
    std::uint8_t align;
    float width;
    float px, py;
    std::int32_t hit;
    float caretX;
    float caretTop;
    std::uint8_t multiLine = 0;
};

TEST_F(TextLogTest, TheHitTestFindsTheCharacterUnderThePoint)
{
    using namespace TextAlign;
    const HitCase cases[] = {
        {"left half of the third character", "abcdef", SingleLine, 200, 13, 5, 2, 12, 0},
        {"right half of the third character", "abcdef", SingleLine, 200, 16, 5, 3, 18, 0},
        {"left of the line", "abcdef", SingleLine, 200, -5, 5, 0, 0, 0},
        {"right of the text's last character", "abcdef", SingleLine, 200, 100, 5, 6, 36, 0},
        {"below every row", "abcdef", SingleLine, 200, 13, 50, -1, -7, 0},
        {"right of a wrapped line: its last index", "abc def", Left, 30, 100, 5, 3, 22, 0},
        {"right of the last line", "abc def", Left, 30, 100, 20, 7, 18, 16},
        {"left of the second line", "abc def", Left, 30, -5, 20, 4, 0, 16},
        {"right half of a tab", "a\tb", SingleLine, 200, 30, 5, 2, 48, 0},
        {"justified: the space is as wide as its gap", "ab cd ef gh", Justify, 30, 15, 5, 3, 18, 0},
        {"justified: one word and its space", "abcd efgh", Justify, 26, 100, 5, 4, 28, 0},
        {"no width computed yet: 0", "\x01\na", SingleLine, 200, 10, 5, 1, 0, 0, 1},
        {"an empty text hits its start", "", SingleLine, 200, 10, 5, 0, 0, 0},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout layout = FreshLayout();
        layout.hitPoint = C_Vector2D(c.px, c.py);
        TextCall call;
        call.box = AbsoluteRect(0, 0, c.width, 100);
        call.text = c.text;
        call.format.align = c.align;
        call.format.ellipsis = 0;
        call.format.multiLine = c.multiLine;
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(layout.hitIndex, c.hit);
        EXPECT_EQ(layout.caretX, c.caretX);
        if (c.hit >= 0) {
            EXPECT_EQ(layout.caretTop, c.caretTop);
            EXPECT_EQ(layout.caretBottom, c.caretTop + 16);
        }
    }
}

TEST_F(TextPixelTest, GlyphsAreDrawnInTheTextColourAtThePen)
{
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.position = C_Vector2D(10, 20);
    call.text = "ab c";
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(
        PixelsOf(WhitePixel),
        Union({BoxPixels(10, 20, 14, 26), BoxPixels(16, 20, 20, 26), BoxPixels(26, 20, 30, 26)}));
    EXPECT_EQ(PixelsOf(Grey).size(), 200u * 100u - 3 * 24);
}

struct CaretCase {
    std::int32_t caretIndex;
    int caretColumn; // -1: no caret
    float caretX;
};

TEST_F(TextPixelTest, TheCaretIsAOnePixelBlackBarBeforeItsCharacter)
{
    // "abc" at (10, 20); the bar runs from 20 - 2 to trunc(20 + 16 / 1.1):
    // rows 18 to 33.
    const CaretCase cases[] = {{0, 10, 10}, {1, 16, 16}, {3, 28, 28}, {-1, -1, -7}, {7, -1, -7}};
    for (const CaretCase& c : cases) {
        SCOPED_TRACE(c.caretIndex);
        target.Fill(Grey);
        TextLayout layout = FreshLayout();
        layout.caretIndex = c.caretIndex;
        TextCall call;
        call.box = AbsoluteRect(0, 0, 200, 100);
        call.position = C_Vector2D(10, 20);
        call.text = "abc";
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(PixelsOf(Black),
                  c.caretColumn < 0 ? PixelSet()
                                    : BoxPixels(c.caretColumn, 18, c.caretColumn + 1, 34));
        EXPECT_EQ(layout.caretX, c.caretX);
        if (c.caretColumn >= 0) {
            EXPECT_EQ(layout.caretTop, 20);
            EXPECT_EQ(layout.caretBottom, 36);
        }
    }
}

TEST_F(TextPixelTest, TheCaretOfAnEmptyTextStandsAtThePen)
{
    TextLayout layout = FreshLayout();
    layout.caretIndex = 0;
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.position = C_Vector2D(10, 20);
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(PixelsOf(Black), BoxPixels(10, 18, 11, 34));
}

struct SelectionCase {
    const char* name;
    std::int32_t start, end;
    int left, right; // red columns before the glyphs cover theirs
};

TEST_F(TextPixelTest, SelectionRunsAreFilledBehindTheGlyphs)
{
    // "abc d" at (10, 20): a 10, b 16, c 22, space 28, d 32. A run covers
    // rows trunc(20 - 16 / 7) = 17 to 17 + trunc(16 / 1.2 + 16 / 7) - 1 = 31.
    const SelectionCase cases[] = {
        {"from b up to the space", 1, 3, 16, 28},
        {"a run of one last character covers it", 4, 9, 32, 38},
        {"an empty selection fills nothing", 2, 2, 0, 0},
    };
    const PixelSet glyphs = Union({BoxPixels(10, 20, 14, 26), BoxPixels(16, 20, 20, 26),
                                   BoxPixels(22, 20, 26, 26), BoxPixels(32, 20, 36, 26)});
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        target.Fill(Grey);
        TextLayout layout = FreshLayout();
        layout.selectionStart = c.start;
        layout.selectionEnd = c.end;
        TextCall call;
        call.box = AbsoluteRect(0, 0, 200, 100);
        call.position = C_Vector2D(10, 20);
        call.text = "abc d";
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(PixelsOf(RedPixel), Minus(BoxPixels(c.left, 17, c.right, 32), glyphs));
        EXPECT_EQ(PixelsOf(WhitePixel), glyphs);
    }
}

TEST_F(TextPixelTest, ASelectionRunContinuesOnEveryLineItReaches)
{
    // "abc def" wrapped at 30 at the box's corner: the selection from "b"
    // up to "e" is filled on line 1 up to its last character (the space at
    // 18, rows 0 to 12 within the box) and opens line 2 at "d" (rows 13 to
    // 27, up to "e" at 6).
    TextLayout layout = FreshLayout();
    layout.selectionStart = 1;
    layout.selectionEnd = 5;
    TextCall call;
    call.text = "abc def";
    call.format.align = TextAlign::Left;
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    const PixelSet glyphs =
        Union({BoxPixels(0, 0, 4, 6), BoxPixels(6, 0, 10, 6), BoxPixels(12, 0, 16, 6),
               BoxPixels(0, 16, 4, 22), BoxPixels(6, 16, 10, 22), BoxPixels(12, 16, 16, 22)});
    EXPECT_EQ(PixelsOf(RedPixel),
              Minus(Union({BoxPixels(6, 0, 18, 13), BoxPixels(0, 13, 6, 28)}), glyphs));

    // Scrolled so that line 1 lies above the box: the run still opens
    // there and line 2 shows it.
    target.Fill(Grey);
    layout = FreshLayout();
    layout.selectionStart = 1;
    layout.selectionEnd = 5;
    call.box = AbsoluteRect(0, 40, 30, 100);
    call.position = C_Vector2D(0, -24); // line 1 at 16 (< 40 - 16), line 2 at 32
    ASSERT_TRUE(Run(call));
    // Line 2's run covers rows 29 to 43, cut at the box's top; its glyphs
    // lie above the box.
    EXPECT_EQ(PixelsOf(RedPixel), BoxPixels(0, 40, 6, 44));
}

// One rectangle as the target's fill handler saw it: 'S' for the selection
// colour, 'C' for the caret's black.
struct LoggedFill {
    char kind;
    float x1, y1, x2, y2;
    bool operator==(const LoggedFill&) const = default;
};

std::vector<LoggedFill> fillLog;

bool LogFill(const C_Rect& rect, const C_Color& colour, const C_Rect*, const C_Rect*, std::uint8_t,
             float, std::uint32_t)
{
    fillLog.push_back({colour.red == 1 ? 'S' : 'C', rect.x1, rect.y1, rect.x2, rect.y2});
    return true;
}

std::ostream& operator<<(std::ostream& out, const LoggedFill& f)
{
    return out << f.kind << "[" << f.x1 << ", " << f.y1 << ", " << f.x2 << ", " << f.y2 << "]";
}

struct AboveBoxCase {
    const char* name;
    std::int32_t selectionStart, selectionEnd, caretIndex;
    float boxLeft;
    float lineOffset;
    std::vector<LoggedFill> fills;
};

// "abc def" wrapped at 30 in a box from y 40, the pen 24 above it: line 1
// ("abc ", top 16) lies above the box (16 < 40 - 16), line 2 ("def", top
// 32) does not. Only line 1's last character is laid out, at the line's
// start: it hands the fill no selection and no caret, whatever the clip
// hides, while a selection that starts on it still opens line 2's run.
// A run covers the row from top - 16 / 7 to top + 16 / 1.2.
TEST_F(TextLogTest, ALineAboveTheBoxFillsNoSelectionOrCaret)
{
    auto run = [](float left, float right, float top) {
        return LoggedFill{'S', left, top - 16 / 7.0f, right, top + 16 / 1.2f};
    };
    const AboveBoxCase cases[] = {
        {"a selection from b to e", 1, 5, -1, 0, 0, {run(0, 6, 32)}},
        {"a selection from c with no end", 2, -1, -1, 0, 0, {run(0, 12, 32)}},
        {"the box right of the target's left edge", 2, -1, -1, 50, 0, {run(50, 62, 32)}},
        {"the box past the target's left edge", 2, -1, -1, -20, 0, {run(-20, -8, 32)}},
        {"a line offset that brings line 1 into the box", 1, 5, -1, 0, 20, {run(0, 6, 52)}},
        {"the caret on line 1's last character", -1, -1, 3, 0, 20, {}},
    };
    target.surface->fillHandler = &LogFill;
    for (const AboveBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        fillLog.clear();
        TextLayout layout = FreshLayout();
        layout.selectionStart = c.selectionStart;
        layout.selectionEnd = c.selectionEnd;
        layout.caretIndex = c.caretIndex;
        TextCall call;
        call.text = "abc def";
        call.box = AbsoluteRect(c.boxLeft, 40, c.boxLeft + 30, 100);
        call.position = C_Vector2D(0, -24);
        call.format.align = TextAlign::Left;
        call.format.lineOffset = c.lineOffset;
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(fillLog, c.fills);
        if (c.caretIndex >= 0) {
            // The caret is still placed (at the line's start), so the
            // owner is asked to scroll it into the box.
            EXPECT_EQ(layout.caretX, c.boxLeft);
            EXPECT_EQ(layout.scrollAdjustment.y, 16);
        }
    }
    target.surface->fillHandler = nullptr;
}

// Glyphs drawn in runs give the pixels of one blit a glyph: over a page
// whose coverage runs through 0, 255 and values between, at scales 1 and
// above and below it, translucent, clipped, with selection and caret fills
// between the glyphs, and past a run's capacity.
TEST_F(TextPixelTest, BatchedGlyphsGiveThePixelsOfOneBlitAGlyph)
{
    C_Image* coverage = font.page->FindChannel(ChannelIds::Alpha)->deviceCopy;
    for (int y = 0; y < PageSize; ++y)
        for (int x = 0; x < PageSize; ++x)
            SetPixel(*coverage, x, y, std::uint32_t((x * 29 + y * 13) % 256));
    struct BatchCase {
        const char* name;
        std::function<void(TextCall&, TextLayout&)> set;
    };
    const std::string many(150, 'w');
    const BatchCase cases[] = {
        {"plain", [](TextCall&, TextLayout&) {}},
        {"enlarged", [](TextCall& c, TextLayout&) { c.type.size = 17; }},
        {"reduced", [](TextCall& c, TextLayout&) { c.type.size = 7; }},
        {"translucent",
         [](TextCall& c, TextLayout&) { c.colour = C_Color(0.3f, 0.9f, 0.5f, 0.6f); }},
        {"clipped", [](TextCall& c, TextLayout&) { c.box = AbsoluteRect(12, 18, 45, 27); }},
        {"selection and caret",
         [](TextCall& c, TextLayout& l) {
             l.selectionStart = 2;
             l.selectionEnd = 9;
             l.caretIndex = 5;
             c.layout = &l;
         }},
        {"wrapped past a run",
         [&many](TextCall& c, TextLayout&) {
             c.text = many;
             c.box = AbsoluteRect(0, 0, 200, 100);
             c.wrapX = 1;
         }},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> drawn[2];
        for (int batched = 0; batched < 2; ++batched) {
            target.Fill(Grey);
            TextLayout layout = FreshLayout();
            TextCall call;
            call.box = AbsoluteRect(0, 0, 200, 100);
            call.position = C_Vector2D(10.5f, 20.25f);
            call.text = "abc defi W.* xyz";
            c.set(call, layout);
            EXPECT_TRUE(batched != 0 ? Run(call) : call.RunOneBlitEach(font, target.surface));
            for (int y = 0; y < target.Colour().height; ++y)
                for (int x = 0; x < target.Colour().width; ++x)
                    drawn[batched].push_back(target.At(x, y));
        }
        EXPECT_EQ(drawn[1], drawn[0]);
    }
}

// The glyph blit that draws unscaled glyphs straight from the page gives
// the pixels of the scalar routines, in every case it takes and every case
// it leaves to the transformed drawing: glyphs of 1 to 40 pixels across
// (one step of 8 or 16 pixels, and more), cut by each edge of the box and
// of the target, a clip and a viewport, opacities below, at and above 1,
// selection and caret fills between the glyphs, a page with a key colour
// of its own, 32-bit frames in every byte order, a frame with a coverage
// image and frames that are not drawn. The page's coverage holds 0, 255
// and the values between, whole rows of each included.
TEST(DrawTextBlockGlyphBlitTest, UnscaledGlyphsGiveThePixelsOfTheScalarRoutines)
{
    struct BlitCase {
        const char* name;
        std::function<void(TextCall&, TextLayout&, TestFont&)> set;
        PixelFormat format = PixelFormats::Argb8888;
        bool coverageImage = false;
    };
    const C_Rect viewport = AbsoluteRect(7, 5, 150, 90);
    const C_Rect clip = AbsoluteRect(15, 21, 120, 33);
    auto box = [](float x1, float y1, float x2, float y2) {
        return [=](TextCall& c, TextLayout&, TestFont&) { c.box = AbsoluteRect(x1, y1, x2, y2); };
    };
    const BlitCase cases[] = {
        {"plain", [](TextCall&, TextLayout&, TestFont&) {}},
        {"cut by the box's left edge", box(13.5f, 0, 200, 100)},
        {"cut by the box's top edge", box(0, 23, 200, 100)},
        {"cut by the box's right edge", box(0, 0, 47.5f, 100)},
        {"cut by the box's bottom edge", box(0, 0, 200, 24.75f)},
        {"cut by the target's edges",
         [](TextCall& c, TextLayout&, TestFont&) {
             c.box = AbsoluteRect(-30, -30, 400, 400);
             c.position = C_Vector2D(-13.5f, -3.25f);
             c.format.align = TextAlign::Left;
             c.text = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
         }},
        {"a clip and a viewport",
         [&](TextCall& c, TextLayout&, TestFont&) {
             c.viewport = &viewport;
             c.clip = &clip;
         }},
        {"translucent",
         [](TextCall& c, TextLayout&, TestFont&) { c.colour = C_Color(0.3f, 0.9f, 0.5f, 0.6f); }},
        {"an opacity above 1",
         [](TextCall& c, TextLayout&, TestFont&) { c.colour = C_Color(0.3f, 0.9f, 0.5f, 1.5f); }},
        {"a negative opacity",
         [](TextCall& c, TextLayout&, TestFont&) { c.colour = C_Color(0.3f, 0.9f, 0.5f, -1); }},
        {"an opacity of 0",
         [](TextCall& c, TextLayout&, TestFont&) { c.colour = C_Color(0.3f, 0.9f, 0.5f, 0); }},
        {"selection and caret",
         [](TextCall& c, TextLayout& l, TestFont&) {
             l.selectionStart = 2;
             l.selectionEnd = 9;
             l.caretIndex = 5;
             c.layout = &l;
         }},
        {"a page with a key colour",
         [](TextCall&, TextLayout&, TestFont& f) { f.page->colour = new C_Color(1, 1, 1, 1); }},
        {"a frame in the red-first byte order", {}, PixelFormats::Rgba8888},
        {"a frame in the other byte orders", {}, 38},
        {"a frame in the last byte order", {}, 39},
        {"a frame with a coverage image", {}, PixelFormats::Argb8888, true},
        {"a frame of 16-bit pixels", {}, 17},
        {"a frame of one 32-bit channel", {}, 9},
    };
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> drawn[2];
        std::vector<std::uint8_t> covered[2];
        for (int blit = 0; blit < 2; ++blit) {
            TestFont font;
            const float widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 24, 40};
            std::vector<VariantFields> variants(1);
            for (int code = 'a'; code <= 'z'; ++code) {
                variants[0].width = widths[code % 10];
                variants[0].height = float(4 + code % 9);
                variants[0].advance = float(code % 7 + 2);
                font.Add(std::uint8_t(code), variants);
            }
            variants[0].width = 4;
            variants[0].advance = 4;
            font.Add(' ', variants);
            C_Image* coverage = font.page->FindChannel(ChannelIds::Alpha)->deviceCopy;
            for (int y = 0; y < PageSize; ++y)
                for (int x = 0; x < PageSize; ++x)
                    SetPixel(*coverage, x, y,
                             y % 8 == 3   ? 255u
                                 : y % 8 == 6 ? 0u
                                              : std::uint32_t((x * 29 + y * 13) % 256));
            TestTarget target(200, 100, c.coverageImage, c.format);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) {
                    SetPixel(target.Colour(), x, y, std::uint32_t(x * 0x01030507u + y * 0x0B0D1113u));
                    if (c.coverageImage)
                        SetPixel(target.Coverage(), x, y, std::uint32_t((x * 7 + y * 3) % 256));
                }
            TextLayout layout = FreshLayout();
            TextCall call;
            call.box = AbsoluteRect(0, 0, 200, 100);
            call.position = C_Vector2D(10.5f, 20.25f);
            call.text = "abc defg hijk lmnop qrs tuvwxyz";
            if (c.set)
                c.set(call, layout, font);
            // The reference: the transformed drawing's scalar routines.
            const bool wide = UseWideRoutines;
            UseWideRoutines = blit != 0;
            EXPECT_TRUE(call.Run(font, target.surface));
            UseWideRoutines = wide;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) {
                    drawn[blit].push_back(target.At(x, y));
                    if (c.coverageImage)
                        covered[blit].push_back(std::uint8_t(PixelAt(target.Coverage(), x, y)));
                }
        }
        EXPECT_EQ(drawn[1], drawn[0]);
        EXPECT_EQ(covered[1], covered[0]);
    }
}

TEST_F(TextPixelTest, LayoutOnlyDrawsNothingButReportsEverything)
{
    // The caret after "c" at 28 lies within 10 of the box's right edge.
    TextLayout layout = FreshLayout();
    layout.caretIndex = 3;
    layout.selectionStart = 0;
    layout.selectionEnd = 2;
    layout.hitPoint = C_Vector2D(23, 25);
    layout.measureFlag = 1;
    TextCall call;
    call.box = AbsoluteRect(0, 0, 35, 40);
    call.position = C_Vector2D(10, 20);
    call.text = "abc";
    call.layoutOnly = 1;
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(PixelsOf(Grey).size(), 200u * 100u);
    EXPECT_EQ(layout.hitIndex, 2);
    EXPECT_EQ(layout.caretX, 28);
    EXPECT_EQ(layout.caretTop, 20);
    EXPECT_EQ(layout.measuredSize.width, 18);
    EXPECT_EQ(layout.measuredSize.height, 16);
    EXPECT_EQ(layout.boxSize.width, 35);
    EXPECT_EQ(layout.boxSize.height, 40);
    EXPECT_EQ(layout.layoutRect.x1, 0);
    EXPECT_EQ(layout.layoutRect.x2, 35);
    EXPECT_EQ(layout.scrollAdjustment.x, 35 - 28 - 50);
    EXPECT_EQ(layout.scrollAdjustment.y, 0);
}

struct ScrollCase {
    const char* name;
    float penX, penY;
    float adjustX, adjustY;
    float caretTop;
};

TEST_F(TextLogTest, ScrollHintsKeepTheCaretInsideTheBox)
{
    // Box (0, 0, 100, 50); the caret before "a" stands at the pen.
    const ScrollCase cases[] = {
        {"near the right edge", 95, 10, -45, 7, 10},
        {"left of the left edge", -3, 10, 53, 7, 10},
        {"between", 50, 10, 7, 7, 10},
        {"below the bottom", 50, 40, 7, -16, 24},
        {"above the top", 50, -5, 7, 16, 11},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout layout = FreshLayout();
        layout.caretIndex = 0;
        layout.scrollAdjustment = C_Vector2D(7, 7);
        TextCall call;
        call.box = AbsoluteRect(0, 0, 100, 50);
        call.position = C_Vector2D(c.penX, c.penY);
        call.text = "a";
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(layout.scrollAdjustment.x, c.adjustX);
        EXPECT_EQ(layout.scrollAdjustment.y, c.adjustY);
        EXPECT_EQ(layout.caretTop, c.caretTop);
        EXPECT_EQ(layout.caretBottom, c.caretTop + 16);
    }
}

TEST_F(TextLogTest, TheLayoutStopsOneLineBelowTheBox)
{
    // Box 15 x 20: rows at 0, 16, 32, then 48 is more than a line below
    // the bottom and holds only "g"; nothing after it is laid out.
    struct Probe {
        float py;
        std::int32_t hit;
    };
    for (const Probe p : {Probe{37, 8}, Probe{55, 9}, Probe{70, -1}}) {
        SCOPED_TRACE(p.py);
        glyphLog.clear();
        TextLayout layout = FreshLayout();
        layout.hitPoint = C_Vector2D(100, p.py);
        layout.caretIndex = 12;
        TextCall call;
        call.box = AbsoluteRect(0, 0, 15, 20);
        call.text = "ab cd ef gh ij";
        call.format.align = TextAlign::Left;
        call.format.ellipsis = 0;
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(layout.hitIndex, p.hit);
        if (p.hit < 0) {
            EXPECT_EQ(layout.caretX, -7); // neither hit nor caret: index 12 is never reached
        }
        EXPECT_EQ(Placed(), "a0,0 b6,0 c0,16 d6,16 e0,32 f6,32");
    }
}

TEST_F(TextLogTest, TheKeptLineIsFoundAtTheTopAndAfterARewrap)
{
    // Same limits as last time: the line starting within half a line of
    // the box's top is kept, with its offset from the block's top.
    TextLayout layout = FreshLayout();
    layout.layoutRect = AbsoluteRect(0, 0, 30, 0);
    TextCall call;
    call.text = "abc def ghi";
    call.format.align = TextAlign::Left;
    call.position = C_Vector2D(0, -16);
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(layout.keptIndex, 4);
    EXPECT_EQ(layout.layoutRect.y2, 16);
    EXPECT_EQ(layout.topLineOffset, -1);

    // Other limits (re-wrapped): the line that holds the kept index gives
    // the offset recorded for it.
    layout = FreshLayout();
    layout.layoutRect = AbsoluteRect(0, 0, 50, 0);
    layout.keptIndex = 4;
    call.text = "ab\ncd\nef";
    call.format.multiLine = 1;
    call.position = C_Vector2D(0, 0);
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(layout.topLineOffset, -16);
    EXPECT_EQ(layout.keptIndex, 4);
    EXPECT_EQ(layout.layoutRect.x2, 30); // now the box's edges
}

// ---------------------------------------------------------------------------
// Bad fonts and extreme values

TEST_F(TextPixelTest, GlyphsWithoutAPageOrOutsideTheirPageDrawOnlyWhatTheImageHolds)
{
    font.Variant('b').page = 3; // the font has one page
    font.Variant('c').page = -1;
    font.Variant('d').rect = C_Rect(124, 0, 132, 6, 0, 0, C_Vector2D()); // half outside
    font.Variant('e').rect = C_Rect(200, 200, 204, 206, 0, 0, C_Vector2D()); // all outside
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.position = C_Vector2D(10, 20);
    call.text = "abcdef";
    ASSERT_TRUE(Run(call));
    // a at 10, d at 28 (its 4 columns inside the page), f at 40.
    EXPECT_EQ(
        PixelsOf(WhitePixel),
        Union({BoxPixels(10, 20, 14, 26), BoxPixels(28, 20, 32, 26), BoxPixels(40, 20, 44, 26)}));
}

TEST_F(TextLogTest, AGlyphLackingTheVariantTakesALineHeightAndIsNotDrawn)
{
    font.Add('b', {}); // replaces "b" in the index
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.text = "abc";
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(Placed(), "a0,0 c22,0");
}

TEST_F(TextLogTest, MissingFontTextTypeOrTargetFail)
{
    C_String text("ab");
    C_FontType type;
    C_TextFormat format;
    const C_Rect box = AbsoluteRect(0, 0, 30, 30);
    C_Vector2D pen;
    auto draw = [&](C_String* t, C_Font* f, C_FontType* ty, C_Surface* s) {
        return DrawTextBlock(box, t, f, ty, &format, s, White, pen, 0, 0, 0, Red, 0, nullptr,
                             nullptr, nullptr);
    };
    C_String noBuffer;
    C_Font noIndex;
    EXPECT_FALSE(draw(&text, nullptr, &type, target.surface));
    EXPECT_FALSE(draw(&text, &noIndex, &type, target.surface));
    EXPECT_FALSE(draw(nullptr, &font.font, &type, target.surface));
    EXPECT_FALSE(draw(&noBuffer, &font.font, &type, target.surface));
    EXPECT_FALSE(draw(&text, &font.font, nullptr, target.surface));
    EXPECT_FALSE(draw(&text, &font.font, &type, nullptr));
    EXPECT_TRUE(glyphLog.empty());
    // No format: the defaults.
    EXPECT_TRUE(DrawTextBlock(box, &text, &font.font, &type, nullptr, target.surface, White, pen, 0,
                              0, 0, Red, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(Placed(), "a0,0 b6,0");
}

struct ExtremeCase {
    const char* name;
    float penX, penY;
    C_Rect box;
    float size;
    std::uint8_t wrap;
    bool result;
};

TEST_F(TextPixelTest, HugeAndNonFiniteValuesStayDefined)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ExtremeCase cases[] = {
        {"huge pen", 1e30f, 1e30f, AbsoluteRect(0, 0, 200, 100), 10, 0, true},
        {"huge negative pen", -1e30f, -1e30f, AbsoluteRect(0, 0, 200, 100), 10, 0, true},
        {"NaN pen", nan, nan, AbsoluteRect(0, 0, 200, 100), 10, 1, true},
        {"infinite pen wrapped", inf, -inf, AbsoluteRect(0, 0, 200, 100), 10, 1, true},
        {"huge box", 0, 0, AbsoluteRect(-1e30f, -1e30f, 1e30f, 1e30f), 10, 0, true},
        {"NaN box", 0, 0, AbsoluteRect(nan, nan, nan, nan), 10, 1, true},
        {"huge size", 0, 0, AbsoluteRect(0, 0, 200, 100), 65000, 0, true},
        {"infinite size", 0, 0, AbsoluteRect(0, 0, 200, 100), inf, 0, false},
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout layout = FreshLayout();
        layout.caretIndex = 3;
        layout.hitPoint = C_Vector2D(5, 5);
        layout.selectionStart = 0;
        layout.selectionEnd = 2;
        TextCall call;
        call.box = c.box;
        call.position = C_Vector2D(c.penX, c.penY);
        call.text = "a\tb c d e f";
        call.format.align = TextAlign::Justify;
        call.type.size = c.size;
        call.wrapX = c.wrap;
        call.wrapY = c.wrap;
        call.blockAnchor = 0x22;
        call.layout = &layout;
        EXPECT_EQ(Run(call), c.result);
    }
    TextLayout layout = FreshLayout();
    TextCall call;
    call.box = AbsoluteRect(-1e30f, -1e30f, 1e30f, 1e30f);
    call.text = "a";
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(layout.boxSize.width, std::numeric_limits<std::int32_t>::max());
}

// ---------------------------------------------------------------------------
// What a call shares with the calls before it, and the walks it shares

// The measured width of "aab" at size 10, laid out only: the sum of the
// advances of the variant the call chooses.
std::int32_t MeasuredWidth(TestFont& font, const char* text = "aab", float size = 10)
{
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.text = text;
    call.type.size = size;
    call.layoutOnly = 1;
    TextLayout layout = FreshLayout();
    layout.measureFlag = 1;
    call.layout = &layout;
    TestTarget target(200, 100);
    EXPECT_TRUE(call.Run(font, target.surface));
    return layout.measuredSize.width;
}

// A font remembers the variant it chose and the advances it looked up;
// whatever changes its glyphs between two calls, the second call sees
// the font as it is then.
TEST(DrawTextBlockFontChangeTest, ACallSeesTheFontAsItIsNow)
{
    struct Case {
        const char* name;
        std::function<void(TestFont&)> change;
        std::int32_t width; // of "aab" after the change; 18 before
    };
    auto variantWith = [](float advance) {
        VariantFields fields;
        fields.advance = advance;
        return NewVariant('a', fields);
    };
    const Case cases[] = {
        {"a variant copied over the chosen one",
         [&](TestFont& f) {
             std::unique_ptr<C_BitmapGlyph> other(variantWith(9));
             other->CopyTo(&f.Variant('a'));
         },
         24},
        {"a glyph copied over another",
         [&](TestFont& f) {
             C_Glyph wide;
             wide.variants = new C_Collection();
             wide.variants->Insert(0, variantWith(10));
             wide.CopyTo(f.font.FindGlyph('b'));
         },
         22},
        {"the font loaded from another's bytes",
         [](TestFont& f) {
             TestFont other;
             other.Add('a', {[] {
                           VariantFields v;
                           v.advance = 2;
                           return v;
                       }()});
             other.Add('b', {VariantFields()});
             ASSERT_TRUE(LoadFromBytes(f.font, SavedBytes(other.font)));
         },
         10},
        {"a font copied into it",
         [](TestFont& f) {
             TestFont other;
             VariantFields v;
             v.advance = 3;
             other.Add('a', {v});
             other.Add('b', {v});
             other.font.CopyTo(&f.font);
         },
         9},
        {"a glyph of a new code indexed", [](TestFont& f) { f.Add('b', {[] {
                                                              VariantFields v;
                                                              v.advance = 1;
                                                              return v;
                                                          }()}); },
         13},
        {"the chosen variant's size, written and forgotten",
         [](TestFont& f) {
             // Size 20 drawn at size 10: every advance halves.
             for (std::uint8_t code : {'a', 'b'})
                 f.Variant(code).size = 20;
             f.font.ForgetTextCache();
         },
         9},
        {"an advance written and forgotten",
         [](TestFont& f) {
             f.Variant('a').advance.x = 7;
             f.font.ForgetTextCache();
         },
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFont font;
        TestFont::AddStandard(font);
        ASSERT_EQ(MeasuredWidth(font), 18);
        // Another size is another choice and another table.
        ASSERT_EQ(MeasuredWidth(font, "aab", 20), 36);
        c.change(font);
        EXPECT_EQ(MeasuredWidth(font), c.width);
    }
}

// The drawing walk takes the measuring walk's lines only where it would
// break them the same way; where the two walks differ by design, each
// keeps its own breaks.
TEST_F(TextLogTest, TheDrawingWalkKeepsItsOwnBreaksWhereTheMeasuringWalkDiffers)
{
    struct Case {
        const char* name;
        std::function<void(TextCall&)> set;
        const char* placed;
        std::int32_t width, height; // measured
    };
    const Case cases[] = {
        // Measured from the box's middle the line passes the ellipsis limit
        // (and is measured cut: 42 and the dots, 6); drawn from 24 to the
        // left it fits.
        {"a centred line cut only where it is measured",
         [](TextCall& c) {
             c.box = AbsoluteRect(0, 0, 100, 20);
             c.text = "abcdefgh";
             c.position = C_Vector2D(0, 0, Anchors::CentreX);
             c.blockAnchor = Anchors::CentreX;
         },
         "a26,0 b32,0 c38,0 d44,0 e50,0 f56,0 g62,0 h68,0", 48, 16},
        // A tab breaks the measured line by its advance (none: it has no
        // glyph), the drawn line by the tab rule, twice; its extent is
        // the tab rule's.
        {"a tab measured by its advance",
         [](TextCall& c) {
             c.text = "a\tb";
             c.format.align = TextAlign::Left;
         },
         "a0,0 b0,32", 54, 16},
        // Without multiLine a line feed ends a measured line only.
        {"a line feed that ends a measured line only",
         [](TextCall& c) {
             c.box = AbsoluteRect(0, 40, 200, 100);
             c.position = C_Vector2D(0, 32);
             c.text = "ab\ncd";
             c.blockAnchor = Anchors::Bottom;
         },
         "a0,40 b6,40 c12,40 d18,40", 12, 32},
        // The last-row rule of a wrapped text with an ellipsis looks at the
        // row's top, which the measuring walk counts from 0: it wraps its
        // second line at a space and cuts its third, where the drawing walk
        // cuts its second.
        {"the last row seen from the box's top",
         [](TextCall& c) {
             c.box = AbsoluteRect(0, 20, 30, 50);
             c.text = "ab cd ef ghi jk";
             c.format.align = TextAlign::Left;
             c.format.ellipsis = 1;
         },
         "a0,20 b6,20 c16,20 d22,20 e0,36 f6,36 g16,36 .22,36 .24,36 .26,36", 32, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glyphLog.clear();
        TextCall call;
        c.set(call);
        TextLayout layout = FreshLayout();
        layout.measureFlag = 1;
        call.layout = &layout;
        ASSERT_TRUE(Run(call));
        EXPECT_EQ(Placed(), c.placed);
        EXPECT_EQ(layout.measuredSize.width, c.width);
        EXPECT_EQ(layout.measuredSize.height, c.height);
    }
}

// Laid out only, a line that the hit point's row misses is not walked, but
// what its walk leaves for later lines stays: an empty line takes the width
// of the last character before it, and the caret is found on any line.
TEST_F(TextLogTest, LinesLaidOutWithoutAWalkLeaveWhatLaterLinesRead)
{
    TextCall call;
    call.box = AbsoluteRect(0, 0, 200, 100);
    call.text = "ab\n\nc";
    call.format.multiLine = 1;
    call.layoutOnly = 1;
    TextLayout layout = FreshLayout();
    layout.hitPoint = C_Vector2D(20, 20); // right of the empty second line
    call.layout = &layout;
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(layout.hitIndex, 3);
    EXPECT_EQ(layout.caretX, 6); // the empty line's cell is as wide as "b"
    EXPECT_EQ(layout.caretTop, 16);

    layout = FreshLayout();
    layout.caretIndex = 5; // after the "c" of the third line
    ASSERT_TRUE(Run(call));
    EXPECT_EQ(layout.caretX, 6);
    EXPECT_EQ(layout.caretTop, 32);
    EXPECT_EQ(layout.caretBottom, 48);
    EXPECT_TRUE(glyphLog.empty());
}

// ---------------------------------------------------------------------------
// The graphics API's text operations

class GraphicApiTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMemoryBackend(1280, 1024);
        window = std::make_unique<C_Window>();
        window->geometry = C_Rect(0, 0, 800, 600, 0, 0, C_Vector2D());
        window->Open();
        api->SetMode(128, 64, 32, 0, 0, 0);
        api->SetPlacement(0x22, 0x22, 0);
        api->Attach(&window->target);
        api->Start();
        TestFont::AddStandard(font);
        binding.reset(api->CreateBinding());
        font.font.Bind(binding.get());
        font.font.Prepare();
    }
    void TearDown() override
    {
        font.font.Free();
        font.font.Init();
        api.reset();
        window.reset();
    }
    // The frame's white pixels, in frame coordinates (its rows are stored
    // bottom-up).
    PixelSet WhiteInFrame()
    {
        C_Image& frame = *api->GetSurface()->FindImage(ChannelIds::Colour);
        PixelSet set;
        for (const auto& [x, y] : ChangedPixels(frame, 0xFF000000u))
            set.insert({x, frame.height - 1 - y});
        return set;
    }

    std::unique_ptr<C_Window> window;
    std::unique_ptr<C_GraphicApi> api = std::make_unique<C_GraphicApi>();
    TestFont font{false}; // the API makes the device copies
    std::unique_ptr<ResourceBinding> binding;
    C_String text{"ab"};
    C_FontType type;
};

TEST_F(GraphicApiTextTest, DrawTextPlacesTheTextInTheViewport)
{
    const C_Color none;
    EXPECT_FALSE(api->DrawText(&text, &font.font, &type, White, none, 1, C_Vector2D(3, 4), 0, 0, 0,
                               0)); // outside a frame
    api->BeginFrame();
    EXPECT_TRUE(
        api->DrawText(&text, &font.font, &type, White, none, 1, C_Vector2D(3, 4), 0, 0, 0, 0));
    EXPECT_EQ(WhiteInFrame(), Union({BoxPixels(3, 4, 7, 10), BoxPixels(9, 4, 13, 10)}));

    // The box is the whole viewport: the pen is relative to it and the
    // text is cut at its edge.
    api->Clear(C_Color(0.0f, 0.0f, 0.0f, 1.0f));
    api->SetViewport(AbsoluteRect(20, 10, 31, 60));
    EXPECT_TRUE(
        api->DrawText(&text, &font.font, &type, White, none, 1, C_Vector2D(3, 4), 0, 0, 0, 0));
    EXPECT_EQ(WhiteInFrame(), Union({BoxPixels(23, 14, 27, 20), BoxPixels(29, 14, 31, 20)}));
    api->EndFrame();
}

TEST_F(GraphicApiTextTest, DrawTextBoxAndDrawTextExTakeTheirBox)
{
    const C_Color none;
    api->BeginFrame();
    const C_Rect box(10, 10, 40, 40, 0, 0, C_Vector2D());
    EXPECT_TRUE(api->DrawTextBox(&text, &font.font, &type, White, none, 1, C_Vector2D(3, 4), 0, box,
                                 0, 0, 0));
    EXPECT_EQ(WhiteInFrame(), Union({BoxPixels(13, 14, 17, 20), BoxPixels(19, 14, 23, 20)}));

    api->Clear(C_Color(0.0f, 0.0f, 0.0f, 1.0f));
    C_TextFormat format;
    format.align = TextAlign::Right;
    TextLayout layout = FreshLayout();
    layout.hitPoint = C_Vector2D(35, 15);
    EXPECT_TRUE(api->DrawTextEx(&text, &font.font, &type, &format, White, none, 1, C_Vector2D(), 0,
                                AbsoluteRect(0, 10, 30, 30), 0, 0, Red, 0, 0, 0, &layout, 0));
    EXPECT_EQ(WhiteInFrame(), Union({BoxPixels(18, 10, 22, 16), BoxPixels(24, 10, 28, 16)}));
    EXPECT_EQ(layout.hitIndex, 2);
    EXPECT_EQ(layout.boxSize.width, 30);
    EXPECT_EQ(layout.boxSize.height, 20);
    api->EndFrame();
}

// The shortcuts draw what the operations they fill in draw: DrawTextAt's
// pen is in the viewport, DrawTextInBox's relative to its box, a caret
// and a selection come from the layout.
TEST_F(GraphicApiTextTest, TheTextShortcutsDrawAsTheOperationsTheyFillIn)
{
    EXPECT_FALSE(DrawTextAt(api.get(), "ab", &font.font, &type, White, C_Vector2D(3, 4)));
    api->BeginFrame();
    EXPECT_TRUE(DrawTextAt(api.get(), "ab", &font.font, &type, White, C_Vector2D(3, 4)));
    EXPECT_EQ(WhiteInFrame(), Union({BoxPixels(3, 4, 7, 10), BoxPixels(9, 4, 13, 10)}));

    // Centred on the pen: the block is 12 wide (two advances of 6) and 16
    // (one line) high.
    api->Clear(C_Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(DrawTextAt(api.get(), "ab", &font.font, &type, White, C_Vector2D(20, 20),
                           Anchors::CentreX | Anchors::CentreY));
    EXPECT_EQ(WhiteInFrame(), Union({BoxPixels(14, 12, 18, 18), BoxPixels(20, 12, 24, 18)}));

    api->Clear(C_Color(0.0f, 0.0f, 0.0f, 1.0f));
    const C_Rect box(10, 10, 40, 40, Anchors::Left | Anchors::Top, Anchors::SizeX | Anchors::SizeY,
                     C_Vector2D());
    EXPECT_TRUE(
        DrawTextInBox(api.get(), "ab", &font.font, &type, nullptr, White, box, C_Vector2D(3, 4)));
    EXPECT_EQ(WhiteInFrame(), Union({BoxPixels(13, 14, 17, 20), BoxPixels(19, 14, 23, 20)}));

    api->Clear(C_Color(0.0f, 0.0f, 0.0f, 1.0f));
    TextLayout layout = FreshLayout();
    layout.caretIndex = -1;
    layout.selectionStart = 0;
    layout.selectionEnd = 1;
    EXPECT_TRUE(DrawTextInBox(api.get(), "ab", &font.font, &type, nullptr, White, box,
                              C_Vector2D(3, 4), 0, &layout, White));
    const PixelSet drawn = WhiteInFrame();
    EXPECT_TRUE(drawn.contains({13, 13})) << "the selection runs above the first glyph";
    EXPECT_FALSE(drawn.contains({20, 13})) << "and ends before the second";
    api->EndFrame();
}

} // namespace

namespace {

// Every field of a layout record, floats by their bits.
std::vector<std::uint32_t> LayoutFields(const TextLayout& l)
{
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    return {bits(l.hitPoint.x), bits(l.hitPoint.y), l.hitPoint.anchor,
            bits(l.scrollAdjustment.x), bits(l.scrollAdjustment.y), l.scrollAdjustment.anchor,
            bits(l.layoutRect.x1), bits(l.layoutRect.y1), bits(l.layoutRect.x2),
            bits(l.layoutRect.y2), bits(l.caretTop), bits(l.caretBottom), bits(l.caretX),
            std::uint32_t(l.caretIndex), std::uint32_t(l.hitIndex), std::uint32_t(l.workingValue),
            std::uint32_t(l.selectionStart), std::uint32_t(l.selectionEnd),
            bits(l.topLineOffset), std::uint32_t(l.keptIndex),
            std::uint32_t(l.measuredSize.width), std::uint32_t(l.measuredSize.height),
            std::uint32_t(l.boxSize.width), std::uint32_t(l.boxSize.height), l.measureFlag};
}

// What one call gives: its result, the target's pixels, the layout record.
struct MemoOutcome {
    bool result = false;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> layout;
    bool operator==(const MemoOutcome&) const = default;
};

// The inputs of one call, the text a string of its own so that it can be
// edited in place.
struct MemoCall {
    TextCall call;
    TextLayout layout = FreshLayout();
    bool withLayout = true;
    int targetWidth = 120;
    int targetHeight = 60;
};

MemoOutcome RunMemoCall(TestFont& font, C_String& text, MemoCall& c)
{
    TestTarget target(c.targetWidth, c.targetHeight);
    target.Fill(0xFF808080u);
    TextLayout layout = c.layout;
    MemoOutcome out;
    out.result = DrawTextBlock(c.call.box, &text, &font.font, &c.call.type, &c.call.format,
                               target.surface, c.call.colour, c.call.position, c.call.blockAnchor,
                               c.call.wrapX, c.call.wrapY, Red, c.call.layoutOnly,
                               c.withLayout ? &layout : nullptr, c.call.viewport, c.call.clip);
    for (int y = 0; y < c.targetHeight; ++y)
        for (int x = 0; x < c.targetWidth; ++x)
            out.pixels.push_back(target.At(x, y));
    out.layout = LayoutFields(layout);
    return out;
}

std::uint64_t MemoHits(TestFont& font) { return font.font.TextCache()->Memo().Hits(); }

} // namespace

// A call whose inputs all equal a remembered call's is drawn again from the
// font's memo; a call that differs in any one input the layout reads is laid
// out afresh and kept in turn. Each call, from the memo or not, gives the
// pixels, result and layout record of the same call on a font that
// remembers nothing. The base call measures, cuts for the ellipsis and
// crosses a line feed, so that each field changes what it gives.
TEST(DrawTextBlockMemoTest, ACallGivesWhatAnUncachedCallGives)
{
    const C_Rect viewport = AbsoluteRect(1, 2, 30, 50);
    const C_Rect clip = AbsoluteRect(4.5f, 6, 40, 30);
    struct Case {
        const char* name;
        std::function<void(MemoCall&, C_String&, TestFont&)> change;
        int hits; // of the two changed calls, on the font that remembers
    };
    auto format = [](auto set) {
        return [set](MemoCall& m, C_String&, TestFont&) { set(m.call.format); };
    };
    auto layout = [](auto set) { return [set](MemoCall& m, C_String&, TestFont&) { set(m.layout); }; };
    auto call = [](auto set) { return [set](MemoCall& m, C_String&, TestFont&) { set(m.call); }; };
    const Case cases[] = {
        {"the same call", [](MemoCall&, C_String&, TestFont&) {}, 2},
        {"another colour", call([](TextCall& c) { c.colour = C_Color(0.2f, 0.7f, 0.1f, 0.5f); }),
         2},
        {"a byte edited in place", [](MemoCall&, C_String& t, TestFont&) { t.text[1] = 'W'; }, 1},
        {"a shorter length", [](MemoCall&, C_String& t, TestFont&) { t.length -= 2; }, 1},
        {"the size", call([](TextCall& c) { c.type.size = 12; }), 1},
        {"style1", call([](TextCall& c) { c.type.style1 = 1; }), 0},
        {"style2", call([](TextCall& c) { c.type.style2 = 1; }), 0},
        {"the variant tag", call([](TextCall& c) { c.type.variant = 3; }), 0},
        {"align", format([](C_TextFormat& f) { f.align = TextAlign::Right; }), 1},
        {"ellipsis", format([](C_TextFormat& f) { f.ellipsis = 0; }), 1},
        {"lineOffset", format([](C_TextFormat& f) { f.lineOffset = 3; }), 1},
        {"left", format([](C_TextFormat& f) { f.left = 4; }), 1},
        {"leftAnchor", format([](C_TextFormat& f) { f.leftAnchor = Anchors::CentreX; }), 1},
        {"right", format([](C_TextFormat& f) { f.right = -12; }), 1},
        {"rightAnchor", format([](C_TextFormat& f) { f.rightAnchor = Anchors::CentreX; }), 1},
        {"multiLine", format([](C_TextFormat& f) { f.multiLine = 1; }), 1},
        {"password", format([](C_TextFormat& f) { f.password = 1; }), 1},
        {"the glyph hook", format([](C_TextFormat& f) { f.glyphHook = &TurnAndShift; }), 0},
        {"the box moved by a fraction", call([](TextCall& c) { c.box.x1 += 0.25f; }), 1},
        {"the box's bottom", call([](TextCall& c) { c.box.y2 = 12; }), 1},
        {"the box's second anchor",
         call([](TextCall& c) { c.box.anchor2 = Anchors::SizeX | Anchors::SizeY; }), 1},
        {"the pen's x", call([](TextCall& c) { c.position.x += 1.0f; }), 1},
        {"the pen's y", call([](TextCall& c) { c.position.y += 1; }), 1},
        {"the pen's anchor", call([](TextCall& c) { c.position.anchor = Anchors::CentreY; }), 1},
        {"the block anchor", call([](TextCall& c) { c.blockAnchor = Anchors::CentreX; }), 1},
        {"wrapX", call([](TextCall& c) { c.wrapX = 1; }), 1},
        {"wrapY", call([](TextCall& c) { c.wrapY = 1; }), 1},
        {"layoutOnly", call([](TextCall& c) { c.layoutOnly = 1; }), 1},
        {"a viewport", call([&](TextCall& c) { c.viewport = &viewport; }), 1},
        {"a clip", call([&](TextCall& c) { c.clip = &clip; }), 1},
        {"the target's width",
         [](MemoCall& m, C_String&, TestFont&) { m.targetWidth = 30; }, 1},
        {"the target's height",
         [](MemoCall& m, C_String&, TestFont&) { m.targetHeight = 9; }, 1},
        {"no layout", [](MemoCall& m, C_String&, TestFont&) { m.withLayout = false; }, 1},
        {"the hit point", layout([](TextLayout& l) { l.hitPoint = C_Vector2D(20, 10); }), 1},
        {"the caret", layout([](TextLayout& l) { l.caretIndex = 2; }), 0},
        {"a selection",
         layout([](TextLayout& l) {
             l.selectionStart = 1;
             l.selectionEnd = 4;
         }),
         0},
        {"the previous edges and top-line offset",
         layout([](TextLayout& l) { l.layoutRect = AbsoluteRect(2, 0, 50, 9); }), 1},
        {"the kept index", layout([](TextLayout& l) { l.keptIndex = 2; }), 1},
        {"the measure flag", layout([](TextLayout& l) { l.measureFlag = 0; }), 1},
        {"the caret x left before", layout([](TextLayout& l) { l.caretX = 300; }), 1},
        {"the scroll hint left before",
         layout([](TextLayout& l) { l.scrollAdjustment = C_Vector2D(5, 5); }), 1},
        {"the working value", layout([](TextLayout& l) { l.workingValue = 9; }), 2},
        {"a glyph's advance copied in",
         [](MemoCall&, C_String&, TestFont& f) {
             VariantFields wide;
             wide.advance = 9;
             std::unique_ptr<C_BitmapGlyph> other(NewVariant('b', wide));
             other->CopyTo(&f.Variant('b'));
         },
         1},
        {"a glyph's image moved, the cache told",
         [](MemoCall&, C_String&, TestFont& f) {
             f.Variant('b').rect.x1 += 1;
             f.font.ForgetTextCache();
         },
         1},
        {"a draw handler given to the page",
         [](MemoCall&, C_String&, TestFont& f) { f.page->drawHandler = &LogGlyph; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFont font;
        TestFont::AddStandard(font);
        C_Surface* page = font.page;
        C_Image* coverage = page->FindChannel(ChannelIds::Alpha)->deviceCopy;
        for (int y = 0; y < PageSize; ++y)
            for (int x = 0; x < PageSize; ++x)
                SetPixel(*coverage, x, y, std::uint32_t((x * 29 + y * 13) % 256));
        C_String text("bad\nfig Wi.");
        auto setBase = [](MemoCall& m) {
            m.call.box = AbsoluteRect(2, 3, 50, 40);
            m.call.position = C_Vector2D(20.5f, 30.25f);
            m.layout.measureFlag = 1;
            m.layout.keptIndex = 20;
            m.layout.caretTop = 10;
            m.layout.caretBottom = 26;
        };
        MemoCall base;
        setBase(base);
        const MemoOutcome first = RunMemoCall(font, text, base);
        EXPECT_EQ(RunMemoCall(font, text, base), first);
        ASSERT_EQ(MemoHits(font), 1u);

        MemoCall changed;
        setBase(changed);
        c.change(changed, text, font);
        glyphLog.clear();
        const MemoOutcome remembered = RunMemoCall(font, text, changed);
        const MemoOutcome again = RunMemoCall(font, text, changed);
        EXPECT_EQ(MemoHits(font) - 1, std::uint64_t(c.hits));
        font.font.ForgetTextCache();
        const std::uint64_t before = MemoHits(font);
        const MemoOutcome fresh = RunMemoCall(font, text, changed);
        EXPECT_EQ(MemoHits(font), before);
        EXPECT_EQ(remembered, fresh);
        EXPECT_EQ(again, fresh);
        if (c.hits < 2) { // a change the memo must see changes what the call gives
            EXPECT_FALSE(fresh == first);
        }
    }
}
