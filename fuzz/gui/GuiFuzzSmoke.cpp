// Runs the GUI fuzz target over seeded damage of well-formed layers,
// decals and widget trees, so that every build exercises the GUI loaders
// without a fuzzing engine.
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
#include "gui/Form.h"
#include "gui/LayerBrush.h"
#include "gui/LayerImage.h"
#include "gui/LayerLine.h"
#include "gui/LayerRect.h"
#include "gui/LayerText.h"
#include "gui/LayerZone.h"
#include "gui/ScrollBar.h"
#include "gui/TextBox.h"

// Saves one object for each class the GUI target can pick, puts that class's selector byte in
// front, and feeds the results to the target, first intact and then damaged. NewDecal and NewTree
// supply the nested objects, which live only until their bytes are in the seed list. The target's
// return value is ignored, so a failure shows only by stopping the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The selector byte of the target for each class, then the saved object.
std::vector<std::uint8_t> Seed(std::uint8_t selector, C_Object& object)
{
    // The selector must match the object's class, as the target uses it, modulo 11, as an index
    // into GuiClasses: 6 gives class 108, the decal. Otherwise the bytes would go to another
    // class's loader.
    std::vector<std::uint8_t> bytes{selector};
    C_Stream* writer = CreateMemoryWriter();
    object.Save(writer, 0);
    bytes.insert(bytes.end(), writer->data, writer->data + writer->written);
    ReleaseStream(writer);
    return bytes;
}

C_Decal* NewDecal()
{
    // Each call makes new layers and lists, because main frees only the decal or the root of a
    // tree; a decal shared by two widgets would have two owners.
    auto* decal = new C_Decal();
    decal->layers = new C_Collection();
    decal->layers->Insert(0, new C_Layer_Rect());
    decal->layers->Insert(1, new C_Layer_Text());
    decal->layers->Insert(2, new C_Layer_Zone());
    decal->selectedLayers = new C_Collection();
    decal->selectedLayers->Insert(0, new C_Layer_Brush());
    return decal;
}

// A text box holding a scroll bar with a thumb and a form with a page.
C_Widget* NewTree()
{
    auto* box = new C_TextBox();
    box->type = 23;
    box->decals[0] = NewDecal();
    box->children = new C_Collection();
    auto* bar = new C_ScrollBar();
    bar->type = 16;
    bar->part = 25;
    bar->children = new C_Collection();
    auto* thumb = new C_Widget();
    thumb->type = 1;
    thumb->part = 18;
    bar->children->Insert(0, thumb);
    box->children->Insert(0, bar);
    auto* form = new C_Form();
    form->children = new C_Collection();
    auto* page = new C_Widget();
    page->part = 4;
    // This decal sits in slot 4 while the text box uses slot 0, so the saved tree covers a later
    // slot as well as the first.
    page->decals[4] = NewDecal();
    form->children->Insert(0, page);
    box->children->Insert(1, form);
    return box;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::vector<std::vector<std::uint8_t>> seeds;
    {
        C_Layer_Rect rect;
        C_Layer_Line line;
        C_Layer_Text text;
        C_Layer_Image image;
        C_Layer_Brush brush;
        C_Layer_Zone zone;
        seeds.push_back(Seed(0, rect));
        seeds.push_back(Seed(1, line));
        seeds.push_back(Seed(2, text));
        seeds.push_back(Seed(3, image));
        seeds.push_back(Seed(4, brush));
        seeds.push_back(Seed(5, zone));
        C_Decal* decal = NewDecal();
        seeds.push_back(Seed(6, *decal));
        delete decal;
        C_Widget* tree = NewTree();
        seeds.push_back(Seed(10, *tree)); // as a text box (112)
        delete tree;
        // Wrapping a second tree in a plain widget puts it one level deeper, under selector 7
        // (class 109). It is not deleted here because it belongs to the wrapper, which goes at the
        // end of the block.
        C_Widget plain;
        plain.children = new C_Collection();
        plain.children->Insert(0, NewTree());
        seeds.push_back(Seed(7, plain));
        C_Form form;
        seeds.push_back(Seed(8, form));
        C_ScrollBar bar;
        seeds.push_back(Seed(9, bar));
    }
    // The files keep the selector byte, so they can be given to the target as they are.
    if (const char* directory = SeedDirectory(argc, argv))
        return WriteSeedFiles(directory, seeds);
    std::mt19937 random(2024);
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (int round = 0; round < rounds; ++round) {
        // The 11 seeds take turns: round 11 is back at the first, and 20000 rounds give each 1818
        // or 1819 turns. If damage changes the selector, the target still finds a class, since
        // 0x81 is 129 and 129 % 11 = 8, so a body can meet a loader it was not saved for.
        const std::vector<std::uint8_t> damaged =
            DamageBytes(seeds[round % seeds.size()], random,
                        {0xFFFFFFFFu, 0x7FFFFFF0u, 0x10000u, 0u, 1u, 0x81u, 0x7Fu});
        LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
    }
    std::printf("%d damaged GUI objects loaded or refused cleanly\n", rounds);
    return 0;
}
