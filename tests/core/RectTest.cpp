#include <gtest/gtest.h>

#include <memory>

#include "core/Circle.h"
#include "core/ErrorState.h"
#include "core/Rect.h"
#include "support/StreamBytes.h"

namespace {

const C_Rect Screen = AbsoluteRect(0, 0, 800, 600);

C_Rect Relative(float x1, float y1, float x2, float y2, std::uint8_t a1, std::uint8_t a2,
                C_Vector2D hotspot = C_Vector2D())
{
    return C_Rect(x1, y1, x2, y2, a1, a2, hotspot);
}

void ExpectRect(const C_Rect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_FLOAT_EQ(r.x1, x1);
    EXPECT_FLOAT_EQ(r.y1, y1);
    EXPECT_FLOAT_EQ(r.x2, x2);
    EXPECT_FLOAT_EQ(r.y2, y2);
    EXPECT_TRUE(r.IsResolved());
}

} // namespace

TEST(ResolveRect, BoxAboveTheBottomEdgeAndItsNeighbour)
{
    C_Rect box = Relative(37, -9, 200, 36, 0x10, 0x33, C_Vector2D(0, 0, 0x10));
    ResolveRect(&box, Screen, nullptr, nullptr);
    ExpectRect(box, 37, 555, 237, 591);
    EXPECT_EQ(box.hotspot.anchor, Anchors::Absolute);

    C_Rect next = Relative(37, -9, 200, 36, 0x18, 0x33, C_Vector2D(0, 0, 0x10));
    ResolveRect(&next, Screen, &box, nullptr);
    ExpectRect(next, 274, 555, 474, 591);
}

TEST(ResolveRect, EveryAnchorCode)
{
    // Reference (100, 50)-(300, 250): centre (200, 150). Neighbour A ends at
    // (20, 30); neighbour B starts at (400, 500).
    const C_Rect reference = AbsoluteRect(100, 50, 300, 250);
    const C_Rect a = AbsoluteRect(0, 0, 20, 30);
    const C_Rect b = AbsoluteRect(400, 500, 410, 510);
    struct Case {
        std::uint8_t anchor1, anchor2;
        float x1, y1, x2, y2;
    };
    // Every corner value is 1 (first) or 2 (second) so each offset shows.
    const Case cases[] = {
        {0x00, 0x00, 101, 51, 102, 52},   {0x11, 0x11, 301, 251, 302, 252},
        {0x22, 0x22, 201, 151, 202, 152}, {0x00, 0x33, 101, 51, 103, 53},
        {0x88, 0x99, 21, 31, 402, 502},   {0x33, 0x88, 1, 1, 2, 2},
        {0x99, 0x77, 1, 1, 2, 2},         {0x10, 0x21, 101, 251, 302, 152},
    };
    for (const Case& c : cases) {
        C_Rect r = Relative(1, 1, 2, 2, c.anchor1, c.anchor2);
        ResolveRect(&r, reference, &a, &b);
        SCOPED_TRACE(testing::Message() << std::hex << int(c.anchor1) << "/" << int(c.anchor2));
        ExpectRect(r, c.x1, c.y1, c.x2, c.y2);
    }
}

TEST(ResolveRect, HotspotShiftsWithinTheOwnExtent)
{
    C_Rect centred = Relative(0, 0, 100, 40, 0x22, 0x33, C_Vector2D(0, 0, 0x22));
    ResolveRect(&centred, Screen, nullptr, nullptr);
    ExpectRect(centred, 350, 280, 450, 320);

    C_Rect done = Relative(5, 6, 7, 8, 0x44, 0x44, C_Vector2D(1, 1, 0x22));
    ResolveRect(&done, Screen, nullptr, nullptr);
    EXPECT_EQ(done.x1, 5);
    EXPECT_EQ(done.hotspot.x, 1);
    EXPECT_EQ(done.hotspot.anchor, 0x22);
    ResolveRect(nullptr, Screen, nullptr, nullptr);
}

TEST(ResolvePoint, AddsTheReferenceByAnchor)
{
    C_Vector2D p(10, 20, 0x21);
    ResolvePoint(p, Screen);
    EXPECT_EQ(p.x, 810);
    EXPECT_EQ(p.y, 320);
    EXPECT_EQ(p.anchor, Anchors::Absolute);
    C_Vector2D q(10, 20, 0x55);
    ResolvePoint(q, Screen);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 20);
}

TEST(RectAndCircle, PayloadsCarryTheVectorAsAWholeObject)
{
    C_Rect r = Relative(1, 2, 3, 4, 0x10, 0x33, C_Vector2D(5, 6, 0x22));
    std::vector<std::uint8_t> bytes = SavedBytes(r);
    ASSERT_EQ(bytes.size(), 2u + 16 + 2 + 11);
    EXPECT_EQ(bytes[20], 0x12); // the hotspot's own class id
    C_Rect loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(SavedBytes(loaded), bytes);

    C_Circle circle(C_Vector2D(1, 2, 0), 7);
    bytes = SavedBytes(circle);
    ASSERT_EQ(bytes.size(), 2u + 11 + 4);
    C_Circle back;
    ASSERT_TRUE(LoadFromBytes(back, bytes));
    EXPECT_EQ(back.radius, 7);
    EXPECT_EQ(back.centre.y, 2);

    // A rectangle whose hotspot is not a vector fails as a whole.
    bytes = SavedBytes(r);
    bytes[20] = 0x13;
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(ErrorState.code, -1);
}
