// Input: the hit test over the zones of the visible tree, and the mouse
// state machines built on it: hover looks and the cursor, presses that
// raise and focus widgets and capture the mouse, drags that move and
// resize by the pressed zone's action, button clicks with auto-repeat,
// form buttons, option groups and check boxes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include "core/Collection.h"
#include "gui/Decal.h"
#include "gui/DecalFrame.h"
#include "gui/Desktop.h"
#include "gui/DesktopTree.h"
#include "gui/Form.h"
#include "gui/LayerBrush.h"
#include "gui/LayerImage.h"
#include "gui/LayerLine.h"
#include "gui/LayerRect.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/Widget.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "render/GraphicApi.h"
#include "render/RasterState.h"

using namespace DesktopTree;

namespace {

// The mouse's offset from a widget's placed edge, as its notifications
// report it. A hostile template can place a widget anywhere, so the edge is
// truncated with saturation and the difference kept inside 32 bits.
std::int32_t OffsetFrom(std::int32_t coordinate, float edge)
{
    const std::int64_t offset = std::int64_t(coordinate) - TruncateCoordinate(edge);
    return std::int32_t(std::clamp<std::int64_t>(offset, INT32_MIN, INT32_MAX));
}

// A held button repeats its click once more than RepeatDelay has passed
// since the press, and then every 0.05 s: each repeat sets the press time
// back to RepeatSetBack before now. The set-back is the constant itself,
// not RepeatDelay - 0.05 worked out in doubles, which comes out a little
// larger and makes repeats on a steady clock drift a tick early now and
// then.
constexpr double RepeatDelay = 0.4;
constexpr double RepeatSetBack = 0.35;

// The limits of a widget without a parent API.
constexpr float NoLimit = 65535.0f;

// A press with the right button turns resizes into moves: edges into moves
// along their axis, corners into free moves.
std::int32_t RemapForRightButton(std::int32_t action)
{
    switch (action) {
    case ZoneActions::ResizeLeft:
    case ZoneActions::ResizeRight: return ZoneActions::MoveHorizontally;
    case ZoneActions::ResizeTop:
    case ZoneActions::ResizeBottom: return ZoneActions::MoveVertically;
    case ZoneActions::ResizeTopLeft:
    case ZoneActions::ResizeTopRight:
    case ZoneActions::ResizeBottomLeft:
    case ZoneActions::ResizeBottomRight: return ZoneActions::Move;
    default: return action;
    }
}

bool MovesLeft(std::int32_t a)
{
    return a == ZoneActions::ResizeLeft || a == ZoneActions::ResizeTopLeft ||
        a == ZoneActions::ResizeBottomLeft;
}
bool MovesRight(std::int32_t a)
{
    return a == ZoneActions::ResizeRight || a == ZoneActions::ResizeTopRight ||
        a == ZoneActions::ResizeBottomRight;
}
bool MovesTop(std::int32_t a)
{
    return a == ZoneActions::ResizeTop || a == ZoneActions::ResizeTopLeft ||
        a == ZoneActions::ResizeTopRight;
}
bool MovesBottom(std::int32_t a)
{
    return a == ZoneActions::ResizeBottom || a == ZoneActions::ResizeBottomLeft ||
        a == ZoneActions::ResizeBottomRight;
}

// One axis of a resize from the low edge (left or top): the edge follows
// the mouse, but the extent stays at least `minimum` with the far edge where
// it was. `isSize`: the second number is a width or height.
void ResizeLowEdge(float& low, float& high, float pressLow, float pressHigh, float delta,
                   float minimum, bool isSize)
{
    low += delta;
    if (isSize) {
        high -= delta;
        if (minimum > high) {
            low = pressLow + pressHigh - minimum;
            high = minimum;
        }
    } else if (minimum > high - low) {
        low = pressHigh - minimum;
    }
}

// One axis of a resize from the high edge (right or bottom).
void ResizeHighEdge(float low, float& high, float pressLow, float delta, float minimum, bool isSize)
{
    high += delta;
    if (isSize) {
        if (high < minimum)
            high = minimum;
    } else if (minimum > high - low) {
        high = pressLow + minimum;
    }
}

// One axis of a move, then kept inside the limits: `placed` is the moved
// rectangle resolved like the limits.
void MoveAxis(float& low, float& high, float delta, bool isSize)
{
    low += delta;
    if (!isSize)
        high += delta;
}

void ShiftAxis(float& low, float& high, float placedLow, float placedHigh, float limitLow,
               float limitHigh, bool isSize)
{
    float shift = 0;
    if (placedLow < limitLow)
        shift = limitLow - placedLow;
    else if (placedHigh > limitHigh)
        shift = limitHigh - placedHigh;
    low += shift;
    if (!isSize)
        high += shift;
}

// The zone or text layer a layer is, or none. Most layers are of exactly
// one of the six layer classes, which the address of their class's type
// record tells without comparing names; any other object is asked by
// dynamic_cast, so that a subclass still counts as what it derives from.
template <typename T> T* LayerAs(C_Object* layer)
{
    const std::type_info* type = &typeid(*layer);
    if (type == &typeid(T))
        return static_cast<T*>(layer);
    if (type == &typeid(C_Layer_Brush) || type == &typeid(C_Layer_Rect) ||
        type == &typeid(C_Layer_Image) || type == &typeid(C_Layer_Line) ||
        type == &typeid(C_Layer_Zone) || type == &typeid(C_Layer_Text))
        return nullptr;
    return dynamic_cast<T*>(layer);
}

// The API whose viewport a widget's rectangle is resolved in: its parent's,
// or the desktop's for a widget without parent.
const C_GraphicApi* ParentApiOf(const C_Widget& widget, const C_GraphicApi* desktopApi)
{
    return widget.parent != nullptr ? widget.parent->api : desktopApi;
}

} // namespace

HitResult C_Desktop::HitTest(const C_Vector2D& point)
{
    HitResult result;
    if (api == nullptr || page == nullptr)
        return result;
    SpinLockGuard guard(walkLock);
    siblingScan_.Restart();
    api->BeginFrame();
    HitWidget(api, page, point, result, 0);
    api->EndFrame();
    if (result.widget != nullptr)
        result.widget->underMouse = 1;
    return result;
}

void C_Desktop::HitWidget(C_GraphicApi* parentApi, C_Widget* widget, const C_Vector2D& point,
                          HitResult& result, int depth)
{
    if (widget->visible != 1 || depth >= MaxTreeDepth)
        return;
    const C_Rect windowRect = WindowRect(siblingScan_, parentApi, *widget);
    C_Decal* decal = widget->decals[0];
    if (decal != nullptr && decal->layers != nullptr) {
        const DecalFrame frame = ComputeDecalFrame(windowRect, decal->margins);
        for (std::uint32_t i : PresentEntries(decal->layers)) {
            C_Object* layer = decal->layers->At(i);
            if (layer == nullptr)
                continue;
            if (auto* zone = LayerAs<C_Layer_Zone>(layer)) {
                if (!zone->Contains(frame, parentApi->effectiveClip, point))
                    continue;
                result.widget = IsPaged(widget->parent) ? widget->parent : widget;
                result.zone = zone;
                hovered = widget;
            } else if (auto* text = LayerAs<C_Layer_Text>(layer)) {
                if (widget == editWidget)
                    RunTextCommand(parentApi, text, widget, windowRect, point);
            }
        }
    }
    widget->underMouse = 0;
    C_GraphicApi* own = widget->api;
    if (own == nullptr)
        return;
    own->BeginFrame();
    ForEachShownChild(widget,
                      [&](C_Widget* child) { HitWidget(own, child, point, result, depth + 1); });
    own->EndFrame();
}

C_Window* C_Desktop::Window() const
{
    return api != nullptr && api->target != nullptr ? api->target->window : nullptr;
}

void C_Desktop::HoverStep(const HitResult& hit)
{
    C_Window* window = Window();
    if (hit.widget != nullptr) {
        hit.widget->state = WidgetStates::Hover;
        if (window != nullptr)
            window->cursor = hit.zone->cursor;
    } else if (window != nullptr) {
        window->cursor = CursorNumbers::Arrow;
    }
    if (lastHover != nullptr && lastHover != hit.widget)
        lastHover->state = WidgetStates::Normal;
    lastHover = hit.widget;
}

void C_Desktop::RaiseAndFocus(C_Widget* hit)
{
    // Both walks go up by parent links, bounded so that stale links cannot
    // make them loop.
    int steps = 0;
    for (C_Widget* widget = hit; widget != nullptr && steps <= MaxTreeDepth;
         widget = StepUp(widget), ++steps) {
        C_Collection* siblings = widget->siblings;
        if (widget->raiseOnClick != 1 || siblings == nullptr || widget->indexInParent < 0 ||
            std::uint32_t(widget->indexInParent) >= siblings->count ||
            siblings->At(std::uint32_t(widget->indexInParent)) != widget)
            continue;
        siblings->RemoveAt(std::uint32_t(widget->indexInParent));
        siblings->Insert(siblings->count, widget);
        for (std::uint32_t i = 0; i < siblings->count; ++i)
            if (auto* sibling = dynamic_cast<C_Widget*>(siblings->At(i)))
                sibling->indexInParent = std::int32_t(i);
    }
    FocusWidget(hit);
}

void C_Desktop::OnButtonDown(const ButtonStates& buttons, std::int32_t x, std::int32_t y)
{
    if (state != DesktopStates::Running || mouseHeld == 1)
        return;
    mouseHeld = 1;
    captured = nullptr;
    const C_Vector2D point{float(x), float(y)};
    Layout();
    HitResult hit = HitTest(point);
    if (hit.widget == nullptr) {
        action = -1;
        return;
    }
    RaiseAndFocus(hit.widget);
    Layout();
    hit = HitTest(point);
    if (hit.widget == nullptr)
        return;
    C_Widget* widget = hit.widget;
    action = buttons.right == 1 ? RemapForRightButton(hit.zone->action) : hit.zone->action;
    pressPoint = point;
    pressRect = widget->rect;
    captured = widget;
    pressedTarget = hovered;
    widget->state = WidgetStates::Pressed;
    if (hit.zone->action == ZoneActions::PlaceCaret) {
        editWidget = widget;
        widget->command = TextCommands::PlaceCaret;
        HitTest(point);
    }
    const C_Rect placed = ResolvedIn(ParentApiOf(*widget, api), widget->rect);
    pressTime = GetTimeSeconds();
    NotifyMouseDown(widget, buttons, OffsetFrom(x, placed.x1), OffsetFrom(y, placed.y1));
    NotifyClick(widget);
    if (hit.zone->action == ZoneActions::PlaceCaret)
        SelectWordOnSecondPress(widget, point);
}

void C_Desktop::SelectWordOnSecondPress(C_Widget* widget, const C_Vector2D& point)
{
    const bool second = widget == caretPress_.widget &&
        pressTime - caretPress_.time <= DoubleClickTime &&
        std::fabs(point.x - caretPress_.point.x) <= DoubleClickDistance &&
        std::fabs(point.y - caretPress_.point.y) <= DoubleClickDistance;
    if (!second) {
        caretPress_ = {widget, pressTime, point};
        return;
    }
    // A third press starts over.
    caretPress_ = CaretPress();
    if (editWidget != widget)
        return;
    widget->command = TextCommands::SelectWord;
    HitTest(point);
}

bool C_Desktop::DragAllowed() const
{
    if (!IsDrag(action) || pressedTarget == nullptr)
        return false;
    return NeedsMovable(action) ? pressedTarget->movable == 1 : pressedTarget->resizable == 1;
}

void C_Desktop::DragStep(std::int32_t x, std::int32_t y, const C_Widget* underMouse, bool notify)
{
    C_Widget* widget = captured;
    if (action == ZoneActions::Button) {
        widget->state = widget == underMouse ? WidgetStates::Pressed : WidgetStates::Normal;
        return;
    }
    if (!DragAllowed())
        return;
    const C_Rect& press = pressRect;
    const float dx = float(x) - pressPoint.x;
    const float dy = float(y) - pressPoint.y;
    C_Rect& rect = widget->rect;
    rect = press;
    const bool widthX = (rect.anchor2 & 0x0F) == Anchors::SizeX;
    const bool heightY = (rect.anchor2 & 0xF0) == Anchors::SizeY;
    if (!NeedsMovable(action)) {
        if (MovesLeft(action))
            ResizeLowEdge(rect.x1, rect.x2, press.x1, press.x2, dx, widget->minWidth, widthX);
        if (MovesRight(action))
            ResizeHighEdge(rect.x1, rect.x2, press.x1, dx, widget->minWidth, widthX);
        if (MovesTop(action))
            ResizeLowEdge(rect.y1, rect.y2, press.y1, press.y2, dy, widget->minHeight, heightY);
        if (MovesBottom(action))
            ResizeHighEdge(rect.y1, rect.y2, press.y1, dy, widget->minHeight, heightY);
        return;
    }
    widget->state = WidgetStates::Pressed;
    const bool alongX = action != ZoneActions::MoveVertically;
    const bool alongY = action != ZoneActions::MoveHorizontally;
    if (alongX)
        MoveAxis(rect.x1, rect.x2, dx, widthX);
    if (alongY)
        MoveAxis(rect.y1, rect.y2, dy, heightY);
    const C_GraphicApi* parentApi = widget->parent != nullptr ? widget->parent->api : nullptr;
    const C_Rect limits = parentApi != nullptr ? ResolvedIn(parentApi, widget->parent->limits)
                                               : AbsoluteRect(-NoLimit, -NoLimit, NoLimit, NoLimit);
    const C_Rect moved = ResolvedIn(parentApi, rect);
    if (alongX)
        ShiftAxis(rect.x1, rect.x2, moved.x1, moved.x2, limits.x1, limits.x2, widthX);
    if (alongY)
        ShiftAxis(rect.y1, rect.y2, moved.y1, moved.y2, limits.y1, limits.y2, heightY);
    if (notify && widget->parent != nullptr)
        NotifyMoving(widget, ResolvedIn(parentApi, rect));
}

void C_Desktop::OnMouseMove(const ButtonStates& buttons, std::int32_t x, std::int32_t y)
{
    if (state != DesktopStates::Running)
        return;
    const HitResult hit = HitTest(C_Vector2D(float(x), float(y)));
    if (mouseHeld == 0) {
        HoverStep(hit);
        return;
    }
    if (captured == nullptr)
        return;
    DragStep(x, y, hit.widget, true);
    const C_Rect placed = ResolvedIn(ParentApiOf(*captured, api), captured->rect);
    NotifyMouseMove(captured, buttons, OffsetFrom(x, placed.x1), OffsetFrom(y, placed.y1));
    // A press that placed the caret selects while it drags.
    if (action == ZoneActions::PlaceCaret && captured != nullptr && captured == editWidget) {
        captured->command = TextCommands::DragCaret;
        HitTest(C_Vector2D(float(x), float(y)));
    }
}

void C_Desktop::ReleaseButton(C_Widget* widget)
{
    widget->state = WidgetStates::Normal;
    switch (widget->type) {
    case WidgetTypes::Button: RunFormButton(this, widget, page); break;
    case WidgetTypes::Option:
        // A selected option stays selected; another one takes the group over.
        if (widget->selected == 1)
            break;
        if (C_Collection* siblings = widget->siblings)
            for (std::uint32_t i = 0; i < siblings->count; ++i)
                if (auto* sibling = dynamic_cast<C_Widget*>(siblings->At(i));
                    sibling != nullptr && sibling->type == WidgetTypes::Option)
                    sibling->selected = 0;
        widget->selected = 1;
        break;
    case WidgetTypes::CheckBox: widget->selected = widget->selected == 1 ? 0 : 1; break;
    default: break;
    }
}

void C_Desktop::OnButtonUp(const ButtonStates& buttons, std::int32_t x, std::int32_t y)
{
    if (state != DesktopStates::Running)
        return;
    const HitResult hit = HitTest(C_Vector2D(float(x), float(y)));
    if (mouseHeld != 1)
        return;
    if (C_Widget* widget = captured) {
        if (IsDrag(action)) {
            if (DragAllowed()) {
                DragStep(x, y, hit.widget, false);
                widget->restoreRect = widget->rect;
            }
        } else if (action == ZoneActions::Button && widget == hit.widget) {
            ReleaseButton(widget);
        }
        const C_Rect placed = ResolvedIn(ParentApiOf(*widget, api), widget->rect);
        NotifyMouseUp(widget, buttons, OffsetFrom(x, placed.x1), OffsetFrom(y, placed.y1));
        if (widget == hit.widget)
            NotifyRelease(widget);
    }
    mouseHeld = 0;
}

void C_Desktop::OnTimer(std::int32_t x, std::int32_t y)
{
    if (state != DesktopStates::Running)
        return;
    Layout();
    const HitResult hit = HitTest(C_Vector2D(float(x), float(y)));
    if (mouseHeld == 0) {
        HoverStep(hit);
        return;
    }
    if (action != ZoneActions::Button || captured == nullptr)
        return;
    if (captured != hit.widget) {
        captured->state = WidgetStates::Normal;
        return;
    }
    captured->state = WidgetStates::Pressed;
    const double now = GetTimeSeconds();
    if (now - pressTime > RepeatDelay) {
        pressTime = now - RepeatSetBack;
        NotifyClick(captured);
    }
}
