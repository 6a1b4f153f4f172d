#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "core/ErrorState.h"
#include "core/ValueTypes.h"
#include "support/StreamBytes.h"

TEST(Color, FromIntegersIsOpaqueAndScaledBy255)
{
    C_Color c(255, 128, 0);
    EXPECT_EQ(c.red, 1.0f);
    EXPECT_FLOAT_EQ(c.green, 0.5019608f);
    EXPECT_EQ(c.blue, 0.0f);
    EXPECT_EQ(c.alpha, 1.0f);
}

TEST(Vector2D, RotateTurnsClockwiseOnScreenAndZeroIsExact)
{
    C_Vector2D v(1, 0);
    v.Rotate(90);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    C_Vector2D w(0.1f, 0.7f);
    w.Rotate(0);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(w.x), std::bit_cast<std::uint32_t>(0.1f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(w.y), std::bit_cast<std::uint32_t>(0.7f));
    C_Vector2D sum = C_Vector2D::Sum(C_Vector2D(1, 2, 0x22), C_Vector2D(3, 4, 0x11));
    EXPECT_EQ(sum.x, 4);
    EXPECT_EQ(sum.y, 6);
    EXPECT_EQ(sum.anchor, 0);
}

// Each rotated coordinate is formed from the exact products and rounded to
// float once: x x c - y x s for (3, 4) by 45 degrees is exactly -c.
TEST(Vector2D, RotateRoundsEachCoordinateOnce)
{
    struct Case {
        float x, y, degrees;
        std::uint32_t x2, y2;
    };
    const Case cases[] = {
        {3, 4, 45, 0xBF3504F3, 0x409E6455}, // rounding each product gives 0xBF3504F4, 0x409E6454
        {0.5f, 7, 33, 0xC059292D, 0x40C49391}, // 0xC059292C, 0x40C49390
        {1, 2, 30, 0xBE0930A4, 0x400ED9EC}, // both readings agree
        {2, 5, 135, 0xC09E6455, 0xC007C3B6},
    };
    for (const Case& c : cases) {
        C_Vector2D v(c.x, c.y);
        v.Rotate(c.degrees);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v.x), c.x2) << c.x << " " << c.y;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v.y), c.y2) << c.x << " " << c.y;
    }
}

TEST(Vector3D, Normalize)
{
    C_Vector3D zero;
    zero.Normalize();
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.z, 0);
    C_Vector3D v(3, 0, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(FloatHelpers, RemainderAndWrap)
{
    struct Case {
        float a, b, remainder, wrap;
    };
    const Case cases[] = {
        {7, 3, 1, 1},   {3, 3, 3, 3}, {-7, 3, -7, 2}, {7, 0, 0, 0},
        {-1, 4, -1, 3}, {5, 4, 1, 1}, {2, 4, 2, 2},   {4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatRemainder(c.a, c.b), c.remainder) << c.a << " " << c.b;
        if (c.b != 0) {
            EXPECT_EQ(FloatWrap(c.a, c.b), c.wrap) << c.a << " " << c.b;
        }
    }
    EXPECT_EQ(FloatAbs(-2.5f), 2.5f);
}

// The remainder rounds the quotient to float and then the whole of
// a - b x trunc(quotient) once, so the product b x trunc(quotient) keeps
// all of its bits; rounding it first loses the difference entirely for
// 3 and 0.3f. The wrap of a negative value rounds (b - 1) - r once.
TEST(FloatHelpers, RemainderAndWrapRoundOnce)
{
    struct Case {
        float a, b;
        std::uint32_t bits;
    };
    const Case remainders[] = {
        {3, 0.3f, 0xB4000000}, // -1.1920929e-07; rounding each step gives 0
        {10, 0.7f, 0x3E4CCCD8}, // 0.20000017
        {12.3f, 1.1f, 0x3E4CCCC8}, // 0.19999993
        {1000, 0.7f, 0x3ECCCF08}, // 0.40001702
        {2.5f, 0.3f, 0x3DCCCCC0}, // both readings agree
    };
    for (const Case& c : remainders)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(FloatRemainder(c.a, c.b)), c.bits)
            << c.a << " " << c.b;
    // (2^25 - 1) - 2 lies halfway between two floats and rounds to even;
    // rounding 2^25 - 1 first gives 2^25 - 2.
    EXPECT_EQ(FloatWrap(-3, 33554432.0f), 33554428.0f);
}

TEST(ValueTypes, PayloadsAreFixedAndRoundTrip)
{
    C_Vector2D v(1, 2, 0x22);
    std::vector<std::uint8_t> expected = {0x12, 0x00, 0x00, 0x00, 0x80, 0x3F,
                                          0x00, 0x00, 0x00, 0x40, 0x22};
    EXPECT_EQ(SavedBytes(v), expected);

    struct Case {
        std::unique_ptr<C_Object> saved, loaded;
        std::size_t bytes;
    };
    Case cases[] = {
        {std::make_unique<C_Vector3D>(1, 2, 3), std::make_unique<C_Vector3D>(), 14},
        {std::make_unique<C_Vector4D>(1, 2, 3, 4), std::make_unique<C_Vector4D>(), 18},
        {std::make_unique<C_Color>(0.1f, 0.2f, 0.3f, 0.4f), std::make_unique<C_Color>(), 18},
        {std::make_unique<C_Size>(640, 480), std::make_unique<C_Size>(), 10},
        {std::make_unique<C_Complex>(1.5f, -2), std::make_unique<C_Complex>(), 10},
    };
    for (Case& c : cases) {
        std::vector<std::uint8_t> bytes = SavedBytes(*c.saved);
        EXPECT_EQ(bytes.size(), c.bytes);
        ASSERT_TRUE(LoadFromBytes(*c.loaded, bytes));
        EXPECT_EQ(SavedBytes(*c.loaded), bytes);
        std::unique_ptr<C_Object> clone(c.saved->Clone());
        EXPECT_EQ(SavedBytes(*clone), bytes);

        // Cut one byte short: the load fails rather than reporting success.
        bytes.pop_back();
        SetError(0, 0, 0);
        EXPECT_FALSE(LoadFromBytes(*c.loaded, bytes));
        EXPECT_EQ(ErrorState.code, -1);
    }
}
