// Regions as rectangle lists: the four operations give the canonical form (bands
// top to bottom, spans left to right, touching parts merged), so equal areas
// compare equal whatever order they were built in.

#include "LRegion.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// left, top, right, bottom
LRegion Region(std::initializer_list<Rect> inRects)
{
    // Adds the rectangles one at a time, so the result has gone through a union at every step and
    // the order of the list must not show in it.
    LRegion region;
    for (const Rect& rect : inRects)
        region |= LRegion(rect);
    return region;
}

std::vector<Rect> R(std::initializer_list<Rect> inRects)
{
    return std::vector<Rect>(inRects);
}

// Comparing texts makes a failure print the rectangles themselves, as left, top, right, bottom.
// The order of the list counts too, which is how the tests check the order of bands and spans.
std::string Show(const std::vector<Rect>& inRects)
{
    std::string text;
    for (const Rect& r : inRects)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                "," + std::to_string(r.bottom) + ")";
    return text;
}
} // namespace

TEST(LRegion, OperationsGiveTheCanonicalRectangles)
{
    // The two squares share the area from 5,5 to 10,10, so the overlapping cases fall into bands
    // at 0, 5, 10 and 15.
    const Rect a = MakeRect(0, 0, 10, 10);
    const Rect b = MakeRect(5, 5, 15, 15);
    struct Case
    {
        const char* name;
        LRegion result;
        std::vector<Rect> expected;
    };
    // In the union, the band from 0 to 5 holds a alone (0 to 10), the one from 5 to 10 both
    // squares (0 to 15), and the one from 10 to 15 b alone (5 to 15). Xor cuts the shared part out
    // of the middle band, which leaves two spans there, 0 to 5 and 10 to 15.
    const Case cases[] = {
        {"union of overlapping squares", LRegion::Union(LRegion(a), LRegion(b)),
         R({MakeRect(0, 0, 10, 5), MakeRect(0, 5, 15, 10), MakeRect(5, 10, 15, 15)})},
        {"intersection", LRegion::Intersection(LRegion(a), LRegion(b)), R({MakeRect(5, 5, 10, 10)})},
        {"difference", LRegion::Difference(LRegion(a), LRegion(b)),
         R({MakeRect(0, 0, 10, 5), MakeRect(0, 5, 5, 10)})},
        {"xor", LRegion::Xor(LRegion(a), LRegion(b)),
         R({MakeRect(0, 0, 10, 5), MakeRect(0, 5, 5, 10), MakeRect(10, 5, 15, 10), MakeRect(5, 10, 15, 15)})},
        {"rows that touch merge", Region({MakeRect(0, 0, 10, 5), MakeRect(0, 5, 10, 10)}),
         R({MakeRect(0, 0, 10, 10)})},
        {"columns that touch merge", Region({MakeRect(0, 0, 5, 10), MakeRect(5, 0, 10, 10)}),
         R({MakeRect(0, 0, 10, 10)})},
        {"xor of equal areas is empty",
         LRegion::Xor(Region({a}), Region({MakeRect(0, 0, 10, 5), MakeRect(0, 5, 10, 10)})), R({})},
        {"a 3-pixel bar moved one pixel right leaves two 1-pixel strips",
         LRegion::Xor(LRegion(MakeRect(10, 0, 13, 50)), LRegion(MakeRect(11, 0, 14, 50))),
         R({MakeRect(10, 0, 11, 50), MakeRect(13, 0, 14, 50)})},
        {"disjoint intersection is empty",
         LRegion::Intersection(LRegion(a), LRegion(MakeRect(20, 20, 30, 30))), R({})},
        {"an empty rectangle adds nothing", Region({a, MakeRect(40, 40, 40, 60)}), R({a})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(c.result.Rects()), Show(c.expected));
    }
}

TEST(LRegion, EqualAreasCompareEqualAndAnswerPoints)
{
    // The same L cut two ways, once into rows and once into columns. Both must end up as the bands
    // 0 to 4 and 4 to 10.
    const LRegion l1 = Region({MakeRect(0, 0, 10, 4), MakeRect(0, 4, 4, 10)});
    const LRegion l2 = Region({MakeRect(0, 0, 4, 10), MakeRect(4, 0, 10, 4)});
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(l1.Bounds(), MakeRect(0, 0, 10, 10));
    // At v = 9 the L reaches from h 0 to 4, so h = 3 is inside; at v = 5 it is just as narrow, so
    // h = 5 is out.
    EXPECT_TRUE(l1.Contains(Point{9, 3}));  // (v, h): in the L's foot
    EXPECT_FALSE(l1.Contains(Point{5, 5})); // in the L's notch
    // A copy, so that l1 itself stays put. Offset takes the horizontal distance first: left
    // becomes 100 and top 20.
    LRegion moved = l1;
    moved.Offset(100, 20);
    EXPECT_EQ(moved.Bounds(), MakeRect(100, 20, 110, 30));
    EXPECT_TRUE(LRegion().IsEmpty());
    EXPECT_EQ(LRegion().Bounds(), Rect{});
}
