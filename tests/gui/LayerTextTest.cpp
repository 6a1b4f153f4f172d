/*
 * Tests how a text layer picks and draws its text, using a small font built in memory. Drawing
 * goes through the real layer code down to the font page, whose handler turns each glyph's cell
 * back into a character and appends it to a shared string. The tests compare that string with the
 * layer's text or the widget's caption. Because the string is shared, it is emptied before each
 * draw whose result is compared on its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GuiTestSupport.h"
#include "core/Array.h"
#include "core/Collection.h"
#include "gui/GuiDrawContext.h"
#include "gui/LayerDrawing.h"
#include "gui/LayerText.h"
#include "gui/Widget.h"
#include "render/Channel.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/Glyph.h"

namespace {

// A tiny font named "Tiny": the printable characters at size 10, each glyph a
// 4 x 6 cell of one 128 x 128 page whose position tells the code. The
// page's draw handler records the codes drawn, so a test reads the text
// that reached the screen.
constexpr int CellSize = 8;
std::string drawnText;

// Reverses the placing of the cells below. The letter c has code 99, so its cell is in column 99 %
// 16 = 3 and row 99 / 16 = 6, at x = 24 and y = 48; 48 / 8 * 16 + 24 / 8 gives 99 again.
bool RecordGlyph(C_Surface*, const C_Rect* rect, const C_Rect*, const C_Rect*, const C_Vector2D&,
                 float, DrawParams*)
{
    drawnText.push_back(char(int(rect->y1) / CellSize * 16 + int(rect->x1) / CellSize));
    return true;
}

struct TinyFont {
    C_Font font;
    TinyFont()
    {
        font.SetName("Tiny");
        font.glyphs = new C_Collection();
        font.pages = new C_Collection();
        font.codeIndex = new C_Array();
        // One four-byte entry for each of 256 codes. The zero fill matters, as codes outside the
        // printable range are not written later.
        font.codeIndex->Resize(256 * 4, ArrayPolicy::ZeroFill);
        auto* page = new C_Surface();
        C_Image* coverage = NewImage(128, 128, PixelFormats::Grey8);
        std::memset(coverage->pixels, 0xFF, coverage->pixelBytes);
        page->SetChannelImage(coverage, ChannelIds::Alpha);
        C_Image* copy = NewImage(128, 128, PixelFormats::Grey8);
        std::memset(copy->pixels, 0xFF, copy->pixelBytes);
        page->FindChannel(ChannelIds::Alpha)->deviceCopy = copy; // as a bound page has
        page->drawHandler = &RecordGlyph;
        font.pages->Insert(0, page);
        for (int c = ' '; c <= '~'; ++c) {
            auto* variant = new C_BitmapGlyph();
            variant->size = 10;
            variant->style = 4;
            variant->page = 0;
            const float x = float(c % 16 * CellSize), y = float(c / 16 * CellSize);
            variant->rect = C_Rect(x, y, x + 4, y + 6, 0, 0, C_Vector2D());
            variant->advance = C_Vector2D(6, 0);
            variant->origin = C_Vector2D(0, 10);
            auto* glyph = new C_Glyph();
            glyph->code = c;
            glyph->variants = new C_Collection();
            glyph->variants->Insert(0, variant);
            font.glyphs->Insert(font.glyphs->count, glyph);
            // Read after the insert, so the entries count from 1: the space, inserted first, gets
            // 1. That keeps 0 free for codes without a glyph.
            const std::uint32_t entry = font.glyphs->count;
            std::memcpy(font.codeIndex->buffer + 4 * c, &entry, sizeof entry);
        }
    }
};

class LayerTextDrawTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        drawnText.clear();
        fonts.Insert(0, &tiny.font);
        context.fonts = &fonts;
        layer.fontType.face.Assign("Tiny");
        // Anchors the far corner to the frame's right and bottom edges, so the text box is as
        // large as the frame passed to Draw.
        layer.rect = C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D());
        layer.textColor = C_Color(1.0f, 1.0f, 1.0f, 1.0f);
        layer.textSource = 33;
        layer.text.Assign("own");
        widget.caption.Assign("cap");
    }
    void TearDown() override
    {
        // The font is a member of the fixture, so the collection must let go of it before both are
        // destroyed.
        fonts.RemoveAt(0);
        FrameFixture::TearDown();
    }
    // The frame is 38 - 2 = 36 wide and 27 - 3 = 24 high, the sizes expected in the layout.
    void Draw() { DrawLayer(context, api.get(), &layer, AbsoluteRect(2, 3, 38, 27), &widget); }

    TinyFont tiny;
    C_Collection fonts;
    GuiDrawContext context;
    C_Layer_Text layer;
    C_Widget widget;
};

} // namespace

TEST_F(LayerTextDrawTest, TheCaptionIsShownWhenAskedAndFollowsChanges)
{
    layer.useCaption = 1;
    Draw();
    EXPECT_EQ(drawnText, "cap");
    drawnText.clear();
    widget.SetCaption("abc");
    Draw();
    EXPECT_EQ(drawnText, "abc");
    drawnText.clear();
    layer.useCaption = 0;
    Draw();
    EXPECT_EQ(drawnText, "own");
    // The resolved box is kept in the layout for the next frame.
    EXPECT_EQ(layer.layout.boxSize.width, 36);
    EXPECT_EQ(layer.layout.boxSize.height, 24);
}

TEST_F(LayerTextDrawTest, AFaceThatNoFontHasDrawsNothing)
{
    layer.fontType.face.Assign("tiny"); // names compare case-sensitively
    Draw();
    // With the font list gone, even the right name finds nothing.
    context.fonts = nullptr;
    layer.fontType.face.Assign("Tiny");
    Draw();
    EXPECT_TRUE(drawnText.empty());
    EXPECT_TRUE(Drawn().empty());
}

// The layer's own switches are the source; the format's fields follow them when the layer is
// drawn, so a value set in the format alone would be overwritten.
TEST_F(LayerTextDrawTest, DrawingCopiesTheSwitchesIntoTheFormat)
{
    layer.multiLine = 1;
    layer.password = 1;
    Draw();
    EXPECT_EQ(layer.format.multiLine, 1);
    EXPECT_EQ(layer.format.password, 1);
}
