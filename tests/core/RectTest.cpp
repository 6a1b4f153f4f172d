/*
 * Checks how rectangles with anchored corners become absolute ones, given a reference rectangle
 * and up to two neighbours, and how rectangles and circles are stored. Worked cases come first;
 * then PlainResolve spells the rule out step by step and is compared bit for bit with ResolveRect
 * over a grid of anchors and values. Order is part of the rule: the first corner is resolved
 * before the second, which may be measured from it, and the hotspot is resolved in the finished
 * extent and then taken off both corners.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/Circle.h"
#include "core/ErrorState.h"
#include "core/Rect.h"
#include "support/StreamBytes.h"

namespace {

// The origin is zero, so anchor code 0 adds nothing here. EveryAnchorCode uses a shifted
// reference, where that code shows.
const C_Rect Screen = AbsoluteRect(0, 0, 800, 600);

// An anchor byte holds two codes, x in the low nibble and y in the high one: 0x10 takes x from the
// left edge and y from the bottom edge. The default hotspot shifts nothing.
C_Rect Relative(float x1, float y1, float x2, float y2, std::uint8_t a1, std::uint8_t a2,
                C_Vector2D hotspot = C_Vector2D())
{
    return C_Rect(x1, y1, x2, y2, a1, a2, hotspot);
}

// EXPECT_FLOAT_EQ lets the last few bits differ; exact results are left to
// MatchesTheStepByStepResolution. The rectangle must also count as resolved afterwards.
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
    // In y the first corner is 600 - 9 = 591, and code 3 puts the second 36 below it, at 627.
    // Hotspot code 1 yields the full height of 36, which comes off both: 555 and 591. In x nothing
    // is taken off, so 37 and 37 + 200 = 237 stay.
    C_Rect box = Relative(37, -9, 200, 36, 0x10, 0x33, C_Vector2D(0, 0, 0x10));
    ResolveRect(&box, Screen, nullptr, nullptr);
    ExpectRect(box, 37, 555, 237, 591);
    EXPECT_EQ(box.hotspot.anchor, Anchors::Absolute);

    // Code 8 in the low nibble starts x at the neighbour's right edge: 237 + 37 = 274, and the
    // second corner lies 200 further, at 474.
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
    // Codes 3 and 9 count only on the second corner and 8 only on the first; elsewhere they leave
    // the value alone, as 7 does. For 0x10/0x21 the first corner is 1 + 100 and 1 + 250, the
    // second 2 + 300 and 2 + 150.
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
        // Without the casts the anchor bytes would print as characters instead of hex numbers.
        SCOPED_TRACE(testing::Message() << std::hex << int(c.anchor1) << "/" << int(c.anchor2));
        ExpectRect(r, c.x1, c.y1, c.x2, c.y2);
    }
}

TEST(ResolveRect, HotspotShiftsWithinTheOwnExtent)
{
    // Code 2 puts the first corner at the screen centre, 400, 300, and the second at 500, 340. The
    // hotspot is half the extent, 50 and 20, so the box ends up centred.
    C_Rect centred = Relative(0, 0, 100, 40, 0x22, 0x33, C_Vector2D(0, 0, 0x22));
    ResolveRect(&centred, Screen, nullptr, nullptr);
    ExpectRect(centred, 350, 280, 450, 320);

    // Corners of 0x44 count as resolved, so the call returns at once and even the hotspot keeps
    // its 0x22 anchor.
    C_Rect done = Relative(5, 6, 7, 8, 0x44, 0x44, C_Vector2D(1, 1, 0x22));
    ResolveRect(&done, Screen, nullptr, nullptr);
    EXPECT_EQ(done.x1, 5);
    EXPECT_EQ(done.hotspot.x, 1);
    EXPECT_EQ(done.hotspot.anchor, 0x22);
    ResolveRect(nullptr, Screen, nullptr, nullptr);
}

namespace {

// The resolution step by step: corners against the reference and the
// neighbours, then the hotspot resolved as a point in an absolute extent
// rectangle and taken off both corners.
float PlainFirst(float v, unsigned code, float low, float high, const float* end)
{
    // Code 2 chains three operations in double and rounds to float once at the end; rounding in
    // between could change the last bit and break the exact comparison. Code 8 without a neighbour
    // leaves v unchanged.
    switch (code) {
    case 0: return float(double(v) + double(low));
    case 1: return float(double(v) + double(high));
    case 2: return float(double(v) + (double(low) + (double(high) - double(low)) * 0.5));
    case 8: return end ? float(double(v) + double(*end)) : v;
    default: return v;
    }
}

float PlainSecond(float v, unsigned code, float low, float high, float first, const float* start)
{
    // Code 3 makes v a width or height, measured from the first corner after that corner was
    // resolved.
    if (code == 3)
        return float(double(v) + double(first));
    if (code == 9)
        return start ? float(double(v) + double(*start)) : v;
    // Code 8 reads a neighbour on the first corner only, so here v passes through; the remaining
    // codes mean the same on both corners.
    return code == 8 ? v : PlainFirst(v, code, low, high, nullptr);
}

void PlainResolve(C_Rect& r, const C_Rect& f, const C_Rect* a, const C_Rect* b)
{
    if (r.IsResolved())
        return;
    // The reference may be r itself, so each line sees what the lines before it wrote. With x1 =
    // 1, x2 = 3 and codes 1 and 0, x1 becomes 1 + 3 = 4 and x2 then 3 + 4 = 7; another order would
    // give other values.
    r.x1 = PlainFirst(r.x1, r.anchor1 & 0x0F, f.x1, f.x2, a ? &a->x2 : nullptr);
    r.y1 = PlainFirst(r.y1, r.anchor1 >> 4, f.y1, f.y2, a ? &a->y2 : nullptr);
    r.x2 = PlainSecond(r.x2, r.anchor2 & 0x0F, f.x1, f.x2, r.x1, b ? &b->x1 : nullptr);
    r.y2 = PlainSecond(r.y2, r.anchor2 >> 4, f.y1, f.y2, r.y1, b ? &b->y1 : nullptr);
    // The extent starts at 0, 0, so the hotspot comes out as an offset within the rectangle: code
    // 2 in a width of 100 adds 50.
    ResolvePoint(r.hotspot, AbsoluteRect(0, 0, r.x2 - r.x1, r.y2 - r.y1));
    r.x1 = float(double(r.x1) - r.hotspot.x);
    r.x2 = float(double(r.x2) - r.hotspot.x);
    r.y1 = float(double(r.y1) - r.hotspot.y);
    r.y2 = float(double(r.y2) - r.hotspot.y);
    // The result now counts as resolved, so resolving it again stops at the check at the top.
    r.anchor1 = r.anchor2 = Anchors::Absolute;
    r.hotspot = C_Vector2D(0, 0, Anchors::Absolute);
}

// Comparing bytes tells 0.0 from -0.0, which == would treat as equal.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameRect(const C_Rect& a, const C_Rect& b)
{
    return SameBits(a.x1, b.x1) && SameBits(a.y1, b.y1) && SameBits(a.x2, b.x2) &&
        SameBits(a.y2, b.y2) && a.anchor1 == b.anchor1 && a.anchor2 == b.anchor2 &&
        SameBits(a.hotspot.x, b.hotspot.x) && SameBits(a.hotspot.y, b.hotspot.y) &&
        a.hotspot.anchor == b.hotspot.anchor;
}

} // namespace

// Every nibble that means something (and some that do not) on both
// corners and the hotspot, with values that round in float, signed zeros,
// with and without neighbours, and with the rectangle as its own reference:
// bit for bit the step-by-step result; neighbours matter only to codes 8
// and 9.
TEST(ResolveRect, MatchesTheStepByStepResolution)
{
    // Eight codes in four nibbles give 4096 corner pairs; with 16 hotspot anchors, 4 value sets
    // and 3 forms that makes 786432 resolutions.
    const unsigned nibbles[] = {0, 1, 2, 3, 4, 8, 9, 15};
    const unsigned hotspotNibbles[] = {0, 1, 2, 5};
    struct Values {
        float x1, y1, x2, y2, hx, hy;
    };
    // 16777215 is 2^24 - 1, so adding the reference reaches values where floats lie 2 apart, and
    // 1e30 swallows the offsets altogether.
    const Values values[] = {
        {1, 2, 3, 4, 0, 0},
        {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 0.0f},
        {0.1f, -7.3f, 16777215.0f, 1e-7f, 0.3f, -2.5f},
        {-33.333f, 1e30f, -1e30f, 5.5f, 1.0f / 3.0f, 7.0f},
    };
    const C_Rect reference = AbsoluteRect(100.25f, -50.5f, 300.125f, 250.0625f);
    const C_Rect a = AbsoluteRect(0, 0, 20.7f, -30.1f);
    const C_Rect b = AbsoluteRect(400.3f, 500.9f, 410, 510);
    // Counts the mismatches of both checks, but only the first five print a message. The increment
    // stands behind the comparison, so matches are not counted.
    int mismatches = 0;
    for (unsigned a1x : nibbles)
        for (unsigned a1y : nibbles)
            for (unsigned a2x : nibbles)
                for (unsigned a2y : nibbles)
                    for (unsigned hx : hotspotNibbles)
                        for (unsigned hy : hotspotNibbles)
                            for (const Values& v : values)
                                for (int form = 0; form < 3; ++form) {
                                    const C_Rect start(
                                        v.x1, v.y1, v.x2, v.y2, std::uint8_t(a1x | a1y << 4),
                                        std::uint8_t(a2x | a2y << 4),
                                        C_Vector2D(v.hx, v.hy, std::uint8_t(hx | hy << 4)));
                                    C_Rect fast = start;
                                    C_Rect plain = start;
                                    // Form 0 passes both neighbours, form 1 passes none, and form
                                    // 2 passes the rectangle itself in all three places.
                                    if (form == 2) {
                                        // Its own reference: the reference is read as the
                                        // corners are written.
                                        ResolveRect(&fast, fast, &fast, &fast);
                                        PlainResolve(plain, plain, &plain, &plain);
                                    } else {
                                        ResolveRect(&fast, reference, form == 0 ? &a : nullptr,
                                                    form == 0 ? &b : nullptr);
                                        PlainResolve(plain, reference, form == 0 ? &a : nullptr,
                                                     form == 0 ? &b : nullptr);
                                    }
                                    // Without a code that reads them, the neighbours
                                    // change nothing: the walks skip looking them up.
                                    const bool readsNeighbours =
                                        a1x == 8 || a1y == 8 || a2x == 9 || a2y == 9;
                                    if (form == 0 && !readsNeighbours) {
                                        C_Rect alone = start;
                                        ResolveRect(&alone, reference, nullptr, nullptr);
                                        if (!SameRect(fast, alone) && ++mismatches <= 5)
                                            ADD_FAILURE() << "neighbours read";
                                    }
                                    if (!SameRect(fast, plain) && ++mismatches <= 5)
                                        ADD_FAILURE()
                                            << std::hex << a1x << a1y << "/" << a2x << a2y
                                            << " hotspot " << hx << hy << " form " << form;
                                }
    EXPECT_EQ(mismatches, 0);
}

TEST(ResolvePoint, AddsTheReferenceByAnchor)
{
    // Low nibble 1 adds the right edge, 10 + 800; high nibble 2 adds the centre, 20 + 300.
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
    // Two bytes of id, four floats, two anchor bytes, then the hotspot as its own object: id, two
    // floats and one anchor byte, 11 in all. The hotspot therefore starts at offset 20.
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
    // Turns the hotspot's id from 18 into 19. The rectangle's own id still matches, so the failure
    // has to come from the nested load.
    bytes[20] = 0x13;
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(loaded, bytes));
    EXPECT_EQ(ErrorState.code, -1);
}
