// c_Fgf: line editing, merging and splitting a MultiGeometry.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfVector.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

using fgftest::Bytes;
using fgftest::MakeSample;
using fgftest::Wkt;

TEST(c_Fgf, LineStringUpdateAndInsert)
{
  c_Fgf line = Wkt("LINESTRING ZM (0 0 1 2, 1 1 3 4)");
  // Index -1 means the last position, and the call returns the index it updated, here 1.
  EXPECT_EQ(1, line.LineString_UpdatePoint(-1, 5, 6, 7, 8));
  EXPECT_EQ(Bytes(Wkt("LINESTRING ZM (0 0 1 2, 5 6 7 8)")), Bytes(line));
  // Index 2 or -2 on a two-position line is out of range and gives -1; so does any index on an
  // empty line.
  EXPECT_EQ(-1, line.LineString_UpdatePoint(2, 0, 0, 0, 0));
  EXPECT_EQ(-1, line.LineString_UpdatePoint(-2, 0, 0, 0, 0));
  EXPECT_EQ(-1, Wkt("LINESTRING EMPTY").LineString_UpdatePoint(0, 0, 0, 0, 0));

  // InsertPoint returns where the position landed. 1 inserts before the old second position, -1
  // appends (index 3 of the four now there), and 0 prepends.
  EXPECT_EQ(1, line.LineString_InsertPoint(1, 9, 9, 9, 9));
  EXPECT_EQ(3, line.LineString_InsertPoint(-1, 3, 3, 3, 3));
  EXPECT_EQ(0, line.LineString_InsertPoint(0, -1, -1, -1, -1));
  EXPECT_EQ(Bytes(Wkt("LINESTRING ZM (-1 -1 -1 -1, 0 0 1 2, 9 9 9 9, 5 6 7 8, 3 3 3 3)")),
            Bytes(line));

  // XYM lines take M as their third ordinate.
  c_Fgf xym = Wkt("LINESTRING M (0 0 1, 1 1 2)");
  // The z argument 99 is dropped and m 6 becomes the third ordinate.
  xym.LineString_UpdatePoint(0, 5, 5, 99, 6);
  EXPECT_EQ(Bytes(Wkt("LINESTRING M (5 5 6, 1 1 2)")), Bytes(xym));

  c_Fgf point = MakeSample(1, 0);
  // On a point both calls return 0 and the point compares equal to the sample afterwards.
  EXPECT_EQ(0, point.LineString_InsertPoint(0, 1, 1, 1, 1));
  EXPECT_EQ(0, point.LineString_UpdatePoint(0, 1, 1, 1, 1));
  EXPECT_TRUE(point == MakeSample(1, 0));
}

TEST(c_Fgf, LineStringReverse)
{
  c_Fgf line = Wkt("LINESTRING Z (0 0 1, 1 1 2, 2 2 3)");
  // Returns 1 after reversing a line, and 0 for a point.
  EXPECT_EQ(1, line.LineString_Reverse());
  EXPECT_EQ(Bytes(Wkt("LINESTRING Z (2 2 3, 1 1 2, 0 0 1)")), Bytes(line));
  c_Fgf one = Wkt("POINT (1 1)");
  EXPECT_EQ(0, one.LineString_Reverse());
}

TEST(c_Fgf, LineStringAppendPointsConvertsDims)
{
  struct
  {
    const char* held;
    const char* other;
    bool skipFirst;
    int appended;
    const char* result;
  } cases[] = {
      {"LINESTRING (0 0, 1 1)", "LINESTRING Z (1 1 5, 2 2 6)", true, 1, "LINESTRING (0 0, 1 1, 2 2)"},
      {"LINESTRING Z (0 0 0, 1 1 1)", "LINESTRING (1 1, 2 2)", false, 2,
       "LINESTRING Z (0 0 0, 1 1 1, 1 1 0, 2 2 0)"},
      {"LINESTRING M (0 0 0, 1 1 1)", "LINESTRING ZM (2 2 7 8, 3 3 9 10)", true, 1,
       "LINESTRING M (0 0 0, 1 1 1, 3 3 9)"},
      {"LINESTRING ZM (0 0 0 0, 1 1 1 1)", "LINESTRING Z (2 2 7, 3 3 9)", false, 2,
       "LINESTRING ZM (0 0 0 0, 1 1 1 1, 2 2 7 0, 3 3 9 0)"},
      {"LINESTRING ZM (0 0 0 0, 1 1 1 1)", "LINESTRING ZM (2 2 7 8, 3 3 9 10)", true, 1,
       "LINESTRING ZM (0 0 0 0, 1 1 1 1, 3 3 9 10)"},
      {"LINESTRING (0 0, 1 1)", "POINT (1 1)", false, 0, "LINESTRING (0 0, 1 1)"},
      {"LINESTRING (0 0, 1 1)", "LINESTRING EMPTY", false, 0, "LINESTRING (0 0, 1 1)"},
  };
  // The other's positions take the held line's dim: an extra Z or M is dropped and a missing one
  // becomes 0. skipFirst drops the other's first position, and the number appended is returned. A
  // point or an empty other adds nothing.
  for (const auto& c : cases)
  {
    c_Fgf held = Wkt(c.held);
    EXPECT_EQ(c.appended, held.LineString_AppendPoints(Wkt(c.other), c.skipFirst)) << c.held;
    EXPECT_EQ(Bytes(Wkt(c.result)), Bytes(held)) << c.held << " + " << c.other;
  }
  c_Fgf self = Wkt("LINESTRING (0 0, 1 1)");
  // A line appended to itself with skipFirst gains only its last position again.
  EXPECT_EQ(1, self.LineString_AppendPoints(self, true));
  EXPECT_EQ(Bytes(Wkt("LINESTRING (0 0, 1 1, 1 1)")), Bytes(self));
}

TEST(c_Fgf, MergeLineString)
{
  struct
  {
    const char* held;
    const char* other;
    bool nearest;
    int result;
    const char* joined;
  } cases[] = {
      // (a) held end meets other start
      {"LINESTRING (0 0, 1 0)", "LINESTRING (1 0, 2 0)", false, 2, "LINESTRING (0 0, 1 0, 2 0)"},
      // (b) held end meets other end
      {"LINESTRING (0 0, 1 0)", "LINESTRING (2 0, 1 0)", false, 2, "LINESTRING (0 0, 1 0, 2 0)"},
      // (c) held start meets other start
      {"LINESTRING (1 0, 2 0)", "LINESTRING (1 0, 0 0)", false, 2, "LINESTRING (0 0, 1 0, 2 0)"},
      // (d) held start meets other end
      {"LINESTRING (1 0, 2 0)", "LINESTRING (0 0, 1 0)", false, 2, "LINESTRING (0 0, 1 0, 2 0)"},
      // no meeting ends
      {"LINESTRING (0 0, 1 0)", "LINESTRING (5 0, 6 0)", false, 0, "LINESTRING (0 0, 1 0)"},
      // nearest ends: held end to other start, the other's first dropped
      {"LINESTRING (0 0, 1 0)", "LINESTRING (1.5 0, 2 0, 3 0)", true, 2,
       "LINESTRING (0 0, 1 0, 2 0, 3 0)"},
      // an empty other changes nothing; an empty held takes the other
      {"LINESTRING (0 0, 1 0)", "LINESTRING EMPTY", false, 2, "LINESTRING (0 0, 1 0)"},
      {"LINESTRING EMPTY", "LINESTRING (0 0, 1 0)", false, 2, "LINESTRING (0 0, 1 0)"},
      {"POINT (0 0)", "LINESTRING (0 0, 1 0)", false, 0, "POINT (0 0)"},
      {"LINESTRING (0 0, 1 0)", "MULTILINESTRING ((1 0, 2 0))", false, 0, "LINESTRING (0 0, 1 0)"},
  };
  // Merge returns 2 when the lines join and 0 otherwise. In cases a to d the other goes after or
  // before the held line, turned round where needed, and the shared position is kept once. With
  // nearest, ends 0.5 apart still join. An empty other returns 2 and changes nothing, while a held
  // point or a multi line other returns 0.
  for (const auto& c : cases)
  {
    c_Fgf held = Wkt(c.held);
    EXPECT_EQ(c.result, held.Merge_LineString(Wkt(c.other), c.nearest)) << c.held << " + " << c.other;
    EXPECT_EQ(Bytes(Wkt(c.joined)), Bytes(held)) << c.held << " + " << c.other;
  }
  c_Fgf null;
  // A default-constructed c_Fgf takes the other line whole and returns 2.
  EXPECT_EQ(2, null.Merge_LineString(Wkt("LINESTRING (0 0, 1 0)"), false));
  EXPECT_EQ(Bytes(Wkt("LINESTRING (0 0, 1 0)")), Bytes(null));
  // The held dim is kept.
  c_Fgf z = Wkt("LINESTRING Z (0 0 5, 1 0 6)");
  // The joined position gets Z 0 since the other line has none.
  EXPECT_EQ(2, z.Merge_LineString(Wkt("LINESTRING (1 0, 2 0)"), false));
  EXPECT_EQ(Bytes(Wkt("LINESTRING Z (0 0 5, 1 0 6, 2 0 0)")), Bytes(z));
}

TEST(c_Fgf, SplitMultiGeometry)
{
  c_Fgf gc = MakeSample(7, 1);
  c_FgfVector parts;
  // The collection splits into its three members, each equal to the sample of its own kind.
  EXPECT_EQ(3, gc.SplitMultiGeometry(parts));
  ASSERT_EQ(3, parts.GetCount());
  EXPECT_TRUE(*parts.Get(0) == MakeSample(1, 1));
  EXPECT_TRUE(*parts.Get(1) == MakeSample(2, 1));
  EXPECT_TRUE(*parts.Get(2) == MakeSample(6, 1));
  // A multi polygon gives 0 and leaves the vector as it was, still with three entries.
  EXPECT_EQ(0, MakeSample(6, 1).SplitMultiGeometry(parts));
  EXPECT_EQ(3, parts.GetCount());
  // Get checks its index and throws past the last entry.
  EXPECT_THROW(parts.Get(3), std::out_of_range);
}
