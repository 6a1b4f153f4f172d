// C_String: an owned, zero-terminated byte text and its length. Characters
// are bytes; no character set is interpreted. A string that was never given
// text has no buffer; it and an empty buffer both have length 0.
#pragma once

#include <cstdint>

#include "core/Object.h"

class C_String : public C_Object {
public:
    C_String();
    // A copy of the text; none gives a string without text.
    explicit C_String(const char* text);
    explicit C_String(std::int32_t value); // "%d"
    explicit C_String(float value); // "%f": six decimals
    ~C_String() override;

    void Init() override;
    void Free() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::String; }
    using C_Object::CopyTo;
    // Assigns this string's text to the destination (none is ignored); from
    // a string without text the destination stays as it was.
    virtual void CopyTo(C_String* destination);

    // Replaces the text with a copy; no text leaves the string unchanged.
    void Assign(const char* text);
    // A new string holding left followed by right.
    static C_String* Concat(const C_String& left, const C_String& right);
    // Inserts before position index (0 to length).
    void InsertChar(std::uint32_t index, char c);
    // Removes the character at index (0 to length - 1).
    void RemoveChar(std::uint32_t index);

    // The text, or "" when there is no buffer.
    const char* c_str() const { return text ? text : ""; }
    // Exact, case-sensitive byte comparison of the texts.
    bool Equals(const char* other) const;

    // The text, owned, ended by a zero byte; none for a string without text.
    char* text = nullptr;
    // Bytes of the text, without the ending zero.
    std::uint32_t length = 0;

private:
    void TakeBuffer(char* buffer, std::uint32_t newLength);
};
