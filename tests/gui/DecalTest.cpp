/*
 * Tests a decal's payload, copying and drawing. Payload tests build the expected bytes by hand and
 * compare them with what the decal saves, or feed altered bytes to the loader. Drawing tests fill
 * the whole decal frame with one colour, so the pixels that come back show both which list was
 * drawn and how far the frame reached.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "core/Collection.h"
#include "core/ErrorState.h"
#include "gui/Decal.h"
#include "gui/GuiDrawContext.h"
#include "gui/LayerRect.h"
#include "gui/LayerZone.h"

namespace {

// A collection of one rectangle layer filling the decal frame, outlined
// and filled in the given colour.
C_Collection* FrameFill(const C_Color& colour)
{
    auto* layer = new C_Layer_Rect();
    // The second corner is anchored to the far edges, so four zero offsets cover the frame
    // whatever its size.
    layer->rect = C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D());
    layer->fillColor = colour;
    layer->fillSource = 33;
    layer->borderColor = colour;
    layer->borderSource = 33;
    auto* list = new C_Collection();
    list->Insert(0, layer);
    return list;
}

// Spells out the layout independently of C_Decal's own saving: two 16-bit numbers, then for each
// list a presence byte followed by the list if there is one, then the margins. A null list costs
// just its zero byte.
Bytes DecalBytes(C_Collection* layers, C_Collection* selected, C_Rect margins)
{
    PayloadBuilder b;
    b.Put<std::uint16_t>(108).Put<std::uint16_t>(100);
    b.Put<std::uint8_t>(layers != nullptr);
    if (layers)
        b.Object(*layers);
    b.Put<std::uint8_t>(selected != nullptr);
    if (selected)
        b.Object(*selected);
    b.Object(margins);
    return b.bytes();
}

} // namespace

TEST(DecalPayload, BothListsAndTheMarginsAreStoredAndComeBack)
{
    C_Decal decal;
    decal.layers = FrameFill(C_Color(1.0f, 0.0f, 0.0f, 1.0f));
    decal.selectedLayers = FrameFill(C_Color(0.0f, 1.0f, 0.0f, 1.0f));
    // A second layer, of another class, makes the two lists differ in length as well as colour.
    decal.selectedLayers->Insert(1, new C_Layer_Zone());
    decal.margins = C_Rect(1, 2, 3, 4, 0x11, 0x22, C_Vector2D(5, 6, 7));
    const Bytes expected = DecalBytes(decal.layers, decal.selectedLayers, decal.margins);
    EXPECT_EQ(SavedBytes(decal), expected);

    C_Decal loaded;
    LoadResult result = LoadCounting(loaded, expected);
    EXPECT_TRUE(result.loaded);
    // Equal counts show that the loader stops exactly at the end of the payload, margins included.
    EXPECT_EQ(result.consumed, expected.size());
    EXPECT_EQ(SavedBytes(loaded), expected);
    ASSERT_NE(loaded.selectedLayers, nullptr);
    EXPECT_EQ(loaded.selectedLayers->count, 2u);

    std::unique_ptr<C_Object> clone(decal.Clone());
    auto* copy = dynamic_cast<C_Decal*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->layers, decal.layers);
    EXPECT_NE(copy->layers->At(0), decal.layers->At(0)); // the layers are cloned too
    EXPECT_EQ(SavedBytes(*copy), expected);
}

// One decal is loaded repeatedly, so each step also shows what a load does to lists left from the
// step before.
TEST(DecalPayload, PresenceBytesOtherThanOneMeanAbsentAndAMarkerOf99Empties)
{
    C_Decal onlySelected;
    onlySelected.selectedLayers = FrameFill(C_Color(1.0f, 1.0f, 1.0f, 1.0f));
    C_Decal loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, SavedBytes(onlySelected)));
    EXPECT_EQ(loaded.layers, nullptr);
    ASSERT_NE(loaded.selectedLayers, nullptr);

    // The margins directly follow the two presence bytes. Were the 2 taken as present, the loader
    // would look for a list where the margins stand. The selected list from the previous load must
    // go as well.
    Bytes two = PayloadBuilder()
                    .Put<std::uint16_t>(108)
                    .Put<std::uint16_t>(100)
                    .Put<std::uint8_t>(2)
                    .Put<std::uint8_t>(0)
                    .Object(onlySelected.margins)
                    .bytes();
    ASSERT_TRUE(LoadFromBytes(loaded, two));
    EXPECT_EQ(loaded.layers, nullptr);
    EXPECT_EQ(loaded.selectedLayers, nullptr);

    loaded.layers = FrameFill(C_Color(1.0f, 1.0f, 1.0f, 1.0f));
    // With 99 as the second number the payload ends there: the load succeeds after two 16-bit
    // values, 4 bytes, without presence bytes or margins.
    Bytes stop = PayloadBuilder().Put<std::uint16_t>(108).Put<std::uint16_t>(99).bytes();
    LoadResult result = LoadCounting(loaded, stop);
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.consumed, 4u);
    EXPECT_EQ(loaded.layers, nullptr); // both lists are gone before the marker is read

    loaded.layers = FrameFill(C_Color(1.0f, 1.0f, 1.0f, 1.0f));
    Bytes wrong = PayloadBuilder().Put<std::uint16_t>(109).Put<std::uint16_t>(100).bytes();
    // Clears the error first, so that the -1 checked below comes from this load. The wrong first
    // number is refused before the lists are touched.
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(loaded, wrong));
    EXPECT_EQ(ErrorState.code, -1);
    EXPECT_NE(loaded.layers, nullptr); // kept
}

TEST(DecalCopy, AListTheSourceLacksKeepsTheDestinations)
{
    C_Decal source;
    source.layers = FrameFill(C_Color(1.0f, 0.0f, 0.0f, 1.0f));
    source.margins = C_Rect(2, 2, 2, 2, 0, 0, C_Vector2D());
    C_Decal destination;
    destination.selectedLayers = FrameFill(C_Color(0.0f, 1.0f, 0.0f, 1.0f));
    destination.layers = FrameFill(C_Color(0.0f, 0.0f, 1.0f, 1.0f)); // replaced
    // The pointer is remembered to check that the very same list survives the copy, not an equal
    // one.
    C_Collection* keptSelected = destination.selectedLayers;
    source.CopyTo(&destination);
    EXPECT_EQ(destination.selectedLayers, keptSelected);
    ASSERT_NE(destination.layers, nullptr);
    EXPECT_EQ(SavedBytes(*destination.layers), SavedBytes(*source.layers));
    EXPECT_EQ(destination.margins.x1, 2);
    // A null destination has no result to check; the call just has to return.
    source.CopyTo(static_cast<C_Decal*>(nullptr));
}

class DecalDrawTest : public FrameFixture {
protected:
    GuiDrawContext context;
    C_Widget widget;
};

// Margins grow the frame beyond the widget: a layer filling the frame
// draws two units around the widget's rectangle on every side.
TEST_F(DecalDrawTest, MarginsGrowTheFrameAroundTheWidget)
{
    C_Decal decal;
    decal.layers = FrameFill(C_Color(1.0f, 1.0f, 1.0f, 1.0f));
    decal.margins = C_Rect(2, 2, 2, 2, 0, 0, C_Vector2D());
    // The widget's corners (10, 10) and (20, 16) move out by the margins of 2 to (8, 8) and (22,
    // 18).
    decal.Draw(context, api.get(), AbsoluteRect(10, 10, 20, 16), 0, &widget);
    EXPECT_EQ(PixelsOf(0xFFFFFFFFu), BoxPixels(8, 8, 22, 18));
}

TEST_F(DecalDrawTest, TheSelectedFlagChoosesTheSecondList)
{
    C_Decal decal;
    decal.layers = FrameFill(C_Color(1.0f, 0.0f, 0.0f, 1.0f));
    decal.selectedLayers = FrameFill(C_Color(0.0f, 1.0f, 0.0f, 1.0f));
    // The 1 is the selected flag. Pixels read back with alpha in the top byte, then red, green and
    // blue, so opaque green is 0xFF00FF00.
    decal.Draw(context, api.get(), AbsoluteRect(0, 0, 4, 4), 1, &widget);
    EXPECT_EQ(PixelsOf(0xFF00FF00u), BoxPixels(0, 0, 4, 4));
    EXPECT_TRUE(PixelsOf(0xFFFF0000u).empty());
}

TEST_F(DecalDrawTest, WithoutTheNormalListNothingIsDrawnSelectedOrNot)
{
    C_Decal onlySelected;
    // The normal list decides whether anything is drawn at all: with it missing, the selected list
    // stays unused even when the flag is 1.
    onlySelected.selectedLayers = FrameFill(C_Color(0.0f, 1.0f, 0.0f, 1.0f));
    onlySelected.Draw(context, api.get(), AbsoluteRect(0, 0, 4, 4), 1, &widget);
    onlySelected.Draw(context, api.get(), AbsoluteRect(0, 0, 4, 4), 0, &widget);
    // A selected widget whose decal has no selected list draws nothing.
    C_Decal onlyNormal;
    onlyNormal.layers = FrameFill(C_Color(0.0f, 1.0f, 0.0f, 1.0f));
    // Inserting at 0 puts the empty entry ahead of the real layer, so the last draw below succeeds
    // only if drawing goes on past it.
    onlyNormal.layers->Insert(0, nullptr); // empty entries are skipped
    onlyNormal.Draw(context, api.get(), AbsoluteRect(0, 0, 4, 4), 1, &widget);
    // Here the list and the flag would allow drawing, but there is no API to draw with.
    onlyNormal.Draw(context, nullptr, AbsoluteRect(0, 0, 4, 4), 0, &widget);
    // One check covers all four draws above, so it has to come before the next one, which does
    // fill the box. That last draw shows that the decal itself is drawable and that the flag and
    // the null API kept the frame empty.
    EXPECT_TRUE(Drawn().empty());
    onlyNormal.Draw(context, api.get(), AbsoluteRect(0, 0, 4, 4), 0, &widget);
    EXPECT_EQ(Drawn(), BoxPixels(0, 0, 4, 4));
}
