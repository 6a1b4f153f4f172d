// The vocabulary the widget templates are written in: rectangles by their
// anchors, layers with the settings every template shares (own colours,
// full opacity, the default "MS Sans Serif" font type), faces drawn in
// nine pieces, and decals made of a layer list and an optional list for
// the selected widget. Everything returned is new; the caller hands it to
// a list, a decal or a widget, which then owns it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/Rect.h"
#include "core/ValueTypes.h"

class C_Collection;
class C_Decal;
class C_Layer_Image;
class C_Layer_Rect;
class C_Layer_Text;
class C_Layer_Zone;
class C_Object;
class C_Widget;

// 0xRRGGBB as an opaque colour.
C_Color Rgb(std::uint32_t rgb);

// A rectangle of a widget's or a decal's frame: corner one by anchor1,
// corner two by anchor2 (Anchors codes), no hotspot.
C_Rect Place(float x1, float y1, float x2, float y2, std::uint8_t anchor1, std::uint8_t anchor2);
// The whole frame, inset by the four distances.
C_Rect Inset(float left, float top, float right, float bottom);
inline C_Rect WholeFrame() { return Inset(0, 0, 0, 0); }
// A box of the given size whose top-left corner is (x, y) from the
// frame's top-left corner.
C_Rect SizedBox(float x, float y, float width, float height);

// A list of layers in drawing order; hands its collection over on Take.
class LayerList {
public:
    LayerList();
    ~LayerList();
    LayerList(const LayerList&) = delete;
    LayerList& operator=(const LayerList&) = delete;

    LayerList& Add(C_Object* layer);
    // The face image drawn into the frame, inset by `inset` (a rectangle
    // made by Inset), in nine pieces: corners as they are, edges repeated
    // along their length, the middle stretched (faces are uniform across
    // and shade from top to bottom), so every edge stays one crisp pixel
    // at any size. `border` is the width of the image's edges.
    LayerList& AddNineSlice(std::uint32_t image, float border, const C_Rect& inset = WholeFrame());
    // The image repeated over the rectangle at its own size, both ways.
    LayerList& AddTiled(std::uint32_t image, const C_Rect& rect);
    C_Collection* Take();

private:
    C_Collection* list_;
};

// The whole image at `position`, which its anchor byte places in the frame.
C_Layer_Image* NewImageLayer(std::uint32_t image, const C_Vector2D& position, float opacity = 1.0f);
// The image centred in the frame, moved by `shift` (a pressed look moves
// its content down and right).
C_Layer_Image* NewCentredImage(std::uint32_t image, float shift, float opacity = 1.0f);
// A filled rectangle with its one-pixel outline.
C_Layer_Rect* NewRectLayer(const C_Rect& rect, const C_Color& fill, const C_Color& border);
C_Layer_Zone* NewZone(const C_Rect& rect, std::uint8_t action, std::uint8_t cursor);

// How a caption sits in its box.
enum class CaptionPlacement {
    Centred, // centred both ways; the box is an Inset rectangle
    Left, // from the box's left edge, centred vertically
};
// A text layer that shows the widget's caption in the default font type
// (optionally bold), on one line whose capitals are centred on the box's
// middle, shortened with three full stops when it does not fit.
C_Layer_Text* NewCaption(const C_Rect& box, CaptionPlacement placement, const C_Color& colour,
                         bool bold = false);

// A decal drawing `layers`, and `selectedLayers` instead while the widget
// is selected (none: nothing then).
C_Decal* NewDecal(LayerList& layers, LayerList* selectedLayers = nullptr);
// Stores the decal in the widget's slot (a WidgetStates value).
void SetDecal(C_Widget* widget, std::int32_t slot, C_Decal* decal);
