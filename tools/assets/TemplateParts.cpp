#include "tools/assets/TemplateParts.h"

#include "core/Collection.h"
#include "gui/LayerImage.h"
#include "gui/LayerRect.h"
#include "gui/LayerZone.h"
#include "gui/ScrollBar.h"
#include "gui/WidgetCodes.h"
#include "tools/assets/DataFiles.h"
#include "tools/assets/GuiGraphics.h"
#include "tools/assets/Theme.h"

namespace {

// The thumb's faces: its own at rest, the button faces otherwise.
FaceLooks ThumbFaceLooks(const Theme& theme)
{
    const std::uint32_t ink = theme.textInk;
    return {{
        {WidgetStates::Normal, GuiImages::ScrollThumb, 0, ink, 1.0f},
        {WidgetStates::Inactive, GuiImages::FaceInactive, 0, theme.inactiveTextInk,
         theme.inactiveInkOpacity},
        {WidgetStates::Pressed, GuiImages::FacePressed, 0, ink, 1.0f},
        {WidgetStates::Hover, GuiImages::FaceHover, 0, ink, 1.0f},
    }};
}

struct BarGeometry {
    std::uint16_t type;
    C_Rect limits; // the track, between the step buttons
    C_Rect stepBack, pageBack, thumb, pageForward, stepForward;
    std::uint32_t backArrow, forwardArrow, grip;
    std::uint8_t thumbAction;
};

BarGeometry GeometryOf(Orientation orientation)
{
    using namespace Anchors;
    constexpr float T = ScrollBarThickness;
    // The track overlaps the step buttons by their edge, so that the thumb
    // at either end shares one edge line with the button beside it.
    constexpr float TrackEnd = T - 1;
    // The thumb starts at the track's start with the length the default
    // range and page give a short bar; the bar's update resizes it.
    constexpr float ThumbLength = 24;
    if (orientation == Orientation::Horizontal)
        return {WidgetTypes::HorizontalScrollBar,
                Inset(TrackEnd, 0, TrackEnd, 0),
                Place(0, 0, T, 0, Left | Top, SizeX | Bottom),
                Place(0, 0, 0, 0, NeighbourAX | Top, NeighbourBX | Bottom),
                Place(TrackEnd, 0, ThumbLength, 0, Left | Top, SizeX | Bottom),
                Place(0, 0, 0, 0, NeighbourAX | Top, NeighbourBX | Bottom),
                Place(-T, 0, T, 0, Right | Top, SizeX | Bottom),
                GuiImages::ArrowLeft,
                GuiImages::ArrowRight,
                GuiImages::GripHorizontal,
                ZoneActions::MoveHorizontally};
    return {WidgetTypes::VerticalScrollBar,
            Inset(0, TrackEnd, 0, TrackEnd),
            Place(0, 0, 0, T, Left | Top, Right | SizeY),
            Place(0, 0, 0, 0, Left | NeighbourAY, Right | NeighbourBY),
            Place(0, TrackEnd, 0, ThumbLength, Left | Top, Right | SizeY),
            Place(0, 0, 0, 0, Left | NeighbourAY, Right | NeighbourBY),
            Place(0, -T, 0, T, Left | Bottom, Right | SizeY),
            GuiImages::ArrowUp,
            GuiImages::ArrowDown,
            GuiImages::GripVertical,
            ZoneActions::MoveVertically};
}

C_Widget* StepButton(const Theme& theme, std::uint16_t part, const char* name, const C_Rect& rect,
                     std::uint32_t arrow)
{
    C_Widget* button = NewPart(WidgetTypes::Plain, part, name, rect, 0);
    AddFaceLooks(button, ButtonFaceLooks(theme), Symbol(arrow), ZoneActions::Button);
    return button;
}

// Invisible at rest; a press steps by a page and repeats while held.
C_Widget* PageArea(const Theme& theme, std::uint16_t part, const char* name, const C_Rect& rect)
{
    C_Widget* area = NewPart(WidgetTypes::Plain, part, name, rect, 0);
    LayerList zone;
    zone.Add(NewZone(WholeFrame(), ZoneActions::Button, ZoneCursors::Arrow));
    SetDecal(area, WidgetStates::Normal, NewDecal(zone));
    LayerList held;
    held.Add(NewRectLayer(WholeFrame(), Rgb(theme.pagePressedShade), Rgb(theme.pagePressedShade)));
    SetDecal(area, WidgetStates::Pressed, NewDecal(held));
    return area;
}

C_Widget* Thumb(const Theme& theme, const BarGeometry& bar)
{
    C_Widget* thumb = NewPart(WidgetTypes::Button, WidgetParts::Thumb, "Thumb", bar.thumb, 0);
    // Its move zone drags it along the track.
    thumb->movable = 1;
    AddFaceLooks(thumb, ThumbFaceLooks(theme), Symbol(bar.grip), bar.thumbAction);
    return thumb;
}

} // namespace

FaceLooks ButtonFaceLooks(const Theme& theme)
{
    const std::uint32_t ink = theme.textInk;
    return {{
        {WidgetStates::Normal, GuiImages::FaceNormal, 0, ink, 1.0f},
        {WidgetStates::Inactive, GuiImages::FaceInactive, 0, theme.inactiveTextInk,
         theme.inactiveInkOpacity},
        {WidgetStates::Pressed, GuiImages::FacePressed, 1, ink, 1.0f},
        {WidgetStates::Hover, GuiImages::FaceHover, 0, ink, 1.0f},
    }};
}

FaceContent Symbol(std::uint32_t image)
{
    return [image](LayerList& layers, const FaceLook& look) {
        layers.Add(NewCentredImage(image, look.shift, look.inkOpacity));
    };
}

C_Widget* Append(C_Widget* parent, C_Widget* child)
{
    if (parent->children == nullptr)
        parent->children = new C_Collection();
    parent->children->Insert(parent->children->count, child);
    return child;
}

void AddFaceLooks(C_Widget* widget, const FaceLooks& looks, const FaceContent& content,
                  std::uint8_t action)
{
    for (const FaceLook& look : looks) {
        LayerList layers;
        layers.AddNineSlice(look.face, FaceBorder);
        content(layers, look);
        // Zones are only ever taken from the normal decal.
        if (look.slot == WidgetStates::Normal)
            layers.Add(NewZone(WholeFrame(), action, ZoneCursors::Arrow));
        SetDecal(widget, look.slot, NewDecal(layers));
    }
}

C_ScrollBar* MakeScrollBar(const Theme& theme, Orientation orientation, std::uint16_t part,
                           const char* name, const C_Rect& rect, std::uint8_t visible)
{
    const BarGeometry bar = GeometryOf(orientation);
    // Pressing a bar leaves the keyboard focus where it was.
    auto* scrollBar = NewPart<C_ScrollBar>(bar.type, part, name, rect, 0);
    scrollBar->visible = visible;
    scrollBar->limits = bar.limits;
    LayerList track;
    track.Add(NewRectLayer(WholeFrame(), Rgb(theme.trackFill), Rgb(theme.trackEdge)));
    SetDecal(scrollBar, WidgetStates::Normal, NewDecal(track));
    // In this order: each page area reaches from the part before it to the
    // part after it.
    Append(scrollBar,
           StepButton(theme, WidgetParts::StepBack, "StepBack", bar.stepBack, bar.backArrow));
    Append(scrollBar, PageArea(theme, WidgetParts::PageBack, "PageBack", bar.pageBack));
    Append(scrollBar, Thumb(theme, bar));
    Append(scrollBar, PageArea(theme, WidgetParts::PageForward, "PageForward", bar.pageForward));
    Append(scrollBar, StepButton(theme, WidgetParts::StepForward, "StepForward", bar.stepForward,
                                 bar.forwardArrow));
    return scrollBar;
}

bool SaveTemplate(C_Widget* widget, const AssetOptions& options, const char* fileName)
{
    bool saved = SaveDataFile(widget, options, fileName);
    delete widget;
    return saved;
}
