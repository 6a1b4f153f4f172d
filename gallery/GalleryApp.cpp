/*
 * Starts the gallery, runs its passes and takes it down, with the global Gallery holding the
 * objects that these steps share. StartGallery opens the window, attaches the graphics API to it,
 * loads the data and sets up the page; each pass of RunGalleryLoop then takes a message and calls
 * Render, for which RenderGalleryFrame is installed as the callback. A preview that is in Gallery
 * before StartGallery runs takes the place of the built-in widgets, samples and sprite. Long-lived
 * objects go into Gallery as soon as they are made, so StopGallery can also undo a start that
 * failed halfway.
 */
#include "gallery/GalleryApp.h"

#include <cstdio>
#include <string>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gallery/GalleryHooks.h"
#include "gallery/GalleryPage.h"
#include "gallery/GalleryPreview.h"
#include "gallery/GallerySamples.h"
#include "gallery/GalleryState.h"
#include "gui/Desktop.h"
#include "image/Image.h"
#include "platform/Backend.h"
#include "platform/DataFileSearch.h"
#include "platform/Timer.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/WindowProcedure.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "text/Font.h"

GalleryState Gallery;

namespace {

// Serves both as the window's OnClose callback and for a released Escape. It deletes nothing: the
// posted quit message ends RunGalleryLoop, and StopGallery frees the objects after that.
void CloseAndQuit(C_Window* window)
{
    window->Close();
    GetBackend().PostQuitMessage(0);
}

void OnKeyUp(C_Window* window, std::int32_t, std::int32_t virtualKey)
{
    if (virtualKey == VirtualKeys::Escape)
        CloseAndQuit(window);
}

bool OpenWindow()
{
    auto* window = new C_Window();
    Gallery.window = window;
    window->title.Assign(GalleryWindow::Title);
    window->Update(UpdateCodes::Title);
    window->geometry =
        C_Rect(0, 0, GalleryWindow::Width, GalleryWindow::Height, 0, 0, C_Vector2D());
    window->Update(UpdateCodes::Geometry);
    window->borderless = 0;
    window->Update(UpdateCodes::Style);
    // The callbacks are in place before Open, so a message that arrives while the window opens
    // already finds them.
    window->callbacks.application.OnClose = CloseAndQuit;
    window->callbacks.application.OnKeyUp = OnKeyUp;
    window->Open();
    return window->open != 0;
}

void CreateGraphicApi()
{
    auto* api = new C_GraphicApi();
    Gallery.api = api;
    // The frame follows the window's size and sits at its top-left corner,
    // so that window and frame coordinates are the same.
    api->SetMode(GalleryWindow::Width, GalleryWindow::Height, 32, 0, 1, 0);
    api->SetPlacement(Anchors::Left | Anchors::Top, Anchors::Left | Anchors::Top, 0);
    Gallery.window->target.window = Gallery.window;
    api->Attach(&Gallery.window->target);
    api->frameCallback = RenderGalleryFrame;
}

// Loads one data file, looked for in the data folders, into the object,
// with a line saying so; when it cannot be loaded, a line saying which
// folders were looked in.
bool LoadDataFile(const char* name, C_Object* object)
{
    std::printf("loading %s\n", name);
    const DataFileSearch search = FindDataFile(name);
    if (LoadObjectFromFile(object, search.path.c_str()))
        return true;
    std::printf("%s cannot be loaded. %s\n", name, DescribeSearch(search).c_str());
    return false;
}

// Every loaded resource bound to the API with one binding and prepared.
void BindAll(C_Collection* resources)
{
    ResourceBinding* binding = Gallery.api->CreateBinding();
    for (std::uint32_t i = 0; i < resources->count; ++i)
        if (auto* resource = dynamic_cast<C_Resource*>(resources->At(i)))
            resource->Bind(binding);
    delete binding; // the resources keep the hooks, not the record
}

// Stops at the first file that does not load and leaves the partly filled collections in Gallery
// for StopGallery. The API must exist already, because BindAll takes its binding from it.
bool LoadFontsAndGraphics()
{
    Gallery.fonts = new C_Collection();
    if (!LoadDataFile("fonts.pak", Gallery.fonts))
        return false;
    BindAll(Gallery.fonts);
    for (std::uint32_t i = 0; i < Gallery.fonts->count; ++i)
        if (auto* font = dynamic_cast<C_Font*>(Gallery.fonts->At(i)))
            font->Prepare();

    Gallery.desktop = new C_Desktop();
    Gallery.desktop->Install(Gallery.api);
    Gallery.desktop->graphics = new C_Collection();
    // The desktop shares this collection with Gallery; StopGallery deletes it separately, after
    // the desktop.
    Gallery.desktop->fonts = Gallery.fonts;
    if (!LoadDataFile("guigfx.pak", Gallery.desktop->graphics))
        return false;
    BindAll(Gallery.desktop->graphics);
    return true;
}

bool LoadTemplates(GalleryTemplates& templates)
{
    // The loaded objects belong to templates, a local of StartGallery, so they last only until
    // that function returns.
    for (std::size_t i = 0; i < GalleryTemplates::Count; ++i) {
        templates.loaded[i].reset(GalleryTemplates::Files[i].create());
        if (!LoadDataFile(GalleryTemplates::Files[i].path, templates.loaded[i].get()))
            return false;
    }
    return true;
}

void CreateSprite()
{
    Gallery.spriteImage = new C_Image();
    CreateImage(Gallery.spriteImage, SpriteSize, SpriteSize, PixelFormats::Argb8888,
                PixelFormats::None);
    Gallery.spriteSurface = new C_Surface(Gallery.spriteImage);
    ResourceBinding* binding = Gallery.api->CreateBinding();
    Gallery.spriteSurface->Bind(binding);
    delete binding;
}

} // namespace

std::int32_t RenderGalleryFrame(C_GraphicApi* api)
{
    GalleryPreview* preview = Gallery.preview;
    api->BeginFrame();
    // DrawSprite's result is kept, so after a false the next frame tries again and after a true no
    // frame does. Running it before Clear keeps anything it might leave in the frame out of the
    // picture.
    if (preview == nullptr && !Gallery.spriteDrawn)
        Gallery.spriteDrawn = DrawSprite(api, Gallery.spriteSurface);
    api->Clear(PageColour);
    if (preview == nullptr)
        DrawSamples(api);
    api->EndFrame();
    // The callback is installed before the desktop is made, so a frame has to cope without one.
    // Layout and positions are worked out only while the desktop is running, but Paint is called
    // in any state.
    if (C_Desktop* desktop = Gallery.desktop) {
        if (desktop->state == DesktopStates::Running) {
            desktop->Layout();
            desktop->PositionPass(desktop->page);
        }
        if (preview != nullptr)
            preview->BeforePaint(*desktop);
        desktop->Paint();
    }
    if (preview != nullptr)
        preview->AfterPaint(*api);
    api->Present();
    return 0;
}

bool StartGallery()
{
    std::printf("Velmora widget gallery: every widget kind and drawing feature on one page\n");
    std::printf("Release Escape or close the window to quit\n");
    // VELMORA_THEME (or --theme) chooses the look's guigfx.pak and widget
    // templates.
    std::string themeProblem;
    if (!SetDataThemeFromEnvironment(themeProblem)) {
        std::printf("%s\n", themeProblem.c_str());
        return false;
    }
    if (!OpenWindow()) {
        // The window has said why it could not open; the user is told how
        // to run the gallery without a display.
        std::printf("To run without a display: start the gallery under xvfb-run -a, or with "
                    "--headless to write its frames as PNG files (see --help)\n");
        StopGallery();
        return false;
    }
    CreateGraphicApi();
    GalleryTemplates templates;
    // With a preview the template files are not even tried, so a missing one cannot stop the
    // start.
    if (!LoadFontsAndGraphics() || (Gallery.preview == nullptr && !LoadTemplates(templates))) {
        StopGallery();
        return false;
    }
    // The page has to exist before BuildGalleryPage or the preview's first Poll can use it, and
    // both come before OpenPage.
    Gallery.desktop->CreatePage();
    if (Gallery.preview != nullptr) {
        Gallery.preview->Poll(*Gallery.desktop);
    } else {
        BuildGalleryPage(Gallery.desktop->page, templates, Gallery.widgets);
        InstallGalleryHooks(Gallery.desktop->hooks);
        CreateSprite();
    }
    Gallery.desktop->Start();
    Gallery.desktop->OpenPage();
    Gallery.api->Start();
    InitTimer();
    return true;
}

void RunGalleryLoop(const GalleryLoopHooks& hooks)
{
    for (int pass = 0;; ++pass) {
        if (hooks.beforePass)
            hooks.beforePass(pass);
        // Polling between frames lets the preview replace graphics while no frame is being
        // painted.
        if (Gallery.preview != nullptr && Gallery.desktop != nullptr)
            Gallery.preview->Poll(*Gallery.desktop);
        // The pass that takes the quit message renders nothing and gets no afterFrame call. In a
        // headless run of 3 passes, Escape is injected after pass 2, so the loop ends in pass 3 at
        // the earliest.
        if (!PumpMessage())
            break;
        Gallery.api->Render();
        if (hooks.afterFrame)
            hooks.afterFrame(pass);
    }
}

bool ReloadGuiGraphics()
{
    C_Desktop* desktop = Gallery.desktop;
    if (desktop == nullptr)
        return false;
    // The new set is loaded, bound and prepared apart from the desktop, so a failed load costs
    // only this collection and whatever it had read.
    auto* fresh = new C_Collection();
    if (!LoadObjectFromFile(fresh, "guigfx.pak")) {
        fresh->DestroyAll();
        delete fresh;
        return false;
    }
    BindAll(fresh);
    for (std::uint32_t i = 0; i < fresh->count; ++i)
        if (auto* resource = dynamic_cast<C_Resource*>(fresh->At(i)))
            resource->Prepare();
    C_Collection* old = desktop->graphics;
    // The pointer is switched before the old objects are destroyed, so desktop->graphics does not
    // refer to deleted ones in between.
    desktop->graphics = fresh;
    if (old != nullptr) {
        old->DestroyAll();
        delete old;
    }
    return true;
}

void StopGallery()
{
    if (C_Desktop* desktop = Gallery.desktop) {
        desktop->ClosePage();
        if (desktop->state == DesktopStates::Running)
            desktop->state = DesktopStates::Attached;
    }
    if (Gallery.api != nullptr)
        Gallery.api->Stop();
    // After CloseAndQuit this is a second Close, and after a failed OpenWindow the window was
    // never open, so Close has to accept both.
    if (Gallery.window != nullptr)
        Gallery.window->Close();
    delete Gallery.spriteSurface;
    delete Gallery.spriteImage;
    // The desktop's GUI graphics and the fonts hand their device copies
    // back to the API before it goes.
    delete Gallery.desktop;
    if (Gallery.fonts != nullptr)
        Gallery.fonts->DestroyNested();
    delete Gallery.fonts;
    delete Gallery.api;
    delete Gallery.window;
    // Clears the pointers just deleted. The preview is not deleted here, only forgotten, so it
    // stays its owner's to free and must be set again before another start.
    Gallery = GalleryState();
}
