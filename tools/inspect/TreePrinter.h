// TreePrinter: writes the inspector's indented tree, either to a file as it
// goes or into a text the caller owns. A line is written whole, or built up
// part by part for the one-line form of small objects. Also formats the
// values the tree shows. One thread uses a printer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

class TreePrinter {
public:
    explicit TreePrinter(std::FILE* file);
    explicit TreePrinter(std::string* text);
    ~TreePrinter();
    TreePrinter(const TreePrinter&) = delete;
    TreePrinter& operator=(const TreePrinter&) = delete;

    // A whole line at an indentation depth; an open line is closed first.
    void Line(int depth, std::string_view text);

    // The one-line form: OpenLine starts a line with its head; AppendPart
    // adds a part, after ", " unless it is the first of its group;
    // OpenGroup and CloseGroup put a braced group of parts; AppendRaw adds
    // text as it is. CloseLine ends the line.
    void OpenLine(int depth, std::string_view head);
    void AppendPart(std::string_view part);
    void OpenGroup(std::string_view head);
    void CloseGroup();
    void AppendRaw(std::string_view text);
    void CloseLine();
    bool LineOpen() const { return lineOpen_; }

    // Writes what is buffered to the file.
    void Flush();

    // The shortest text that reads back as the same float.
    static std::string FormatFloat(float value);
    // Characters in double quotes, bytes outside printable ASCII escaped as
    // \xNN; a long text is cut with "..." and its length given.
    static std::string FormatText(std::span<const std::uint8_t> characters);
    // "0x" and the value in hexadecimal, at least `digits` digits.
    static std::string FormatHex(std::uint32_t value, int digits);
    // The byte count and the first bytes in hexadecimal: "3 bytes: 00 01 02".
    static std::string FormatBytes(std::span<const std::uint8_t> bytes);
    // The first bytes in hexadecimal after a colon, or nothing for no bytes.
    static std::string FormatPreview(std::span<const std::uint8_t> bytes);

private:
    void Indent(int depth);
    void FlushWhenFull();

    std::FILE* file_ = nullptr;
    std::string* text_ = nullptr;
    std::string buffer_;
    bool lineOpen_ = false;
    bool groupStarted_ = false;
};
