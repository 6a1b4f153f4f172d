/*
 * Collects output in buffer_ and hands it to the file or the text in Flush. Line and OpenLine
 * first end a line still open, so a new line starts at its own indentation. Within an open line,
 * groupStarted_ decides whether the next part needs a comma. The Format functions keep no state
 * and return the text of a value.
 */
#include "tools/inspect/TreePrinter.h"

#include <charconv>

namespace {

constexpr int IndentWidth = 2;
// Characters of a text shown before it is cut.
constexpr std::size_t ShownTextCharacters = 64;
// Bytes shown of a block of data (pixels, palettes, array contents).
constexpr std::size_t ShownBlockBytes = 16;
// A file printer writes its buffer out once it holds this much.
constexpr std::size_t FileBufferBytes = 1 << 16;

constexpr char HexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string& text, std::uint8_t byte)
{
    text += HexDigits[byte >> 4];
    text += HexDigits[byte & 0xF];
}

} // namespace

TreePrinter::TreePrinter(std::FILE* file)
    : file_(file)
{
}

TreePrinter::TreePrinter(std::string* text)
    : text_(text)
{
}

TreePrinter::~TreePrinter()
{
    // Ends an open line before the last flush; the file or text must still exist here, and the
    // file is left open.
    CloseLine();
    Flush();
}

void TreePrinter::Line(int depth, std::string_view text)
{
    CloseLine();
    Indent(depth);
    buffer_ += text;
    buffer_ += '\n';
    FlushWhenFull();
}

void TreePrinter::OpenLine(int depth, std::string_view head)
{
    CloseLine();
    Indent(depth);
    buffer_ += head;
    lineOpen_ = true;
    groupStarted_ = true;
}

void TreePrinter::AppendPart(std::string_view part)
{
    // Head "p: ", part "1", group "q" holding "2", then part "3" give "p: 1, q {2}, 3".
    if (!groupStarted_)
        buffer_ += ", ";
    buffer_ += part;
    groupStarted_ = false;
}

void TreePrinter::OpenGroup(std::string_view head)
{
    AppendPart(head);
    buffer_ += " {";
    groupStarted_ = true;
}

void TreePrinter::CloseGroup()
{
    buffer_ += '}';
    // Needed after an empty group, where the flag is still set and the next part would lose its
    // comma.
    groupStarted_ = false;
}

void TreePrinter::AppendRaw(std::string_view text) { buffer_ += text; }

void TreePrinter::CloseLine()
{
    if (!lineOpen_)
        return;
    buffer_ += '\n';
    lineOpen_ = false;
    FlushWhenFull();
}

void TreePrinter::Flush()
{
    if (text_ != nullptr) {
        *text_ += buffer_;
    } else if (file_ != nullptr) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        std::fflush(file_);
    }
    buffer_.clear();
}

std::string TreePrinter::FormatFloat(float value)
{
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    // to_chars writes no terminating zero, so result.ptr marks the end.
    return std::string(digits, result.ptr);
}

std::string TreePrinter::FormatText(std::span<const std::uint8_t> characters)
{
    std::string text = "\"";
    // The limit counts source characters, not their escapes: 70 characters show the first 64, then
    // "... (70 characters)".
    std::size_t shown =
        characters.size() < ShownTextCharacters ? characters.size() : ShownTextCharacters;
    for (std::size_t i = 0; i < shown; ++i) {
        std::uint8_t c = characters[i];
        if (c == '"' || c == '\\') {
            text += '\\';
            text += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            text += char(c);
        } else {
            text += "\\x";
            AppendHexByte(text, c);
        }
    }
    text += '"';
    if (shown < characters.size())
        text += "... (" + std::to_string(characters.size()) + " characters)";
    return text;
}

std::string TreePrinter::FormatHex(std::uint32_t value, int digits)
{
    std::string text;
    // The body runs before the test so that zero still gets a digit. Lowest digits come first,
    // each put in front: 0x1A with 4 digits grows as "a", "1a", "01a", "001a".
    do {
        text.insert(text.begin(), HexDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0 || int(text.size()) < digits);
    return "0x" + text;
}

std::string TreePrinter::FormatBytes(std::span<const std::uint8_t> bytes)
{
    return std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes") +
        FormatPreview(bytes);
}

std::string TreePrinter::FormatPreview(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    std::string text = ":";
    std::size_t shown = bytes.size() < ShownBlockBytes ? bytes.size() : ShownBlockBytes;
    for (std::size_t i = 0; i < shown; ++i) {
        text += ' ';
        AppendHexByte(text, bytes[i]);
    }
    if (shown < bytes.size())
        text += " ...";
    return text;
}

void TreePrinter::Indent(int depth) { buffer_.append(std::size_t(depth) * IndentWidth, ' '); }

void TreePrinter::FlushWhenFull()
{
    // Called only after a newline, so these writes end on whole lines. A text printer's output
    // stays in buffer_ until Flush or destruction.
    if (file_ != nullptr && buffer_.size() >= FileBufferBytes)
        Flush();
}
