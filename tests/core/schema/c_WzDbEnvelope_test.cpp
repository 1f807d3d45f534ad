/*
 * Tests c_WzDbEnvelope, a 3D box with a set flag. Set and the four-argument constructor (x1, y1,
 * x2, y2, with z at 0) sort each axis so that min never exceeds max. ExpandToInclude grows the
 * box, and Expand pads x and y only. Clear drops the flag but keeps the coordinates, which
 * equality still compares.
 */
#include <wzdb/schema/c_WzDbEnvelope.h>

#include <gtest/gtest.h>

namespace
{
void ExpectBox(const c_WzDbEnvelope& e, double x1, double y1, double z1, double x2, double y2,
               double z2)
{
  EXPECT_EQ(x1, e.GetMinX());
  EXPECT_EQ(y1, e.GetMinY());
  EXPECT_EQ(z1, e.GetMinZ());
  EXPECT_EQ(x2, e.GetMaxX());
  EXPECT_EQ(y2, e.GetMaxY());
  EXPECT_EQ(z2, e.GetMaxZ());
}
}  // namespace

TEST(c_WzDbEnvelope, SetOrdersCorners)
{
  c_WzDbEnvelope e;
  EXPECT_FALSE(e.IsSet());
  ExpectBox(e, 0, 0, 0, 0, 0, 0);
  // Corners come in any order: z given as 5 then 1 ends as min 1 and max 5.
  e.Set(0, 0, 5, 10, 10, 1);
  EXPECT_TRUE(e.IsSet());
  ExpectBox(e, 0, 0, 1, 10, 10, 5);
  c_WzDbEnvelope f(10, 20, 0, 5);
  ExpectBox(f, 0, 5, 0, 10, 20, 0);
  f.Clear();
  EXPECT_FALSE(f.IsSet());
  ExpectBox(f, 0, 5, 0, 10, 20, 0);
}

TEST(c_WzDbEnvelope, ExpandToInclude)
{
  c_WzDbEnvelope e;
  // The first point on an unset box becomes both corners instead of being merged with the zero
  // coordinates.
  e.ExpandToInclude(3, 4, 5);
  EXPECT_TRUE(e.IsSet());
  ExpectBox(e, 3, 4, 5, 3, 4, 5);
  e.ExpandToInclude(1, 8, 5);
  e.ExpandToInclude(6, 2, -1);
  ExpectBox(e, 1, 2, -1, 6, 8, 5);

  c_WzDbEnvelope other, unset;
  other.Set(0, 0, 0, 2, 9, 7);
  // An unset envelope adds nothing, while one added to an unset box is copied as is.
  e.ExpandToInclude(unset);
  ExpectBox(e, 1, 2, -1, 6, 8, 5);
  e.ExpandToInclude(other);
  ExpectBox(e, 0, 0, -1, 6, 9, 7);
  c_WzDbEnvelope fresh;
  fresh.ExpandToInclude(other);
  EXPECT_EQ(other, fresh);
}

TEST(c_WzDbEnvelope, ExpandGrowsOrShrinksXY)
{
  c_WzDbEnvelope e(0, 0, 10, 10);
  e.Expand(2);
  ExpectBox(e, -2, -2, 0, 12, 12, 0);
  // A negative amount shrinks x and y on each side: 2 less 3 moves -2 to 1 and 12 to 9.
  e.Expand(-3);
  ExpectBox(e, 1, 1, 0, 9, 9, 0);
  c_WzDbEnvelope unset;
  unset.Expand(5);
  ExpectBox(unset, 0, 0, 0, 0, 0, 0);
}

TEST(c_WzDbEnvelope, ContainsAndDisjoint)
{
  c_WzDbEnvelope a(0, 0, 10, 10);
  EXPECT_TRUE(a.Contains(0, 0));
  EXPECT_TRUE(a.Contains(10, 10));
  EXPECT_TRUE(a.Contains(5, 5));
  // Bounds are closed, so edge points count as inside and boxes that only touch are not disjoint.
  EXPECT_FALSE(a.Contains(10.0001, 5));
  c_WzDbEnvelope edge(10, 0, 20, 10), corner(10, 10, 11, 11), beside(10.5, 0, 20, 10),
      above(0, 10.5, 10, 20), inside(2, 2, 3, 3);
  EXPECT_FALSE(a.IsDisjoint(edge));
  EXPECT_FALSE(a.IsDisjoint(corner));
  EXPECT_FALSE(a.IsDisjoint(inside));
  EXPECT_TRUE(a.IsDisjoint(beside));
  EXPECT_TRUE(beside.IsDisjoint(a));
  EXPECT_TRUE(a.IsDisjoint(above));
}

TEST(c_WzDbEnvelope, ParseCsv)
{
  c_WzDbEnvelope e;
  ASSERT_TRUE(e.ParseCsv("10,20 , 0 ,5"));
  EXPECT_TRUE(e.IsSet());
  ExpectBox(e, 0, 5, 0, 10, 20, 0);
  // Each bad text fails and clears the flag, even on a box that was set: fewer than four numbers,
  // non-numbers or semicolons.
  const char* bad[] = {"1,2,3", "", "a,b,c,d", "1;2;3;4"};
  for (const char* text : bad)
  {
    c_WzDbEnvelope f(0, 0, 1, 1);
    EXPECT_FALSE(f.ParseCsv(text)) << text;
    EXPECT_FALSE(f.IsSet()) << text;
  }
  EXPECT_FALSE(e.ParseCsv(nullptr));
  EXPECT_FALSE(e.IsSet());
  // Text after the fourth number is ignored, and exponent forms are read.
  EXPECT_TRUE(e.ParseCsv("-1.5e3,2,3,4 trailing"));
  ExpectBox(e, -1500, 2, 0, 3, 4, 0);
}

TEST(c_WzDbEnvelope, EqualityIncludesFlagAndCoordinates)
{
  c_WzDbEnvelope a(0, 0, 1, 1), b(0, 0, 1, 1);
  EXPECT_EQ(a, b);
  b.Clear();
  EXPECT_NE(a, b);
  a.Clear();
  EXPECT_EQ(a, b);
  c_WzDbEnvelope c(0, 0, 2, 2);
  c.Clear();
  EXPECT_NE(a, c);  // both not set, different coordinates
}
