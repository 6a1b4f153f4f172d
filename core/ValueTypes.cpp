#include "core/ValueTypes.h"

#include <cmath>

#include "core/ErrorState.h"
#include "core/Stream.h"

namespace {

// Reads the class id and then each field in order; false when the id is
// not the object's or the stream ends before the last field.
template <typename... Fields> bool LoadFields(C_Stream* stream, C_Object& object, Fields&... fields)
{
    if (!ReadAndCheckClassId(stream, object))
        return false;
    // A payload cut short fails the load; the fields read so far keep their values.
    if (!(ReadValue(stream, fields) && ...))
        return Fail(ErrorCodes::Failed);
    return true;
}

template <typename... Fields>
bool SaveFields(C_Stream* stream, C_Object& object, const Fields&... fields)
{
    WriteClassId(stream, object);
    (WriteValue(stream, fields), ...);
    return true;
}

} // namespace

bool C_Vector2D::Load(C_Stream* stream, std::uint32_t)
{
    return LoadFields(stream, *this, x, y, anchor);
}
bool C_Vector2D::Save(C_Stream* stream, std::uint32_t)
{
    return SaveFields(stream, *this, x, y, anchor);
}

C_Vector2D C_Vector2D::Sum(const C_Vector2D& a, const C_Vector2D& b)
{
    return C_Vector2D(a.x + b.x, a.y + b.y, 0);
}

void C_Vector2D::Rotate(float degrees)
{
    if (degrees == 0)
        return;
    double r = double(degrees) * 3.141592653589793 / 180.0;
    float s = float(std::sin(r));
    float c = float(std::cos(r));
    // Each coordinate is formed from the exact products and rounded once.
    float rotatedX = float(double(x) * c - double(y) * s);
    float rotatedY = float(double(y) * c + double(x) * s);
    x = rotatedX;
    y = rotatedY;
}

bool C_Vector3D::Load(C_Stream* stream, std::uint32_t)
{
    return LoadFields(stream, *this, x, y, z);
}
bool C_Vector3D::Save(C_Stream* stream, std::uint32_t)
{
    return SaveFields(stream, *this, x, y, z);
}

void C_Vector3D::Normalize()
{
    // The sum of squares is formed at full precision and rounded once.
    float squares = float(double(x) * x + double(y) * y + double(z) * z);
    float length = float(std::sqrt(squares));
    if (length == 0)
        return;
    x /= length;
    y /= length;
    z /= length;
}

bool C_Vector4D::Load(C_Stream* stream, std::uint32_t)
{
    return LoadFields(stream, *this, x, y, z, w);
}
bool C_Vector4D::Save(C_Stream* stream, std::uint32_t)
{
    return SaveFields(stream, *this, x, y, z, w);
}

bool C_Color::Load(C_Stream* stream, std::uint32_t)
{
    return LoadFields(stream, *this, red, green, blue, alpha);
}
bool C_Color::Save(C_Stream* stream, std::uint32_t)
{
    return SaveFields(stream, *this, red, green, blue, alpha);
}

bool C_Size::Load(C_Stream* stream, std::uint32_t)
{
    return LoadFields(stream, *this, width, height);
}
bool C_Size::Save(C_Stream* stream, std::uint32_t)
{
    return SaveFields(stream, *this, width, height);
}

bool C_Complex::Load(C_Stream* stream, std::uint32_t)
{
    return LoadFields(stream, *this, real, imaginary);
}
bool C_Complex::Save(C_Stream* stream, std::uint32_t)
{
    return SaveFields(stream, *this, real, imaginary);
}

float FloatAbs(float value) { return std::fabs(value); }

float FloatRemainder(float a, float b)
{
    if (b == 0)
        return 0;
    if (a <= b)
        return a;
    // The quotient is rounded to float; the rest is formed at full
    // precision (b x trunc(quotient) is exact in double) and rounded once.
    return float(double(a) - double(b) * std::trunc(a / b));
}

float FloatWrap(float a, float b)
{
    if (a >= b)
        return FloatRemainder(a, b);
    if (a >= 0)
        return a;
    float r = FloatRemainder(-a - 1, b);
    return float((double(b) - 1) - r);
}
