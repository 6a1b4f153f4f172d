// Fuzz target for the GUI loaders: the first byte picks the class (a layer,
// a decal, a widget or one of its subclasses) and the rest is loaded as its
// object. Anything must load or fail cleanly, and what loads must survive
// being cloned, linked, searched, updated and saved again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "gui/Widget.h"
#include "gui/WidgetReactions.h"

namespace {

constexpr ClassId GuiClasses[] = {101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 112};

void Exercise(C_Widget* widget)
{
    widget->LinkChildren();
    widget->FindByName("Option1", 0, 14, 1);
    widget->Activate(nullptr);
    UpdateWidget(nullptr, widget);
    for (std::uint32_t i = 0; i < widget->ChildCount(); ++i)
        UpdateWidget(nullptr, widget->ChildAt(i));
    widget->AddChild(nullptr);
    widget->SetCaption("caption");
    widget->Deactivate(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const ClassId id = GuiClasses[data[0] % (sizeof GuiClasses / sizeof GuiClasses[0])];
    C_Stream* stream = CreateMemoryReader(data + 1, std::uint32_t(size - 1));
    if (stream == nullptr)
        return 0;
    std::unique_ptr<C_Object> object(CreateObject(id));
    if (object != nullptr && object->Load(stream, 0)) {
        std::unique_ptr<C_Object> clone(object->Clone());
        if (auto* widget = dynamic_cast<C_Widget*>(clone.get()))
            Exercise(widget);
        C_Stream* writer = CreateMemoryWriter();
        object->Save(writer, 0);
        ReleaseStream(writer);
    }
    ReleaseStream(stream);
    return 0;
}
