// Text editing in place: keys change the focus widget's caption and the
// caret index of the text layer that shows it and post a text command on
// the widget; the next hit-test walk, where the widget's rectangle is
// known, runs the command on its text layers with the text drawing in
// layout-only mode: placing the caret at a point, keeping it visible by
// scrolling, moving it a line up or down, and measuring. Beyond those: a
// selection (kept in the layer's layout record, from start up to end, the
// caret at one of its ends) that Shift with the caret keys, a drag and a
// double click make and that typing replaces, Home and End, and the
// clipboard: Control with C, X and V copies, cuts and pastes, with A
// selects everything.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Collection.h"
#include "core/Latin1Text.h"
#include "core/String.h"
#include "gui/Decal.h"
#include "gui/DecalFrame.h"
#include "gui/Desktop.h"
#include "gui/LayerText.h"
#include "gui/Widget.h"
#include "gui/WidgetReactions.h"
#include "platform/Backend.h"
#include "platform/VirtualKeys.h"
#include "render/GraphicApi.h"
#include "text/Font.h"
#include "text/TextLayout.h"

namespace {

// The text commands beyond those widget behaviour posts itself.
constexpr std::int32_t KeepCaretVisible = 2;
constexpr std::int32_t RefreshCaret = 3;
constexpr std::int32_t LineUp = 4;
constexpr std::int32_t LineDown = 5;

// A point no character lies under: measuring without hitting anything.
const C_Vector2D Nowhere(-10000, -10000);

namespace Keys {
constexpr std::int32_t Tab = 9;
constexpr std::int32_t LineFeed = 10;
constexpr std::int32_t BackSpace = 8;
constexpr std::int32_t Return = 13;
constexpr std::int32_t Delete = 46;
constexpr std::int32_t Left = 37;
constexpr std::int32_t Up = 38;
constexpr std::int32_t Right = 39;
constexpr std::int32_t Down = 40;
constexpr std::uint32_t LastControl = 31;
} // namespace Keys

// Left and right of every line's characters: a hit test there finds the
// line's first or last position.
constexpr float BeforeEveryLine = -60000;
constexpr float AfterEveryLine = 60000;

bool KeyHeld(std::int32_t virtualKey)
{
    return (GetBackend().GetKeyState(virtualKey) & 0x8000) != 0;
}

bool IsCaretKey(std::int32_t virtualKey)
{
    return virtualKey == Keys::Left || virtualKey == Keys::Right || virtualKey == Keys::Up ||
        virtualKey == Keys::Down || virtualKey == VirtualKeys::Home ||
        virtualKey == VirtualKeys::End;
}

// Selected characters: from start up to end, end excluded.
struct Selection {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool Empty() const { return start == end; }
};

// The layer's selection in a text of `length` characters: one that lies
// inside it and has the caret at one of its ends; any other (none, or one
// the text changed under) is empty at the caret.
Selection SelectionOf(const C_Layer_Text& layer, std::uint32_t caret, std::uint32_t length)
{
    const TextLayout& kept = layer.layout;
    if (kept.selectionStart < 0 || kept.selectionStart >= kept.selectionEnd ||
        std::uint32_t(kept.selectionEnd) > length ||
        (caret != std::uint32_t(kept.selectionStart) && caret != std::uint32_t(kept.selectionEnd)))
        return {caret, caret};
    return {std::uint32_t(kept.selectionStart), std::uint32_t(kept.selectionEnd)};
}

// The end of the selection the caret is not at: where a selection grows from.
std::uint32_t AnchorOf(const C_Layer_Text& layer, std::uint32_t caret, std::uint32_t length)
{
    const Selection selection = SelectionOf(layer, caret, length);
    return caret == selection.start ? selection.end : selection.start;
}

void SelectBetween(C_Layer_Text& layer, std::uint32_t anchor, std::uint32_t caret)
{
    TextLayout& kept = layer.layout;
    kept.selectionStart = anchor == caret ? -1 : std::int32_t(std::min(anchor, caret));
    kept.selectionEnd = anchor == caret ? -1 : std::int32_t(std::max(anchor, caret));
}

void ClearSelection(C_Layer_Text& layer) { SelectBetween(layer, 0, 0); }

// Letters and digits of Latin-1, and the underscore: what a word is made of.
bool IsWordCharacter(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return true;
    return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// The run of characters of one kind (word or not) at the caret: the one
// right of it, or left of it at the end of the text.
Selection WordAt(const C_String& text, std::uint32_t caret)
{
    const std::uint32_t length = text.length;
    if (length == 0)
        return {};
    const std::uint32_t at = caret < length ? caret : length - 1;
    const auto kindAt = [&](std::uint32_t i) {
        return IsWordCharacter(static_cast<unsigned char>(text.text[i]));
    };
    const bool kind = kindAt(at);
    Selection word{at, at + 1};
    while (word.start > 0 && kindAt(word.start - 1) == kind && text.text[word.start - 1] != '\n')
        --word.start;
    while (word.end < length && kindAt(word.end) == kind && text.text[word.end] != '\n')
        ++word.end;
    return word;
}

// The text with the range replaced, in one pass whatever the sizes.
void ReplaceRange(C_String& text, const Selection& range, std::string_view with)
{
    const std::string_view old(text.c_str(), text.length);
    std::string replaced(old.substr(0, range.start));
    replaced.append(with);
    replaced.append(old.substr(range.end));
    text.Assign(replaced.c_str());
}

// Pasted text is cut to this many characters, so that a clipboard of any
// size cannot stall the editing.
constexpr std::size_t LongestPaste = 100000;

// The clipboard's text as the box takes it: in Latin-1 (what it cannot
// show is "?"), line ends as line feeds, kept only by a multi-line box as
// are tabs, and no other control codes.
std::string PastedText(const std::string& utf8, bool multiLine)
{
    std::string pasted;
    const std::string latin1 = Latin1FromUtf8(utf8);
    for (std::size_t i = 0; i < latin1.size() && pasted.size() < LongestPaste; ++i) {
        auto c = static_cast<unsigned char>(latin1[i]);
        if (c == '\r') {
            if (i + 1 < latin1.size() && latin1[i + 1] == '\n')
                continue;
            c = '\n';
        }
        const bool lineBreak = c == Keys::LineFeed || c == Keys::Tab;
        if (lineBreak ? multiLine : (c > Keys::LastControl && (c < 0x7F || c >= 0xA0)))
            pasted.push_back(static_cast<char>(c));
    }
    return pasted;
}

namespace ClipboardKeys {
constexpr std::int32_t SelectAll = VirtualKeys::A;
constexpr std::int32_t Copy = VirtualKeys::A + ('C' - 'A');
constexpr std::int32_t Paste = VirtualKeys::A + ('V' - 'A');
constexpr std::int32_t Cut = VirtualKeys::A + ('X' - 'A');
} // namespace ClipboardKeys

bool IsClipboardKey(std::int32_t virtualKey)
{
    return virtualKey == ClipboardKeys::SelectAll || virtualKey == ClipboardKeys::Copy ||
        virtualKey == ClipboardKeys::Paste || virtualKey == ClipboardKeys::Cut;
}

C_Font* FindFont(const C_Collection* fonts, const C_String& face)
{
    if (fonts == nullptr)
        return nullptr;
    const std::int32_t index = fonts->IndexOfName(face.c_str());
    return index < 0 ? nullptr : ObjectAs<C_Font>(fonts->At(std::uint32_t(index)));
}

// The measurement: the layer's own drawing, layout only.
void Measure(C_GraphicApi* api, C_Layer_Text& layer, C_Font* font, const C_Rect& box,
             TextLayout& layout)
{
    api->DrawTextEx(&layer.text, font, &layer.fontType, &layer.format, layer.textColor,
                    C_Color(0, 0, 0, 1), 0.0f, layer.origin, layer.blockAnchor, box, layer.wrapX,
                    layer.wrapY, C_Color(0.5f, 0.5f, 0.5f, 1.0f), 0, 0, 1, &layout, 0);
}

TextLayout FreshLayout(const C_Vector2D& hitPoint, std::int32_t caretIndex)
{
    TextLayout layout{};
    layout.hitPoint = hitPoint;
    layout.caretIndex = caretIndex;
    layout.hitIndex = -1;
    return layout;
}

// A single-line text scrolls sideways to keep the caret in view, but never
// to the right of its start.
void ScrollAcross(C_Layer_Text& layer, const TextLayout& measured)
{
    if (layer.format.align != TextAlign::SingleLine)
        return;
    layer.origin.x += measured.scrollAdjustment.x;
    layer.layout.caretX += measured.scrollAdjustment.x;
    if (layer.origin.x > 0) {
        layer.layout.caretX -= layer.origin.x;
        layer.origin.x = 0;
    }
}

void ScrollDown(C_Layer_Text& layer, const TextLayout& measured)
{
    if (layer.multiLine == 1)
        layer.origin.y += measured.scrollAdjustment.y;
}

void TakeCaretLine(C_Layer_Text& layer, const TextLayout& measured)
{
    layer.layout.caretTop = measured.caretTop;
    layer.layout.caretBottom = measured.caretBottom;
}

// The caret index of the layer within the caption: a stored index outside
// it (none yet, or a caption changed behind the editor's back) is taken
// back to the nearest end.
std::uint32_t CaretWithin(const C_Layer_Text& layer, std::uint32_t length)
{
    const std::int32_t index = layer.layout.caretIndex;
    if (index < 0)
        return 0;
    return std::uint32_t(index) > length ? length : std::uint32_t(index);
}

} // namespace

void C_Desktop::RunTextCommand(C_GraphicApi* parentApi, C_Layer_Text* layer, C_Widget* widget,
                               const C_Rect& windowRect, const C_Vector2D& point)
{
    C_Layer_Text& text = *layer;
    if (text.useCaption == 1)
        widget->caption.CopyTo(&text.text);
    const C_Rect none;
    C_Rect box = text.rect;
    ResolveRect(&box, ComputeDecalFrame(windowRect, widget->decals[0]->margins), &none, &none);
    C_Font* font = FindFont(fonts, text.fontType.face);
    if (font == nullptr)
        return; // the command waits for a font
    text.SyncFormat();
    TextLayout& kept = text.layout;
    TextLayout measured;
    switch (widget->command) {
    case TextCommands::PlaceCaret:
        measured = FreshLayout(point, -1);
        Measure(parentApi, text, font, box, measured);
        if (measured.hitIndex != -1) {
            TakeCaretLine(text, measured);
            kept.caretX = measured.caretX;
            ScrollDown(text, measured);
            kept.caretIndex = measured.hitIndex;
            ClearSelection(text);
        }
        break;
    case KeepCaretVisible:
        measured = FreshLayout(Nowhere, kept.caretIndex);
        Measure(parentApi, text, font, box, measured);
        TakeCaretLine(text, measured);
        kept.caretX = measured.caretX;
        ScrollAcross(text, measured);
        ScrollDown(text, measured);
        break;
    case RefreshCaret:
        editLayer = layer;
        measured = FreshLayout(Nowhere, kept.caretIndex);
        Measure(parentApi, text, font, box, measured);
        TakeCaretLine(text, measured);
        break;
    case LineUp:
    case LineDown: {
        const float y = widget->command == LineUp ? kept.caretTop - 1 : kept.caretBottom + 1;
        measured = FreshLayout(C_Vector2D(kept.caretX, y), -1);
        Measure(parentApi, text, font, box, measured);
        if (measured.hitIndex != -1) {
            TakeCaretLine(text, measured);
            ScrollAcross(text, measured);
            ScrollDown(text, measured);
            kept.caretIndex = measured.hitIndex;
        }
        break;
    }
    case TextCommands::Measure:
        editLayer = layer;
        measured = FreshLayout(Nowhere, kept.caretIndex);
        measured.measureFlag = 1;
        Measure(parentApi, text, font, box, measured);
        TakeCaretLine(text, measured);
        kept.measuredSize = measured.measuredSize;
        kept.boxSize = measured.boxSize;
        break;
    case TextCommands::LineStart:
    case TextCommands::LineEnd: {
        const float x =
            widget->command == TextCommands::LineStart ? BeforeEveryLine : AfterEveryLine;
        measured = FreshLayout(C_Vector2D(x, (kept.caretTop + kept.caretBottom) / 2), -1);
        Measure(parentApi, text, font, box, measured);
        if (measured.hitIndex != -1)
            kept.caretIndex = measured.hitIndex;
        KeepCaretInView(parentApi, text, font, box);
        break;
    }
    case TextCommands::DragCaret: {
        measured = FreshLayout(point, -1);
        Measure(parentApi, text, font, box, measured);
        if (measured.hitIndex != -1) {
            const std::uint32_t length = text.text.length;
            const std::uint32_t caret = CaretWithin(text, length);
            SelectBetween(text, AnchorOf(text, caret, length), std::uint32_t(measured.hitIndex));
            kept.caretIndex = measured.hitIndex;
        }
        KeepCaretInView(parentApi, text, font, box);
        break;
    }
    case TextCommands::SelectWord: {
        const Selection word = WordAt(text.text, CaretWithin(text, text.text.length));
        SelectBetween(text, word.start, word.end);
        kept.caretIndex = std::int32_t(word.end);
        KeepCaretInView(parentApi, text, font, box);
        break;
    }
    default: return;
    }
    widget->command = TextCommands::None;
}

void C_Desktop::KeepCaretInView(C_GraphicApi* parentApi, C_Layer_Text& text, C_Font* font,
                                const C_Rect& box)
{
    TextLayout measured = FreshLayout(Nowhere, text.layout.caretIndex);
    Measure(parentApi, text, font, box, measured);
    TakeCaretLine(text, measured);
    text.layout.caretX = measured.caretX;
    ScrollAcross(text, measured);
    ScrollDown(text, measured);
}

void C_Desktop::PostTextCommand(C_Widget* widget, std::int32_t command)
{
    widget->command = command;
    HitTest(C_Vector2D(0, 0));
}

void C_Desktop::OnKeyDown(std::int32_t character, std::int32_t virtualKey)
{
    if (state != DesktopStates::Running)
        return;
    const bool edited = focus != nullptr && EditText(character, virtualKey);
    FocusKeys(character, virtualKey, edited);
}

bool C_Desktop::EditText(std::int32_t character, std::int32_t virtualKey)
{
    C_Widget* widget = focus;
    editWidget = widget;
    editLayer = nullptr;
    PostTextCommand(widget, RefreshCaret);
    C_Layer_Text* layer = editLayer;
    if (layer == nullptr || layer->showCaret != 1)
        return false;
    C_String& caption = widget->caption;
    const std::uint32_t length = caption.length;
    std::uint32_t caret = CaretWithin(*layer, length);
    const std::uint32_t anchor = AnchorOf(*layer, caret, length);
    const Selection selection = SelectionOf(*layer, caret, length);
    auto moveCaret = [&](std::uint32_t index) {
        caret = index;
        layer->layout.caretIndex = std::int32_t(index);
        PostTextCommand(widget, KeepCaretVisible);
    };
    // What is typed over a selection takes its place.
    bool changed = false;
    auto removeSelection = [&] {
        if (selection.Empty())
            return false;
        changed = true;
        ReplaceRange(caption, selection, {});
        caret = selection.start;
        layer->layout.caretIndex = std::int32_t(caret);
        return true;
    };
    // Characters are taken as unsigned: bytes above 127 arrive negative.
    const bool typed = std::uint32_t(character) > Keys::LastControl ||
        (character == Keys::Tab && layer->multiLine == 1);
    bool caretKeys = true;
    const bool control = KeyHeld(VirtualKeys::Control) && !KeyHeld(VirtualKeys::Menu);
    if (!typed && control && IsClipboardKey(virtualKey)) {
        caretKeys = false;
        // A password box's text never reaches the clipboard.
        const bool hidden = layer->password == 1;
        const std::string_view selected(caption.c_str() + selection.start,
                                        selection.end - selection.start);
        if (virtualKey == ClipboardKeys::SelectAll) {
            moveCaret(caption.length);
            SelectBetween(*layer, 0, caption.length);
        } else if ((virtualKey == ClipboardKeys::Copy || virtualKey == ClipboardKeys::Cut) &&
                   !hidden && !selection.Empty()) {
            GetBackend().SetClipboardText(Utf8FromLatin1(selected));
            if (virtualKey == ClipboardKeys::Cut && removeSelection())
                moveCaret(caret);
        } else if (virtualKey == ClipboardKeys::Paste) {
            std::string clipboard;
            const std::string pasted = GetBackend().GetClipboardText(clipboard)
                ? PastedText(clipboard, layer->multiLine == 1)
                : std::string();
            if (!pasted.empty()) {
                changed = true;
                ReplaceRange(caption, selection, pasted);
                moveCaret(selection.start + std::uint32_t(pasted.size()));
            }
        }
    } else if (typed) {
        removeSelection();
        changed = true;
        caption.InsertChar(caret, char(character));
        moveCaret(caret + 1);
    } else if (virtualKey == Keys::BackSpace) {
        caretKeys = false;
        if (removeSelection())
            moveCaret(caret);
        else if (caret > 0) {
            caption.RemoveChar(caret - 1);
            moveCaret(caret - 1);
        }
    } else if (virtualKey == Keys::Delete) {
        caretKeys = false;
        if (removeSelection())
            moveCaret(caret);
        else if (caret < length) {
            caption.RemoveChar(caret);
            moveCaret(caret);
        }
    } else if (virtualKey == Keys::Return) {
        caretKeys = false;
        if (layer->multiLine == 1) {
            removeSelection();
            changed = true;
            caption.InsertChar(caret, char(Keys::LineFeed));
            moveCaret(caret + 1);
        }
    }
    if (caretKeys) {
        const std::uint32_t now = caption.length;
        if (virtualKey == Keys::Left && caret > 0)
            moveCaret(caret - 1);
        else if (virtualKey == Keys::Right && caret < now)
            moveCaret(caret + 1);
        else if (virtualKey == Keys::Up)
            PostTextCommand(widget, LineUp);
        else if (virtualKey == Keys::Down)
            PostTextCommand(widget, LineDown);
        else if (virtualKey == VirtualKeys::Home)
            PostTextCommand(widget, TextCommands::LineStart);
        else if (virtualKey == VirtualKeys::End)
            PostTextCommand(widget, TextCommands::LineEnd);
    }
    // Shift with a caret key grows the selection from its anchor to where
    // the caret went; a caret key alone ends it, and so does an edit. Keys
    // that do neither (Shift itself) leave it.
    if (caretKeys && IsCaretKey(virtualKey)) {
        if (KeyHeld(VirtualKeys::Shift))
            SelectBetween(*layer, anchor, CaretWithin(*layer, caption.length));
        else
            ClearSelection(*layer);
    } else if (changed) {
        ClearSelection(*layer);
    }
    if (editWidget != nullptr && editWidget->parent != nullptr)
        UpdateWidget(this, editWidget->parent);
    return true;
}
