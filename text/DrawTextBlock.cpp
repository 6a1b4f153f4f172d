#include "text/DrawTextBlock.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/Collection.h"
#include "core/Rect.h"
#include "core/String.h"
#include "core/ValueTypes.h"
#include "render/DrawParams.h"
#include "render/Surface.h"
#include "render/draw/Blit.h"
#include "render/draw/DrawCall.h"
#include "render/draw/DrawTransformed.h"
#include "render/draw/GlyphRows.h"
#include "render/raster/RectRaster.h"
#include "text/BitmapGlyph.h"
#include "text/Font.h"
#include "text/FontTextCache.h"
#include "text/FontType.h"
#include "text/Glyph.h"
#include "text/GlyphDelivery.h"
#include "text/TextBlockMemo.h"
#include "text/TextFormat.h"
#include "text/TextLayout.h"

namespace {

using std::int64_t;
using std::uint32_t;
using std::uint8_t;

// Character codes the layout treats specially.
namespace Codes {
inline constexpr uint8_t End = 0;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t LineFeed = 10;
inline constexpr uint8_t Space = 32;
inline constexpr uint8_t Star = 42; // what a password shows
inline constexpr uint8_t FullStop = 46; // the ellipsis dot
inline constexpr uint8_t FirstReference = 33; // printable ASCII picks the variant
inline constexpr uint8_t LastReference = 127;
inline constexpr uint8_t EmptyTextReference = 'k';
} // namespace Codes

// Tab stops: a tab ends at the next multiple of the period after the
// line's start, at most this wide.
constexpr float TabStopWidth = 48;
constexpr float TabStopPeriod = 47;
// The hit test takes points left or right of a line only this far out.
constexpr float HitReach = 65536;
constexpr int EllipsisDots = 3;
// The caret is one pixel wide and runs from LH / 8 above the row top to
// LH / 1.1 below it; a selection from LH / 7 above to LH / 1.2 below.
constexpr float CaretAbove = 0.125f;
constexpr float CaretBelow = 1.1f;
constexpr float SelectionAbove = 7.0f;
constexpr float SelectionBelow = 1.2f;
// A caret this close to the right edge, or left of the left edge, asks to
// scroll by the margin beyond it.
constexpr float ScrollEdge = 10;
constexpr float ScrollMargin = 50;
const C_Color CaretColour{0.0f, 0.0f, 0.0f, 1.0f};

// The width of a tab that starts d pixels after the line's start.
float TabWidthAfter(float d)
{
    float r = d <= TabStopPeriod ? d : d - TabStopPeriod * std::trunc(d / TabStopPeriod);
    return TabStopWidth - r;
}

// A size reported as an integer: truncated, saturated, NaN as 0.
std::int32_t SaturatedSize(float value)
{
    constexpr float Limit = 2147483648.0f; // 2^31
    if (value != value)
        return 0;
    if (value >= Limit)
        return 2147483647;
    if (value < -Limit)
        return -2147483647 - 1;
    return std::int32_t(value);
}

// C_Font::PageAt, inline: every glyph drawn looks up its page.
C_Surface* PageOf(const C_Font& font, std::int32_t position)
{
    return font.pages != nullptr && position >= 0
        ? static_cast<C_Surface*>(font.pages->At(uint32_t(position)))
        : nullptr;
}

// The glyph parameters of a text: the scale (s, s), the colour's opacity and
// tint, everything else as a fresh record has it.
void SetGlyphParams(DrawParams& params, float s, const C_Color& colour)
{
    params.scale = C_Vector2D(s, s);
    params.opacity = colour.alpha;
    params.tintColour = colour;
    params.tintEnabled = 0;
}

// A run of one page's pieces goes straight from the page's coverage onto
// the frame when the glyph blit takes it, and through the transformed
// drawing otherwise; both give the same pixels.
void DrawGlyphRun(C_Surface* page, C_Surface* target, const C_Rect& clip, DrawParams& params,
                  const TransformedPiece* pieces, int count, bool batched)
{
    bool drawn = false;
    if (batched) {
        RasterLockGuard guard;
        GlyphBlit blit;
        drawn = PrepareGlyphBlitLocked(page, target, &clip, params, blit);
        if (drawn)
            DrawGlyphPiecesLocked(blit, pieces, count);
    }
    if (!drawn)
        DrawTransformedPieces(page, target, nullptr, &clip, &params, pieces, count);
}

// A font's glyph table as the call reads it.
class Glyphs {
public:
    Glyphs(const C_Font& font, GlyphTable& table)
        : font_(font)
        , table_(table)
    {
    }
    GlyphKind Kind(uint8_t code) { return table_.Kind(font_, code); }
    float Advance(uint8_t code) { return table_.Advance(font_, code); }
    const C_BitmapGlyph& Variant(uint8_t code) const { return table_.Variant(code); }

private:
    const C_Font& font_;
    GlyphTable& table_;
};

// A resolved rectangle: left, top, right, bottom.
struct Area {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One axis of a point resolved against a reference's low and high edge by
// the anchor's part for that axis, with the sums ResolvePoint makes.
float ResolveAxis(float value, unsigned code, float low, float high)
{
    switch (code) {
    case 0: return float(double(value) + double(low));
    case 1: return float(double(value) + double(high));
    case 2:
        return float(double(value) + (double(low) + (double(high) - double(low)) * 0.5));
    default: return value;
    }
}

// One line as the breaking walk leaves it: characters first .. last.
struct Line {
    int64_t first = 0;
    int64_t last = 0;
    float endX = 0; // where the line ends for alignment
    float nonSpace = 0; // width of the characters other than spaces (N)
    int64_t spaces = 0; // S
    bool endedAtSpace = false;
    bool isLast = false;
    bool dots = false; // cut for an ellipsis
    // What the measuring walk also notes: whether the line's end rules met
    // a tab or a line feed, whether it was laid out as the last row, and
    // the sum of its characters' advances (the line's extent when it is a
    // plain one, see PlainExtent).
    bool sawTab = false;
    bool endedAtLineFeed = false;
    bool lastRow = false;
    float advances = 0;
};

// The lines of the last measuring walk on this thread, kept for the
// drawing walk where it breaks them the same way; a text of more lines
// keeps its first ones.
constexpr int64_t MaxMeasuredLines = 256;
thread_local Line MeasuredLines[MaxMeasuredLines];
thread_local int64_t MeasuredLineCount = 0;

// The call's arguments and working values.
struct BlockInput {
    const char* text = nullptr;
    int64_t length = 0;
    C_Font* font = nullptr;
    const C_FontType* type = nullptr;
    const C_TextFormat* format = nullptr;
    C_Surface* target = nullptr;
    const C_Color* selectionColour = nullptr;
    TextLayout* layout = nullptr;
    bool wrapX = false;
    bool wrapY = false;
    bool layoutOnly = false;
    bool batchGlyphs = true;
};

class TextBlock {
public:
    TextBlock(const BlockInput& in, Glyphs& glyphs, float scale, float lineHeight)
        : in(in)
        , format(*in.format)
        , glyphs(glyphs)
        , s(scale)
        , LH(lineHeight)
        , password(format.password != 0)
    {
    }

    void SetGeometry(const Area& box, const Area& clipArea, float left, float right)
    {
        B = box;
        CL.x1 = clipArea.x1;
        CL.y1 = clipArea.y1;
        CL.x2 = clipArea.x2;
        CL.y2 = clipArea.y2;
        Lx = left;
        Rx = right;
    }
    void SetDrawParams(const C_Color& colour);
    void ChooseEllipsis();
    void Measure(float penX);
    void Draw(float penX, float penY);
    void Finish();

    float W = 0;
    float H = 0;
    // Where the runs drawn are handed over, or none; what else the call
    // draws abandons it.
    TextBlockMemo::Recording* recording = nullptr;
    float ClipX1() const { return CL.x1; }
    float ClipY1() const { return CL.y1; }
    float ClipX2() const { return CL.x2; }
    float ClipY2() const { return CL.y2; }

private:
    // The measuring walk ran, its lines starting at this x.
    bool measured = false;
    float measuredX = 0;
    uint8_t CodeAt(int64_t i) const
    {
        if (i >= in.length)
            return Codes::End; // the single character of an empty text
        uint8_t c = uint8_t(in.text[i]);
        return password && c >= Codes::Space ? Codes::Star : c;
    }
    // Characters that move neither the pen nor the distance of a tab (a
    // tab always has its width, glyph or not).
    bool PenStays(uint8_t c)
    {
        return c == Codes::End || c == Codes::LineFeed ||
            (c != Codes::Tab && glyphs.Kind(c) == GlyphKind::Missing);
    }
    bool EllipsisTest(Line& line, int64_t i, int64_t wordStart, float X, float& noted) const;
    bool WrapWord(Line& line, uint8_t c, int64_t i, float X, float a, float N);
    Line BreakLine(int64_t first, float t, float startX, bool measuring);
    float JustifiedGap(const Line& line, float left);
    bool PlainExtent(const Line& line) const;
    float LineExtent(const Line& line);
    bool ReusesMeasuredLine(const Line& measured, float t) const;
    bool HitTestMatters(const Line& line, int64_t from, float t) const;
    bool CaretOnLine(const Line& line, int64_t from) const;
    void TakeLastCellWidth(const Line& line, int64_t from, float t, float startX, bool justified,
                           float gap);
    void PlaceLine(const Line& line, float t);
    void KeepLineBeforeHitTest(const Line& line, float t);
    void KeepLineBeforeDrawing(const Line& line, float t);
    void SkipSelection(const Line& line);
    void HitTest(const Line& line, int64_t from, float t, float startX, bool justified, float gap);
    void MatchHit(int64_t i, float xd, float y, float w, float testX, float testY);
    void TrackSelection(const Line& line, int64_t i, float xd, float y, float w);
    float DrawLine(const Line& line, int64_t from, float t, float startX, bool justified,
                   float gap);
    void DrawGlyph(const C_BitmapGlyph& variant, float xd, float y, float advance);
    [[gnu::noinline]] void DrawGlyphAlone(C_Surface& page, const C_Rect& rect, float hx, float hy,
                                          float atX, float atY);
    void FlushGlyphs();
    void PlaceCaret(float x, float y);
    void Fill(float left, float top, float right, float bottom, const C_Color& colour);
    float WrapX(float x) const { return in.wrapX ? FloatWrap(x, W) : x; }
    float WrapY(float y) const { return in.wrapY ? FloatWrap(y, H) : y; }

    // Breaking state shared by one line's walk.
    struct WordState {
        int64_t wordStart = 0;
        int64_t lastSpace = 0;
        float spaceEndX = 0;
        float spaceNonSpace = 0;
        float spaceAdvances = 0; // the advances up to the last space, it included
        int64_t spaces = 0;
    };

    const BlockInput& in;
    const C_TextFormat& format;
    Glyphs& glyphs;
    const float s;
    const float LH;
    const bool password;
    Area B;
    C_Rect CL = AbsoluteRect(0, 0, 0, 0);
    float x0 = 0;
    float y0 = 0;
    float Lx = 0;
    float Rx = 0;
    float E = 0;
    bool dotsDrawable = false;
    DrawParams params;
    // Glyphs go to runs (no hook, batched delivery, an unturned record).
    bool batchable = false;
    // Glyphs of one page waiting to be drawn together, in order.
    struct GlyphRun {
        static constexpr int Capacity = 64;
        C_Surface* page = nullptr;
        std::int32_t pagePosition = -1; // in the font's page list
        TransformedPiece pieces[Capacity];
        int count = 0;
    };
    GlyphRun run;
    WordState word;
    // Hit test and selection state that runs across lines.
    float lastCellWidth = 0;
    bool runOpen = false;
    float runLeft = 0;
    // The line being placed lies above the box: no selection or caret fill.
    bool lineAbove = false;
    // Kept-line bookkeeping.
    int64_t lastEnd = 0;
    float lastOffset = 0;
};

void TextBlock::SetDrawParams(const C_Color& colour)
{
    SetGlyphParams(params, s, colour);
    // Only a hook turns a glyph (and sets the angle back after it).
    batchable = format.glyphHook == nullptr && in.batchGlyphs && params.angle == 0 &&
        params.mirrorX == 0 && params.mirrorY == 0 && params.wrapX == 0 && params.wrapY == 0;
}

// The dots exist only when "." has the chosen variant; without it they are
// neither measured nor drawn.
void TextBlock::ChooseEllipsis()
{
    dotsDrawable = glyphs.Kind(Codes::FullStop) == GlyphKind::Drawable;
    E = format.ellipsis != 0 && dotsDrawable ? EllipsisDots * glyphs.Advance(Codes::FullStop) : 0;
}

// The ellipsis test: true when the line ends here, cut for the dots.
// `noted` is the end of the last character that passed the test.
bool TextBlock::EllipsisTest(Line& line, int64_t i, int64_t wordStart, float X, float& noted) const
{
    if (X >= Rx - E) {
        line.last = i == 0 || i == wordStart ? i : i - 1;
        line.endX = noted + E;
        line.isLast = true;
        line.dots = true;
        return true;
    }
    noted = X;
    line.endX = X;
    return false;
}

// Word wrapping after character i was added; true when the line ends,
// with its end x and non-space width set.
bool TextBlock::WrapWord(Line& line, uint8_t c, int64_t i, float X, float a, float N)
{
    WordState& w = word;
    if (c == Codes::Space) {
        ++w.spaces;
        w.lastSpace = i;
        w.spaceEndX = X - a;
        w.spaceNonSpace = N;
        w.wordStart = i + 1;
        line.endX = w.spaceEndX;
        if (X >= Rx) {
            line.last = i;
            line.nonSpace = N;
            line.endedAtSpace = true;
            return true;
        }
        return false;
    }
    if (!(X >= Rx))
        return false;
    if (w.spaces > 0) {
        line.last = w.lastSpace;
        line.endX = w.spaceEndX;
        line.nonSpace = w.spaceNonSpace;
        line.endedAtSpace = true;
        return true;
    }
    line.endX = X - a;
    // A word wider than the line keeps its first character.
    line.last = i == 0 || i == w.wordStart ? i : i - 1;
    line.nonSpace = N;
    return true;
}

// Breaks one line from `first`. The measuring walk ends lines at every
// line feed, counts a tab by its advance, and never stops below the box.
Line TextBlock::BreakLine(int64_t first, float t, float startX, bool measuring)
{
    Line line;
    line.first = first;
    line.endX = startX;
    word = WordState();
    word.wordStart = first;
    float X = startX, N = 0, noted = startX;
    // The advances summed from 0, before and after character i.
    float sum = 0, sumBefore = 0;
    const bool single = format.align == TextAlign::SingleLine;
    const bool wrapping = format.align >= TextAlign::Left && format.align <= TextAlign::Justify;
    const bool ellipsis = format.ellipsis != 0;
    const bool lastRow = ellipsis && B.y2 < t + 1.5f * LH; // no room for another line
    const bool belowBox = !measuring && !in.wrapY && t > B.y2 + LH;
    line.lastRow = lastRow;
    int64_t i = first;
    for (;; ++i) {
        const uint8_t c = CodeAt(i);
        float a = 0;
        if (c == Codes::Tab && !measuring) {
            a = TabWidthAfter(X - startX);
            N += a;
        } else {
            a = glyphs.Advance(c);
            if (c != Codes::Space)
                N += a;
        }
        X += a;
        line.sawTab = line.sawTab || c == Codes::Tab;
        sumBefore = sum;
        sum += a;
        bool ends = false;
        if (i >= in.length - 1 || c == Codes::End) {
            line.last = i;
            line.endX = X;
            line.isLast = true;
            ends = true;
        } else if (c == Codes::LineFeed && (measuring || format.multiLine != 0)) {
            line.last = i;
            line.endX = X;
            line.endedAtLineFeed = true;
            ends = true;
        } else if (belowBox) {
            // The layout stops one line below the box; the end x stays as noted.
            line.last = i;
            line.isLast = true;
            line.endedAtSpace = true;
            ends = true;
        } else if (single || (wrapping && lastRow)) {
            ends = ellipsis && EllipsisTest(line, i, word.wordStart, X, noted);
        } else if (wrapping) {
            if (c == Codes::Space)
                word.spaceAdvances = sum;
            if (WrapWord(line, c, i, X, a, N)) {
                line.spaces = word.spaces;
                break;
            }
        }
        if (ends) {
            line.nonSpace = N;
            line.spaces = word.spaces;
            break;
        }
    }
    // A line ends at the character the rules stopped at, before it, or at
    // the last space.
    line.advances = line.last == i ? sum : line.last == i - 1 ? sumBefore : word.spaceAdvances;
    return line;
}

// A line whose extent is the sum of its advances, as the measuring walk
// adds them: one that starts at the pen (not right-aligned or centred),
// spreads no spaces and has no tab, whose width the tab rule gives.
bool TextBlock::PlainExtent(const Line& line) const
{
    const bool shifted = format.align == TextAlign::Right || format.align == TextAlign::Centre;
    const bool justified = format.align == TextAlign::Justify && line.endedAtSpace;
    return !shifted && !justified && !line.sawTab;
}

// The width that replaces the advance of every space of a justified line
// that ended at a space. With only that final space there is nothing to
// spread: it keeps its own advance.
float TextBlock::JustifiedGap(const Line& line, float left)
{
    if (line.spaces > 1)
        return (Rx - left - line.nonSpace) / float(line.spaces - 1);
    return glyphs.Advance(Codes::Space);
}

// How far right of the line start the drawn line reaches: right and
// centred lines begin with their shift, so that the width covers them as
// drawn.
float TextBlock::LineExtent(const Line& line)
{
    if (PlainExtent(line)) {
        float extent = line.advances;
        if (line.dots && dotsDrawable)
            extent += EllipsisDots * glyphs.Advance(Codes::FullStop);
        return extent;
    }
    float extent = 0;
    if (format.align == TextAlign::Right)
        extent = Rx - line.endX;
    else if (format.align == TextAlign::Centre)
        extent = (Rx - line.endX) * 0.5f;
    const bool justified = format.align == TextAlign::Justify && line.endedAtSpace;
    const float gap = justified ? JustifiedGap(line, Lx) : 0;
    float dist = 0;
    for (int64_t i = line.first; i <= line.last; ++i) {
        const uint8_t c = CodeAt(i);
        if (c == Codes::Tab) {
            float w = TabWidthAfter(dist);
            extent += w;
            dist += w;
            continue;
        }
        const float a = glyphs.Advance(c);
        const bool spread =
            justified && c == Codes::Space && glyphs.Kind(c) != GlyphKind::WithoutVariant;
        extent += spread ? gap : a;
        if (!PenStays(c))
            dist += a;
    }
    if (line.dots && dotsDrawable)
        extent += EllipsisDots * glyphs.Advance(Codes::FullStop);
    return extent;
}

// The measuring pass: the widest line and the block's height, with the
// lines starting at the pen before the block anchor moves it and the first
// line's top at 0.
void TextBlock::Measure(float penX)
{
    float t = 0;
    int64_t start = 0, lines = 0;
    W = 0;
    measuredX = penX;
    measured = true;
    MeasuredLineCount = 0;
    for (;;) {
        const Line line = BreakLine(start, t, penX, true);
        if (lines < MaxMeasuredLines)
            MeasuredLines[MeasuredLineCount++] = line;
        ++lines;
        const float extent = LineExtent(line);
        if (extent > W)
            W = extent;
        if (line.isLast)
            break;
        start = line.last + 1;
        t += LH;
    }
    H = LH * float(lines);
}

// Kept-line bookkeeping before the hit test: after a re-wrap, the line
// that now holds the kept index gives the offset of its top.
void TextBlock::KeepLineBeforeHitTest(const Line& line, float t)
{
    const C_Rect& previous = in.layout->layoutRect;
    if ((Lx != previous.x1 || Rx != previous.x2) && !line.endedAtSpace) {
        const int64_t kept = in.layout->keptIndex;
        if (lastEnd <= kept && kept < line.last)
            in.layout->topLineOffset = lastOffset;
        lastEnd = line.last;
        lastOffset = (y0 - t) - LH;
    }
}

// Kept-line bookkeeping before drawing: with unchanged limits, the line at
// the box's top is the one to keep there.
void TextBlock::KeepLineBeforeDrawing(const Line& line, float t)
{
    TextLayout& layout = *in.layout;
    if (Lx == layout.layoutRect.x1 && Rx == layout.layoutRect.x2 && B.y1 - LH / 2 < t &&
        t < B.y1 + LH / 2) {
        layout.keptIndex = std::int32_t(line.first);
        layout.layoutRect.y2 = t - y0;
    }
}

void TextBlock::Fill(float left, float top, float right, float bottom, const C_Color& colour)
{
    FlushGlyphs();
    if (recording != nullptr)
        recording->abandoned = true;
    const C_Rect rect = AbsoluteRect(left, top, right, bottom);
    C_Surface* target = in.target;
    if (target->fillHandler != nullptr)
        target->fillHandler(rect, colour, nullptr, &CL, 1, 1.0f, 0);
    else
        RasterFillRect(target, rect, colour, nullptr, &CL, 1, 1.0f);
}

// Hit rules 1 and 2 of one character: its left half gives its own index,
// its right half (and one pixel beyond) the next one.
void TextBlock::MatchHit(int64_t i, float xd, float y, float w, float testX, float testY)
{
    TextLayout& layout = *in.layout;
    const float px = layout.hitPoint.x, py = layout.hitPoint.y;
    if (!(testY <= py && py <= testY + LH))
        return;
    if (testX <= px && px < testX + w / 2) {
        layout.hitIndex = std::int32_t(i);
        layout.caretX = xd;
        layout.caretTop = y;
        layout.caretBottom = y + LH;
    }
    if (testX + w / 2 <= px && px <= testX + w + 1) {
        layout.hitIndex = std::int32_t(i + 1);
        layout.caretX = xd + w;
        layout.caretTop = y;
        layout.caretBottom = y + LH;
    }
}

// A selection run opens at the selection start (or at a line's first
// character while open) and is filled at the selection end or the line's
// last character. A line above the box fills nothing: its run was tracked
// by SkipSelection.
void TextBlock::TrackSelection(const Line& line, int64_t i, float xd, float y, float w)
{
    if (lineAbove)
        return;
    const TextLayout& layout = *in.layout;
    if (i == layout.selectionStart || (runOpen && i == line.first)) {
        runOpen = true;
        runLeft = xd;
    }
    if (!runOpen || (i != layout.selectionEnd && i != line.last))
        return;
    const float right = xd == runLeft && layout.selectionStart != layout.selectionEnd ? xd + w : xd;
    if (!in.layoutOnly)
        Fill(runLeft, y - LH / SelectionAbove, right, y + LH / SelectionBelow, *in.selectionColour);
    if (i == layout.selectionEnd)
        runOpen = false;
}

// A line above the box runs only its last character, laid out at the
// line's start, and shows no selection: the run's left edge on it was never
// found. A selection that starts or ends on it still opens or closes its
// run, so that the lines below show it.
void TextBlock::SkipSelection(const Line& line)
{
    const TextLayout& layout = *in.layout;
    for (int64_t i = line.first; i <= line.last; ++i) {
        if (i == layout.selectionStart)
            runOpen = true;
        if (runOpen && i == layout.selectionEnd)
            runOpen = false;
    }
}

void TextBlock::HitTest(const Line& line, int64_t from, float t, float startX, bool justified,
                        float gap)
{
    TextLayout& layout = *in.layout;
    const float px = layout.hitPoint.x, py = layout.hitPoint.y;
    float X = startX, dist = 0;
    for (int64_t i = from; i <= line.last; ++i) {
        const uint8_t c = CodeAt(i);
        const float y = WrapY(t + format.lineOffset);
        const float xd = WrapX(X);
        const bool stays = PenStays(c);
        float w = lastCellWidth; // what a character without a width takes
        if (!stays) {
            if (c == Codes::Tab)
                w = TabWidthAfter(dist);
            else if (justified && c == Codes::Space && glyphs.Kind(c) != GlyphKind::WithoutVariant)
                w = gap;
            else
                w = glyphs.Advance(c);
            lastCellWidth = w;
            // A tab is tested against the unwrapped pen and the line's top.
            if (c == Codes::Tab)
                MatchHit(i, xd, y, w, X, t);
            else
                MatchHit(i, xd, y, w, xd, y);
        }
        const bool inRow = y <= py && py <= y + LH;
        if (i == line.first && -HitReach < px && px <= xd && inRow) {
            layout.hitIndex = std::int32_t(i);
            layout.caretX = xd;
            layout.caretTop = y;
            layout.caretBottom = y + LH;
        }
        if (i == line.last && xd + w / 2 <= px && px < HitReach && inRow) {
            layout.caretX = xd + w;
            layout.hitIndex = std::int32_t(i == in.length - 1 ? i + 1 : i);
            layout.caretTop = y;
            layout.caretBottom = y + LH;
        }
        TrackSelection(line, i, xd, y, w);
        if (!stays) {
            X += w;
            dist += c == Codes::Tab ? w : glyphs.Advance(c);
        }
    }
}

void TextBlock::PlaceCaret(float x, float y)
{
    TextLayout& layout = *in.layout;
    layout.caretX = x;
    layout.caretTop = y;
    layout.caretBottom = y + LH;
    // On a line above the box the caret stands at the line's start, not
    // where its character is: it is reported, so that the owner scrolls it
    // into view, but not drawn.
    if (!in.layoutOnly && !lineAbove)
        Fill(x, y - LH * CaretAbove, x + 1, y + LH / CaretBelow, CaretColour);
}

// Draws one glyph image through the blit when any of it can fall in the
// box, centred on its scaled hotspot so that its top-left lands s x origin
// right of the pen and its top s x origin above the baseline.
[[gnu::always_inline]] inline void TextBlock::DrawGlyph(const C_BitmapGlyph& variant, float xd, float y,
                                                      float advance)
{
    const float size = in.type->size;
    if (in.layoutOnly || !(B.x1 <= xd + advance - s * variant.origin.x) ||
        !(B.y1 <= y + 2 * size) || !(xd < B.x2) || !(y - LH < B.y2))
        return;
    C_Surface* page = PageOf(*in.font, variant.page);
    if (page == nullptr)
        return;
    const C_Rect& rect = variant.rect;
    const float hx = std::trunc((rect.x2 - rect.x1) / 2);
    const float hy = std::trunc((rect.y2 - rect.y1) / 2);
    const float atX = std::trunc(xd + (hx + variant.origin.x) * s);
    const float atY = y + size + s * (hy - variant.origin.y);
    params.hotspot.x = hx;
    params.hotspot.y = hy;
    params.hotspot.anchor = 0;
    // Unturned glyphs of a page without a draw handler are drawn in runs,
    // which share the drawing's set-up and give the same pixels as one
    // blit a glyph: each piece is the glyph's rectangle at the position the
    // blit would move it to by the scaled hotspot.
    // A rectangle relative to the page's top-left corner (both anchors 0)
    // resolves to its corners plus 0, as the blit resolves it.
    const bool relative = rect.anchor1 == 0 && rect.anchor2 == 0;
    if (batchable && page->drawHandler == nullptr && (relative || rect.IsResolved())) {
        if (run.page != page)
            FlushGlyphs();
        run.page = page;
        run.pagePosition = variant.page;
        TransformedPiece piece{rect.x1, rect.y1, rect.x2, rect.y2, 0, 0};
        if (relative) {
            piece.left += 0.0f;
            piece.top += 0.0f;
            piece.right += 0.0f;
            piece.bottom += 0.0f;
        }
        // The scale of the record is (s, s).
        piece.x = atX + -(hx * s);
        piece.y = atY + -(hy * s);
        run.pieces[run.count++] = piece;
        if (run.count == GlyphRun::Capacity)
            FlushGlyphs();
        return;
    }
    DrawGlyphAlone(*page, rect, hx, hy, atX, atY);
}

// A glyph blitted on its own: drawn by its page's handler, through the
// glyph hook, or delivered one blit a glyph.
void TextBlock::DrawGlyphAlone(C_Surface& page, const C_Rect& rect, float hx, float hy, float atX,
                               float atY)
{
    FlushGlyphs();
    if (recording != nullptr)
        recording->abandoned = true;
    const C_Vector2D at(atX, atY, Anchors::Absolute);
    const GlyphHook hook = format.glyphHook;
    if (hook == nullptr) {
        DrawSurface(&page, in.target, &rect, nullptr, &CL, at, 0.0f, &params);
        return;
    }
    GlyphPlacement placement{C_Vector2D(atX, std::trunc(atY), Anchors::Absolute), C_Vector2D(),
                             C_Vector2D(hx, hy), params.angle};
    const GlyphPlacement placed = hook(placement);
    const float angle = params.angle;
    params.angle = placed.angle;
    DrawSurface(&page, in.target, &rect, nullptr, &CL, placed.position, 0.0f, &params);
    params.angle = angle;
}

void TextBlock::FlushGlyphs()
{
    if (run.count == 0)
        return;
    if (recording != nullptr)
        recording->AddRun(run.page, run.pagePosition, params.hotspot, run.pieces, run.count);
    DrawGlyphRun(run.page, in.target, CL, params, run.pieces, run.count, in.batchGlyphs);
    run.count = 0;
}

// The drawing pass over one line; returns the pen after it.
float TextBlock::DrawLine(const Line& line, int64_t from, float t, float startX, bool justified,
                          float gap)
{
    TextLayout* layout = in.layout;
    float X = startX, dist = 0;
    for (int64_t i = from; i <= line.last; ++i) {
        const uint8_t c = CodeAt(i);
        const float y = WrapY(t + format.lineOffset);
        const float xd = WrapX(X);
        float step = 0;
        if (c == Codes::Tab) {
            step = TabWidthAfter(dist);
            dist += step;
        } else if (!PenStays(c)) {
            const float a = glyphs.Advance(c);
            const GlyphKind kind = glyphs.Kind(c);
            if (kind == GlyphKind::Drawable && c != Codes::Space)
                DrawGlyph(glyphs.Variant(c), xd, y, a);
            step = justified && c == Codes::Space && kind != GlyphKind::WithoutVariant ? gap : a;
            dist += a;
        }
        X += step;
        if (layout != nullptr) {
            if (i == layout->caretIndex)
                PlaceCaret(xd, y);
            if (i == in.length - 1 && layout->caretIndex == in.length)
                PlaceCaret(xd + step, y);
        }
    }
    return X;
}

// True when the drawing walk, starting where the measuring walk started
// its lines, breaks this measured line the same way at the row top t: its
// walk met no tab (measured by its advance, drawn by the tab rule), it did
// not end at a line feed that the drawing walk runs past, it was laid out
// with the same last-row rule, and the drawing walk does not stop below
// the box on it. A single-line text also keeps its one line when the block
// anchor moved the drawing walk's start to the left, if the measuring walk
// ran to the text's end without an ellipsis: every pen position of the
// drawing walk is then at most the measuring walk's, which passed no limit
// (its end x, which then differs, is not read for such a line).
bool TextBlock::ReusesMeasuredLine(const Line& measuredLine, float t) const
{
    const bool ellipsis = format.ellipsis != 0;
    const bool lastRow = ellipsis && B.y2 < t + 1.5f * LH;
    const bool belowBox = !in.wrapY && t > B.y2 + LH;
    if (measuredLine.sawTab || belowBox ||
        (measuredLine.endedAtLineFeed && format.multiLine == 0))
        return false;
    if (std::bit_cast<uint32_t>(x0) == std::bit_cast<uint32_t>(measuredX))
        return measuredLine.lastRow == lastRow;
    return format.align == TextAlign::SingleLine && MeasuredLineCount == 1 &&
        measuredLine.isLast && !measuredLine.dots && x0 <= measuredX;
}

// True when the hit test of a line can change anything: fill a selection
// (a run open, or the selection starting on it, when drawing), or match the
// hit point, which must lie in the line's row (a tab tests the line's top).
bool TextBlock::HitTestMatters(const Line& line, int64_t from, float t) const
{
    const TextLayout& layout = *in.layout;
    if (!in.layoutOnly && !lineAbove &&
        (runOpen || (layout.selectionStart >= from && layout.selectionStart <= line.last)))
        return true;
    const float py = layout.hitPoint.y;
    const float y = WrapY(t + format.lineOffset);
    return (y <= py && py <= y + LH) || (line.sawTab && t <= py && py <= t + LH);
}

// The hit test's one lasting effect on a line it cannot match: the width of
// its last character that has one, which the characters without a width
// take on later lines.
void TextBlock::TakeLastCellWidth(const Line& line, int64_t from, float t, float startX,
                                  bool justified, float gap)
{
    for (int64_t i = line.last; i >= from; --i) {
        const uint8_t c = CodeAt(i);
        if (PenStays(c))
            continue;
        if (c == Codes::Tab) {
            // Its width depends on the distance walked before it.
            HitTest(line, from, t, startX, justified, gap);
            return;
        }
        const bool spread =
            justified && c == Codes::Space && glyphs.Kind(c) != GlyphKind::WithoutVariant;
        lastCellWidth = spread ? gap : glyphs.Advance(c);
        return;
    }
}

// True when the drawing walk places the caret on the line.
bool TextBlock::CaretOnLine(const Line& line, int64_t from) const
{
    if (in.layout == nullptr)
        return false;
    const int64_t caret = in.layout->caretIndex;
    return (caret >= from && caret <= line.last) ||
        (caret == in.length && in.length - 1 >= from && in.length - 1 <= line.last);
}

void TextBlock::PlaceLine(const Line& line, float t)
{
    // A line above the box runs only its last character.
    const bool above = !in.wrapY && t < B.y1 - LH;
    lineAbove = above;
    const int64_t from = above ? line.last : line.first;
    float startX = x0;
    if (format.align == TextAlign::Right)
        startX = x0 + (Rx - line.endX);
    else if (format.align == TextAlign::Centre)
        startX = x0 + (Rx - line.endX) / 2;
    const bool justified = format.align == TextAlign::Justify && line.endedAtSpace;
    const float gap = justified ? JustifiedGap(line, x0) : 0;
    if (in.layout != nullptr) {
        KeepLineBeforeHitTest(line, t);
        if (above)
            SkipSelection(line);
        if (HitTestMatters(line, from, t))
            HitTest(line, from, t, startX, justified, gap);
        else
            TakeLastCellWidth(line, from, t, startX, justified, gap);
        KeepLineBeforeDrawing(line, t);
    }
    // Laid out only, a line shows nothing: the walk is needed only to
    // report a caret on it.
    if (in.layoutOnly && !CaretOnLine(line, from))
        return;
    float X = DrawLine(line, from, t, startX, justified, gap);
    if (!line.dots || !dotsDrawable)
        return;
    // The dots sit on the line's own top, neither offset nor wrapped.
    const C_BitmapGlyph& dot = glyphs.Variant(Codes::FullStop);
    const float a = glyphs.Advance(Codes::FullStop);
    for (int k = 0; k < EllipsisDots; ++k) {
        DrawGlyph(dot, X, t, a);
        X += a;
    }
}

void TextBlock::Draw(float penX, float penY)
{
    x0 = penX;
    y0 = penY;
    float t = y0;
    int64_t start = 0;
    bool reusing = measured;
    for (int64_t k = 0;; ++k) {
        reusing = reusing && k < MeasuredLineCount && ReusesMeasuredLine(MeasuredLines[k], t);
        const Line line = reusing ? MeasuredLines[k] : BreakLine(start, t, x0, false);
        PlaceLine(line, t);
        if (line.isLast) {
            FlushGlyphs();
            return;
        }
        start = line.last + 1;
        t += LH;
    }
}

// Scroll hints, the limits this call wrapped to, and the sizes.
void TextBlock::Finish()
{
    TextLayout& layout = *in.layout;
    if (layout.caretX > B.x2 - ScrollEdge)
        layout.scrollAdjustment.x = B.x2 - layout.caretX - ScrollMargin;
    else if (layout.caretX < B.x1)
        layout.scrollAdjustment.x = B.x1 - layout.caretX + ScrollMargin;
    if (layout.caretBottom > B.y2) {
        layout.scrollAdjustment.y = -LH;
        layout.caretTop -= LH;
        layout.caretBottom -= LH;
    } else if (layout.caretTop < B.y1) {
        layout.scrollAdjustment.y = LH;
        layout.caretTop += LH;
        layout.caretBottom += LH;
    }
    layout.layoutRect.x1 = B.x1;
    layout.layoutRect.x2 = B.x2;
    layout.boxSize = C_Size(SaturatedSize(B.x2 - B.x1), SaturatedSize(B.y2 - B.y1));
    layout.measuredSize = C_Size(SaturatedSize(W), SaturatedSize(H));
}

// The reference character whose glyph picks the variant.
uint8_t ReferenceCode(const BlockInput& in)
{
    if (in.format->password != 0)
        return Codes::Star;
    if (in.length == 0)
        return Codes::EmptyTextReference;
    for (int64_t i = 0; i < in.length; ++i) {
        const uint8_t c = uint8_t(in.text[i]);
        if (c >= Codes::FirstReference && c <= Codes::LastReference)
            return c;
    }
    return uint8_t(in.text[in.length - 1]);
}

// The resolved box B, the clip area CL, the pen and the line limits.
struct Geometry {
    Area box;
    Area clipArea;
    float penX, penY;
    float left, right;
};

// The larger left and top, the smaller right and bottom.
void IntersectInto(Area& area, float x1, float y1, float x2, float y2)
{
    area.x1 = x1 > area.x1 ? x1 : area.x1;
    area.y1 = y1 > area.y1 ? y1 : area.y1;
    area.x2 = x2 < area.x2 ? x2 : area.x2;
    area.y2 = y2 < area.y2 ? y2 : area.y2;
}

// The box is resolved against the viewport (or the target) within the
// target; the pen against the box, moved with the left limit; drawing is
// clipped to the clip rectangle (or the target) and the box as well.
void ResolveGeometry(const C_Rect& box, const C_Vector2D& position, const C_TextFormat& format,
                     const C_Surface& target, const C_Rect* viewport, const C_Rect* clip,
                     Geometry& g)
{
    const float width = float(target.width), height = float(target.height);
    g.clipArea = viewport != nullptr ? Area{viewport->x1, viewport->y1, viewport->x2, viewport->y2}
                                     : Area{0, 0, width, height};
    IntersectInto(g.clipArea, 0, 0, width, height);
    if (box.IsResolved()) {
        g.box = Area{box.x1, box.y1, box.x2, box.y2};
    } else {
        C_Rect resolved = box;
        const C_Rect none;
        ResolveRect(&resolved,
                    AbsoluteRect(g.clipArea.x1, g.clipArea.y1, g.clipArea.x2, g.clipArea.y2),
                    &none, &none);
        g.box = Area{resolved.x1, resolved.y1, resolved.x2, resolved.y2};
    }
    g.penX = ResolveAxis(position.x, position.anchor & 0x0F, g.box.x1, g.box.x2);
    g.penY = ResolveAxis(position.y, (position.anchor & 0xF0) >> 4, g.box.y1, g.box.y2);
    g.left = ResolveAxis(format.left, format.leftAnchor & 0x0F, g.box.x1, g.box.x2);
    g.right = ResolveAxis(format.right, format.rightAnchor & 0x0F, g.box.x1, g.box.x2);
    g.penX += g.left - g.box.x1;
    if (clip != nullptr)
        IntersectInto(g.clipArea, clip->x1, clip->y1, clip->x2, clip->y2);
    else
        IntersectInto(g.clipArea, 0, 0, width, height);
    IntersectInto(g.clipArea, g.box.x1, g.box.y1, g.box.x2, g.box.y2);
}

// The block anchor moves the pen so that the measured block sits on it.
void AnchorBlock(float& penX, float& penY, uint8_t blockAnchor, float width, float height)
{
    switch (blockAnchor & 0x0F) {
    case Anchors::Right: penX -= width; break;
    case Anchors::CentreX: penX -= width / 2; break;
    default: break;
    }
    switch (blockAnchor & 0xF0) {
    case Anchors::Bottom: penY -= height; break;
    case Anchors::CentreY: penY -= height / 2; break;
    default: break;
    }
}

// Writes a memo key word by word, floats by their bits (so -0 and 0, and
// every NaN, differ).
class KeyWriter {
public:
    explicit KeyWriter(TextBlockMemo::Key& key)
        : key_(key)
    {
    }
    void Word(uint32_t word) { key_.words[count_++] = word; }
    void Float(float value) { Word(std::bit_cast<uint32_t>(value)); }
    void Bytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        Word(uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24);
    }
    // The text's bytes in MaxText / 4 words, zero after its end.
    void Text(const char* text, int64_t length)
    {
        uint32_t* words = &key_.words[count_];
        constexpr int TextWords = TextBlockMemo::MaxText / 4;
        for (int k = 0; k < TextWords; ++k)
            words[k] = 0;
        std::memcpy(words, text, std::size_t(length));
        count_ += TextWords;
    }
    void Point(const C_Vector2D& p)
    {
        Float(p.x);
        Float(p.y);
        Word(p.anchor);
    }
    void Corners(float x1, float y1, float x2, float y2)
    {
        Float(x1);
        Float(y1);
        Float(x2);
        Float(y2);
    }
    void Rect(const C_Rect& r)
    {
        Corners(r.x1, r.y1, r.x2, r.y2);
        Bytes(r.anchor1, r.anchor2, 0, 0);
        Point(r.hotspot);
    }
    // An optional rectangle of which only the corners are read.
    void Area(const C_Rect* r)
    {
        Word(r != nullptr ? 1 : 0);
        if (r != nullptr)
            Corners(r->x1, r->y1, r->x2, r->y2);
        else
            Corners(0, 0, 0, 0);
    }
    void Layout(const TextLayout& l)
    {
        Point(l.hitPoint);
        Point(l.scrollAdjustment);
        Rect(l.layoutRect);
        Float(l.caretTop);
        Float(l.caretBottom);
        Float(l.caretX);
        Word(uint32_t(l.caretIndex));
        Word(uint32_t(l.hitIndex));
        Word(uint32_t(l.selectionStart));
        Word(uint32_t(l.selectionEnd));
        Float(l.topLineOffset);
        Word(uint32_t(l.keptIndex));
        Word(uint32_t(l.measuredSize.width));
        Word(uint32_t(l.measuredSize.height));
        Word(uint32_t(l.boxSize.width));
        Word(uint32_t(l.boxSize.height));
        Word(l.measureFlag);
    }
    // The words left, zero.
    void Finish()
    {
        while (count_ < TextBlockMemo::KeyWords)
            key_.words[count_++] = 0;
    }

private:
    TextBlockMemo::Key& key_;
    int count_ = 0;
};

// Everything a call's layout reads, bit for bit: the text, the type's size,
// style and tag, the format's layout fields, the box, the pen, the block
// anchor, the wraps and layoutOnly, the target's size, the viewport and
// clip, and the whole layout record but its working value (every field the
// call reads, and those it may leave as they were). The font's own state is
// the memo's: it is dropped with the font's text cache. The colours are not
// part of it: they reach only the glyph parameters, set afresh each call.
void MemoKeyOf(const BlockInput& in, const C_Rect& box, const C_Vector2D& position,
               uint8_t blockAnchor, const C_Rect* viewport, const C_Rect* clip,
               TextBlockMemo::Key& key)
{
    // What tells the calls of a frame apart comes first: the memo's hash
    // reads only those words.
    KeyWriter w(key);
    w.Rect(box);
    w.Point(position);
    w.Word(uint32_t(in.length));
    w.Text(in.text, in.length);
    const C_FontType& type = *in.type;
    w.Float(type.size);
    w.Bytes(type.style1, type.style2, type.variant, 0);
    const C_TextFormat& f = *in.format;
    w.Bytes(f.align, f.ellipsis, f.multiLine, f.password);
    w.Bytes(f.leftAnchor, f.rightAnchor, 0, 0);
    w.Float(f.lineOffset);
    w.Float(f.left);
    w.Float(f.right);
    w.Bytes(blockAnchor, in.wrapX, in.wrapY, in.layoutOnly);
    w.Word(uint32_t(in.target->width));
    w.Word(uint32_t(in.target->height));
    w.Area(viewport);
    w.Area(clip);
    w.Word(in.layout != nullptr ? 1 : 0);
    if (in.layout != nullptr)
        w.Layout(*in.layout);
    w.Finish();
}

// The layout record as the call left it, but its working value, which no
// call touches.
void CopyLayoutResults(TextLayout& to, const TextLayout& from)
{
    const std::int32_t working = to.workingValue;
    to = from;
    to.workingValue = working;
}

// Draws a kept call's runs again, in order, with the glyph parameters of
// this call's colour and the hotspot each run was drawn with, and writes
// its layout record; false, with nothing drawn, when a page is no longer
// the font's page at its position or has since been given a draw handler.
bool DrawKept(const TextBlockMemo::Entry& e, const C_Font& font, C_Surface* target,
              const C_Color& colour, TextLayout* layout)
{
    for (int r = 0; r < e.runCount; ++r) {
        const TextBlockMemo::Run& run = e.runs[r];
        if (PageOf(font, run.pagePosition) != run.page || run.page->drawHandler != nullptr)
            return false;
    }
    DrawParams params;
    SetGlyphParams(params, e.scale, colour);
    const C_Rect clipArea = AbsoluteRect(e.clipX1, e.clipY1, e.clipX2, e.clipY2);
    for (int r = 0; r < e.runCount; ++r) {
        const TextBlockMemo::Run& run = e.runs[r];
        params.hotspot = run.hotspot;
        DrawGlyphRun(run.page, target, clipArea, params, &e.pieces[run.first], run.count, true);
    }
    if (layout != nullptr)
        CopyLayoutResults(*layout, e.layout);
    return true;
}

} // namespace

bool DrawTextBlock(const C_Rect& box, const C_String* text, C_Font* font, C_FontType* type,
                   C_TextFormat* format, C_Surface* target, const C_Color& colour,
                   const C_Vector2D& position, std::uint8_t blockAnchor, std::uint8_t wrapX,
                   std::uint8_t wrapY, const C_Color& selectionColour, std::uint8_t layoutOnly,
                   TextLayout* layout, const C_Rect* viewport, const C_Rect* clip)
{
    return DrawTextBlockWith(GlyphDelivery::Batched, box, text, font, type, format, target, colour,
                             position, blockAnchor, wrapX, wrapY, selectionColour, layoutOnly,
                             layout, viewport, clip);
}

bool DrawTextBlockWith(GlyphDelivery delivery, const C_Rect& box, const C_String* text,
                       C_Font* font, C_FontType* type, C_TextFormat* format, C_Surface* target,
                       const C_Color& colour, const C_Vector2D& position, std::uint8_t blockAnchor,
                       std::uint8_t wrapX, std::uint8_t wrapY, const C_Color& selectionColour,
                       std::uint8_t layoutOnly, TextLayout* layout, const C_Rect* viewport,
                       const C_Rect* clip)
{
    if (font == nullptr || font->codeIndex == nullptr || text == nullptr || text->text == nullptr ||
        type == nullptr || target == nullptr)
        return false;
    const C_TextFormat defaults;
    BlockInput in;
    in.text = text->text;
    in.length = text->length;
    in.font = font;
    in.type = type;
    in.format = format != nullptr ? format : &defaults;
    in.target = target;
    in.selectionColour = &selectionColour;
    in.layout = layout;
    in.wrapX = wrapX != 0;
    in.wrapY = wrapY != 0;
    in.layoutOnly = layoutOnly != 0;
    in.batchGlyphs = delivery == GlyphDelivery::Batched;

    // A short text drawn as a kept call was, with every input the same, is
    // drawn again from the font's memo. The glyph hook, one blit a glyph
    // and a draw recording each make calls the memo cannot repeat.
    FontTextCache* cache = font->TextCache();
    TextBlockMemo* memo = cache != nullptr && in.length >= 0 &&
            in.length <= TextBlockMemo::MaxText && in.format->glyphHook == nullptr &&
            in.batchGlyphs && ActiveDrawRecorder == nullptr
        ? &cache->Memo()
        : nullptr;
    TextBlockMemo::Key key;
    std::uint64_t hash = 0;
    if (memo != nullptr) {
        MemoKeyOf(in, box, position, blockAnchor, viewport, clip, key);
        hash = TextBlockMemo::HashOf(key);
        if (TextBlockMemo::Entry* kept = memo->Find(key, hash)) {
            if (DrawKept(*kept, *font, target, colour, layout)) {
                memo->NoteHit();
                return true;
            }
            memo->Forget(*kept);
        }
    }

    // The variant, its scale and the line height.
    const C_Glyph* reference = font->FindGlyph(ReferenceCode(in));
    if (reference == nullptr || reference->variants == nullptr || reference->variants->count == 0)
        return false;
    // The variant and the table come from what the font remembers; without
    // memory for that, from a walk and a table of this call's own.
    std::unique_ptr<GlyphTable> ownTable;
    float variantSize = 0, s = 0;
    const int64_t v = cache != nullptr
        ? cache->ChooseVariant(*reference, *type, variantSize, s)
        : FontTextCache::WalkVariants(*reference, *type, variantSize);
    if (v < 0)
        return false;
    if (cache == nullptr)
        s = type->size / variantSize;
    const float LH = type->size + 0.5f * type->size + 1;
    GlyphTable* table = cache != nullptr ? &cache->Table(uint32_t(v), s, LH) : nullptr;
    if (table == nullptr) {
        ownTable.reset(new (std::nothrow) GlyphTable());
        if (ownTable == nullptr)
            return false;
        ownTable->Reset(uint32_t(v), s, LH);
        table = ownTable.get();
    }

    Geometry g;
    ResolveGeometry(box, position, *in.format, *target, viewport, clip, g);
    Glyphs glyphs(*font, *table);
    TextBlock block(in, glyphs, s, LH);
    block.SetGeometry(g.box, g.clipArea, g.left, g.right);
    block.SetDrawParams(colour);
    block.ChooseEllipsis();
    if (in.wrapX || in.wrapY || blockAnchor != 0 || (layout != nullptr && layout->measureFlag != 0))
        block.Measure(g.penX);
    AnchorBlock(g.penX, g.penY, blockAnchor, block.W, block.H);
    TextBlockMemo::Recording recording;
    if (memo != nullptr)
        block.recording = &recording;
    block.Draw(g.penX, g.penY);
    if (layout != nullptr)
        block.Finish();
    if (memo != nullptr) {
        if (TextBlockMemo::Entry* kept = memo->Keep(key, hash, recording)) {
            kept->scale = s;
            kept->clipX1 = block.ClipX1();
            kept->clipY1 = block.ClipY1();
            kept->clipX2 = block.ClipX2();
            kept->clipY2 = block.ClipY2();
            if (layout != nullptr)
                kept->layout = *layout;
        }
    }
    return true;
}
