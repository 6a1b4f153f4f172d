/*
 * Draws the page's sample pictures straight through the graphics API: wrapped and aligned text, a
 * strip of font sizes, variants of one sprite, framed and tiled images, and points, lines and
 * circles. DrawSprite paints the sprite into a surface, and DrawSamples later draws that picture
 * many times over, reading it from the shared Gallery state along with the fonts and the desktop.
 * Text and image samples come from tables whose order alone decides their place on the page. Both
 * entry points need a graphics API that is inside a frame, and the sprite has to be painted before
 * its samples can show it.
 */
#include "gallery/GallerySamples.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "core/Circle.h"
#include "core/Collection.h"
#include "core/Rect.h"
#include "core/String.h"
#include "gallery/GalleryState.h"
#include "gui/Desktop.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "text/Font.h"
#include "text/FontType.h"
#include "text/TextFormat.h"
#include "text/TextLayout.h"

namespace {

using namespace Anchors;

// The samples' column on the right of the page.
constexpr float ColumnLeft = 640;
// Two text boxes of 180 and the gap of 14 between them make 374; six image cells of 62 take 372.
constexpr float ColumnWidth = 374;
constexpr float TextTop = 10;
// The text block ends just above this: four rows of 58 from 10 reach 242. Two image rows of 80
// follow, then the framed row at 404, whose boxes end at 476.
constexpr float ImagesTop = 244;
constexpr float ShapesTop = 560;
// The strip of font sizes under the widgets on the left of the page.
constexpr float SizesLeft = 10;
// Two rows of 98 start here, at 528 and 626, so the strip ends by 724.
constexpr float SizesTop = 528;

const C_Color Ink(0.10f, 0.12f, 0.20f, 1.0f);
const C_Color Frame(0.45f, 0.50f, 0.60f, 1.0f);
const C_Color Magenta(1.0f, 0.0f, 1.0f, 1.0f); // the sprite's key colour
const C_Color NoColour(0, 0, 0, 1.0f);

C_Rect Box(float x, float y, float width, float height)
{
    return C_Rect(x, y, width, height, Left | Top, SizeX | SizeY, C_Vector2D());
}

// Gives null when there is no font list, when the list has no such name, or when the entry found
// is not a C_Font.
C_Font* FontNamed(const char* face)
{
    C_Collection* fonts = Gallery.fonts;
    // The index stays signed until it has been tested: -1 cast to unsigned first would turn into a
    // huge position.
    std::int32_t index = fonts != nullptr ? fonts->IndexOfName(face) : -1;
    return index >= 0 ? dynamic_cast<C_Font*>(fonts->At(std::uint32_t(index))) : nullptr;
}

// A caption above a sample.
void DrawCaption(C_GraphicApi* api, const char* text, float x, float y)
{
    C_String caption(text);
    C_FontType type("Arial", 10);
    api->DrawText(&caption, FontNamed("Arial"), &type, Ink, NoColour, 1, C_Vector2D(x, y), 0, 0, 0,
                  0);
}

// --- text -------------------------------------------------------------

struct TextSample {
    const char* caption;
    const char* text;
    std::uint8_t align;
    std::uint8_t ellipsis;
    C_Vector2D origin; // the pen, anchored in the box
    std::uint8_t blockAnchor;
};

// Samples keep this far inside their frame: the lines run between the
// format's left and right limits, the first one this far below the top.
constexpr float SamplePadding = 4;
constexpr float SampleTop = 3;

// Filled in pairs from left to right, eight entries making four rows. A ninth would open a row at
// 242 and run into the images at 244.
const TextSample TextSamples[] = {
    {"single line", "One line, never wrapped", TextAlign::SingleLine, 0, C_Vector2D(0, SampleTop),
     0},
    {"left", "Left aligned text that wraps at the box", TextAlign::Left, 0,
     C_Vector2D(0, SampleTop), 0},
    {"right", "Right aligned text that wraps at the box", TextAlign::Right, 0,
     C_Vector2D(0, SampleTop), 0},
    {"centre", "Centred text that wraps at the box edge", TextAlign::Centre, 0,
     C_Vector2D(0, SampleTop), 0},
    {"justified", "Justified text fills every line but the last one", TextAlign::Justify, 0,
     C_Vector2D(0, SampleTop), 0},
    {"ellipsis", "A line far too long for its box ends in dots", TextAlign::SingleLine, 1,
     C_Vector2D(0, SampleTop), 0},
    {"tabs", "Name\tSize\nfonts.pak\t216 K", TextAlign::Left, 0, C_Vector2D(0, SampleTop), 0},
    // The left limit moves the pen right by the padding: the pen goes back
    // by as much to stand on the middle.
    {"block anchor 0x22", "A block of lines\ncentred both ways", TextAlign::SingleLine, 0,
     C_Vector2D(-SamplePadding, 0, CentreX | CentreY), CentreX | CentreY},
};

// A row's 58 pixels are 14 for the caption, 42 for the box and 2 of space before the next caption.
constexpr float TextBoxWidth = 180, TextBoxHeight = 42, TextRowStep = 58;

void DrawTextSamples(C_GraphicApi* api)
{
    C_Font* font = FontNamed("Arial");
    C_FontType type("Arial", 12);
    int i = 0;
    for (const TextSample& sample : TextSamples) {
        // Even entries go left and odd ones right. Entry 3 lands at x = 640 + 194 = 834 and y = 10
        // + 58 = 68.
        const float x = ColumnLeft + float(i % 2) * (TextBoxWidth + 14);
        const float y = TextTop + float(i / 2) * TextRowStep;
        ++i;
        DrawCaption(api, sample.caption, x, y);
        const C_Rect box = Box(x, y + 14, TextBoxWidth, TextBoxHeight);
        api->FillRect(box, Frame, 0, 1.0f, 0);
        C_TextFormat format;
        format.align = sample.align;
        format.ellipsis = sample.ellipsis;
        format.multiLine = 1;
        format.left = SamplePadding;
        // The right limit counts back from the box's right edge, hence the minus sign: in a box of
        // 180 the lines run from 4 to 176.
        format.right = -SamplePadding;
        C_String text(sample.text);
        api->DrawTextEx(&text, font, &type, &format, Ink, NoColour, 1, sample.origin,
                        sample.blockAnchor, box, 0, 0, C_Color(0.5f, 0.5f, 0.5f, 1.0f), 0, 0, 0,
                        nullptr, 0);
    }
}

// --- font sizes ---------------------------------------------------------

// Every size fonts.pak renders, each drawn at its own size.
constexpr float StripSizes[] = {8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 24, 28, 32, 40, 48};
constexpr float StripGap = 9;
const char* const StripText = "Ag";

// The width of the text at the size, as the text drawing lays it out.
float TextWidth(C_GraphicApi* api, C_Font* font, C_FontType* type, const C_String& text)
{
    // The width comes back through this record: measureFlag asks for the measurement, and
    // measuredSize is read only after DrawTextEx has been given the record. The box is 0 by 0, so
    // the result has to depend on the text alone, with ellipsis off.
    TextLayout layout;
    layout.measureFlag = 1;
    C_TextFormat format;
    format.ellipsis = 0;
    api->DrawTextEx(&text, font, type, &format, Ink, NoColour, 1, C_Vector2D(), 0, Box(0, 0, 0, 0),
                    0, 0, Ink, 0, 0, 1, &layout, 0);
    return layout.measuredSize.width;
}

// One row per face: the sample at every size on a common baseline, the
// size written under each.
void DrawSizeStrip(C_GraphicApi* api)
{
    constexpr float RowHeight = 98;
    // Takes the last entry as the largest, so the table of sizes must keep its biggest value at
    // the end; otherwise the tallest letters would reach up into the caption.
    const float largest = StripSizes[std::size(StripSizes) - 1];
    float top = SizesTop;
    for (const char* face : {"Arial", "MS Sans Serif"}) {
        C_Font* font = FontNamed(face);
        const std::string caption = std::string(face) + ": every rendered size, 8 to 48 pixels";
        DrawCaption(api, caption.c_str(), SizesLeft, top);
        // In the first row this is 528 + 14 + 48 = 590. Size 48 then starts at 542, right below
        // the caption's 14 pixels, and size 8 starts at 582; both stand on 590.
        const float baseline = top + 14 + largest;
        float x = SizesLeft;
        for (float size : StripSizes) {
            C_FontType type(face, size);
            C_String sample(StripText);
            // A line's baseline lies one size below its top.
            api->DrawText(&sample, font, &type, Ink, NoColour, 1, C_Vector2D(x, baseline - size), 0,
                          0, 0, 0);
            // The cast drops any fraction, so a size such as 10.5 would be labelled 10.
            const std::string label = std::to_string(int(size));
            DrawCaption(api, label.c_str(), x, baseline + 4);
            // Measured with the same font, type and string as just drawn, so the step grows with
            // the size and neighbours stay 9 pixels apart.
            x += TextWidth(api, font, &type, sample) + StripGap;
        }
        top += RowHeight;
    }
}

// --- images -----------------------------------------------------------

// One way of drawing the sprite: what changes in the parameter record.
struct ImageSample {
    const char* caption;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*set)(DrawParams& params);
    const C_Rect* source; // a part of the sprite, or all of it
};

const C_Rect SpriteCorner = C_Rect(8, 8, 24, 24, Absolute, Absolute, C_Vector2D());

// The sprite's centre lands on the point, so turned and scaled samples
// stay in their cells.
void Centred(DrawParams& p) { p.hotspot = C_Vector2D(0, 0, CentreX | CentreY); }

// Twelve entries fill exactly two rows of six. A thirteenth would start a third row at 404, on top
// of the framed samples.
const ImageSample ImageSamples[] = {
    {"plain", [](DrawParams& p) { Centred(p); }, nullptr},
    {"scaled", [](DrawParams& p) { Centred(p), p.scale = C_Vector2D(1.5f, 0.75f); }, nullptr},
    {"rotated", [](DrawParams& p) { Centred(p), p.angle = 30; }, nullptr},
    {"mirror x", [](DrawParams& p) { Centred(p), p.mirrorX = 1; }, nullptr},
    {"mirror y", [](DrawParams& p) { Centred(p), p.mirrorY = 1; }, nullptr},
    {"keyed",
     [](DrawParams& p) {
         Centred(p);
         // Must be the colour DrawSprite clears the surface to; with another one the background
         // would no longer match the key.
         p.keyColour = Magenta;
         p.keyEnabled = 1;
     },
     nullptr},
    {"tinted",
     [](DrawParams& p) {
         Centred(p);
         // Keyed as well as tinted, so the magenta ground is left out here too.
         p.keyColour = Magenta, p.keyEnabled = 1;
         p.tintColour = C_Color(0.15f, 0.45f, 0.85f, 1.0f), p.tintEnabled = 1;
     },
     nullptr},
    {"brighter",
     [](DrawParams& p) {
         Centred(p);
         p.brightness = C_Color(0.25f, 0.25f, 0.25f, 0), p.brightnessEnabled = 1;
     },
     nullptr},
    {"contrast",
     [](DrawParams& p) {
         Centred(p);
         p.contrast = C_Color(0.5f, 0.5f, 0.5f, 0), p.contrastEnabled = 1;
     },
     nullptr},
    {"half opacity", [](DrawParams& p) { Centred(p), p.opacity = 0.5f; }, nullptr},
    {"nearest x3",
     [](DrawParams& p) { Centred(p), p.scale = C_Vector2D(3, 3), p.angle = 15, p.filter = 0; },
     &SpriteCorner},
    {"bilinear x3",
     [](DrawParams& p) { Centred(p), p.scale = C_Vector2D(3, 3), p.angle = 15, p.filter = 1; },
     &SpriteCorner},
};

constexpr int ImageColumns = 6;
constexpr float ImageCell = 62, ImageRowStep = 80;

void DrawImageSamples(C_GraphicApi* api, C_Surface* sprite)
{
    int i = 0;
    for (const ImageSample& sample : ImageSamples) {
        const float x = ColumnLeft + float(i % ImageColumns) * ImageCell;
        const float y = ImagesTop + float(i / ImageColumns) * ImageRowStep;
        ++i;
        DrawCaption(api, sample.caption, x, y);
        // A fresh record for each sample, so a setting made by one entry, such as the angle, never
        // carries over to the next.
        DrawParams params;
        sample.set(params);
        // The point is 27 right of the cell's edge and 44 below the caption's top. Every entry
        // centres its hotspot, so the sprite turns, mirrors and grows around this point.
        api->DrawImage(sprite, sample.source, C_Vector2D(x + ImageCell / 2 - 4, y + 44), 0,
                       &params);
    }
}

// Framed images: a GUI image stretched over a rectangle, and the sprite
// tiled into one with the grid's phase moved.
void DrawFramedSamples(C_GraphicApi* api, C_Surface* sprite)
{
    const float y = ImagesTop + 2 * ImageRowStep;
    C_Desktop* desktop = Gallery.desktop;
    constexpr std::uint32_t PanelImage = 7; // the raised panel of "guigfx.pak"
    // Looks up the image only after checking that the desktop, its graphics and image 7 exist,
    // which takes a list of at least eight. Otherwise, or when the entry is not a surface, the
    // caption stands without a picture.
    auto* panel =
        desktop != nullptr && desktop->graphics != nullptr && desktop->graphics->count > PanelImage
        ? dynamic_cast<C_Surface*>(desktop->graphics->At(PanelImage))
        : nullptr;

    DrawCaption(api, "framed: stretched", ColumnLeft, y);
    DrawParams stretched;
    const C_Rect stretchedBox = Box(ColumnLeft, y + 16, 110, 56);
    if (panel != nullptr)
        api->DrawDecal(panel, nullptr, &stretchedBox, C_Vector2D(), 0, &stretched);

    DrawCaption(api, "tiled, phase (10, 6)", ColumnLeft + 124, y);
    DrawParams tiled;
    tiled.fillModeX = 1;
    tiled.fillModeY = 1;
    tiled.tileOffset = C_Vector2D(10, 6);
    const C_Rect tiledBox = Box(ColumnLeft + 124, y + 16, 120, 56);
    api->DrawDecal(sprite, nullptr, &tiledBox, C_Vector2D(), 0, &tiled);

    DrawCaption(api, "tiled across, stretched down", ColumnLeft + 258, y);
    // Only the horizontal mode is set to tiling; the vertical one keeps the record's default,
    // which stretches, as in the first of the three boxes.
    DrawParams mixed;
    mixed.fillModeX = 1;
    const C_Rect mixedBox = Box(ColumnLeft + 258, y + 16, 110, 56);
    api->DrawDecal(sprite, &SpriteCorner, &mixedBox, C_Vector2D(), 0, &mixed);
}

// --- points, lines and circles -------------------------------------------

void DrawShapeSamples(C_GraphicApi* api)
{
    // The points form a grid of 12 by 8, 8 pixels apart. Dividing by 11 and 7, the last column and
    // row, lets red and green run over the full range from 0 to 1.
    const float y = ShapesTop;
    DrawCaption(api, "points", ColumnLeft, y);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 12; ++column)
            api->DrawPoint(C_Vector2D(ColumnLeft + 4 + 8 * float(column), y + 20 + 8 * float(row)),
                           C_Color(float(column) / 11, float(row) / 7, 0.5f, 1.0f), 0);

    DrawCaption(api, "lines", ColumnLeft + 110, y);
    const C_Vector2D centre(ColumnLeft + 160, y + 72);
    for (int i = 0; i < 16; ++i) {
        // Multiplies before dividing, in floating point; i / 16 on its own would be an integer
        // division and give 0 for every line. For i = 4 the turn is a quarter circle and the end
        // lies 50 below the centre, as y grows downwards.
        const double turn = 2 * std::numbers::pi * i / 16;
        const C_Vector2D end(centre.x + 50 * float(std::cos(turn)),
                             centre.y + 50 * float(std::sin(turn)));
        // Red climbs from 0.2 to 0.95 at the sixteenth line, staying below 1.
        api->DrawLine(centre, end, C_Color(0.2f + 0.05f * float(i), 0.2f, 0.6f, 1.0f), 0, 0);
    }

    DrawCaption(api, "circles", ColumnLeft + 230, y);
    api->DrawCircle(C_Circle(C_Vector2D(ColumnLeft + 270, y + 60), 32),
                    C_Color(0.7f, 0.2f, 0.2f, 1.0f), 1, 0, 0);
    // Shares its centre with the disc of radius 32, which leaves 8 pixels between the disc's edge
    // and this circle.
    api->DrawCircle(C_Circle(C_Vector2D(ColumnLeft + 270, y + 60), 40), Ink, 0, 0, 0);
    api->DrawCircle(C_Circle(C_Vector2D(ColumnLeft + 338, y + 60), 24),
                    C_Color(0.2f, 0.6f, 0.3f, 1.0f), 0, 0, 0);
    api->DrawCircle(C_Circle(C_Vector2D(ColumnLeft + 338, y + 60), 10),
                    C_Color(0.2f, 0.6f, 0.3f, 1.0f), 1, 0, 0);
    api->DrawCircle(C_Circle(C_Vector2D(ColumnLeft + 338, y + 130), 3), Ink, 1, 0, 0);
}

} // namespace

// Returns false without touching the surface when an argument is null or no frame is open. On
// success the surface holds the finished sprite.
bool DrawSprite(C_GraphicApi* api, C_Surface* sprite)
{
    if (api == nullptr || sprite == nullptr || api->GetState() != ApiStates::InFrame)
        return false;
    // From here on drawing lands in the sprite, with coordinates counted from its own corner.
    // There must be no return before the redirection is undone below.
    api->RedirectSurface(sprite);
    // Whatever the shapes leave uncovered stays magenta, and the keyed samples rely on that.
    api->Clear(Magenta);
    const float s = SpriteSize;
    api->DrawCircle(C_Circle(C_Vector2D(s * 0.5f, s * 0.5f), s * 0.4f),
                    C_Color(0.95f, 0.6f, 0.1f, 1.0f), 1, 0, 0);
    api->FillRect(Box(4, 4, 16, 16), C_Color(0.1f, 0.3f, 0.8f, 1.0f), 1, 1.0f, 0);
    // Outlines the whole sprite, so its edges can be followed in the turned, mirrored and tiled
    // samples.
    api->FillRect(Box(0, 0, s, s), Ink, 0, 1.0f, 0);
    api->DrawLine(C_Vector2D(4, s - 6), C_Vector2D(s - 6, 4), C_Color(0.1f, 0.5f, 0.2f, 1.0f), 0,
                  0);
    C_String letter("V");
    C_FontType type("Arial", 24);
    type.style1 = 1;
    api->DrawText(&letter, FontNamed("Arial"), &type, C_Color(1.0f, 1.0f, 1.0f, 1.0f), NoColour, 1,
                  C_Vector2D(s * 0.5f - 8, s * 0.5f - 12), 0, 0, 0, 0);
    // Sends drawing back to where it went before; left out, the rest of the frame would be painted
    // into the sprite.
    api->RedirectSurface(nullptr);
    // Comes last, when the picture is complete and the surface is no longer being drawn to.
    sprite->Prepare();
    return true;
}

void DrawSamples(C_GraphicApi* api)
{
    DrawTextSamples(api);
    DrawSizeStrip(api);
    // Without a sprite both image blocks are skipped, including the stretched panel, which does
    // not itself use it; text, sizes and shapes are still drawn.
    if (Gallery.spriteSurface != nullptr) {
        DrawImageSamples(api, Gallery.spriteSurface);
        DrawFramedSamples(api, Gallery.spriteSurface);
    }
    DrawShapeSamples(api);
}
