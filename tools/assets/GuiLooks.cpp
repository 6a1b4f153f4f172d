#include "tools/assets/GuiLooks.h"

#include <cassert>

#include "core/Collection.h"
#include "gui/ColorSource.h"
#include "gui/Decal.h"
#include "gui/LayerBrush.h"
#include "gui/LayerImage.h"
#include "gui/LayerRect.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/Widget.h"
#include "text/TextFormat.h"
#include "tools/assets/GuiGraphics.h"

namespace {

// Brush fill modes per direction.
constexpr std::uint8_t Stretch = 0;
constexpr std::uint8_t Repeat = 1;

// Captions are drawn in the default font type: fonts.pak renders its
// capitals this tall at that size.
constexpr float CaptionSize = 10;
constexpr float CaptionCapitalHeight = 7;
// A line's glyph row starts at the pen and its baseline lies one size
// below: with the pen this far above the middle of the box, the middle of
// the capitals lands on the middle of the box, less half a pixel. Glyph
// rows are placed at whole pixels, the fraction of a row dropped: in a box
// of odd height the capitals (odd too) then lie exactly on the middle, and
// in one of even height, where they cannot, half a pixel below it, as the
// images of odd height beside them do.
constexpr float CaptionRise = CaptionSize - CaptionCapitalHeight / 2 - 0.5f;
// A centred caption is laid out in a band one line high around the
// middle of its box: a caption too wide for the box then always ends in
// three full stops (a taller box would wrap it onto a second line below
// the middle), and the band still holds every glyph of the line.
constexpr float CaptionBandHalf = (1.5f * CaptionSize + 1) / 2;

C_Rect ImageRect(float left, float top, float right, float bottom)
{
    return AbsoluteRect(left, top, right, bottom);
}

C_Layer_Brush* NewBrush(std::uint32_t image, const C_Rect& source, const C_Rect& rect,
                        std::uint8_t fillModeX, std::uint8_t fillModeY)
{
    auto* brush = new C_Layer_Brush();
    brush->imageIndex = image;
    brush->imageName.Assign(GuiImageAt(image).name);
    brush->source = source;
    brush->rect = rect;
    brush->fillModeX = fillModeX;
    brush->fillModeY = fillModeY;
    brush->opacity = 1.0f;
    return brush;
}

} // namespace

C_Color Rgb(std::uint32_t rgb)
{
    return C_Color(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

C_Rect Place(float x1, float y1, float x2, float y2, std::uint8_t anchor1, std::uint8_t anchor2)
{
    return C_Rect(x1, y1, x2, y2, anchor1, anchor2, C_Vector2D());
}

C_Rect Inset(float left, float top, float right, float bottom)
{
    return Place(left, top, -right, -bottom, Anchors::Left | Anchors::Top,
                 Anchors::Right | Anchors::Bottom);
}

C_Rect SizedBox(float x, float y, float width, float height)
{
    return Place(x, y, width, height, Anchors::Left | Anchors::Top,
                 Anchors::SizeX | Anchors::SizeY);
}

LayerList::LayerList()
    : list_(new C_Collection())
{
}

LayerList::~LayerList()
{
    if (list_ != nullptr) {
        list_->DestroyAll();
        delete list_;
    }
}

LayerList& LayerList::Add(C_Object* layer)
{
    list_->Insert(list_->count, layer);
    return *this;
}

LayerList& LayerList::AddNineSlice(std::uint32_t image, float border, const C_Rect& inset)
{
    assert(inset.anchor1 == (Anchors::Left | Anchors::Top) &&
           inset.anchor2 == (Anchors::Right | Anchors::Bottom) && "an Inset rectangle");
    const float w = float(GuiImageAt(image).width), h = float(GuiImageAt(image).height);
    const float b = border;
    const float l = inset.x1, t = inset.y1, r = inset.x2, d = inset.y2;
    using namespace Anchors;
    // The middle first, stretched both ways in one draw (it is uniform
    // across, so only its shading from top to bottom scales). A stretched
    // draw covers one column past its right edge, which the right edge
    // then paints over. Corners go last.
    Add(NewBrush(image, ImageRect(b, b, w - b, h - b),
                 Place(l + b, t + b, r - b, d - b, 0, Right | Bottom), Stretch, Stretch));
    Add(NewBrush(image, ImageRect(0, b, b, h - b), Place(l, t + b, b, d - b, 0, SizeX | Bottom),
                 Repeat, Repeat));
    Add(NewBrush(image, ImageRect(w - b, b, w, h - b),
                 Place(r - b, t + b, b, d - b, Right, SizeX | Bottom), Repeat, Repeat));
    Add(NewBrush(image, ImageRect(b, 0, w - b, b), Place(l + b, t, r - b, b, 0, Right | SizeY),
                 Repeat, Repeat));
    Add(NewBrush(image, ImageRect(b, h - b, w - b, h),
                 Place(l + b, d - b, r - b, b, Bottom, Right | SizeY), Repeat, Repeat));
    Add(NewBrush(image, ImageRect(0, 0, b, b), Place(l, t, b, b, 0, SizeX | SizeY), Repeat,
                 Repeat));
    Add(NewBrush(image, ImageRect(w - b, 0, w, b), Place(r - b, t, b, b, Right, SizeX | SizeY),
                 Repeat, Repeat));
    Add(NewBrush(image, ImageRect(0, h - b, b, h), Place(l, d - b, b, b, Bottom, SizeX | SizeY),
                 Repeat, Repeat));
    Add(NewBrush(image, ImageRect(w - b, h - b, w, h),
                 Place(r - b, d - b, b, b, Right | Bottom, SizeX | SizeY), Repeat, Repeat));
    return *this;
}

LayerList& LayerList::AddTiled(std::uint32_t image, const C_Rect& rect)
{
    const GuiImageInfo& info = GuiImageAt(image);
    return Add(NewBrush(image, ImageRect(0, 0, float(info.width), float(info.height)), rect, Repeat,
                        Repeat));
}

C_Collection* LayerList::Take()
{
    C_Collection* list = list_;
    list_ = nullptr;
    return list;
}

C_Layer_Image* NewImageLayer(std::uint32_t image, const C_Vector2D& position, float opacity)
{
    const GuiImageInfo& info = GuiImageAt(image);
    auto* layer = new C_Layer_Image();
    layer->imageIndex = image;
    layer->imageName.Assign(info.name);
    layer->source = ImageRect(0, 0, float(info.width), float(info.height));
    layer->position = position;
    layer->opacity = opacity;
    return layer;
}

C_Layer_Image* NewCentredImage(std::uint32_t image, float shift, float opacity)
{
    const GuiImageInfo& info = GuiImageAt(image);
    // Odd sizes land half a pixel left and up of the middle, the same way
    // for every image.
    const float x = shift - float(info.width / 2), y = shift - float(info.height / 2);
    return NewImageLayer(image, C_Vector2D(x, y, Anchors::CentreX | Anchors::CentreY), opacity);
}

C_Layer_Rect* NewRectLayer(const C_Rect& rect, const C_Color& fill, const C_Color& border)
{
    auto* layer = new C_Layer_Rect();
    layer->rect = rect;
    layer->fillColor = fill;
    layer->fillSource = ColorOwn;
    layer->borderColor = border;
    layer->borderSource = ColorOwn;
    return layer;
}

C_Layer_Zone* NewZone(const C_Rect& rect, std::uint8_t action, std::uint8_t cursor)
{
    auto* zone = new C_Layer_Zone();
    zone->rect = rect;
    zone->action = action;
    zone->cursor = cursor;
    return zone;
}

C_Layer_Text* NewCaption(const C_Rect& box, CaptionPlacement placement, const C_Color& colour,
                         bool bold)
{
    auto* text = new C_Layer_Text();
    text->useCaption = 1;
    text->rect = box;
    text->textColor = colour;
    text->textSource = ColorOwn;
    text->fontType.style1 = bold ? 1 : 0;
    assert(text->fontType.size == CaptionSize && "captions use the default font type");
    // One way of placing the line across and one along: the text drawing
    // centres a line between the box's edges (alignment 3) or starts it at
    // the left edge (a single line), from a pen on the box's left edge; the
    // pen's height puts the capitals on the middle. Nothing is measured or
    // moved afterwards, so a caption that fits is centred whatever its
    // width, and one that does not is cut where the box ends.
    text->format.align =
        placement == CaptionPlacement::Centred ? TextAlign::Centre : TextAlign::SingleLine;
    text->origin = C_Vector2D(0, -CaptionRise, Anchors::Left | Anchors::CentreY);
    text->blockAnchor = 0;
    if (placement == CaptionPlacement::Centred) {
        assert(box.anchor1 == (Anchors::Left | Anchors::Top) &&
               box.anchor2 == (Anchors::Right | Anchors::Bottom) && "an Inset rectangle");
        const float middle = (box.y1 + box.y2) / 2;
        text->rect = Place(box.x1, middle - CaptionBandHalf, box.x2, middle + CaptionBandHalf,
                           Anchors::Left | Anchors::CentreY, Anchors::Right | Anchors::CentreY);
    }
    return text;
}

C_Decal* NewDecal(LayerList& layers, LayerList* selectedLayers)
{
    auto* decal = new C_Decal();
    decal->layers = layers.Take();
    if (selectedLayers != nullptr)
        decal->selectedLayers = selectedLayers->Take();
    return decal;
}

void SetDecal(C_Widget* widget, std::int32_t slot, C_Decal* decal)
{
    assert(slot >= 0 && slot < DecalSlotCount && "a decal slot");
    delete widget->decals[slot];
    widget->decals[slot] = decal;
}
