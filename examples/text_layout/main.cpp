// text_layout: the text block. Boxes show the five alignments, a line
// shortened with an ellipsis, tab stops, and an edited text with a caret
// and a selection, drawn with "Arial" from fonts.pak into a frame in
// memory and saved as text_layout.png; the caret's place is printed.
// Run: ./text_layout
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/Collection.h"
#include "core/DataFolder.h"
#include "core/Stream.h"
#include "platform/Backend.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "png/PngFile.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "render/TextShortcuts.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/TextFormat.h"
#include "text/TextLayout.h"

namespace {

constexpr int Width = 440;
constexpr int Height = 300;
constexpr std::uint32_t FrameBits = 32;
constexpr std::uint8_t NoAlphaImage = 0, FixedSize = 0, KeepAspect = 0;
constexpr std::uint8_t TopLeft = Anchors::Left | Anchors::Top;
constexpr std::uint8_t Outline = 0;
constexpr float BoxWidth = 200, BoxHeight = 46, ColumnStep = 220, RowStep = 72;

const C_Color Paper(1.0f, 1.0f, 1.0f, 1.0f);
const C_Color Ink(0.10f, 0.12f, 0.20f, 1.0f);
const C_Color Grey(0.55f, 0.58f, 0.65f, 1.0f);
const C_Color Selection(0.65f, 0.80f, 1.0f, 1.0f);

struct Sample {
    const char* caption;
    const char* text;
    std::uint8_t align;
    std::uint8_t ellipsis; // 1: a line that does not fit ends in "..."
};

const Sample Samples[] = {
    {"single line", "One line that is never wrapped at all", TextAlign::SingleLine, 0},
    {"left", "Left aligned text wraps at the right edge of its box", TextAlign::Left, 0},
    {"right", "Right aligned text wraps at the right edge of its box", TextAlign::Right, 0},
    {"centre", "Centred text wraps at the edge and centres each line", TextAlign::Centre, 0},
    {"justified", "Justified text spreads its words to fill every line but the last",
     TextAlign::Justify, 0},
    {"ellipsis", "A line far too long for its box ends in dots", TextAlign::SingleLine, 1},
    {"tabs (every 48 pixels)", "Name\tSize\nfonts.pak\t216 K", TextAlign::Left, 0},
    {"caret and selection", "Hello, editable world", TextAlign::Left, 0},
};
constexpr std::int32_t CaretBefore = 5; // the caret stands before the comma
constexpr std::int32_t SelectedFrom = 7, SelectedTo = 15; // "editable"

} // namespace

int main()
{
    InstallBackend(std::make_unique<MemoryBackend>());
    C_Window window;
    window.geometry = C_Rect(0, 0, Width, Height, TopLeft, TopLeft, C_Vector2D());
    window.Open();
    C_GraphicApi api;
    api.SetMode(Width, Height, FrameBits, NoAlphaImage, FixedSize, KeepAspect);
    window.target.window = &window;
    api.Attach(&window.target);
    api.Start();

    C_Collection fonts;
    if (!LoadObjectFromFile(&fonts, VelmoraDataFile("fonts.pak").c_str())) {
        std::printf("cannot load %s\n", VelmoraDataFile("fonts.pak").c_str());
        return 1;
    }
    auto* font = dynamic_cast<C_Font*>(fonts.At(std::uint32_t(fonts.IndexOfName("Arial"))));
    std::unique_ptr<ResourceBinding> binding(api.CreateBinding());
    if (font == nullptr || !font->Bind(binding.get()) || !font->Prepare())
        return 1;
    C_FontType captionType("Arial", 10), textType("Arial", 12);

    api.BeginFrame();
    api.Clear(Paper);
    TextLayout edited{}; // what an edited text and the drawing exchange
    int i = 0;
    for (const Sample& sample : Samples) {
        const float x = 10 + float(i % 2) * ColumnStep, y = 8 + float(i / 2) * RowStep;
        const bool last = ++i == int(std::size(Samples));
        DrawTextAt(&api, sample.caption, font, &captionType, Grey, C_Vector2D(x, y));
        // The box's second corner is its size (SizeX | SizeY), not its corner.
        const C_Rect box(x, y + 16, BoxWidth, BoxHeight, TopLeft, Anchors::SizeX | Anchors::SizeY,
                         C_Vector2D());
        api.FillRect(box, Grey, Outline, 1.0f, 0);
        C_TextFormat format;
        format.align = sample.align;
        format.ellipsis = sample.ellipsis;
        format.multiLine = 1; // a line feed ends a line
        edited.caretIndex = CaretBefore;
        edited.selectionStart = SelectedFrom;
        edited.selectionEnd = SelectedTo;
        // The pen, (4, 2), is relative to the box's top-left corner.
        DrawTextInBox(&api, sample.text, font, &textType, &format, Ink, box, C_Vector2D(4, 2), 0,
                      last ? &edited : nullptr, Selection);
    }
    api.EndFrame();
    std::printf("the caret stands at x = %.0f, from y = %.0f to %.0f\n", edited.caretX,
                edited.caretTop, edited.caretBottom);

    const bool saved = WritePng(*api.GetSurface(), "text_layout.png");
    if (saved)
        std::printf("saved text_layout.png\n");
    api.Stop();
    window.Close();
    fonts.DestroyAll();
    return saved ? 0 : 1;
}
