/*
 * Checks a rectangle whose edges are kept in quarter pixels, from its null state through merging
 * and pixel rounding to scaling.
 */
#include <gtest/gtest.h>

#include "dlr/common/records.h"

using DLR::FixedRect;

TEST(FixedRect, NullRectangleAndMerge) {
    FixedRect r;
    // The null rectangle has its edges turned inside out at the extreme values, so a merge by
    // minimum and maximum yields the other rectangle unchanged.
    EXPECT_EQ(r, FixedRect(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1));
    EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(r.isEmpty());
    EXPECT_FALSE(r.contains(0, 0));

    FixedRect other(4, 8, 20, 24);
    EXPECT_TRUE(other.intersection(r).isNull());
    EXPECT_TRUE(r.intersection(other).isNull());
    r.merge(other);
    EXPECT_EQ(r, other);
    r.reset();
    EXPECT_TRUE(r.isNull());
}

TEST(FixedRect, EmptyButNotNullAndInclusiveEdges) {
    const FixedRect line(0, 0, 0, 40);
    EXPECT_FALSE(line.isNull());
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(line.contains(0, 20));
    EXPECT_TRUE(line.contains(0, 40));
    EXPECT_FALSE(line.contains(1, 20));
    EXPECT_FALSE(line.contains(0, 41));
}

TEST(FixedRect, PixelEdges) {
    struct Case {
        int32_t v;
        bool ceil;
        int32_t pixels;
    };
    // In quarter units 5 is 1.25 pixels, so 1 or 2, and -5 rounds down to -2. Adding 3 to the
    // largest value before dividing would overflow.
    for (const Case &c : {Case{-1, false, -1}, Case{-1, true, 0}, Case{5, true, 2}, Case{5, false, 1}, Case{8, true, 2},
                          Case{-5, false, -2}, Case{2147483647, true, 536870912}}) {
        const FixedRect r(c.v, c.v, c.v, c.v);
        EXPECT_EQ(r.left(c.ceil), c.pixels) << c.v;
        EXPECT_EQ(r.bottom(c.ceil), c.pixels) << c.v;
    }
    const FixedRect r(2, 4, 21, 41);
    EXPECT_EQ(r.width(false, true), 6 - 0);
    EXPECT_EQ(r.height(false, true), 11 - 1);
}

TEST(FixedRect, IntersectionFullyContainsAndScaled) {
    const FixedRect a(0, 0, 40, 40), b(20, 10, 60, 30);
    EXPECT_EQ(a.intersection(b), FixedRect(20, 10, 40, 30));
    EXPECT_TRUE(a.intersection(FixedRect(50, 50, 60, 60)).isNull());
    EXPECT_TRUE(a.fullyContains(FixedRect(0, 0, 40, 40)));
    EXPECT_FALSE(a.fullyContains(b));

    EXPECT_EQ(FixedRect(1, 1, 5, 5).scaled(2.0f, 2.0f), FixedRect(0, 0, 16, 16));
    // Edges go outward to whole pixels before and after scaling: left -3 becomes -4, times 1.5 is
    // -6, then -8; bottom 9 becomes 12, then 6, then 8.
    EXPECT_EQ(FixedRect(-3, 4, 8, 9).scaled(1.5f, 0.5f), FixedRect(-8, 0, 12, 8));
}
