#include "demo/AppMain.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/Collection.h"
#include "core/MemoryStats.h"
#include "demo/BumpMap.h"
#include "demo/DemoState.h"
#include "demo/LoadWithReport.h"
#include "demo/OptionControls.h"
#include "demo/RenderFrame.h"
#include "gui/Desktop.h"
#include "gui/Form.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"
#include "gui/Widget.h"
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

DemoState Demo;

namespace {

constexpr std::int32_t FrameWidth = 800;
constexpr std::int32_t FrameHeight = 600;
constexpr std::int32_t MapSize = 512;

FrameLoopHooks hooks;

constexpr const char* NoWindowHint =
    "To run without a display: set VELMORA_PLATFORM=memory (nothing is shown), start the demo "
    "under xvfb-run -a, or write its frames as PNG files with velmora_capture (see the README)";

void PrintBanner()
{
    std::printf("High Velmora demo\n");
    std::printf("by Orvandel\n");
    std::printf("Bump mapping at 8 and 16 bits of height precision\n");
    std::printf("Release Escape or close the window to quit\n\n\n");
}

// Creates the window with its title, geometry and style, the application's
// callbacks, and opens it. False when the window system refused it.
bool CreateMainWindow()
{
    C_Window* window = new C_Window();
    Demo.mainWindow = window;
    window->title.Assign("High Velmora demo (by Orvandel)");
    window->Update(UpdateCodes::Title);
    window->geometry = C_Rect(0, 0, FrameWidth, FrameHeight, 0, 0, C_Vector2D(0, 0, 0));
    window->Update(UpdateCodes::Geometry);
    window->borderless = 0;
    window->Update(UpdateCodes::Style);
    window->callbacks.application.OnClose = OnClose;
    window->callbacks.application.OnKeyUp = OnKeyUp;
    window->Open();
    return window->open != 0;
}

void CreateGraphicApi()
{
    C_GraphicApi* api = new C_GraphicApi();
    Demo.graphicApi = api;
    api->SetMode(FrameWidth, FrameHeight, 32, 0, 1, 0);
    api->SetPlacement(Anchors::CentreX | Anchors::CentreY, Anchors::CentreX | Anchors::CentreY, 0);
    Demo.mainWindow->target.window = Demo.mainWindow;
    api->Attach(&Demo.mainWindow->target);
    api->frameCallback = RenderFrame;
}

// A surface over one of the demo's images, with its own binding to the API.
C_Surface* CreateBoundSurface(C_Image* image)
{
    auto* surface = new C_Surface(image);
    ResourceBinding* binding = Demo.graphicApi->CreateBinding();
    surface->Bind(binding);
    delete binding; // the surface keeps the hooks it was given, not the record
    return surface;
}

// The fonts of a loaded collection; entries of another class are left alone.
template <typename Visit> void ForEachFont(C_Collection* fonts, Visit visit)
{
    for (std::uint32_t i = 0; i < fonts->count; ++i) {
        C_Object* entry = fonts->At(i);
        if (entry != nullptr && entry->GetClassId() == ClassIds::Font)
            visit(static_cast<C_Font*>(entry));
    }
}

// Loads "fonts.pak" (start-up goes on without it), binds every font to the
// graphics API with one binding and has every font build its device copies.
void LoadFonts()
{
    Demo.fontCollection = new C_Collection();
    LoadWithReport("fonts.pak", Demo.fontCollection);
    ResourceBinding* binding = Demo.graphicApi->CreateBinding();
    ForEachFont(Demo.fontCollection, [&](C_Font* font) { font->Bind(binding); });
    delete binding; // the pages keep the hooks they were given, not the record
    ForEachFont(Demo.fontCollection, [](C_Font* font) { font->Prepare(); });
}

void CreateImagesAndSurfaces()
{
    Demo.heightImage = new C_Image();
    Demo.normalImage = new C_Image();
    Demo.litImage = new C_Image();
    CreateImage(Demo.normalImage, MapSize, MapSize, PixelFormats::Rgba8888, PixelFormats::None);
    CreateImage(Demo.litImage, MapSize, MapSize, PixelFormats::Rgba8888, PixelFormats::None);
    // The normal map's last two rows and columns are never computed: start
    // them at zero so that every frame, and every captured one, is the same
    // from run to run.
    if (Demo.normalImage->pixels != nullptr)
        std::memset(Demo.normalImage->pixels, 0, Demo.normalImage->pixelBytes);
    Demo.normalSurface = CreateBoundSurface(Demo.normalImage);
    Demo.litSurface = CreateBoundSurface(Demo.litImage);
}

std::int32_t ReadOptions()
{
    return ReadPrecision(Demo.desktop != nullptr ? Demo.desktop->page : nullptr, Demo.precision);
}

// Creates the desktop and installs it into the window's callbacks.
void CreateDesktop()
{
    Demo.desktop = new C_Desktop();
    Demo.desktop->Install(Demo.graphicApi);
}

// Loads "guigfx.pak" (start-up goes on without it), hands it to the desktop
// with every entry bound to the desktop's API, and gives it the fonts.
void LoadGuiGraphics()
{
    Demo.guiGraphics = new C_Collection();
    LoadWithReport("guigfx.pak", Demo.guiGraphics);
    C_Desktop& desktop = *Demo.desktop;
    desktop.graphics = Demo.guiGraphics;
    ResourceBinding* binding = desktop.api->CreateBinding();
    for (std::uint32_t i = 0; i < Demo.guiGraphics->count; ++i)
        if (auto* resource = dynamic_cast<C_Resource*>(Demo.guiGraphics->At(i)))
            resource->Bind(binding);
    delete binding; // the surfaces keep the hooks they were given, not the record
    desktop.fonts = Demo.fontCollection;
}

// The nine widget templates, in the order they are loaded and deleted.
struct TemplateFile {
    const char* path;
    C_Widget* (*create)();
};

template <typename Widget> C_Widget* CreateTemplate() { return new Widget(); }

constexpr TemplateFile TemplateFiles[] = {
    {"widgets/form.wgt", CreateTemplate<C_Form>},
    {"widgets/frame.wgt", CreateTemplate<C_Form>},
    {"widgets/button.wgt", CreateTemplate<C_Widget>},
    {"widgets/option.wgt", CreateTemplate<C_Widget>},
    {"widgets/checkbox.wgt", CreateTemplate<C_Widget>},
    {"widgets/hscroll.wgt", CreateTemplate<C_ScrollBar>},
    {"widgets/vscroll.wgt", CreateTemplate<C_ScrollBar>},
    {"widgets/textbox.wgt", CreateTemplate<C_TextBox>},
    {"widgets/scrollspace.wgt", CreateTemplate<C_Widget>},
};
constexpr std::size_t TemplateCount = std::size(TemplateFiles);
constexpr std::size_t OptionTemplate = 3;

using Templates = std::unique_ptr<C_Widget>[TemplateCount];

// Loads the templates in order; false at the first that fails to load.
bool LoadTemplates(Templates& templates)
{
    for (std::size_t i = 0; i < TemplateCount; ++i) {
        templates[i].reset(TemplateFiles[i].create());
        if (!LoadWithReport(TemplateFiles[i].path, templates[i].get()))
            return false;
    }
    return true;
}

// Deletes the templates in the order in which they were loaded.
void DeleteTemplates(Templates& templates)
{
    for (auto& loaded : templates)
        loaded.reset();
}

// Everything start-up made before a template failed, released without a
// word: the console's last line stays the template's failure line.
void ReleasePartialStart()
{
    delete Demo.desktop; // with the GUI graphics it was given
    Demo.graphicApi->Stop();
    Demo.mainWindow->Close();
    Demo.fontCollection->DestroyNested();
    delete Demo.fontCollection;
    delete Demo.graphicApi;
    delete Demo.mainWindow;
    Demo = DemoState();
}

// The desktop's page with the two option buttons; false when a template
// is missing (after its failure line).
bool BuildGui()
{
    CreateDesktop();
    LoadGuiGraphics();
    Templates templates;
    if (!LoadTemplates(templates)) {
        DeleteTemplates(templates);
        return false;
    }
    Demo.desktop->CreatePage();
    AddOptionButtons(Demo.desktop->page, templates[OptionTemplate].get());
    if (hooks.startPrecision >= 0)
        SelectPrecision(Demo.desktop->page, hooks.startPrecision);
    DeleteTemplates(templates);
    return true;
}

void RebuildMaps()
{
    PixelFormat format =
        Demo.precision == Precisions::High ? PixelFormats::Grey16 : PixelFormats::Grey8;
    CreateImage(Demo.heightImage, MapSize, MapSize, format, PixelFormats::None);
    BuildHeightMap(Demo.heightImage);
    BuildNormalMap(Demo.heightImage, Demo.normalImage);
    Demo.normalSurface->Prepare();
}

void RunFrameLoop()
{
    double loopStart = GetTimeSeconds();
    for (int pass = 0;; ++pass) {
        if (hooks.beforePass)
            hooks.beforePass(pass);
        if (!PumpMessage())
            break;
        double frameStart = GetTimeSeconds();
        RunDemoPass(hooks.elapsedTime ? hooks.elapsedTime(pass) : frameStart - loopStart);
        if (hooks.afterFrame)
            hooks.afterFrame(pass);
        double frameEnd = GetTimeSeconds();
        Demo.framesPerSecond = float(1.0 / (frameEnd - frameStart));
    }
}

void PrintPeakMemory()
{
    // The peak saturates rather than wraps, and is printed unsigned.
    std::printf("\n\nMax use of memory: %u bytes\n", unsigned(MemoryStats.peak));
    std::fflush(stdout);
}

} // namespace

void RunDemoPass(double elapsedTime)
{
    Demo.elapsedTime = elapsedTime;
    Demo.precision = ReadOptions();
    if (Demo.precision != Demo.builtPrecision)
        RebuildMaps();
    Relight(Demo.normalImage, Demo.litImage, Demo.elapsedTime);
    Demo.litSurface->Prepare();
    Demo.builtPrecision = Demo.precision;
    Demo.graphicApi->Render();
}

void StopDemo()
{
    if (C_Desktop* desktop = Demo.desktop) {
        desktop->ClosePage();
        if (desktop->state == DesktopStates::Running)
            desktop->state = DesktopStates::Attached;
    }
    Demo.graphicApi->Stop();
    Demo.mainWindow->Close();
    delete Demo.heightImage;
    delete Demo.normalImage;
    delete Demo.normalSurface;
    delete Demo.litImage;
    delete Demo.litSurface;
    if (Demo.fontCollection != nullptr)
        Demo.fontCollection->DestroyNested();
    delete Demo.fontCollection;
    delete Demo.desktop;
    delete Demo.graphicApi;
    delete Demo.mainWindow;
    Demo = DemoState();
}

void OnClose(C_Window* window)
{
    window->Close();
    GetBackend().PostQuitMessage(0);
}

void OnKeyUp(C_Window* window, std::int32_t, std::int32_t virtualKey)
{
    if (virtualKey != VirtualKeys::Escape)
        return;
    window->Close();
    GetBackend().PostQuitMessage(0);
}

void SetFrameLoopHooks(const FrameLoopHooks* newHooks)
{
    hooks = newHooks ? *newHooks : FrameLoopHooks();
}

bool StartDemo()
{
    PrintBanner();
    // VELMORA_THEME chooses the look's guigfx.pak and widget templates.
    std::string themeProblem;
    if (!SetDataThemeFromEnvironment(themeProblem)) {
        std::printf("\n%s\n", themeProblem.c_str());
        return false;
    }
    if (!DataTheme().empty())
        std::printf("\n>>>theme < %s >", DataTheme().c_str());
    if (!CreateMainWindow()) {
        // The window has said on the console why it could not open; the
        // user is told how to run the demo without a display.
        std::printf("%s\n", NoWindowHint);
        delete Demo.mainWindow;
        Demo = DemoState();
        return false;
    }
    CreateGraphicApi();
    LoadFonts();
    if (!BuildGui()) {
        ReleasePartialStart();
        return false;
    }
    CreateImagesAndSurfaces();
    Demo.desktop->Start();
    Demo.desktop->OpenPage();
    Demo.graphicApi->Start();
    InitTimer();
    return true;
}

std::int32_t AppMain(std::int32_t)
{
    if (!StartDemo())
        return 0;
    RunFrameLoop();
    PrintPeakMemory();
    StopDemo();
    return 1;
}
