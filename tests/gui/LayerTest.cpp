/*
 * Tests the GUI layer classes as stored payloads, as copies, and as things that resolve colours,
 * catch hits and draw. A table pairs a function that builds a filled layer with one that lists the
 * bytes the layer must save, and the payload tests loop over that table. The expected bytes are
 * read from the very object being saved, so both functions must handle the same class. The drawing
 * tests render one layer at a time into a small frame and compare sets of pixels by colour. Tests
 * that put stack objects into a collection take them out again before the collection is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "gui/ColorSource.h"
#include "gui/GuiDrawContext.h"
#include "gui/LayerBrush.h"
#include "gui/LayerDrawing.h"
#include "gui/LayerImage.h"
#include "gui/LayerLine.h"
#include "gui/LayerRect.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/PayloadMarker.h"
#include "gui/Widget.h"
#include "platform/SystemColors.h"
#include "render/draw/DrawTestSupport.h"

namespace {

// Gives four different edges, two different anchors and a signed vector, so fields that swap
// places in a payload change the bytes. A base of 1 gives edges 1, 2, 3, 4 and the vector (1, -1).
C_Rect SomeRect(float base)
{
    return C_Rect(base, base + 1, base + 2, base + 3, 0x12, 0x34, C_Vector2D(base, -base, 0x21));
}

// Halves the value from channel to channel so that the four differ: 0.5 gives 0.5, 0.25, 0.125 and
// 0.0625. These are exact in binary, and a base of 0 would make the channels equal.
C_Color SomeColor(float base) { return C_Color(base, base / 2, base / 4, base / 8); }

// Every layer class with every stored field set to a value of its own, and
// the bytes its payload must be, built field by field with the widths of
// the stored format.
struct LayerCase {
    // Put into the trace of each loop pass, because a failure inside a loop would otherwise not
    // tell which class it came from.
    std::string name;
    // Returns a raw pointer from new that the caller owns; the tests wrap it in a unique_ptr at
    // once.
    std::function<C_Object*()> make;
    // Takes the object by base reference and casts it back to its class. A row that pairs
    // functions of two classes throws std::bad_cast here instead of comparing unrelated bytes.
    std::function<Bytes(C_Object&)> expected;
};

// The caller owns the result. A field added to the stored format must be set here and appended in
// RectBytes at its stored position, or the payload tests no longer cover it.
C_Object* FilledRect()
{
    auto* l = new C_Layer_Rect();
    l->rect = SomeRect(1);
    l->fillColor = SomeColor(0.5f);
    l->fillSource = 33;
    l->borderColor = SomeColor(0.25f);
    l->borderSource = 7;
    l->fillFlag = 3;
    // Four different bytes in one value, so a wrong byte order or a narrower write shows up in the
    // comparison.
    l->extra1 = 0xDEADBEEF;
    l->extra2 = 0x5A;
    return l;
}

// Starts with the class id 101 and the marker 100, two bytes each, and then reads the fields from
// the layer itself. The order and widths of the calls are the expectation; changing one of them
// means changing the stored format.
Bytes RectBytes(C_Object& object)
{
    auto& l = dynamic_cast<C_Layer_Rect&>(object);
    return PayloadBuilder()
        .Put<std::uint16_t>(101)
        .Put<std::uint16_t>(100)
        .Object(l.rect)
        .Object(l.fillColor)
        .Put<std::uint32_t>(l.fillSource)
        .Object(l.borderColor)
        .Put<std::uint32_t>(l.borderSource)
        .Put<std::uint8_t>(l.fillFlag)
        .Put<std::uint32_t>(l.extra1)
        .Put<std::uint8_t>(l.extra2)
        .bytes();
}

// Start and end get different coordinates and anchors, so writing them in the wrong order is
// noticed.
C_Object* FilledLine()
{
    auto* l = new C_Layer_Line();
    l->start = C_Vector2D(1, 2, 0x11);
    l->end = C_Vector2D(3, 4, 0x22);
    l->color = SomeColor(0.75f);
    l->colorSource = 34;
    l->extra1 = 9;
    l->extra2 = 0x01020304;
    l->extra3 = 0xA0B0C0D0;
    return l;
}

// Of the three extra fields the first is one byte wide and the other two are four, so the tail
// after the colour source takes 1 + 4 + 4 = 9 bytes.
Bytes LineBytes(C_Object& object)
{
    auto& l = dynamic_cast<C_Layer_Line&>(object);
    return PayloadBuilder()
        .Put<std::uint16_t>(102)
        .Put<std::uint16_t>(100)
        .Object(l.start)
        .Object(l.end)
        .Object(l.color)
        .Put<std::uint32_t>(l.colorSource)
        .Put<std::uint8_t>(l.extra1)
        .Put<std::uint32_t>(l.extra2)
        .Put<std::uint32_t>(l.extra3)
        .bytes();
}

// Sets stored fields only. The layout member is left alone because it is not part of the payload;
// the copy test further down fills it by hand.
C_Object* FilledText()
{
    auto* l = new C_Layer_Text();
    l->text.Assign("layer text");
    l->fontType.face.Assign("Tiny");
    l->fontType.size = 13;
    l->fontType.variant = 2;
    l->fontType.style1 = 1;
    l->format.align = 3;
    l->format.left = 4;
    l->format.auxC = 7;
    l->textColor = SomeColor(0.5f);
    l->textSource = 33;
    l->color2 = SomeColor(0.3f);
    l->source2 = 5;
    l->extra1 = 6;
    l->origin = C_Vector2D(-3, 2, 0x10);
    l->rect = SomeRect(4);
    l->blockAnchor = 0x22;
    l->wrapX = 1;
    l->wrapY = 2;
    l->useCaption = 1;
    l->extra2 = 0x11223344;
    l->multiLine = 1;
    l->showCaret = 1;
    l->password = 1;
    l->color3 = SomeColor(0.9f);
    l->source3 = 19;
    return l;
}

// The text, font type and format are appended as nested objects, while the switches are single
// bytes. The wide extra2 sits between useCaption and multiLine, so the one-byte fields do not form
// one block.
Bytes TextBytes(C_Object& object)
{
    auto& l = dynamic_cast<C_Layer_Text&>(object);
    return PayloadBuilder()
        .Put<std::uint16_t>(103)
        .Put<std::uint16_t>(100)
        .Object(l.text)
        .Object(l.fontType)
        .Object(l.format)
        .Object(l.textColor)
        .Put<std::uint32_t>(l.textSource)
        .Object(l.color2)
        .Put<std::uint32_t>(l.source2)
        .Put<std::uint8_t>(l.extra1)
        .Object(l.origin)
        .Object(l.rect)
        .Put<std::uint8_t>(l.blockAnchor)
        .Put<std::uint8_t>(l.wrapX)
        .Put<std::uint8_t>(l.wrapY)
        .Put<std::uint8_t>(l.useCaption)
        .Put<std::uint32_t>(l.extra2)
        .Put<std::uint8_t>(l.multiLine)
        .Put<std::uint8_t>(l.showCaret)
        .Put<std::uint8_t>(l.password)
        .Object(l.color3)
        .Put<std::uint32_t>(l.source3)
        .bytes();
}

// The two mirror switches get 1 and 2 rather than the same value, because they are neighbouring
// bytes and equal values would hide a swap.
C_Object* FilledImage()
{
    auto* l = new C_Layer_Image();
    l->position = C_Vector2D(5, 6, 0x21);
    l->source = SomeRect(2);
    l->imageIndex = 7;
    l->imageName.Assign("button.png");
    l->extra1 = C_Vector2D(8, 9, 1);
    l->angle = 45;
    l->opacity = 0.75f;
    l->mirrorY = 1;
    l->mirrorX = 2;
    l->hotspot = C_Vector2D(1, 2, 0x22);
    l->extra2 = 3;
    l->color = SomeColor(0.6f);
    l->colorSource = 12;
    l->extra3 = 4;
    return l;
}

// The vertical mirror byte comes before the horizontal one, and angle and opacity are stored as
// floats. The index goes in ahead of the image name.
Bytes ImageBytes(C_Object& object)
{
    auto& l = dynamic_cast<C_Layer_Image&>(object);
    return PayloadBuilder()
        .Put<std::uint16_t>(105)
        .Put<std::uint16_t>(100)
        .Object(l.position)
        .Object(l.source)
        .Put<std::uint32_t>(l.imageIndex)
        .Object(l.imageName)
        .Object(l.extra1)
        .Put<float>(l.angle)
        .Put<float>(l.opacity)
        .Put<std::uint8_t>(l.mirrorY)
        .Put<std::uint8_t>(l.mirrorX)
        .Object(l.hotspot)
        .Put<std::uint8_t>(l.extra2)
        .Object(l.color)
        .Put<std::uint32_t>(l.colorSource)
        .Put<std::uint8_t>(l.extra3)
        .bytes();
}

// The two fill modes get 1 and 0 so that their order in the payload can be told apart. The three
// extra vectors differ as well, since they sit at separate places in the stored order.
C_Object* FilledBrush()
{
    auto* l = new C_Layer_Brush();
    l->rect = SomeRect(3);
    l->source = SomeRect(5);
    l->imageIndex = 2;
    l->imageName.Assign("frame.png");
    l->extra1 = C_Vector2D(1, 1, 1);
    l->angle = 90;
    l->opacity = 0.5f;
    l->extra2 = C_Vector2D(2, 2, 2);
    l->mirrorY = 1;
    l->mirrorX = 1;
    l->fillModeX = 1;
    l->fillModeY = 0;
    l->extra3 = C_Vector2D(3, 3, 3);
    l->extra4 = 4;
    l->color = SomeColor(0.4f);
    l->colorSource = 20;
    l->extra5 = 5;
    return l;
}

// Resembles the image payload but is not a superset of it: it opens with two rectangles instead of
// a position and a rectangle, has a vector between opacity and the mirror bytes, and adds the two
// fill modes after them.
Bytes BrushBytes(C_Object& object)
{
    auto& l = dynamic_cast<C_Layer_Brush&>(object);
    return PayloadBuilder()
        .Put<std::uint16_t>(106)
        .Put<std::uint16_t>(100)
        .Object(l.rect)
        .Object(l.source)
        .Put<std::uint32_t>(l.imageIndex)
        .Object(l.imageName)
        .Object(l.extra1)
        .Put<float>(l.angle)
        .Put<float>(l.opacity)
        .Object(l.extra2)
        .Put<std::uint8_t>(l.mirrorY)
        .Put<std::uint8_t>(l.mirrorX)
        .Put<std::uint8_t>(l.fillModeX)
        .Put<std::uint8_t>(l.fillModeY)
        .Object(l.extra3)
        .Put<std::uint8_t>(l.extra4)
        .Object(l.color)
        .Put<std::uint32_t>(l.colorSource)
        .Put<std::uint8_t>(l.extra5)
        .bytes();
}

// Action and cursor are different and both fit in one byte, the width at which they are stored.
C_Object* FilledZone()
{
    auto* l = new C_Layer_Zone();
    l->rect = SomeRect(6);
    l->action = 12;
    l->cursor = 71;
    return l;
}

// The shortest payload of the table: four bytes of header, one rectangle and two single bytes.
Bytes ZoneBytes(C_Object& object)
{
    auto& l = dynamic_cast<C_Layer_Zone&>(object);
    return PayloadBuilder()
        .Put<std::uint16_t>(107)
        .Put<std::uint16_t>(100)
        .Object(l.rect)
        .Put<std::uint8_t>(l.action)
        .Put<std::uint8_t>(l.cursor)
        .bytes();
}

// A new layer class needs just one row here to go through the four payload tests. The ids run from
// 101 to 107 without 104, which lets a later test use 104 as an id that matches no row.
const LayerCase Cases[] = {
    {"rect", FilledRect, RectBytes},    {"line", FilledLine, LineBytes},
    {"text", FilledText, TextBytes},    {"image", FilledImage, ImageBytes},
    {"brush", FilledBrush, BrushBytes}, {"zone", FilledZone, ZoneBytes},
};

} // namespace

// Saving writes the payload field by field in stored order and widths;
// loading those bytes into a new layer and saving it again gives the same
// bytes, so every stored field came back; a clone saves the same bytes.
TEST(LayerPayload, EveryStoredFieldIsWrittenInOrderAndComesBack)
{
    for (const LayerCase& c : Cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<C_Object> layer(c.make());
        // Built before the first save, so a save that changed the layer's fields could not also
        // change the expectation.
        const Bytes expected = c.expected(*layer);
        EXPECT_EQ(SavedBytes(*layer), expected);

        // Starts again from a default layer made from the class id alone, so the bytes saved after
        // loading can only match if loading filled in the fields. The assertion stops the test
        // before a null pointer is dereferenced.
        std::unique_ptr<C_Object> loaded(CreateObject(layer->GetClassId()));
        ASSERT_NE(loaded, nullptr);
        LoadResult result = LoadCounting(*loaded, expected);
        EXPECT_TRUE(result.loaded);
        // Success alone would not show a loader that stops early; the consumed count proves that
        // the payload was read to its last byte.
        EXPECT_EQ(result.consumed, expected.size());
        EXPECT_EQ(SavedBytes(*loaded), expected);

        // The clone is a separate object that the caller owns. Its address, class id and saved
        // bytes are checked in turn, because a clone that returned the layer itself would pass the
        // last two.
        std::unique_ptr<C_Object> clone(layer->Clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone.get(), layer.get());
        EXPECT_EQ(clone->GetClassId(), layer->GetClassId());
        EXPECT_EQ(SavedBytes(*clone), expected);
    }
}

// The header is two bytes of id and two of marker, so a loader that stops at the marker has
// consumed 4. Loading still reports success, and the layer keeps the defaults it had.
TEST(LayerPayload, AMarkerOtherThan100StopsAfterFourBytesWithSuccess)
{
    for (const LayerCase& c : Cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<C_Object> layer(c.make());
        std::unique_ptr<C_Object> fresh(CreateObject(layer->GetClassId()));
        // Taken before loading, as the same object is loaded into and compared afterwards.
        const Bytes defaults = SavedBytes(*fresh);
        // The four 0xFF bytes after the marker are bait: a loader that ignored the marker would
        // read them into the first field and change the saved bytes.
        Bytes bytes = PayloadBuilder()
                          .Put<std::uint16_t>(layer->GetClassId())
                          .Put<std::uint16_t>(99)
                          .Put<std::uint32_t>(0xFFFFFFFF)
                          .bytes();
        LoadResult result = LoadCounting(*fresh, bytes);
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.consumed, 4u);
        EXPECT_EQ(SavedBytes(*fresh), defaults);
    }
}

// The id is checked before anything is stored, so a payload of another class costs two bytes, sets
// the error code to -1 and leaves the filled layer as it was.
TEST(LayerPayload, AnotherClassIdFailsAfterTwoBytesAndKeepsTheLayer)
{
    for (const LayerCase& c : Cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<C_Object> layer(c.make());
        const Bytes before = SavedBytes(*layer);
        Bytes bytes = c.expected(*layer);
        // The ids are below 256, so replacing one byte of the two is enough to make the id wrong.
        // The rest of the payload stays good, which leaves the id as the only cause of the
        // failure.
        bytes[0] = 104; // the unused id
        // The error state is shared by the whole program. Clearing it first means that the -1 seen
        // below was set by this load and not by an earlier pass of the loop.
        SetError(0, 0, 0);
        LoadResult result = LoadCounting(*layer, bytes);
        EXPECT_FALSE(result.loaded);
        EXPECT_EQ(result.consumed, 2u);
        EXPECT_EQ(ErrorState.code, -1);
        EXPECT_EQ(SavedBytes(*layer), before);
    }
}

// Every truncation of a good payload loads as far as it goes without
// reading past the end.
TEST(LayerPayload, EveryTruncationLoadsCleanly)
{
    for (const LayerCase& c : Cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<C_Object> layer(c.make());
        const Bytes full = c.expected(*layer);
        // Stops one short of the full size, as the complete payload has its own test. A new layer
        // is made for each length so that no fields survive from the length before.
        for (std::size_t n = 0; n < full.size(); ++n) {
            std::unique_ptr<C_Object> fresh(CreateObject(layer->GetClassId()));
            Bytes part(full.begin(), full.begin() + std::ptrdiff_t(n));
            LoadResult result = LoadCounting(*fresh, part);
            // With 0 or 1 bytes the class id cannot be read and loading fails. From 2 bytes on the
            // id matches and loading reports success even if the data ends inside the marker (n =
            // 3) or inside a field.
            EXPECT_EQ(result.loaded, n >= 2) << n;
            EXPECT_LE(result.consumed, n);
        }
    }
}

// The layout is working state: CopyTo carries it over, but saving leaves it out, so a layer loaded
// from the same bytes starts with a layout of zeros.
TEST(LayerCopy, TheTextLayerCopiesItsLayoutButNeverSavesIt)
{
    std::unique_ptr<C_Object> made(FilledText());
    auto& layer = dynamic_cast<C_Layer_Text&>(*made);
    layer.layout.caretIndex = 4;
    layer.layout.keptIndex = 2;
    layer.layout.measuredSize = C_Size(120, 14);
    C_Layer_Text copy;
    // The target already holds a text, so the copy has to replace a string and not merely fill an
    // empty one.
    copy.text.Assign("old text");
    layer.CopyTo(&copy);
    EXPECT_STREQ(copy.text.c_str(), "layer text");
    // Compares the buffer addresses, not the characters. With a shared buffer, changing or
    // releasing the text of one layer would affect the other.
    EXPECT_NE(copy.text.text, layer.text.text); // deep copy
    EXPECT_STREQ(copy.fontType.face.c_str(), "Tiny");
    EXPECT_EQ(copy.layout.caretIndex, 4);
    EXPECT_EQ(copy.layout.measuredSize.width, 120);

    C_Layer_Text loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, SavedBytes(layer)));
    EXPECT_EQ(loaded.layout.caretIndex, 0);
    EXPECT_EQ(loaded.layout.keptIndex, 0);
    EXPECT_EQ(loaded.layout.measuredSize.width, 0);
    // The cast gives the null pointer the layer type, so the call is made with the same parameter
    // type as the copy above.
    layer.CopyTo(static_cast<C_Layer_Text*>(nullptr)); // nothing happens
}

// The colour a layer draws with, by source.
TEST(ColorSourceTest, SystemRolesOwnColoursAndTheParentsChildColour)
{
    // Four different channels, none of them 0 or 1, so the stored colour cannot be mistaken for
    // either fallback colour below.
    const C_Color stored(0.1f, 0.2f, 0.3f, 0.4f);
    C_Color window;
    // Asked from the system at run time, because the colour of a role depends on the user's
    // settings and cannot be written down as a constant.
    GetSystemColor(30, window);
    // Exact comparison of floats is right here: the colours are handed through unchanged, with no
    // arithmetic that could round them.
    auto same = [](const C_Color& a, const C_Color& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    };
    // The two fallbacks differ in alpha alone. A source that names no colour gives opaque black,
    // which is visible, while asking for the parent's colour without a parent gives a clear
    // colour, which draws nothing.
    const C_Color black(0.0f, 0.0f, 0.0f, 1.0f);
    const C_Color clear(0.0f, 0.0f, 0.0f, 0.0f);

    C_Widget parent;
    C_Widget child;
    // Only the upward link is set; the child is not added to the parent's list, as the lookup goes
    // from the widget to its parent.
    child.parent = &parent;
    C_Widget orphan;

    EXPECT_TRUE(same(ResolveColor(stored, ColorOwn, &orphan), stored));
    EXPECT_TRUE(same(ResolveColor(stored, 30, &orphan), window));
    for (ColorSource none : {28u, 29u, 35u, 1000u})
        EXPECT_TRUE(same(ResolveColor(stored, none, &orphan), black)) << none;
    EXPECT_TRUE(same(ResolveColor(stored, ColorParent, &orphan), clear));
    EXPECT_TRUE(same(ResolveColor(stored, ColorParent, nullptr), clear));

    parent.childColor = C_Color(0.0f, 0.0f, 1.0f, 1.0f);
    // The parent's own source decides how its child colour is resolved: the stored colour for
    // ColorOwn, or a system role such as 30 in the next case.
    parent.childSource = ColorOwn;
    EXPECT_TRUE(same(ResolveColor(stored, ColorParent, &child), parent.childColor));
    parent.childSource = 30;
    EXPECT_TRUE(same(ResolveColor(stored, ColorParent, &child), window));
    // If the parent also asks for its parent's colour, the search does not climb further. The
    // result is the opaque black of an unknown source, not the clear colour of a missing parent.
    parent.childSource = ColorParent; // one level only
    EXPECT_TRUE(same(ResolveColor(stored, ColorParent, &child), black));
}

TEST(LayerZoneTest, HitsAreInclusiveOrderedAndClampedInsideTheClip)
{
    // Starts at the origin, so zone coordinates equal absolute ones in the table.
    const C_Rect frame = AbsoluteRect(0, 0, 40, 30);
    const C_Rect wide = AbsoluteRect(-100, -100, 100, 100);
    struct Case {
        C_Rect zone;
        C_Rect clip;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {AbsoluteRect(10, 10, 20, 20), wide, 10, 10, true},
        {AbsoluteRect(10, 10, 20, 20), wide, 20, 20, true},
        {AbsoluteRect(10, 10, 20, 20), wide, 9.5f, 15, false},
        {AbsoluteRect(10, 10, 20, 20), wide, 15, 20.5f, false},
        {AbsoluteRect(20, 20, 10, 10), wide, 12, 18, true}, // corners swapped
        {AbsoluteRect(10, 10, 20, 20), AbsoluteRect(0, 0, 15, 15), 14, 14, true},
        {AbsoluteRect(10, 10, 20, 20), AbsoluteRect(0, 0, 15, 15), 14.5f, 12, false},
        {AbsoluteRect(10, 10, 20, 20), AbsoluteRect(12, 12, 40, 30), 12.5f, 15, false},
        {AbsoluteRect(10, 10, 20, 20), AbsoluteRect(12, 12, 40, 30), 13, 13, true},
    };
    for (const Case& c : cases) {
        C_Layer_Zone zone;
        zone.rect = c.zone;
        EXPECT_EQ(zone.Contains(frame, c.clip, C_Vector2D(c.x, c.y)), c.hit) << c.x << ", " << c.y;
    }
    // The zone's rectangle is resolved in the frame: anchors 0x11 take the
    // frame's right and bottom edges.
    C_Layer_Zone anchored;
    // In the shifted frame of 100 to 140 by 100 to 130 this becomes 102, 102 to 138, 128: two
    // units in from each side. The point (138, 128) is the inclusive corner and 139 is one past
    // it.
    anchored.rect = C_Rect(2, 2, -2, -2, 0x00, 0x11, C_Vector2D());
    const C_Rect shifted = AbsoluteRect(100, 100, 140, 130);
    // Larger than the zone on all sides, so the clip has no part in the two results.
    const C_Rect wider = AbsoluteRect(0, 0, 200, 200);
    EXPECT_TRUE(anchored.Contains(shifted, wider, C_Vector2D(138, 128)));
    EXPECT_FALSE(anchored.Contains(shifted, wider, C_Vector2D(139, 128)));
}

// Drawing into a 40 x 30 frame that starts opaque black.
class LayerDrawTest : public FrameFixture {
protected:
    // Pixels are packed with alpha in the top byte, then red, green and blue.
    static constexpr std::uint32_t Red = 0xFFFF0000u;
    static constexpr std::uint32_t Green = 0xFF00FF00u;
    const C_Rect frame = AbsoluteRect(0, 0, 40, 30);
    GuiDrawContext context;
    C_Widget widget;

    // Puts a green outline around the box 2, 3 to 12, 10 and leaves the fill to the caller, so
    // that fill and outline can be told apart by colour. The right and bottom edges are exclusive:
    // the box is 10 x 7 pixels.
    static void SetRect(C_Layer_Rect& layer, const C_Color& fill, ColorSource fillSource)
    {
        layer.rect = C_Rect(2, 3, 12, 10, 0, 0, C_Vector2D());
        layer.fillColor = fill;
        layer.fillSource = fillSource;
        layer.borderColor = C_Color(0.0f, 1.0f, 0.0f, 1.0f);
        layer.borderSource = ColorOwn;
    }
};

// The outline takes the outermost pixels and the fill starts one further in. The box has 10 x 7 =
// 70 pixels, of which 8 x 5 = 40 are red and 30 green; the last check on the total of 70 rules out
// pixels drawn elsewhere.
TEST_F(LayerDrawTest, ARectangleFillsInsideItsOneUnitOutline)
{
    C_Layer_Rect layer;
    SetRect(layer, C_Color(1.0f, 0.0f, 0.0f, 1.0f), ColorOwn);
    DrawLayer(context, api.get(), &layer, frame, &widget);
    EXPECT_EQ(PixelsOf(Green), OutlinePixels(2, 3, 12, 10));
    EXPECT_EQ(PixelsOf(Red), BoxPixels(3, 4, 11, 9));
    EXPECT_EQ(Drawn().size(), BoxPixels(2, 3, 12, 10).size());
}

TEST_F(LayerDrawTest, ARectangleTwoUnitsWideShowsOnlyItsOutline)
{
    C_Layer_Rect layer;
    SetRect(layer, C_Color(1.0f, 0.0f, 0.0f, 1.0f), ColorOwn);
    // Taking one unit off both sides leaves the fill from x = 6 to x = 6, which is empty, so the
    // outline covers the whole box.
    layer.rect = C_Rect(5, 5, 7, 9, 0, 0, C_Vector2D());
    DrawLayer(context, api.get(), &layer, frame, &widget);
    EXPECT_TRUE(PixelsOf(Red).empty());
    EXPECT_EQ(PixelsOf(Green), BoxPixels(5, 5, 7, 9));
}

// The clear fallback colour leaves the inside at the background. The second draw goes over the
// same frame without clearing it, which works because the inside is still untouched and the
// outline is the same.
TEST_F(LayerDrawTest, ParentColourWithoutAParentFillsNothingVisible)
{
    C_Layer_Rect layer;
    SetRect(layer, C_Color(1.0f, 0.0f, 0.0f, 1.0f), ColorParent);
    DrawLayer(context, api.get(), &layer, frame, &widget);
    EXPECT_EQ(Drawn(), OutlinePixels(2, 3, 12, 10));

    C_Widget parent;
    parent.childColor = C_Color(0.0f, 0.0f, 1.0f, 1.0f);
    parent.childSource = ColorOwn;
    widget.parent = &parent;
    DrawLayer(context, api.get(), &layer, frame, &widget);
    EXPECT_EQ(PixelsOf(0xFF0000FFu), BoxPixels(3, 4, 11, 9));
}

// Half the widget opacity halves the weight of every fill: white over
// black blends to 255 x 128 >> 8 = 127 in each channel.
TEST_F(LayerDrawTest, HalfWidgetOpacityHalvesTheRectangleAlpha)
{
    C_Layer_Rect layer;
    SetRect(layer, C_Color(1.0f, 1.0f, 1.0f, 1.0f), ColorOwn);
    // The outline is made white too, so that one expected value holds for the whole box.
    layer.borderColor = C_Color(1.0f, 1.0f, 1.0f, 1.0f);
    widget.opacity = 0.5f;
    DrawLayer(context, api.get(), &layer, frame, &widget);
    // The mask drops the alpha byte, leaving three channels of 127, or 0x7F each. The check after
    // the loop makes sure that no pixel outside the box changed.
    for (auto [x, y] : BoxPixels(2, 3, 12, 10))
        ASSERT_EQ(Pixel(x, y) & 0xFFFFFFu, 0x7F7F7Fu) << x << ", " << y;
    EXPECT_EQ(Drawn(), BoxPixels(2, 3, 12, 10));
}

// Draws both layers at full opacity to learn which pixels they cover, then again at half. The set
// must stay the same while the values fall to 0x7F.
TEST_F(LayerDrawTest, HalfWidgetOpacityHalvesImageAndBrushLayers)
{
    TestSource white(4, 4);
    white.Fill(0xFFFFFFFFu);
    C_Collection graphics;
    graphics.Insert(0, &white.surface);
    context.graphics = &graphics;

    C_Layer_Image image;
    // The image covers 5 to 8 on both axes and the brush box 20, 10 to 28, 18, so the two do not
    // overlap and no pixel is blended twice.
    image.position = C_Vector2D(5, 5, 0);
    image.source = AbsoluteRect(0, 0, 4, 4);
    image.opacity = 1.0f;
    C_Layer_Brush brush;
    brush.rect = C_Rect(20, 10, 28, 18, 0, 0, C_Vector2D());
    brush.source = AbsoluteRect(0, 0, 4, 4);
    brush.opacity = 1.0f;

    widget.opacity = 1.0f;
    DrawLayer(context, api.get(), &image, frame, &widget);
    DrawLayer(context, api.get(), &brush, frame, &widget);
    const PixelSet opaque = PixelsOf(0xFFFFFFFFu);
    // One pixel of each layer is looked up, the first of the image and the last of the brush.
    // Otherwise a layer that drew nothing in both rounds would go unnoticed.
    EXPECT_EQ(opaque.count({5, 5}), 1u);
    EXPECT_EQ(opaque.count({27, 17}), 1u);

    // The frame must be black again, since half-opaque white over the white of the first round
    // would stay white.
    api->Clear(C_Color(0.0f, 0.0f, 0.0f, 1.0f));
    widget.opacity = 0.5f;
    DrawLayer(context, api.get(), &image, frame, &widget);
    DrawLayer(context, api.get(), &brush, frame, &widget);
    EXPECT_EQ(Drawn(), opaque);
    for (auto [x, y] : opaque)
        ASSERT_EQ(Pixel(x, y) & 0xFFFFFFu, 0x7F7F7Fu) << x << ", " << y;
    // The surface belongs to this test and not to the collection, so its entry is removed before
    // the collection goes away.
    graphics.RemoveAt(0);
}

// Image and brush layers name their image by index: one out of range, an
// empty entry or an entry that is not a surface draws nothing.
TEST_F(LayerDrawTest, AnImageIndexWithoutASurfaceDrawsNothing)
{
    C_String notAnImage("text");
    C_Collection graphics;
    graphics.Insert(0, nullptr);
    graphics.Insert(1, &notAnImage);
    context.graphics = &graphics;
    // In order: the empty entry, the entry that is a string, the first index past the end, and the
    // largest index, which would be -1 if it were treated as signed.
    for (std::uint32_t index : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        C_Layer_Image image;
        image.imageIndex = index;
        image.opacity = 1;
        image.source = AbsoluteRect(0, 0, 4, 4);
        C_Layer_Brush brush;
        brush.imageIndex = index;
        brush.opacity = 1;
        brush.rect = AbsoluteRect(0, 0, 10, 10);
        DrawLayer(context, api.get(), &image, frame, &widget);
        DrawLayer(context, api.get(), &brush, frame, &widget);
    }
    // Having no collection at all must be handled like a missing entry. The frame is never cleared
    // in this test, so the one check below covers all the draws above it.
    context.graphics = nullptr;
    C_Layer_Image image;
    DrawLayer(context, api.get(), &image, frame, &widget);
    EXPECT_TRUE(Drawn().empty());
    // Entry 1 points to a string on the stack; entry 0 is null and has nothing to give back.
    graphics.RemoveAt(1);
}

// DrawLayer takes any object and picks what to do from its class, so types without a visible form,
// unrelated objects and null have to pass through without effect.
TEST_F(LayerDrawTest, LinesZonesAndOtherObjectsDrawNothing)
{
    std::unique_ptr<C_Object> line(FilledLine());
    std::unique_ptr<C_Object> zone(FilledZone());
    C_String other("x");
    // The casts give the list a single element type, C_Object*, without which the mixed pointers
    // could not form one list.
    for (C_Object* object :
         {line.get(), zone.get(), static_cast<C_Object*>(&other), static_cast<C_Object*>(nullptr)})
        DrawLayer(context, api.get(), object, frame, &widget);
    EXPECT_TRUE(Drawn().empty());
}
