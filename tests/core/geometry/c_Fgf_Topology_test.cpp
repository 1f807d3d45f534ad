// c_Fgf: vertex and segment tests and network splitting (tolerance 1e-5).
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfVector.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fgftest::Bytes;
using fgftest::Wkt;

namespace
{
// The pieces of a vector as WKT-like text (computed cut points may carry a
// negative zero, so positions are compared as numbers).
std::vector<std::string> Pieces(const c_FgfVector& v)
{
  std::vector<std::string> out;
  for (int i = 0; i < v.GetCount(); ++i)
  {
    const c_Fgf& f = *v.Get(i);
    std::string text = f.GetType() == c_Fgf::Gtype_LineString ? "LINESTRING" : "?";
    text += f.GetDim() == c_Fgf::CoordDim_XYZ ? " Z (" : " (";
    for (int k = 0; k < f.GetSimpleGeom_PointCount(); ++k)
    {
      double x, y, z = 0;
      f.GetSimpleGeom_PointXYZM(k, &x, &y, &z, nullptr);
      text += (k ? ", " : "") + std::to_string(x + 0.0) + " " + std::to_string(y + 0.0);
      if (f.GetDim() == c_Fgf::CoordDim_XYZ)
        text += " " + std::to_string(z);
    }
    out.push_back(text + ")");
  }
  return out;
}
std::vector<std::string> Expected(std::initializer_list<const char*> wkts)
{
  c_FgfVector v;
  for (const char* w : wkts)
    v.Add(new c_Fgf(Wkt(w)));
  return Pieces(v);
}
}  // namespace

TEST(c_Fgf, IsOnVertex)
{
  c_Fgf line = Wkt("LINESTRING (0 0, 1 1, 2 2)");
  const char* at = line.IsOnVertex(1.000001, 1);
  ASSERT_NE(nullptr, at);
  EXPECT_EQ(line.GetFgf_data() + 12 + 16, at);
  EXPECT_EQ(nullptr, line.IsOnVertex(0.5, 0.5));
  c_Fgf poly = Wkt("MULTIPOLYGON (((0 0, 4 0, 4 4, 0 0)))");
  EXPECT_NE(nullptr, poly.IsOnVertex(4, 4));
  EXPECT_EQ(nullptr, c_Fgf().IsOnVertex(0, 0));
}

TEST(c_Fgf, IsCoveringPoint)
{
  c_Fgf line = Wkt("LINESTRING (0 0, 2 0, 2 2)");
  EXPECT_EQ(1, line.IsCoveringPoint(0, 0));
  EXPECT_EQ(2, line.IsCoveringPoint(2, 2));
  EXPECT_EQ(3, line.IsCoveringPoint(1, 0.000001));
  EXPECT_EQ(3, line.IsCoveringPoint(2, 0));  // an inner vertex
  EXPECT_EQ(0, line.IsCoveringPoint(1, 0.1));
  EXPECT_EQ(0, line.IsCoveringPoint(3, 0));  // beyond the end, on the line's extension
  EXPECT_EQ(1, Wkt("POINT (5 5)").IsCoveringPoint(5, 5.000001));
  EXPECT_EQ(0, Wkt("POINT (5 5)").IsCoveringPoint(5, 6));
  // Zero-length segments are skipped.
  EXPECT_EQ(0, Wkt("LINESTRING (5 5, 5 5)").IsCoveringPoint(5, 5));
  EXPECT_EQ(1, Wkt("LINESTRING (5 5, 5 5, 6 5)").IsCoveringPoint(5, 5));
  EXPECT_EQ(0, Wkt("POLYGON ((0 0, 1 0, 1 1, 0 0))").IsCoveringPoint(0, 0));
}

TEST(c_Fgf, IsOnAndIsCovering)
{
  c_Fgf line = Wkt("LINESTRING (0 0, 2 0, 4 0, 4 3)");
  EXPECT_TRUE(line.IsOn(0.5, 0, 1.5, 0));  // inside one segment
  EXPECT_TRUE(line.IsOn(1, 0, 3, 0));      // across a vertex
  EXPECT_TRUE(line.IsOn(3, 0, 1, 0));      // either direction
  EXPECT_FALSE(line.IsOn(3, 0, 4, 1));     // turns off the line
  EXPECT_FALSE(line.IsOn(1, 0, 5, 0));     // runs past the corner
  EXPECT_FALSE(line.IsOn(0, 1, 1, 1));
  EXPECT_TRUE(line.IsOn(4, 1, 4, 1));  // a point probe
  EXPECT_TRUE(Wkt("GEOMETRYCOLLECTION (LINESTRING (0 0, 2 0))").IsOn(0, 0, 1, 0));

  EXPECT_EQ(1, line.IsCovering(Wkt("LINESTRING (1 0, 3 0, 4 0, 4 2)")));
  EXPECT_EQ(1, line.IsCovering(Wkt("MULTILINESTRING ((1 0, 2 0), (9 9, 8 8))")));
  EXPECT_EQ(0, line.IsCovering(Wkt("LINESTRING (1 0, 3 1)")));
  EXPECT_EQ(0, line.IsCovering(Wkt("POINT (1 0)")));
  EXPECT_EQ(-1, c_Fgf().IsCovering(line));
  EXPECT_EQ(0, Wkt("POINT (0 0)").IsCovering(line));
}

TEST(c_Fgf, LineStringIsIntersectBox)
{
  c_Fgf line = Wkt("LINESTRING (0 0, 10 10)");
  EXPECT_TRUE(line.LineString_IsIntersectBox(c_WzDbEnvelope(4, 0, 6, 10)));
  EXPECT_FALSE(line.LineString_IsIntersectBox(c_WzDbEnvelope(6, 0, 8, 3)));
  // Wholly inside without meeting a side.
  EXPECT_FALSE(Wkt("LINESTRING (1 1, 2 2)").LineString_IsIntersectBox(c_WzDbEnvelope(0, 0, 5, 5)));
  // A box of no width is a point test.
  EXPECT_TRUE(line.LineString_IsIntersectBox(c_WzDbEnvelope(3, 3, 3, 3)));
  EXPECT_FALSE(line.LineString_IsIntersectBox(c_WzDbEnvelope(3, 4, 3, 4)));
  EXPECT_FALSE(Wkt("POLYGON ((0 0, 1 0, 1 1, 0 0))").LineString_IsIntersectBox(c_WzDbEnvelope(0, 0, 5, 5)));
}

TEST(c_Fgf, DividePoint)
{
  c_Fgf line = Wkt("LINESTRING Z (0 0 1, 2 0 2, 4 0 3)");
  c_FgfVector v;
  EXPECT_EQ(1, line.Divide_Point(0, 0, v));
  EXPECT_EQ(2, line.Divide_Point(4, 0, v));
  EXPECT_EQ(0, line.Divide_Point(1, 1, v));
  EXPECT_EQ(0, v.GetCount());
  // Inside a segment: the cut point takes the Z of the segment's end.
  EXPECT_EQ(3, line.Divide_Point(1, 0, v));
  EXPECT_EQ(Expected({"LINESTRING Z (0 0 1, 1 0 2)", "LINESTRING Z (1 0 2, 2 0 2, 4 0 3)"}),
            Pieces(v));
  v.Clear();
  // On an inner vertex.
  EXPECT_EQ(3, line.Divide_Point(2, 0, v));
  EXPECT_EQ(Expected({"LINESTRING Z (0 0 1, 2 0 2)", "LINESTRING Z (2 0 2, 4 0 3)"}), Pieces(v));
  EXPECT_EQ(-1, c_Fgf().Divide_Point(0, 0, v));
}

TEST(c_Fgf, DivideIntersectLineSegment)
{
  c_Fgf line = Wkt("LINESTRING (0 0, 4 0, 4 4)");
  c_FgfVector v;
  // Crosses both segments.
  EXPECT_EQ(3, line.Divide_Intersect_LineSegment(1, -1, 5, 3, v));
  EXPECT_EQ(Expected({"LINESTRING (0 0, 2 0)", "LINESTRING (2 0, 4 0, 4 2)", "LINESTRING (4 2, 4 4)"}),
            Pieces(v));
  v.Clear();
  // A crossing at an existing vertex does not cut.
  EXPECT_EQ(0, line.Divide_Intersect_LineSegment(3, -1, 5, 1, v));
  EXPECT_EQ(0, v.GetCount());
  // A crossing followed by a segment along the probe keeps the tail.
  c_Fgf bend = Wkt("LINESTRING (0 -2, 0 2, 5 0, 8 0)");
  EXPECT_EQ(2, bend.Divide_Intersect_LineSegment(-1, 0, 9, 0, v));
  EXPECT_EQ(Expected({"LINESTRING (0 -2, 0 0)", "LINESTRING (0 0, 0 2, 5 0, 8 0)"}), Pieces(v));
  v.Clear();
  // A very short probe is a point.
  EXPECT_EQ(2, line.Divide_Intersect_LineSegment(2, 0, 2, 0.000001, v));
  EXPECT_EQ(2, v.GetCount());
  EXPECT_EQ(-1, c_Fgf().Divide_Intersect_LineSegment(0, 0, 1, 1, v));
}

TEST(c_Fgf, DivideCoveringPartsAndLineString)
{
  c_Fgf line = Wkt("LINESTRING (0 0, 10 0)");
  c_FgfVector v;
  // The other runs along 3..6 of the line: cut at 3 and 6.
  EXPECT_EQ(0, line.LineString_DivideCoveringParts(Wkt("LINESTRING (3 5, 3 0, 6 0, 6 5)"), v));
  EXPECT_EQ(Expected({"LINESTRING (0 0, 3 0)", "LINESTRING (3 0, 6 0)", "LINESTRING (6 0, 10 0)"}),
            Pieces(v));
  v.Clear();
  // Touching at one point only is not running along.
  EXPECT_EQ(0, line.LineString_DivideCoveringParts(Wkt("LINESTRING (10 0, 12 0)"), v));
  EXPECT_EQ(Expected({"LINESTRING (0 0, 10 0)"}), Pieces(v));
  v.Clear();
  // Z of the held line is kept.
  c_Fgf z = Wkt("LINESTRING Z (0 0 7, 10 0 9)");
  z.LineString_DivideCoveringParts(Wkt("LINESTRING (2 0, 4 0)"), v);
  EXPECT_EQ(Expected({"LINESTRING Z (0 0 7, 2 0 9)", "LINESTRING Z (2 0 9, 4 0 9)",
                      "LINESTRING Z (4 0 9, 10 0 9)"}),
            Pieces(v));
  v.Clear();

  // Divide_LineString: along 3..6 then crossing at 8.
  EXPECT_EQ(4, line.Divide_LineString(Wkt("LINESTRING (3 0, 6 0, 8 1, 8 -1)"), v));
  EXPECT_EQ(Expected({"LINESTRING (0 0, 3 0)", "LINESTRING (3 0, 6 0)", "LINESTRING (6 0, 8 0)",
                      "LINESTRING (8 0, 10 0)"}),
            Pieces(v));
  v.Clear();
  EXPECT_EQ(2, line.Divide_LineSegment(5, -1, 5, 1, v));
  EXPECT_EQ(Expected({"LINESTRING (0 0, 5 0)", "LINESTRING (5 0, 10 0)"}), Pieces(v));
  v.Clear();
  EXPECT_EQ(0, line.Divide_LineString(Wkt("LINESTRING EMPTY"), v));
  EXPECT_EQ(-1, c_Fgf().Divide_LineString(line, v));
  EXPECT_EQ(-1, c_Fgf().LineString_DivideCoveringParts(line, v));
}
