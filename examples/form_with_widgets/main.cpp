// form_with_widgets: a desktop page built from the shipped widget
// templates: a form with a text box, an option group, a check box, a
// scroll bar and a button, and hooks that print what the user did. Escape
// or closing the window ends it. With --headless (or without a display) a
// scripted user clicks and types on the in-memory backend, and the last
// frame is saved as form_with_widgets.png. Run: ./form_with_widgets
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Collection.h"
#include "core/DataFolder.h"
#include "core/Stream.h"
#include "gui/Desktop.h"
#include "gui/Form.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/WidgetCodes.h"
#include "platform/Backend.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/WindowProcedure.h"
#include "platform/memory/MemoryBackend.h"
#include "png/PngFile.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "text/Font.h"

namespace {

constexpr int Width = 360, Height = 300;
constexpr std::uint32_t FrameBits = 32, FollowWindowSize = 1;
constexpr std::uint8_t NoAlphaImage = 0, KeepAspect = 0, NotFullScreen = 0;
constexpr std::uint8_t TopLeft = Anchors::Left | Anchors::Top;
const C_Color PageColour(0.80f, 0.84f, 0.90f, 1.0f);

C_Desktop* desktop = nullptr;
C_Widget* nameBox = nullptr;
C_Widget* sendButton = nullptr;

void CloseAndQuit(C_Window* window) { window->Close(), GetBackend().PostQuitMessage(0); }
void OnKeyUp(C_Window* window, std::int32_t, std::int32_t key)
{
    if (key == VirtualKeys::Escape)
        CloseAndQuit(window);
}

// Where the widgets go in the form's client area: left, top, width, height.
struct Place {
    float x, y, width, height;
};
constexpr Place NamePlace{10, 10, 200, 26}, GiftPlace{130, 46, 120, 20};
constexpr Place SizePlaces[] = {{10, 46, 100, 20}, {10, 70, 100, 20}, {10, 94, 100, 20}};
constexpr Place QuantityPlace{10, 130, 200, 16}, SendPlace{10, 160, 100, 23};
constexpr const char* Sizes[] = {"Small", "Medium", "Large"};
constexpr int QuantityMaximum = 10;

C_Rect Box(const Place& place)
{
    return C_Rect(place.x, place.y, place.width, place.height, TopLeft,
                  Anchors::SizeX | Anchors::SizeY, C_Vector2D());
}

// A widget is a clone of its template, named, captioned and placed.
C_Widget* Add(C_Widget* parent, C_Widget& model, const char* name, const char* caption,
              const C_Rect& rect)
{
    auto* widget = static_cast<C_Widget*>(model.Clone());
    widget->name.Assign(name);
    if (caption != nullptr)
        widget->SetCaption(caption);
    widget->rect = rect;
    parent->AddChild(widget);
    return widget;
}

// The hooks: the desktop calls them after the widget's own reaction.
std::int32_t OnClick(C_Widget* widget, std::int32_t)
{
    if (widget == sendButton) // a text box keeps its text in its text area
        std::printf("send: name \"%s\"\n",
                    nameBox->FindChild(WidgetTypes::Plain, WidgetParts::TextArea)->caption.c_str());
    return 0;
}
// Options and check boxes change when the button is released over them.
std::int32_t OnRelease(C_Widget* widget, std::int32_t)
{
    if (widget->type == WidgetTypes::Option && widget->selected)
        std::printf("size: %s\n", widget->caption.c_str());
    else if (widget->type == WidgetTypes::CheckBox)
        std::printf("%s: %s\n", widget->caption.c_str(), widget->selected ? "on" : "off");
    return 0;
}
void OnValueChanged(C_Widget* widget)
{
    if (auto* bar = dynamic_cast<C_ScrollBar*>(widget))
        std::printf("quantity: %ld\n", std::lround(bar->value));
}

// The user of --headless, on the in-memory backend: a click is a move, a
// press and a release of the left button; the frame loop handles one
// message a pass. The form's client area starts at (24, 44) in the window.
constexpr int ClientLeft = 24, ClientTop = 44, LeftButton = 1;
void Click(MemoryBackend& screen, WindowHandle window, const Place& place, float x = -1)
{
    const int atX = ClientLeft + int(x >= 0 ? x : place.x + place.width / 2);
    const int atY = ClientTop + int(place.y + place.height / 2);
    screen.InjectMouseMove(window, atX, atY);
    screen.InjectButton(window, LeftButton, true, atX, atY);
    screen.InjectButton(window, LeftButton, false, atX, atY);
}
void PlayUser(MemoryBackend& screen, WindowHandle window)
{
    Click(screen, window, SizePlaces[1]);
    Click(screen, window, GiftPlace);
    Click(screen, window, NamePlace);
    for (std::int32_t key : {VirtualKeys::A, VirtualKeys::A + 3, VirtualKeys::A})
        screen.InjectKeyStroke(key); // types "ada"
    for (int i = 0; i < 3; ++i) // the bar's right step button, at its end
        Click(screen, window, QuantityPlace, QuantityPlace.x + QuantityPlace.width - 8);
    Click(screen, window, SendPlace);
    screen.InjectKeyStroke(VirtualKeys::Escape);
}

std::int32_t DrawFrame(C_GraphicApi* api)
{
    api->BeginFrame();
    api->Clear(PageColour);
    api->EndFrame();
    // The desktop lays its tree out (while running) and paints it on top.
    if (desktop->state == DesktopStates::Running) {
        desktop->Layout();
        desktop->PositionPass(desktop->page);
    }
    desktop->Paint();
    api->Present();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool headless = argc > 1 && std::string(argv[1]) == "--headless";
    if (headless)
        InstallBackend(std::make_unique<MemoryBackend>());
    C_Window window;
    window.title.Assign("Velmora form");
    window.geometry = C_Rect(0, 0, Width, Height, TopLeft, TopLeft, C_Vector2D());
    window.callbacks.application.OnClose = CloseAndQuit;
    window.callbacks.application.OnKeyUp = OnKeyUp;
    window.Open();
    if (!window.open) {
        std::printf("no window (%s): a scripted user in memory instead\n",
                    GetBackend().LastFailure());
        InstallBackend(std::make_unique<MemoryBackend>());
        window.Open();
        headless = true;
    }
    C_GraphicApi api;
    api.SetMode(Width, Height, FrameBits, NoAlphaImage, FollowWindowSize, KeepAspect);
    api.SetPlacement(TopLeft, TopLeft, NotFullScreen);
    window.target.window = &window;
    api.Attach(&window.target);
    api.frameCallback = DrawFrame;

    // Fonts, the GUI's images and the templates, all bound to the API.
    C_Collection fonts;
    C_Desktop gui;
    desktop = &gui;
    gui.Install(&api); // the desktop takes the window's mouse and keys
    gui.graphics = new C_Collection(); // the desktop owns it
    gui.fonts = &fonts;
    C_Form form;
    C_Widget button, option, checkBox;
    C_TextBox textBox;
    C_ScrollBar bar;
    struct {
        const char* file;
        C_Object* object;
    } data[] = {{"fonts.pak", &fonts},
                {"guigfx.pak", gui.graphics},
                {"widgets/form.wgt", &form},
                {"widgets/button.wgt", &button},
                {"widgets/option.wgt", &option},
                {"widgets/checkbox.wgt", &checkBox},
                {"widgets/textbox.wgt", &textBox},
                {"widgets/hscroll.wgt", &bar}};
    for (const auto& [file, object] : data)
        if (!LoadObjectFromFile(object, VelmoraDataFile(file).c_str())) {
            std::printf("cannot load %s\n", VelmoraDataFile(file).c_str());
            return 1;
        }
    std::unique_ptr<ResourceBinding> binding(api.CreateBinding());
    for (C_Collection* resources : {&fonts, gui.graphics})
        for (std::uint32_t i = 0; i < resources->count; ++i)
            if (auto* resource = dynamic_cast<C_Resource*>(resources->At(i)))
                resource->Bind(binding.get()), resource->Prepare();

    gui.CreatePage();
    C_Widget* order = Add(gui.page, form, "Order", "Order a shirt", Box({20, 20, 320, 260}));
    nameBox = Add(order, textBox, "Name", "", Box(NamePlace));
    for (int i = 0; i < 3; ++i) // options of one parent are one group
        Add(order, option, Sizes[i], Sizes[i], Box(SizePlaces[i]))->selected = i == 0;
    Add(order, checkBox, "Gift", "Gift wrap", Box(GiftPlace));
    auto* quantity =
        static_cast<C_ScrollBar*>(Add(order, bar, "Quantity", nullptr, Box(QuantityPlace)));
    quantity->maximum = QuantityMaximum, quantity->page = 1, quantity->step = 1;
    sendButton = Add(order, button, "Send", "Send", Box(SendPlace));
    gui.hooks.onClick = OnClick;
    gui.hooks.onRelease = OnRelease;
    gui.hooks.onValueChanged = OnValueChanged;
    gui.Start();
    gui.OpenPage();
    api.Start();

    if (headless)
        PlayUser(static_cast<MemoryBackend&>(GetBackend()), window.platform.window);
    while (PumpMessage())
        api.Render();
    if (headless && WritePng(*api.GetSurface(), "form_with_widgets.png"))
        std::printf("saved form_with_widgets.png\n");
    gui.ClosePage();
    gui.state = DesktopStates::Attached; // stopped: no more layout passes
    api.Stop();
    window.Close();
    fonts.DestroyAll();
    return 0;
}
