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
