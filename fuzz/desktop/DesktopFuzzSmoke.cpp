// Runs the desktop fuzz target over seeded damage of a small saved desktop
// (a graphics collection with one surface, and a first extra list holding
// a widget tree with zones, rectangle and text layers, a paged child and a
// scroll content area), so that every build exercises the desktop's
// reader and walks without a fuzzing engine. Damage truncates, flips bits
// and plants large or small numbers at random places.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "fuzz/FuzzCorpus.h"
#include "fuzz/FuzzDamage.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/LayerRect.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/Widget.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/Surface.h"

// Builds one desktop in memory, saves it to bytes, and passes those bytes to the linked fuzz
// target, first intact and then in damaged copies. DesktopSeed assembles the tree through
// NewWidget and Add, and the objects are gone before the first run, so the rounds share nothing
// but the seed bytes and the random generator. Given a seed directory, main writes the seed there
// and runs nothing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Saved(C_Object& object)
{
    // The bytes are copied out before ReleaseStream, because the writer's buffer belongs to the
    // stream.
    C_Stream* writer = CreateMemoryWriter();
    object.Save(writer, 0);
    Bytes bytes(writer->data, writer->data + writer->written);
    ReleaseStream(writer);
    return bytes;
}

C_Rect Whole() { return C_Rect(0, 0, 0, 0, 0x00, 0x11, C_Vector2D()); }

void Add(C_Collection*& list, C_Object* object)
{
    // The list is taken by reference, so the first Add creates it in the caller's own field;
    // inserting at count appends, which makes call order the entry order.
    if (list == nullptr)
        list = new C_Collection();
    list->Insert(list->count, object);
}

C_Widget* NewWidget(C_Widget* parent, const C_Rect& rect, std::uint8_t action)
{
    // Each widget gets a decal of its own in slot 0, with a rectangle, a text and a zone layer in
    // that order. With a parent, the widget joins the parent's children, and the returned pointer
    // is then only for further setup, not for deleting.
    auto* widget = new C_Widget();
    widget->rect = rect;
    widget->clientRect = Whole();
    widget->visible = 1;
    widget->movable = 1;
    widget->resizable = 1;
    widget->raiseOnClick = 1;
    auto* decal = new C_Decal();
    auto* fill = new C_Layer_Rect();
    fill->rect = Whole();
    fill->fillSource = 33;
    Add(decal->layers, fill);
    auto* text = new C_Layer_Text();
    text->rect = Whole();
    text->useCaption = 1;
    text->showCaret = 1;
    Add(decal->layers, text);
    auto* zone = new C_Layer_Zone();
    zone->rect = Whole();
    zone->action = action;
    Add(decal->layers, zone);
    widget->decals[0] = decal;
    if (parent != nullptr)
        Add(parent->children, widget);
    return widget;
}

Bytes DesktopSeed()
{
    C_Widget* root = NewWidget(nullptr, C_Rect(5, 5, 100, 80, 0x00, 0x33, C_Vector2D()), 1);
    NewWidget(root, C_Rect(2, 2, 40, 20, 0x00, 0x33, C_Vector2D()), 12);
    NewWidget(root, C_Rect(4, 2, 40, 20, 0x08, 0x33, C_Vector2D()), 13);
    C_Widget* paged = NewWidget(root, Whole(), 2);
    paged->pageIndex = 0;
    NewWidget(paged, Whole(), 9);
    NewWidget(paged, Whole(), 1)->contentRect = Whole();
    C_Widget* content = NewWidget(root, Whole(), 10);
    content->part = 28;
    content->scroll = C_Vector2D(0, 40);
    NewWidget(content, C_Rect(0, 50, 20, 20, 0x00, 0x33, C_Vector2D()), 11);

    auto* image = new C_Image();
    CreateImage(image, 4, 4, PixelFormats::Argb8888, PixelFormats::None);
    // The cast keeps the low byte, so byte 7 is 259 - 256 = 3. As 37 is odd, no value repeats
    // within 256 bytes.
    for (std::uint32_t i = 0; i < image->pixelBytes; ++i)
        image->pixels[i] = std::uint8_t(i * 37);
    auto* surface = new C_Surface();
    surface->SetChannelImage(image, ChannelIds::Colour);

    C_Desktop desktop;
    // The root must be entry 0: TakeWidget in DesktopLoadFuzz.cpp looks only there for the tree it
    // runs on a page.
    Add(desktop.extraList1, root);
    Add(desktop.graphics, surface);
    Bytes bytes = Saved(desktop);
    // The extra list is released by hand, after saving: the desktop leaves it to its loader, and
    // deleting the collection alone would free its table but not the root. The graphics list is
    // left to the desktop, which destroys it.
    desktop.extraList1->DestroyAll();
    delete desktop.extraList1;
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const Bytes seed = DesktopSeed();
    if (const char* directory = SeedDirectory(argc, argv))
        return WriteSeedFiles(directory, {seed});
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5000;
    // A constant start gives the same random sequence on each run, so a failing round can be
    // reached again with the same or a larger count.
    std::mt19937 random(1260);
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (int round = 0; round < rounds; ++round) {
        // Each round damages the intact seed, so damage does not pile up. Read as 32-bit floats,
        // 0x7F7FFFFF is the largest finite value, 0x7F800000 infinity and 0x7FC00000 a NaN, which
        // matter for coordinates as large counts do for lists.
        const Bytes damaged =
            DamageBytes(seed, random,
                        {0xFFFFFFFFu, 0x7FFFFFF0u, 0x80000000u, 0x7F7FFFFFu, 0x7F800000u,
                         0x7FC00000u, 0x10000u, 256u, 255u, 0u, 1u, 100u});
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged desktops loaded or refused cleanly\n", rounds);
    return 0;
}
