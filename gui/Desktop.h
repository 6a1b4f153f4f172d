// C_Desktop: the root of the GUI. It owns the page (the root widget, "Gui
// Page") and the GUI graphics collection with its entries, borrows the
// main window's graphics API and the application's fonts, installs its
// handlers into the window's callbacks, and runs the passes over the widget
// tree that every frame and every input event need: linking, the working,
// activity, layout and position passes, painting, the hit test and the
// input and text editing state machines. Every walk is bounded: a widget
// is visited only through the parent it was linked to, and not below
// MaxTreeDepth, so a damaged tree (a cycle, a widget listed twice, a chain
// deeper than the stack allows) cannot hang or overflow. A desktop and its
// tree belong to the thread that runs its frame loop; walkLock keeps the
// layout, hit-test and paint walks apart. Desktops on different threads,
// each with its own window target, API, fonts and graphics, run side by
// side: they share only the link pass counter (atomic), RasterLock, the
// class registry and the memory statistics (README, Threads).
#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "core/Rect.h"
#include "core/SpinLock.h"
#include "core/ValueTypes.h"
#include "gui/SiblingScan.h"
#include "gui/WalkAhead.h"
#include "gui/WidgetEvents.h"

class C_Collection;
class C_Font;
class C_GraphicApi;
class C_Layer_Text;
class C_Layer_Zone;
class C_Widget;
class C_Window;

// The state of a desktop: a DesktopStates value.
using DesktopState = std::int32_t;

// The states of a desktop.
namespace DesktopStates {
inline constexpr DesktopState Created = 127; // built or Init
inline constexpr DesktopState Attached = 128; // Install gave it a window's API
inline constexpr DesktopState Running = 130; // Start prepared its graphics
} // namespace DesktopStates

// The application's hooks, one 32-bit word each in a table of 21. Only the
// eleven named ones are ever called, each after the parent's reaction.

// A click or release hook; `zero` is always 0, the result is not read.
using DesktopClickHook = std::int32_t (*)(C_Widget* widget, std::int32_t zero);
// A hook of an event that carries nothing but the widget.
using DesktopWidgetHook = void (*)(C_Widget* widget);
// A mouse hook: the buttons held (0 or 1 each), the pointer in client
// pixels; the result is not read.
using DesktopMouseHook = std::int32_t (*)(C_Widget* widget, std::int32_t left, std::int32_t middle,
                                          std::int32_t right, std::int32_t x, std::int32_t y);
// The mouse move hook: the buttons held, the pointer in client pixels.
using DesktopMoveHook = void (*)(C_Widget* widget, std::int32_t left, std::int32_t middle,
                                 std::int32_t right, std::int32_t x, std::int32_t y);
// A move hook: the widget's new rectangle.
using DesktopRectHook = void (*)(C_Widget* widget, const C_Rect& rect);

// The table of the application's hooks; none for a hook not wanted.
struct DesktopHooks {
    void* unused0 = nullptr; // word 0, never called
    void* unused1 = nullptr; // word 1, never called
    DesktopClickHook onClick = nullptr; // word 2
    DesktopClickHook onRelease = nullptr; // word 3
    void* unused4 = nullptr; // word 4, never called
    void* unused5 = nullptr; // word 5, never called
    void* unused6 = nullptr; // word 6, never called
    void* unused7 = nullptr; // word 7, never called
    void* unused8 = nullptr; // word 8, never called
    DesktopWidgetHook onOpen = nullptr; // word 9
    DesktopWidgetHook onClose = nullptr; // word 10
    DesktopMouseHook onMouseDown = nullptr; // word 11
    DesktopMoveHook onMouseMove = nullptr; // word 12
    DesktopMouseHook onMouseUp = nullptr; // word 13
    void* unused14 = nullptr; // word 14, never called
    void* unused15 = nullptr; // word 15, never called
    DesktopWidgetHook onValueChanged = nullptr; // word 16
    DesktopWidgetHook onValueChanging = nullptr; // word 17
    DesktopRectHook onMoving = nullptr; // word 18
    DesktopRectHook onMoved = nullptr; // word 19
    void* unused20 = nullptr; // word 20, never called
};

// What a hit test found: the widget (a paged parent stands for its page)
// and the zone under the point; both none when nothing was hit.
struct HitResult {
    C_Widget* widget = nullptr; // the widget hit, or none
    C_Layer_Zone* zone = nullptr; // its zone under the point, or none
};

// The mouse buttons held during an event: 0 or 1 each.
struct ButtonStates {
    // 1 while the button is held.
    //@{
    std::int32_t left = 0;
    std::int32_t middle = 0;
    std::int32_t right = 0;
    //@}
};

class C_Desktop : public C_Object {
public:
    // The deepest a widget may sit below the page and still take part in
    // the walks; deeper widgets are left unlinked and skipped.
    static constexpr int MaxTreeDepth = 64;

    C_Desktop();
    // Releases what Free releases.
    ~C_Desktop() override;
    C_Desktop(const C_Desktop&) = delete;
    C_Desktop& operator=(const C_Desktop&) = delete;

    // Graphics, fonts and page none, state Created, every hook none, no press
    // and no widget remembered, walkLock free. Frees nothing.
    void Init() override;
    // Destroys the graphics collection with its entries, releases the page's
    // APIs and destroys the page. Pointers stay; Init clears them.
    void Free() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Desktop; }

    // State Attached with the window's API; records the desktop in the API's
    // target and fills the desktop's bank of the window's callbacks (OnClose
    // is left alone). Nothing more when the target has no window.
    void Install(C_GraphicApi* windowApi);
    // A new page named "Gui Page" filling the area it is placed in.
    bool CreatePage();
    // Prepares every graphics entry and enters Running; only from Attached.
    bool Start();
    // The desktop's own Open and Close (the object operations of those
    // names do nothing): links and opens the page, lays it out and runs the
    // position pass and the open walk; false without a page.
    bool OpenPage();
    // Releases the page's APIs and closes the page; false without a page.
    bool ClosePage();

    // The passes; each does nothing without an API or a page. Layout lays
    // the tree out; from the widget down, PositionPass places the widgets'
    // regions, OpenWalk opens the widgets not yet open and ReleaseApis
    // releases their graphics APIs.
    void Layout();
    void PositionPass(C_Widget* widget);
    void OpenWalk(C_Widget* widget);
    void ReleaseApis(C_Widget* widget);
    // Draws the tree over the frame; false without an API or a page.
    bool Paint();
    // Sibling entries the walks have looked at to find visible neighbours,
    // since the desktop was made: a deterministic measure of their work.
    std::uint64_t NeighbourSteps() const { return siblingScan_.Steps(); }
    // The topmost zone under the point; also runs the pending text command
    // of the edit widget.
    HitResult HitTest(const C_Vector2D& point);

    // The input handlers the window's callbacks lead to: OnButtonDown,
    // OnMouseMove, OnButtonUp and OnTimer with the buttons held and the
    // pointer (x, y) in client pixels, OnKeyDown with the translated
    // character and the VirtualKeys code.
    void OnButtonDown(const ButtonStates& buttons, std::int32_t x, std::int32_t y);
    void OnMouseMove(const ButtonStates& buttons, std::int32_t x, std::int32_t y);
    void OnButtonUp(const ButtonStates& buttons, std::int32_t x, std::int32_t y);
    void OnTimer(std::int32_t x, std::int32_t y);
    void OnKeyDown(std::int32_t character, std::int32_t virtualKey);
    // The wheel turned by notches (positive away from the user) with the
    // pointer at (x, y): the scroll bar, text box or scroll space there, or
    // the nearest ancestor that can scroll, moves by its step a notch (a
    // text box three lines). Nothing is pressed, released or focused.
    void OnWheel(std::int32_t notches, std::int32_t x, std::int32_t y);

    // The notifications of the events at a widget: the parent's reaction,
    // then the application's hook (see DesktopNotify.cpp): NotifyClick,
    // NotifyRelease, NotifyMouseDown, NotifyMouseMove, NotifyMouseUp (the
    // buttons held, the pointer in client pixels), NotifyValueChanged,
    // NotifyValueChanging, NotifyMoving and NotifyMoved (the widget's new
    // rectangle).
    void NotifyClick(C_Widget* widget);
    void NotifyRelease(C_Widget* widget);
    void NotifyMouseDown(C_Widget* widget, const ButtonStates& buttons, std::int32_t x,
                         std::int32_t y);
    void NotifyMouseMove(C_Widget* widget, const ButtonStates& buttons, std::int32_t x,
                         std::int32_t y);
    void NotifyMouseUp(C_Widget* widget, const ButtonStates& buttons, std::int32_t x,
                       std::int32_t y);
    void NotifyValueChanged(C_Widget* widget);
    void NotifyValueChanging(C_Widget* widget);
    void NotifyMoving(C_Widget* widget, const C_Rect& rect);
    void NotifyMoved(C_Widget* widget, const C_Rect& rect);
    // Runs the notification of an event raised by widget behaviour.
    void RaiseEvent(WidgetEvent event, C_Widget* widget);
    // Brings the text area's measured and box sizes up to date: its pending
    // text command (6, measure) run by a hit-test walk with the area as the
    // edit widget. A lone area (no parent) stays unmeasured.
    void MeasureTextArea(C_Widget* textArea);
    // Within the position pass and the open walk, measures after the pass's
    // first full walk walk only the way down to their area, and the pass
    // ends with one full walk at (0, 0); false walks the whole tree for
    // every measure.
    bool measureAlongPath = true;
    // A reaction showed a widget or moved a working rectangle after the
    // last measure saw them: the next measure walks the whole tree.
    void WalkWholeTreeNext() { batchWalked_ = false; }

    // The application's hooks, called after the parent's reaction to each event.
    DesktopHooks hooks;
    C_Collection* extraList1 = nullptr; // loaded and saved only; not owned
    C_Collection* extraList2 = nullptr; // loaded and saved only; not owned
    C_Collection* graphics = nullptr; // owned, with its entries
    DesktopState state = DesktopStates::Created; // a DesktopStates value
    C_GraphicApi* api = nullptr; // the main window's API, not owned
    C_Collection* fonts = nullptr; // not owned
    C_Widget* page = nullptr; // owned
    std::uint8_t mouseHeld = 0; // 1 while a press holds a button down
    // The ZoneActions code of the current press; -1 without one.
    std::int32_t action = -1;
    C_Vector2D pressPoint; // where the current press began, client pixels
    C_Rect pressRect; // the pressed widget's rectangle at the press
    C_Widget* hovered = nullptr; // the widget under the mouse
    C_Widget* captured = nullptr; // the widget the current press holds
    C_Widget* pressedTarget = nullptr; // the widget a release clicks
    C_Widget* focus = nullptr; // the widget with the keyboard focus
    C_Widget* lastHover = nullptr; // the widget hovered at the last move
    C_Layer_Text* editLayer = nullptr; // the text layer being edited, or none
    C_Widget* drawing = nullptr; // the widget being painted, or none
    C_Widget* editWidget = nullptr; // the widget whose text is edited, or none
    double pressTime = 0; // when the current press began, in seconds
    // Held around every layout, hit-test and paint walk of the tree.
    SpinLock walkLock{0};

private:
    // Walks (DesktopWalks.cpp).
    // Links the tree; with `setWorking` it also runs the working pass, in
    // the same pre-order walk: every linked widget's working := rect, and a
    // content area's children shifted by its scroll after their subtrees.
    void LinkTree(bool setWorking);
    void LinkChildrenOf(C_Widget* widget, int depth, bool setWorking);
    bool MarkVisited(C_Widget* widget);
    void ScrollChildren(C_Widget* widget);
    // Notes a linked widget that keeps the activity pass a walk of its own.
    void NoteActivity(const C_Widget* widget);
    void UpdateInactive(C_Widget* widget);
    void ActivityPass(C_Widget* widget, int depth);
    // With `active`, each widget's activity step rides on its layout step.
    void LayoutPass(C_GraphicApi* parentApi, C_Widget* widget, int depth, bool active);
    void PositionPassAt(C_Widget* widget, int depth);
    void OpenWalkAt(C_Widget* widget, int depth);
    void ReleaseApisAt(C_Widget* widget, int depth);
    // Painting and hit testing (DesktopPaint.cpp, DesktopInput.cpp).
    void PaintWidget(C_GraphicApi* parentApi, C_Widget* widget, int depth);
    void HitWidget(C_GraphicApi* parentApi, C_Widget* widget, const C_Vector2D& point,
                   HitResult& result, int depth);
    // Input steps (DesktopInput.cpp).
    void RaiseAndFocus(C_Widget* hit);
    // The drag of the current press to (x, y); `underMouse` is the widget
    // the hit test found there.
    void DragStep(std::int32_t x, std::int32_t y, const C_Widget* underMouse, bool notify);
    bool DragAllowed() const;
    void ReleaseButton(C_Widget* widget);
    // A second press on the same text soon after the first, close to it,
    // selects the word there.
    void SelectWordOnSecondPress(C_Widget* widget, const C_Vector2D& point);
    void HoverStep(const HitResult& hit);
    C_Window* Window() const;
    // The keyboard focus (DesktopFocus.cpp): Tab, Shift+Tab, and Space or
    // Return on a control, after the text editing (`edited`: the focus
    // widget showed a caret and took the key).
    void FocusKeys(std::int32_t character, std::int32_t virtualKey, bool edited);
    void MoveFocus(bool backwards);
    // The outermost form around the focus, or the page.
    C_Widget* ActiveForm() const;
    // The widgets under `widget` that take input, in tree order, that a
    // focus chain from the page can reach.
    void CollectFocusStops(C_Widget* widget, std::vector<C_Widget*>& stops, int depth);
    bool FocusChainReaches(const C_Widget* widget) const;
    // Makes the widget the active child all the way up, as a press on it
    // does, and the focus the end of the chain from the page.
    void FocusWidget(C_Widget* widget);
    void ClickByKeyboard(C_Widget* widget);
    // Scrolls the widget by the wheel when it can; false when it cannot.
    bool ScrollByWheel(C_Widget* widget, std::int32_t notches);
    // Text editing (DesktopText.cpp): the pending command of the edit
    // widget on one of its text layers, drawn through `parentApi`.
    void RunTextCommand(C_GraphicApi* parentApi, C_Layer_Text* layer, C_Widget* widget,
                        const C_Rect& windowRect, const C_Vector2D& point);
    // Posts the command on the focus widget and runs it with a hit test.
    void PostTextCommand(C_Widget* widget, std::int32_t command);
    // Measures the caret at its index and scrolls the text to keep it in view.
    void KeepCaretInView(C_GraphicApi* parentApi, C_Layer_Text& text, C_Font* font,
                         const C_Rect& box);
    // The keys' edit of the focus widget's text; false when it shows none
    // (no text layer with a caret), and nothing was done.
    bool EditText(std::int32_t character, std::int32_t virtualKey);

    // The number of the current link pass, unique in the process (see
    // C_Widget::linkPass).
    std::uint64_t linkPass_ = 0;
    // False when the last link pass met a widget twice (a cycle, or a widget
    // listed in two places) or one below MaxTreeDepth: the widget's own
    // recursive operations (Activate, Deactivate) are then not run on it.
    bool treeSound_ = true;
    // True when the last link pass met a docking widget or an API of another
    // class: the activity pass then walks the tree on its own.
    bool activityApart_ = false;
    // The visible neighbours in sibling lists for the walk under way.
    SiblingScan siblingScan_;
    // Where the widgets of the link pass lie, for the walks to ask ahead by.
    WalkAhead walkAhead_;
    // Measures along the path (DesktopMeasure.cpp): the passes that batch
    // them, whether a full walk ran in the batch since the last hook or
    // shown widget, and whether a path walk owes the batch's closing full
    // walk.
    void BeginMeasureBatch();
    void EndMeasureBatch();
    bool MeasureAlongPath(C_Widget* area);
    int measureBatch_ = 0;
    bool batchWalked_ = false;
    bool pathWalked_ = false;
    // The last press that placed a text caret, for telling a double press.
    struct CaretPress {
        const C_Widget* widget = nullptr; // only compared, never followed
        double time = 0;
        C_Vector2D point;
    };
    CaretPress caretPress_;
    static constexpr double DoubleClickTime = 0.5; // seconds
    static constexpr float DoubleClickDistance = 4; // pixels either way
};
