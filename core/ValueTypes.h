// Small persistent value classes passed around by value or embedded in
// other objects: vectors, colours, sizes and complex numbers, plus the
// single-precision helpers used for rotation and tiling. A new object has
// every field 0.
#pragma once

#include <cstdint>

#include "core/Object.h"

// Anchor codes of a point: the low four bits choose the horizontal
// reference, the high four bits the vertical one.
namespace Anchors {
inline constexpr std::uint8_t Left = 0x00; // x from the reference's left edge
inline constexpr std::uint8_t Right = 0x01; // x from its right edge
inline constexpr std::uint8_t CentreX = 0x02; // x from its centre
inline constexpr std::uint8_t SizeX = 0x03; // x2 is a width (second corner only)
inline constexpr std::uint8_t NeighbourAX = 0x08; // after neighbourA's x2 (first corner)
inline constexpr std::uint8_t NeighbourBX = 0x09; // before neighbourB's x1 (second corner)
inline constexpr std::uint8_t Top = 0x00; // y from the reference's top edge
inline constexpr std::uint8_t Bottom = 0x10; // y from its bottom edge
inline constexpr std::uint8_t CentreY = 0x20; // y from its centre
inline constexpr std::uint8_t SizeY = 0x30; // y2 is a height (second corner only)
inline constexpr std::uint8_t NeighbourAY = 0x80; // below neighbourA's y2 (first corner)
inline constexpr std::uint8_t NeighbourBY = 0x90; // above neighbourB's y1 (second corner)
inline constexpr std::uint8_t Absolute = 0x44; // already resolved: nothing is added
inline constexpr std::uint8_t Centre = CentreX | CentreY; // the centre of the reference
} // namespace Anchors

// A point or a vector in pixels, with the anchor code that says what it is relative to when
// resolved against a rectangle (ResolvePoint).
class C_Vector2D : public C_Object {
public:
    C_Vector2D() = default;
    // The point (x, y) relative to the reference the anchor chooses.
    C_Vector2D(float x, float y, std::uint8_t anchor = 0)
        : x(x)
        , y(y)
        , anchor(anchor)
    {
    }
    C_Vector2D(const C_Vector2D&) = default;
    C_Vector2D& operator=(const C_Vector2D&) = default;

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Vector2D(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Vector2D; }

    // x and y summed; the anchor of the result is 0.
    static C_Vector2D Sum(const C_Vector2D& a, const C_Vector2D& b);
    // Turns the vector in place; positive degrees turn clockwise on screen.
    void Rotate(float degrees);

    // In pixels, rightwards.
    float x = 0;
    // In pixels, downwards.
    float y = 0;
    // An Anchors code: the low four bits give the horizontal reference (Left, Right, CentreX), the
    // high four the vertical one (Top, Bottom, CentreY); Anchors::Absolute marks a point already
    // resolved. Other values add nothing.
    std::uint8_t anchor = 0;
};

// Three floats: a point or vector in space, stored and copied.
class C_Vector3D : public C_Object {
public:
    C_Vector3D() = default;
    // The three values.
    C_Vector3D(float x, float y, float z)
        : x(x)
        , y(y)
        , z(z)
    {
    }
    C_Vector3D(const C_Vector3D&) = default;
    C_Vector3D& operator=(const C_Vector3D&) = default;

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Vector3D(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Vector3D; }

    // Divides by the single-precision length; a zero vector stays as it is.
    void Normalize();

    // The first value.
    float x = 0;
    // The second value.
    float y = 0;
    // The third value.
    float z = 0;
};

// Four floats, stored and copied.
class C_Vector4D : public C_Object {
public:
    C_Vector4D() = default;
    // The four values.
    C_Vector4D(float x, float y, float z, float w)
        : x(x)
        , y(y)
        , z(z)
        , w(w)
    {
    }
    C_Vector4D(const C_Vector4D&) = default;
    C_Vector4D& operator=(const C_Vector4D&) = default;

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Vector4D(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Vector4D; }

    // The first value.
    float x = 0;
    // The second value.
    float y = 0;
    // The third value.
    float z = 0;
    // The fourth value.
    float w = 0;
};

// Channels nominally 0 to 1, in the order red, green, blue, alpha.
class C_Color : public C_Object {
public:
    C_Color() = default;
    // From 0 to 255 integers, opaque.
    C_Color(int r, int g, int b)
        : red(float(r) / 255.0f)
        , green(float(g) / 255.0f)
        , blue(float(b) / 255.0f)
        , alpha(1.0f)
    {
    }
    // The channels as given, nominally 0 to 1.
    C_Color(float r, float g, float b, float a)
        : red(r)
        , green(g)
        , blue(b)
        , alpha(a)
    {
    }
    C_Color(const C_Color&) = default;
    C_Color& operator=(const C_Color&) = default;

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Color(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Color; }

    // Red, nominally 0 to 1.
    float red = 0;
    // Green, nominally 0 to 1.
    float green = 0;
    // Blue, nominally 0 to 1.
    float blue = 0;
    // Opacity: 0 transparent, 1 opaque.
    float alpha = 0;
};

// Two 4-byte values that nothing computes with; kept as integers.
class C_Size : public C_Object {
public:
    C_Size() = default;
    // The two values.
    C_Size(std::int32_t width, std::int32_t height)
        : width(width)
        , height(height)
    {
    }
    C_Size(const C_Size&) = default;
    C_Size& operator=(const C_Size&) = default;

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Size(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Size; }

    // The first value.
    std::int32_t width = 0;
    // The second value.
    std::int32_t height = 0;
};

// A complex number, stored and copied.
class C_Complex : public C_Object {
public:
    C_Complex() = default;
    // The two parts.
    C_Complex(float real, float imaginary)
        : real(real)
        , imaginary(imaginary)
    {
    }
    C_Complex(const C_Complex&) = default;
    C_Complex& operator=(const C_Complex&) = default;

    // A copy of the same class: every field is copied.
    C_Object* Clone() override { return new C_Complex(*this); }
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Complex; }

    // The real part.
    float real = 0;
    // The imaginary part.
    float imaginary = 0;
};

// The value without its sign.
float FloatAbs(float value);
// 0 when b is 0; a itself when a is not greater than b (so b, and every
// negative a, come back unchanged); else a - b * trunc(a / b).
float FloatRemainder(float a, float b);
// Places a into 0 to b for tiling, negative values counting back from b - 1.
float FloatWrap(float a, float b);
