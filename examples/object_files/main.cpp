// object_files: the object model and its files. A small tree of objects
// (a collection holding a text, a rectangle, a colour and a collection of
// points) is saved to shapes.obj, loaded back into a new collection and
// printed. Then two damaged copies: one cut in half loads what it still
// holds (a list stops where its bytes end), one with a wrong class id
// fails cleanly and leaves the object empty. Run: ./object_files
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/ValueTypes.h"

namespace {

constexpr const char* FileName = "shapes.obj";
constexpr const char* DamagedName = "shapes-damaged.obj";
constexpr int PointCount = 3;

// Prints one object and what it holds, indented by its depth in the tree.
void Print(C_Object* object, int depth)
{
    std::printf("%*s", 2 * depth, "");
    if (object == nullptr) {
        std::printf("(none)\n");
    } else if (auto* text = dynamic_cast<C_String*>(object)) {
        std::printf("C_String \"%s\"\n", text->c_str());
    } else if (auto* rect = dynamic_cast<C_Rect*>(object)) {
        std::printf("C_Rect %g, %g, %g, %g\n", rect->x1, rect->y1, rect->x2, rect->y2);
    } else if (auto* colour = dynamic_cast<C_Color*>(object)) {
        std::printf("C_Color %g %g %g %g\n", colour->red, colour->green, colour->blue,
                    colour->alpha);
    } else if (auto* point = dynamic_cast<C_Vector2D*>(object)) {
        std::printf("C_Vector2D %g, %g\n", point->x, point->y);
    } else if (auto* list = dynamic_cast<C_Collection*>(object)) {
        std::printf("C_Collection of %u\n", list->count);
        for (std::uint32_t i = 0; i < list->count; ++i)
            Print(list->At(i), depth + 1);
    } else {
        std::printf("class %d\n", int(object->GetClassId()));
    }
}

// A collection owns only its table: whoever fills one destroys its
// entries, here nested collections' entries first.
void DestroyTree(C_Collection& list)
{
    for (std::uint32_t i = 0; i < list.count; ++i)
        if (auto* nested = dynamic_cast<C_Collection*>(list.At(i)))
            DestroyTree(*nested);
    list.DestroyAll();
}

std::vector<char> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const char* path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Loads the damaged bytes and shows what came of it.
void TryDamaged(const char* what, const std::vector<char>& bytes)
{
    WriteFile(DamagedName, bytes);
    ErrorState = ErrorRecord(); // failures leave their code here
    C_Collection loaded;
    if (LoadObjectFromFile(&loaded, DamagedName)) {
        std::printf("%s: loaded\n", what);
        Print(&loaded, 1);
    } else {
        std::printf("%s: not loaded (ErrorState code %d), %u entries\n", what, int(ErrorState.code),
                    loaded.count);
    }
    DestroyTree(loaded);
}

} // namespace

int main()
{
    C_Collection shapes;
    shapes.Insert(shapes.count, new C_String("a rectangle, its colour and three points"));
    shapes.Insert(shapes.count, new C_Rect(AbsoluteRect(10, 20, 110, 70)));
    shapes.Insert(shapes.count, new C_Color(0.25f, 0.5f, 1.0f, 1.0f));
    auto* points = new C_Collection();
    for (int i = 0; i < PointCount; ++i)
        points->Insert(points->count, new C_Vector2D(float(10 * i), float(5 * i)));
    shapes.Insert(shapes.count, points);

    if (!SaveObjectToFile(&shapes, FileName)) {
        std::printf("cannot write %s\n", FileName);
        return 1;
    }
    std::printf("saved %s: %ju bytes\n", FileName,
                std::uintmax_t(std::filesystem::file_size(FileName)));
    DestroyTree(shapes);

    // Every object is written with its class id first, so loading makes the
    // right class for each entry.
    C_Collection loaded;
    if (!LoadObjectFromFile(&loaded, FileName)) {
        std::printf("cannot load %s\n", FileName);
        return 1;
    }
    Print(&loaded, 0);
    DestroyTree(loaded);

    const std::vector<char> bytes = ReadFile(FileName);
    TryDamaged("cut in half", std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    std::vector<char> wrongClass = bytes;
    wrongClass[0] = char(ClassIds::Rect); // the file now claims to be a rectangle
    TryDamaged("wrong class id", wrongClass);
    return 0;
}
