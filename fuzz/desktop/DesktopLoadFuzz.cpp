// Fuzz target for saved desktops: any bytes must load as a C_Desktop or
// fail cleanly, and whatever loaded must survive starting, saving and
// destruction. A widget found first in the first extra list is then put on
// the page of a running desktop in an in-memory window and laid out,
// painted, hit-tested, pressed, dragged and typed into, so that a hostile
// widget tree meets every walk of the desktop.
#include <cstddef>
#include <cstdint>

#include "core/Collection.h"
#include "core/Stream.h"
#include "fuzz/desktop/DesktopExercise.h"
#include "gui/Desktop.h"
#include "gui/Widget.h"

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheDesktopScreen();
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
        ExerciseOnPage({tree});
    return 0;
}
