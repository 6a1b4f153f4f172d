/*
 * Sets up a desktop, saves and loads it, and takes it through its life while turning window
 * callbacks into calls on it. The expected order is Install, which records the desktop in the
 * API's target and fills the callback bank, then Start, then OpenPage once CreatePage or the
 * caller has supplied a page. Each forwarding handler finds its desktop again through the window's
 * target, so no global is involved. The state field guards only Start; opening and closing depend
 * on the page alone.
 */
#include "gui/Desktop.h"

#include <new>

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/Resource.h"
#include "gui/GuiOwnership.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"
#include "gui/Widget.h"
#include "platform/Window.h"
#include "render/GraphicApi.h"

namespace {

constexpr const char* PageName = "Gui Page";

// The desktop installed in the window's target, or none.
C_Desktop* DesktopOf(C_Window* window)
{
    // None is an ordinary answer: each forwarding handler tests for it and drops the event.
    return window != nullptr ? window->target.desktop : nullptr;
}

ButtonStates ButtonsOf(std::int32_t left, std::int32_t middle, std::int32_t right)
{
    ButtonStates buttons;
    buttons.left = left;
    buttons.middle = middle;
    buttons.right = right;
    return buttons;
}

void HandleKeyDown(C_Window* window, std::int32_t character, std::int32_t virtualKey)
{
    if (C_Desktop* desktop = DesktopOf(window))
        desktop->OnKeyDown(character, virtualKey);
}

void HandleButtonDown(C_Window* window, std::int32_t left, std::int32_t middle, std::int32_t right,
                      std::int32_t x, std::int32_t y)
{
    if (C_Desktop* desktop = DesktopOf(window))
        desktop->OnButtonDown(ButtonsOf(left, middle, right), x, y);
}

void HandleMouseMove(C_Window* window, std::int32_t left, std::int32_t middle, std::int32_t right,
                     std::int32_t x, std::int32_t y)
{
    if (C_Desktop* desktop = DesktopOf(window))
        desktop->OnMouseMove(ButtonsOf(left, middle, right), x, y);
}

void HandleButtonUp(C_Window* window, std::int32_t left, std::int32_t middle, std::int32_t right,
                    std::int32_t x, std::int32_t y)
{
    if (C_Desktop* desktop = DesktopOf(window))
        desktop->OnButtonUp(ButtonsOf(left, middle, right), x, y);
}

// The three unnamed numbers are accepted only to fit the callback's signature; the desktop gets
// just the pointer position.
void HandleTimer(C_Window* window, std::int32_t, std::int32_t, std::int32_t, std::int32_t x,
                 std::int32_t y)
{
    if (C_Desktop* desktop = DesktopOf(window))
        desktop->OnTimer(x, y);
}

void HandleWheel(C_Window* window, std::int32_t notches, std::int32_t x, std::int32_t y)
{
    if (C_Desktop* desktop = DesktopOf(window))
        desktop->OnWheel(notches, x, y);
}

// The events the desktop takes but does nothing with.
void IgnoreEvent(C_Window*) { }
void IgnoreButton(C_Window*, std::int32_t) { }
void IgnoreKey(C_Window*, std::int32_t, std::int32_t) { }

} // namespace

C_Desktop::C_Desktop() { C_Desktop::Init(); }

C_Desktop::~C_Desktop() { C_Desktop::Free(); }

// Clears pointers without releasing what they own, so on a desktop in use Free has to come first.
// The borrowed api and the two extra lists keep their values.
void C_Desktop::Init()
{
    graphics = nullptr;
    fonts = nullptr;
    page = nullptr;
    state = DesktopStates::Created;
    hooks = DesktopHooks();
    mouseHeld = 0;
    hovered = nullptr;
    captured = nullptr;
    pressedTarget = nullptr;
    focus = nullptr;
    lastHover = nullptr;
    editLayer = nullptr;
    drawing = nullptr;
    editWidget = nullptr;
    walkLock.store(0);
}

void C_Desktop::Free()
{
    DestroyOwnedCollection(graphics);
    if (page != nullptr) {
        // Widgets do not release the APIs of their children when they are
        // destroyed, so every API in the tree goes first.
        ReleaseApis(page);
        delete page;
    }
}

bool C_Desktop::Load(C_Stream* stream, std::uint32_t)
{
    // A wrong class id is refused before anything is released, so the desktop keeps its old
    // contents.
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // Free leaves page pointing at the deleted widget, so Init must follow at once. It also drops
    // the hooks and returns the state to Created, which makes Start fail until Install runs again.
    Free();
    Init();
    if (!ReadPayloadMarker(stream))
        return true;
    // The two extra lists are the caller's to release, as before the load.
    extraList1 = LoadCollection(stream);
    extraList2 = LoadCollection(stream);
    graphics = LoadCollection(stream);
    return true;
}

bool C_Desktop::Save(C_Stream* stream, std::uint32_t)
{
    // The order written here is the one Load reads back. The page, hooks and fonts are not stored.
    WriteClassId(stream, *this);
    WritePayloadMarker(stream);
    SaveCollection(stream, extraList1);
    SaveCollection(stream, extraList2);
    SaveCollection(stream, graphics);
    return true;
}

void C_Desktop::Install(C_GraphicApi* windowApi)
{
    // Set before the target is checked, so Start can succeed even for a desktop that receives no
    // window events.
    state = DesktopStates::Attached;
    api = windowApi;
    if (api == nullptr || api->target == nullptr)
        return;
    RenderTarget* target = api->target;
    if (target->window == nullptr)
        return;
    target->desktop = this;
    WindowCallbackBank& bank = target->window->callbacks.desktop;
    bank.OnKeyDown = HandleKeyDown;
    bank.OnButtonDown = HandleButtonDown;
    bank.OnMouseMove = HandleMouseMove;
    bank.OnButtonUp = HandleButtonUp;
    bank.OnTimer = HandleTimer;
    bank.OnActivate = IgnoreEvent;
    bank.OnDeactivate = IgnoreEvent;
    bank.OnButtonNumberUp = IgnoreButton;
    bank.OnDoubleClick = IgnoreButton;
    bank.OnFocus = IgnoreEvent;
    bank.OnFocusLost = IgnoreEvent;
    bank.OnKeyUp = IgnoreKey;
    bank.OnCreate = IgnoreEvent;
    bank.OnDestroy = IgnoreEvent;
    bank.OnSizeLate = IgnoreEvent;
    bank.OnSizeEarly = IgnoreEvent;
    target->window->callbacks.desktopWheel = HandleWheel;
}

bool C_Desktop::CreatePage()
{
    if (page != nullptr) {
        ReleaseApis(page);
        delete page;
        page = nullptr;
        // Nothing the old tree held may be reached any more.
        hovered = captured = pressedTarget = focus = lastHover = drawing = editWidget = nullptr;
        editLayer = nullptr;
    }
    // The old page is already gone, so a failed allocation leaves no page and OpenPage then
    // returns false.
    auto* created = new (std::nothrow) C_Widget();
    if (created == nullptr)
        return Fail(ErrorCodes::OutOfMemory);
    const C_Rect whole(0, 0, 0, 0, 0, Anchors::Right | Anchors::Bottom, C_Vector2D());
    InitWidget(created, PageName, whole, whole);
    page = created;
    return true;
}

bool C_Desktop::Start()
{
    // A second call finds Running (130) instead of Attached (128) and returns false, so the
    // entries are not prepared twice.
    if (state != DesktopStates::Attached)
        return false;
    // The cast gives none for empty slots and for entries that are not resources, and both are
    // skipped.
    if (graphics != nullptr)
        for (std::uint32_t i = 0; i < graphics->count; ++i)
            if (auto* resource = dynamic_cast<C_Resource*>(graphics->At(i)))
                resource->Prepare();
    state = DesktopStates::Running;
    return true;
}

bool C_Desktop::OpenPage()
{
    if (page == nullptr)
        return false;
    {
        // The lock covers linking only and is released before Layout, whose walk is held under the
        // same lock.
        SpinLockGuard guard(walkLock);
        LinkTree(false);
    }
    // Activate recurses through the children without the desktop's depth bound, so it runs only if
    // the link pass just made found no cycle, repeated widget or excessive depth.
    if (treeSound_)
        page->Activate(hooks.onOpen);
    Layout();
    PositionPass(page);
    OpenWalk(page);
    return true;
}

bool C_Desktop::ClosePage()
{
    if (page == nullptr)
        return false;
    ReleaseApis(page);
    // No new link pass is made here; the verdict of the last one decides.
    if (treeSound_)
        page->Deactivate(hooks.onClose);
    return true;
}
