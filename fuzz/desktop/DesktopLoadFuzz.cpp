// Fuzz target for saved desktops: any bytes must load as a C_Desktop or
// fail cleanly, and whatever loaded must survive starting, saving and
// destruction. A widget found first in the first extra list is then put on
// the page of a running desktop in an in-memory window and laid out,
// painted, hit-tested, pressed, dragged and typed into, so that a hostile
// widget tree meets every walk of the desktop.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gui/Desktop.h"
#include "gui/Widget.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/GraphicApi.h"

namespace {

// One window and root API for every run.
struct Screen {
    Screen()
    {
        backend = &InstallMemoryBackend(640, 480);
        window.borderless = 1;
        window.geometry = C_Rect(0, 0, 160, 120, 0, 0, C_Vector2D());
        window.Open();
        window.target.window = &window;
        api.SetMode(160, 120, 32, 0, 1, 0);
        api.SetPlacement(0, 0, 0);
        api.Attach(&window.target);
        api.Start();
    }
    MemoryBackend* backend = nullptr;
    C_Window window;
    C_GraphicApi api;
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

// A collection owns only its table: entries that are collections (a
// damaged file may nest them) are emptied first, so nothing leaks.
void DestroyEntries(C_Collection& list)
{
    for (std::uint32_t i = 0; i < list.count; ++i)
        if (auto* inner = dynamic_cast<C_Collection*>(list.At(i)))
            DestroyEntries(*inner);
    list.DestroyAll();
}

void DestroyList(C_Collection* list)
{
    if (list == nullptr)
        return;
    DestroyEntries(*list);
    delete list;
}

// The widget at the head of the list, taken out of it.
C_Widget* TakeWidget(C_Collection* list)
{
    if (list == nullptr || list->count == 0 || dynamic_cast<C_Widget*>(list->At(0)) == nullptr)
        return nullptr;
    return static_cast<C_Widget*>(list->RemoveAt(0));
}

void Exercise(C_Widget* tree)
{
    Screen& screen = TheScreen();
    C_Desktop desktop;
    desktop.Install(&screen.api);
    desktop.CreatePage();
    desktop.Start();
    desktop.page->AddChild(tree);
    desktop.OpenPage();
    const ButtonStates left{1, 0, 0};
    const ButtonStates none;
    for (int pass = 0; pass < 2; ++pass) {
        desktop.Layout();
        desktop.PositionPass(desktop.page);
        desktop.Paint();
        const std::int32_t x = 10 + 40 * pass, y = 10 + 30 * pass;
        desktop.OnMouseMove(none, x, y);
        desktop.OnButtonDown(left, x, y);
        desktop.OnMouseMove(left, x + 7, y + 5);
        desktop.OnTimer(x + 7, y + 5);
        desktop.OnButtonUp(left, x + 7, y + 5);
        desktop.OnKeyDown('a', 'A');
        desktop.OnKeyDown(0, 37); // left
        desktop.OnKeyDown(0, 38); // up
        desktop.OnKeyDown(8, 8); // back space
    }
    desktop.ClosePage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheScreen();
    C_Stream* stream = CreateMemoryReader(data, std::uint32_t(size));
    if (stream == nullptr)
        return 0;
    C_Widget* tree = nullptr;
    {
        C_Desktop desktop;
        desktop.Load(stream, 0);
        desktop.Install(nullptr);
        desktop.Start();
        C_Stream* writer = CreateMemoryWriter();
        desktop.Save(writer, 0);
        ReleaseStream(writer);
        // The extra lists are the loader's to release.
        tree = TakeWidget(desktop.extraList1);
        DestroyList(desktop.extraList1);
        DestroyList(desktop.extraList2);
    }
    ReleaseStream(stream);
    if (tree != nullptr)
        Exercise(tree);
    return 0;
}
