// Test helpers for the desktop: an open 200 x 150 window of the in-memory
// backend whose frame is drawn top-left at the client origin, a running
// desktop installed in it with an empty page, input delivered through the
// backend and the window procedure, widgets with zone and rectangle looks,
// and the templates and fonts the build makes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/LayerRect.h"
#include "gui/LayerZone.h"
#include "gui/Widget.h"
#include "platform/Window.h"
#include "platform/WindowProcedure.h"
#include "platform/memory/MemoryBackend.h"
#include "render/GraphicApi.h"
#include "render/RenderTestSupport.h"
#include "text/Font.h"

// A rectangle of widget coordinates: anchors and hotspot as given.
inline C_Rect Place(float x1, float y1, float x2, float y2, std::uint8_t anchor1 = 0,
                    std::uint8_t anchor2 = 0)
{
    return C_Rect(x1, y1, x2, y2, anchor1, anchor2, C_Vector2D());
}

// The whole area it is resolved in.
inline C_Rect Whole() { return Place(0, 0, 0, 0, 0x00, 0x11); }

// A visible widget placed by the rectangle, appended to the parent's list.
template <typename W = C_Widget>
W* AddBox(C_Widget* parent, const C_Rect& rect, const char* name = "")
{
    auto* widget = new W();
    widget->name.Assign(name);
    widget->rect = rect;
    widget->clientRect = Whole();
    widget->visible = 1;
    if (parent->children == nullptr)
        parent->children = new C_Collection();
    parent->children->Insert(parent->children->count, widget);
    return widget;
}

// The decal of the slot, created with an empty layer list when missing.
inline C_Decal* DecalOf(C_Widget* widget, int slot)
{
    C_Decal*& decal = widget->decals[slot];
    if (decal == nullptr)
        decal = new C_Decal();
    if (decal->layers == nullptr)
        decal->layers = new C_Collection();
    return decal;
}

// A zone over the rectangle (the whole decal frame by default) in decal 0.
inline C_Layer_Zone* AddZone(C_Widget* widget, std::uint8_t action,
                             std::uint8_t cursor = CursorNumbers::Arrow,
                             const C_Rect& rect = Whole())
{
    auto* zone = new C_Layer_Zone();
    zone->rect = rect;
    zone->action = action;
    zone->cursor = cursor;
    C_Collection* layers = DecalOf(widget, 0)->layers;
    layers->Insert(layers->count, zone);
    return zone;
}

// An opaque rectangle of one colour over the whole frame, in the slot's
// normal list or its selected list.
inline void AddFill(C_Widget* widget, int slot, const C_Color& colour, bool selected = false)
{
    auto* layer = new C_Layer_Rect();
    layer->rect = Whole();
    layer->fillColor = colour;
    layer->fillSource = ColorOwn;
    layer->borderColor = colour;
    layer->borderSource = ColorOwn;
    C_Decal* decal = DecalOf(widget, slot);
    C_Collection*& list = selected ? decal->selectedLayers : decal->layers;
    if (list == nullptr)
        list = new C_Collection();
    list->Insert(list->count, layer);
}

inline std::string DemoDataPath(const char* name)
{
    return std::string(VELMORA_DEMO_DIR) + "/" + name;
}

// A template the build made, loaded into a new object of the class.
template <typename W> std::unique_ptr<W> LoadTemplate(const char* file)
{
    auto widget = std::make_unique<W>();
    EXPECT_TRUE(LoadObjectFromFile(widget.get(), DemoDataPath(file).c_str())) << file;
    return widget;
}

// A clone of the template, visible at the rectangle, appended to the parent.
template <typename W> W* AddClone(C_Widget* parent, W& from, const C_Rect& rect)
{
    auto* clone = dynamic_cast<W*>(from.Clone());
    clone->rect = rect;
    clone->visible = 1;
    if (parent->children == nullptr)
        parent->children = new C_Collection();
    parent->children->Insert(parent->children->count, clone);
    return clone;
}

class DesktopFixture : public ::testing::Test {
protected:
    static constexpr int Width = 200;
    static constexpr int Height = 150;

    void SetUp() override
    {
        backend = &InstallMemoryBackend(1280, 1024);
        window = std::make_unique<C_Window>();
        window->borderless = 1;
        window->geometry = C_Rect(0, 0, Width, Height, 0, 0, C_Vector2D());
        window->Open();
        window->target.window = window.get();
        api = std::make_unique<C_GraphicApi>();
        api->SetMode(Width, Height, 32, 0, 1, 0);
        api->SetPlacement(0, 0, 0);
        api->Attach(&window->target);
        api->Start();
        desktop = std::make_unique<C_Desktop>();
        desktop->Install(api.get());
        desktop->CreatePage();
        desktop->Start();
    }

    void TearDown() override
    {
        desktop->ClosePage();
        desktop.reset();
        api->Stop();
        api.reset();
        window.reset();
        if (fonts != nullptr)
            fonts->DestroyAll();
    }

    C_Widget* Page() { return desktop->page; }
    WindowHandle Handle() { return window->platform.window; }

    // What the demo does every frame: layout, position pass, paint over a
    // black frame.
    void Frame()
    {
        api->BeginFrame();
        api->Clear(C_Color(0, 0, 0, 1));
        api->EndFrame();
        desktop->Layout();
        desktop->PositionPass(Page());
        desktop->Paint();
    }

    // Pixel (x, y) of the frame (stored bottom-up), 0xAARRGGBB.
    std::uint32_t Pixel(int x, int y)
    {
        C_Image& image = *api->GetSurface()->FindImage(1);
        return PixelAt(image, x, image.height - 1 - y);
    }

    // Handles every queued message, one at a time, as the frame loop does.
    void Pump()
    {
        while (backend->QueuedMessageCount() > 0)
            PumpMessage();
    }
    void Move(int x, int y)
    {
        backend->InjectMouseMove(Handle(), x, y);
        Pump();
    }
    void Press(int x, int y, int button = 1)
    {
        backend->InjectButton(Handle(), button, true, x, y);
        Pump();
    }
    void Release(int x, int y, int button = 1)
    {
        backend->InjectButton(Handle(), button, false, x, y);
        Pump();
    }
    void Click(int x, int y)
    {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    void Key(std::int32_t virtualKey)
    {
        backend->InjectKeyStroke(virtualKey);
        Pump();
    }
    // Moves the clock on and lets the window's timer tick once.
    void Tick(std::uint32_t milliseconds)
    {
        backend->AdvanceMilliseconds(milliseconds);
        PumpMessage();
    }

    // The fonts the build made, for text layers.
    void UseBuiltFonts()
    {
        if (fonts != nullptr)
            return;
        fonts = std::make_unique<C_Collection>();
        ASSERT_TRUE(LoadObjectFromFile(fonts.get(), DemoDataPath("fonts.pak").c_str()));
        desktop->fonts = fonts.get();
    }

    MemoryBackend* backend = nullptr;
    std::unique_ptr<C_Window> window;
    std::unique_ptr<C_GraphicApi> api;
    std::unique_ptr<C_Desktop> desktop;
    std::unique_ptr<C_Collection> fonts;
};
