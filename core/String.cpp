/*
 * Keeps a heap-allocated text and its length in step. Assigning and editing first build a complete
 * new buffer from the old text, then hand it to TakeBuffer, which frees the old one. A failed
 * allocation therefore leaves the string as it was. Loading instead empties the string first and
 * adopts the buffer that ReadText allocated.
 */
#include "core/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ErrorState.h"
#include "core/Stream.h"

namespace {

char* CopyText(const char* text, std::size_t length)
{
    char* buffer = static_cast<char*>(std::malloc(length + 1));
    if (buffer != nullptr)
        std::memcpy(buffer, text, length + 1);
    return buffer;
}

} // namespace

C_String::C_String() = default;

C_String::C_String(const char* value) { Assign(value); }

C_String::C_String(std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and a zero.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    Assign(buffer);
}

C_String::C_String(float value)
{
    // "%f" of the largest float needs 47 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", double(value));
    Assign(buffer);
}

C_String::~C_String() { std::free(text); }

void C_String::Init()
{
    text = nullptr;
    length = 0;
}

// Leaves text pointing at the freed buffer, so Init must follow before the string is used again.
void C_String::Free() { std::free(text); }

C_Object* C_String::Clone()
{
    auto* copy = new C_String();
    copy->Assign(c_str());
    return copy;
}

bool C_String::Load(C_Stream* stream, std::uint32_t)
{
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // Emptying comes after the class id check, so a wrong id keeps the old text, while a failed
    // ReadText leaves an empty string.
    Free();
    Init();
    char* read = nullptr;
    std::uint32_t readLength = 0;
    if (!ReadText(stream, &read, &readLength)) {
        Fail(ErrorCodes::Failed);
        return false;
    }
    text = read;
    length = readLength;
    return true;
}

bool C_String::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    WriteText(stream, text, length);
    return true;
}

void C_String::CopyTo(C_String* destination)
{
    // A string without text has none to assign: the destination keeps its own.
    if (destination != nullptr && destination != this)
        destination->Assign(text);
}

void C_String::Assign(const char* value)
{
    if (value == nullptr)
        return;
    std::size_t n = std::strlen(value);
    // Copying before the old buffer is freed lets value point into this string's own text.
    char* buffer = CopyText(value, n);
    if (buffer != nullptr)
        TakeBuffer(buffer, static_cast<std::uint32_t>(n));
}

C_String* C_String::Concat(const C_String& left, const C_String& right)
{
    auto* joined = new C_String();
    std::size_t n = std::strlen(left.c_str()) + std::strlen(right.c_str());
    char* buffer = static_cast<char*>(std::malloc(n + 1));
    if (buffer != nullptr) {
        std::snprintf(buffer, n + 1, "%s%s", left.c_str(), right.c_str());
        joined->TakeBuffer(buffer, static_cast<std::uint32_t>(n));
    }
    return joined;
}

void C_String::InsertChar(std::uint32_t index, char c)
{
    if (index > length)
        index = length;
    char* buffer = static_cast<char*>(std::malloc(std::size_t(length) + 2));
    if (buffer == nullptr)
        return;
    const char* old = c_str();
    std::memcpy(buffer, old, index);
    // Moves the tail with its zero: inserting at 1 in "abc" copies 3 bytes to offset 2, leaving
    // offset 1 for c.
    std::memcpy(buffer + index + 1, old + index, length - index + 1);
    buffer[index] = c;
    TakeBuffer(buffer, length + 1);
}

void C_String::RemoveChar(std::uint32_t index)
{
    if (index >= length)
        return;
    // The old length is exactly the shorter text plus its zero.
    char* buffer = static_cast<char*>(std::malloc(length));
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, text, index);
    std::memcpy(buffer + index, text + index + 1, length - index);
    TakeBuffer(buffer, length - 1);
}

bool C_String::Equals(const char* other) const
{
    return other != nullptr && std::strcmp(c_str(), other) == 0;
}

// Takes ownership of buffer, which must come from malloc and differ from text.
void C_String::TakeBuffer(char* buffer, std::uint32_t newLength)
{
    std::free(text);
    text = buffer;
    length = newLength;
}
