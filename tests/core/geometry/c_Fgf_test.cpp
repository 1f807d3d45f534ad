// c_Fgf: ownership, layouts, kind tests, envelopes, length, equality,
// rounding, vertex moves and simple-geometry access.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

#include <cstdlib>

using fgftest::c_Packer;
using fgftest::MakeSample;
using fgftest::Wkt;

TEST(c_Fgf, ConstructionAndNull)
{
  c_Fgf f;
  EXPECT_TRUE(f.IsNull());
  EXPECT_TRUE(f.IsEmpty());
  EXPECT_EQ(0, f.GetFgf_count());
  EXPECT_EQ(c_Fgf::Gtype_None, f.GetType());
  // The default object is null, empty and of type Gtype_None with a 64-byte buffer capacity, while
  // the constructor given 0 starts at a capacity of 128.
  EXPECT_EQ(64u, f.GetMemBuff().GetCapacity());
  EXPECT_EQ(128u, c_Fgf(0).GetMemBuff().GetCapacity());

  c_Fgf p = MakeSample(1, 0);
  EXPECT_FALSE(p.IsNull());
  // SetNull marks the geometry null without shrinking it: the XY point's 24-byte count remains, so
  // code that decides nullness must call IsNull rather than test the count.
  p.SetNull();
  EXPECT_TRUE(p.IsNull());
  EXPECT_EQ(24, p.GetFgf_count());  // the count stays

  c_Fgf q = MakeSample(2, 1);
  // Detach hands the block to the caller, who releases it with free; the object is then null with
  // a zero count, and the later SetNull must cope with having no block to mark.
  char* block = q.Detach();
  ASSERT_NE(nullptr, block);
  std::free(block);
  EXPECT_TRUE(q.IsNull());
  EXPECT_EQ(0, q.GetFgf_count());
  q.SetNull();  // no block: nothing to write
}

TEST(c_Fgf, CopyAndCompare)
{
  c_Fgf a = MakeSample(6, 3);
  c_Fgf b(a);
  EXPECT_TRUE(a == b);
  c_Fgf c;
  c = a;
  EXPECT_TRUE(c == a);
  // Flipping one bit of the copy's bytes is enough to break equality, and two default objects
  // compare equal.
  c.GetFgf_data()[20] ^= 1;
  EXPECT_FALSE(c == a);
  c_Fgf empty1, empty2;
  EXPECT_TRUE(empty1 == empty2);
  // A null source pointer leaves the object null even though a nonzero size is passed.
  c.SetFgf(nullptr, 5);
  EXPECT_TRUE(c.IsNull());
}

TEST(c_Fgf, LayoutSizesAndSkip)
{
  // Points are 24, 32, 32 and 40 bytes; a three-position XY line is 60.
  const int pointSizes[4] = {24, 32, 32, 40};
  for (int dim = 0; dim < 4; ++dim)
  {
    c_Fgf p = MakeSample(1, dim);
    EXPECT_EQ(pointSizes[dim], p.GetFgf_count());
    EXPECT_EQ(p.GetFgf_data() + pointSizes[dim], c_FgfRead::SkipGeom(p.GetFgf_data()));
  }
  c_Fgf line = MakeSample(2, 0);
  // The 60 bytes work out as 12 + 3 × 16, a 12-byte head followed by three XY positions of 16
  // bytes each.
  EXPECT_EQ(60, line.GetFgf_count());
  // For every kind 1..7 and dim 0..3, SkipGeom must stop exactly at the sample's last byte with or
  // without a size limit, and the kind and dim read back must be those the sample was built with;
  // only dims 1 and 3 report Z.
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim < 4; ++dim)
    {
      c_Fgf f = MakeSample(kind, dim);
      const char* end = f.GetFgf_data() + f.GetFgf_count();
      EXPECT_EQ(end, c_FgfRead::SkipGeom(f.GetFgf_data())) << kind << "/" << dim;
      EXPECT_EQ(end, c_FgfRead::SkipGeom(f.GetFgf_data(), f.GetFgf_count()));
      EXPECT_TRUE(c_FgfRead::IsValid(f.GetFgf_data(), f.GetFgf_count()));
      EXPECT_EQ(dim, f.GetDim()) << kind << "/" << dim;
      EXPECT_EQ(dim, c_FgfRead::GetDim(f.GetFgf_data()));
      EXPECT_EQ(dim == 1 || dim == 3, c_FgfRead::IsZ(f.GetFgf_data()));
      EXPECT_EQ(kind, f.GetType());
    }
}

TEST(c_Fgf, DimensionalityOfCollections)
{
  // The first member decides; an empty collection is XY and is not read.
  c_Fgf mixed = c_Packer().I(7).I(2).I(1).I(1).D({1, 2, 3}).I(1).I(0).D({4, 5}).Fgf();
  EXPECT_EQ(c_Fgf::CoordDim_XYZ, mixed.GetDim());
  EXPECT_EQ(c_Fgf::CoordDim_XY, c_Packer().I(4).I(0).Fgf().GetDim());
  EXPECT_EQ(c_Fgf::CoordDim_XY, c_Packer().I(7).I(0).Fgf().GetDim());
  // A count that promises a member the bytes do not hold.
  EXPECT_EQ(c_Fgf::CoordDim_XY, c_Packer().I(4).I(1).I(1).Fgf().GetDim());
  // Curve codes are recognised by the dimensionality readers only.
  c_Fgf curve = c_Packer().I(10).I(3).Fgf();
  EXPECT_EQ(c_Fgf::CoordDim_XYZM, curve.GetDim());
  EXPECT_EQ(c_Fgf::CoordDim_XYZM, c_Fgf::GetDimSingleGeom(curve.GetFgf_data()));
  // Type 10 with dim 3 gets its dim from both readers, yet SkipGeom refuses it and GetEnvelope
  // fails, even though IsEmpty says it is not empty.
  EXPECT_EQ(nullptr, c_FgfRead::SkipGeom(curve.GetFgf_data(), curve.GetFgf_count()));
  EXPECT_FALSE(curve.IsEmpty());
  double x0, x1, y0, y1;
  EXPECT_FALSE(curve.GetEnvelope(x0, x1, y0, y1));
}

TEST(c_Fgf, EmptyAndKindTests)
{
  // Each row gives the expected IsEmpty, IsPoint, IsLine and IsPolygon answers. An empty
  // collection passes all three kind tests, an empty multi point counts as a point, a collection
  // of line kinds is a line, and mixed member kinds pass none.
  struct
  {
    const char* wkt;
    bool empty, point, line, polygon;
  } cases[] = {
      {"POINT (1 2)", false, true, false, false},
      {"LINESTRING EMPTY", true, false, true, false},
      {"POLYGON EMPTY", true, false, false, true},
      {"MULTIPOINT EMPTY", true, true, false, false},
      {"MULTILINESTRING ((0 0, 1 1))", false, false, true, false},
      {"GEOMETRYCOLLECTION EMPTY", true, true, true, true},
      {"GEOMETRYCOLLECTION (LINESTRING (0 0, 1 1), MULTILINESTRING ((1 1, 2 2)))", false, false,
       true, false},
      {"GEOMETRYCOLLECTION (POINT (0 0), LINESTRING (0 0, 1 1))", false, false, false, false},
  };
  for (const auto& c : cases)
  {
    c_Fgf f = Wkt(c.wkt);
    ASSERT_FALSE(f.IsNull()) << c.wkt;
    EXPECT_EQ(c.empty, f.IsEmpty()) << c.wkt;
    EXPECT_EQ(c.point, f.IsPoint()) << c.wkt;
    EXPECT_EQ(c.line, f.IsLine()) << c.wkt;
    EXPECT_EQ(c.polygon, f.IsPolygon()) << c.wkt;
  }
  EXPECT_TRUE(Wkt("MULTILINESTRING EMPTY").IsMultiLine());
  EXPECT_TRUE(Wkt("MULTIPOLYGON EMPTY").IsMultiPolygon());
  EXPECT_TRUE(Wkt("GEOMETRYCOLLECTION EMPTY").IsMultiGeometry());
  // The raw kind tests do not look into collections; note the exact name.
  c_Fgf mp = Wkt("MULTIPOLYGON EMPTY");
  EXPECT_TRUE(c_FgfRead::IsMultiPolyogn(mp.GetFgf_data()));
  EXPECT_TRUE(c_FgfRead::IsPolygon(mp.GetFgf_data()));
  // Unlike the c_Fgf members, the c_FgfRead test on the bytes sees only the collection code and so
  // does not report a line.
  EXPECT_FALSE(c_FgfRead::IsLine(Wkt("GEOMETRYCOLLECTION (LINESTRING (0 0, 1 1))").GetFgf_data()));
}

TEST(c_Fgf, Envelope)
{
  double x0, x1, y0, y1;
  // The out parameters are min X, max X, min Y, max Y: positions (-5,-1), (-2,-7), (-3,-4) give X
  // -5..-2 and Y -7..-1.
  ASSERT_TRUE(Wkt("LINESTRING (-5 -1, -2 -7, -3 -4)").GetEnvelope(x0, x1, y0, y1));
  EXPECT_EQ(-5, x0);
  EXPECT_EQ(-2, x1);
  EXPECT_EQ(-7, y0);
  EXPECT_EQ(-1, y1);

  c_WzDbEnvelope env;
  ASSERT_TRUE(MakeSample(6, 3).GetEnvelope(env));
  EXPECT_TRUE(env.IsSet());
  EXPECT_EQ(0, env.GetMinX());
  EXPECT_EQ(9, env.GetMaxX());
  EXPECT_EQ(9, env.GetMaxY());

  // Failures: an empty line, an empty polygon, a multi line with an empty
  // member, an unknown type. The envelope is marked not set.
  for (const char* wkt : {"LINESTRING EMPTY", "POLYGON EMPTY", "MULTIPOINT EMPTY",
                          "MULTILINESTRING ((0 0, 1 1), EMPTY)", "GEOMETRYCOLLECTION EMPTY"})
  {
    EXPECT_FALSE(Wkt(wkt).GetEnvelope(x0, x1, y0, y1)) << wkt;
    EXPECT_FALSE(Wkt(wkt).GetEnvelope(env)) << wkt;
    // On the first pass env is still set from the sample above, so a failing call must clear the
    // flag rather than leave old bounds.
    EXPECT_FALSE(env.IsSet());
  }
  // A collection merges the members that have an envelope.
  ASSERT_TRUE(Wkt("GEOMETRYCOLLECTION (LINESTRING EMPTY, POINT (3 4), POINT (-1 9))")
                  .GetEnvelope(x0, x1, y0, y1));
  EXPECT_EQ(-1, x0);
  EXPECT_EQ(3, x1);
  EXPECT_EQ(4, y0);
  EXPECT_EQ(9, y1);
}

TEST(c_Fgf, EnvelopeIntersectAndRelate)
{
  c_Fgf square = Wkt("POLYGON ((1 1, 2 1, 2 2, 1 2, 1 1))");
  // Arguments are X min, X max, Y min, Y max, and a shared edge counts as intersecting; a null
  // geometry never intersects.
  EXPECT_TRUE(square.EnvelopeIntersect(0, 5, 0, 5));
  EXPECT_TRUE(square.EnvelopeIntersect(2, 3, 2, 3));  // touching
  EXPECT_FALSE(square.EnvelopeIntersect(2.5, 3, 0, 5));
  EXPECT_FALSE(c_Fgf().EnvelopeIntersect(0, 5, 0, 5));
  // c_WzDbEnvelope takes min X, min Y, max X, max Y. The result is 2 when the box holds the
  // square's envelope, including an exact match, 1 when it covers part of it, and 0 when the two
  // are apart or the geometry is null.
  EXPECT_EQ(2, square.EnvelopeRelate(c_WzDbEnvelope(0, 0, 5, 5)));
  EXPECT_EQ(2, square.EnvelopeRelate(c_WzDbEnvelope(1, 1, 2, 2)));
  EXPECT_EQ(1, square.EnvelopeRelate(c_WzDbEnvelope(1.5, 0, 5, 5)));
  EXPECT_EQ(0, square.EnvelopeRelate(c_WzDbEnvelope(3, 3, 5, 5)));
  EXPECT_EQ(0, c_Fgf().EnvelopeRelate(c_WzDbEnvelope(0, 0, 5, 5)));
}

TEST(c_Fgf, SetPolygonFromBox)
{
  c_Fgf f = MakeSample(7, 3);
  // The XYZM collection is replaced by a closed five-position XY ring walking from the min corner
  // counter-clockwise, so the previous kind and dim are gone.
  ASSERT_TRUE(f.SetPolygon(c_WzDbEnvelope(0, 0, 2, 1)));
  EXPECT_EQ(96, f.GetFgf_count());
  EXPECT_EQ(fgftest::Bytes(Wkt("POLYGON ((0 0, 2 0, 2 1, 0 1, 0 0))")), fgftest::Bytes(f));
}

TEST(c_Fgf, Length)
{
  // Z is ignored; an empty member makes a multi line 0.
  EXPECT_DOUBLE_EQ(10, Wkt("LINESTRING Z (0 0 100, 3 4 -50, 6 8 7)").GetLength());
  EXPECT_DOUBLE_EQ(7, Wkt("MULTILINESTRING ((0 0, 3 4), (0 0, 0 2))").GetLength());
  EXPECT_EQ(0, Wkt("MULTILINESTRING ((0 0, 3 4), EMPTY)").GetLength());
  EXPECT_EQ(0, Wkt("POLYGON ((0 0, 1 0, 1 1, 0 0))").GetLength());
  EXPECT_EQ(0, Wkt("LINESTRING EMPTY").GetLength());
  EXPECT_EQ(0, c_Fgf().GetLength());
}

TEST(c_Fgf, IsEqualUnderTolerances)
{
  c_Fgf a = Wkt("LINESTRING (0 0, 1 1, 2 0)");
  // The parameters are the XY, Z and M tolerances. With an XY tolerance of 0, the line does not
  // even match itself.
  EXPECT_FALSE(a.IsEqual(a, 0, 1, 1));  // a zero tolerance never matches
  EXPECT_TRUE(a.IsEqual(Wkt("LINESTRING (0.001 0, 1 1, 2 0)"), 0.01, 0, 0));
  EXPECT_FALSE(a.IsEqual(Wkt("LINESTRING (0.1 0, 1 1, 2 0)"), 0.01, 0, 0));
  // Positions are compared in order, so a reversed line fails, while rings are accepted in either
  // direction.
  EXPECT_FALSE(a.IsEqual(Wkt("LINESTRING (2 0, 1 1, 0 0)"), 0.01, 0, 0));  // reversed line

  // Rings match in either direction.
  c_Fgf ring = Wkt("POLYGON ((0 0, 1 0, 1 1, 0 0))");
  EXPECT_TRUE(ring.IsEqual(Wkt("POLYGON ((0 0, 1 1, 1 0, 0 0))"), 1e-9, 0, 0));
  EXPECT_FALSE(ring.IsEqual(Wkt("POLYGON ((0 0, 1 0, 1 2, 0 0))"), 1e-9, 0, 0));

  // Z and M against their own tolerances; XYM's third ordinate is M.
  c_Fgf m1 = Wkt("POINT M (1 2 3)"), m2 = Wkt("POINT M (1 2 3.1)");
  EXPECT_TRUE(m1.IsEqual(m2, 0.01, 0, 0.5));
  EXPECT_FALSE(m1.IsEqual(m2, 0.01, 0.5, 0.01));
  c_Fgf zm1 = Wkt("POINT ZM (1 2 3 4)"), zm2 = Wkt("POINT ZM (1 2 3.2 4.2)");
  // The ZM points differ by 0.2 in both Z and M, so a tolerance of 0.5 on each passes and an M
  // tolerance of 0.1 fails.
  EXPECT_TRUE(zm1.IsEqual(zm2, 0.01, 0.5, 0.5));
  EXPECT_FALSE(zm1.IsEqual(zm2, 0.01, 0.5, 0.1));

  // Kind, dim or size differ; collections are never equal; null only
  // equals null.
  EXPECT_FALSE(Wkt("POINT (1 2)").IsEqual(Wkt("POINT Z (1 2 0)"), 1, 1, 1));
  EXPECT_FALSE(Wkt("MULTIPOINT (1 2)").IsEqual(Wkt("MULTIPOINT (1 2, 3 4)"), 1, 1, 1));
  EXPECT_TRUE(Wkt("MULTIPOINT (1 2, 3 4)").IsEqual(Wkt("MULTIPOINT (1 2, 3 4)"), 1e-9, 1, 1));
  c_Fgf gc = MakeSample(7, 0);
  EXPECT_FALSE(gc.IsEqual(gc, 1, 1, 1));
  EXPECT_TRUE(c_Fgf().IsEqual(c_Fgf(), 1, 1, 1));
  EXPECT_FALSE(c_Fgf().IsEqual(a, 1, 1, 1));
  EXPECT_FALSE(a.IsEqual(c_Fgf(), 1, 1, 1));
  // Every non-collection kind, in each dim, must equal a freshly built copy of itself under
  // near-zero tolerances.
  for (int kind = 1; kind <= 6; ++kind)
    for (int dim = 0; dim < 4; ++dim)
      EXPECT_TRUE(MakeSample(kind, dim).IsEqual(MakeSample(kind, dim), 1e-9, 1e-9, 1e-9))
          << kind << "/" << dim;
}

TEST(c_Fgf, RoundXY)
{
  c_Fgf f = Wkt("LINESTRING Z (2.345678 -2.345678 1.23456, 1234 -1250 0.5)");
  // RoundXY(2) turns ±2.345678 into ±2.35, Z is left untouched, and m keeps its -1 marker because
  // a point without M is never written to.
  f.RoundXY(2);
  double x, y, z, m = -1;
  ASSERT_TRUE(f.GetSimpleGeom_PointXYZM(0, &x, &y, &z, &m));
  EXPECT_DOUBLE_EQ(2.35, x);
  EXPECT_DOUBLE_EQ(-2.35, y);
  EXPECT_EQ(1.23456, z);  // Z untouched
  EXPECT_EQ(-1, m);       // no M: not written
  // A negative count rounds to powers of ten: 1234 becomes 1200, and -1250 lies halfway and goes
  // to -1300.
  f.RoundXY(-2);
  ASSERT_TRUE(f.GetSimpleGeom_PointXYZM(1, &x, &y, nullptr, nullptr));
  EXPECT_EQ(1200, x);
  EXPECT_EQ(-1300, y);  // halves away from zero

  c_Fgf gc = Wkt("GEOMETRYCOLLECTION (POINT (1.26 1.26))");
  c_Fgf before = gc;
  gc.RoundXY(1);
  EXPECT_TRUE(gc == before);  // collections are left alone
  c_Fgf mp = Wkt("MULTIPOLYGON (((0.04 0, 1 0, 1 1, 0.04 0)))");
  mp.RoundXY(1);
  // Only the XY values of a multi polygon's ring are rounded: 0.04 at one decimal becomes 0, in
  // both the first and the closing position.
  EXPECT_EQ(fgftest::Bytes(Wkt("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))")), fgftest::Bytes(mp));
}

TEST(c_Fgf, UpdatePoint)
{
  c_Fgf line = Wkt("LINESTRING (0 0, 1 1, 0.000001 0, 5 5)");
  // Both the exact (0,0) and the position 0.000001 away are moved to (9,9), and the return value
  // counts the moves.
  EXPECT_EQ(2, line.UpdatePoint(0, 0, 9, 9));
  EXPECT_EQ(fgftest::Bytes(Wkt("LINESTRING (9 9, 1 1, 9 9, 5 5)")), fgftest::Bytes(line));
  c_Fgf point = Wkt("POINT Z (1 1 7)");
  EXPECT_EQ(1, point.UpdatePoint(1, 1, 2, 3));
  // The point keeps its Z of 7, and the polygon reports no move.
  EXPECT_EQ(fgftest::Bytes(Wkt("POINT Z (2 3 7)")), fgftest::Bytes(point));
  EXPECT_EQ(0, point.UpdatePoint(0, 0, 2, 3));
  c_Fgf poly = Wkt("POLYGON ((0 0, 1 0, 1 1, 0 0))");
  EXPECT_EQ(0, poly.UpdatePoint(0, 0, 2, 3));
}

TEST(c_Fgf, SimpleGeometryAccess)
{
  // Count is -1 for a geometry with more than one part (two rings, a multi line, two members) and
  // 0 for an empty collection. A single-ring polygon, or a collection of one line, is read as that
  // one part. First and last point succeed only when the count is positive, and x keeps its -99
  // marker otherwise.
  struct
  {
    const char* wkt;
    int count;
    double firstX, lastX;
  } cases[] = {
      {"POINT (1 2)", 1, 1, 1},
      {"LINESTRING (1 2, 3 4, 5 6)", 3, 1, 5},
      {"POLYGON ((0 0, 1 0, 1 1, 0 0))", 4, 0, 0},
      {"MULTIPOINT (7 1, 8 2, 9 3)", 3, 7, 9},
      {"GEOMETRYCOLLECTION (LINESTRING (4 0, 6 0))", 2, 4, 6},
      {"POLYGON ((0 0, 1 0, 1 1, 0 0), (0 0, 1 0, 1 1, 0 0))", -1, 0, 0},
      {"MULTILINESTRING ((0 0, 1 1))", -1, 0, 0},
      {"GEOMETRYCOLLECTION (POINT (1 2), POINT (3 4))", -1, 0, 0},
      {"GEOMETRYCOLLECTION EMPTY", 0, 0, 0},
  };
  for (const auto& c : cases)
  {
    c_Fgf f = Wkt(c.wkt);
    EXPECT_EQ(c.count, f.GetSimpleGeom_PointCount()) << c.wkt;
    double x = -99, y = -99;
    EXPECT_EQ(c.count > 0, f.GetSimpleGeom_FirstPoint(x, y)) << c.wkt;
    EXPECT_EQ(c.count > 0 ? c.firstX : -99, x) << c.wkt;
    x = -99;
    EXPECT_EQ(c.count > 0, f.GetSimpleGeom_LastPoint(x, y)) << c.wkt;
    EXPECT_EQ(c.count > 0 ? c.lastX : -99, x) << c.wkt;
    // Indexes outside the positions are refused rather than read.
    EXPECT_FALSE(f.GetSimpleGeom_PointXYZM(std::max(c.count, 0), &x, &y, nullptr, nullptr));
    EXPECT_FALSE(f.GetSimpleGeom_PointXYZM(-1, &x, &y, nullptr, nullptr));
  }
  EXPECT_EQ(0, c_Fgf().GetSimpleGeom_PointCount());

  double x, y, z = 0, m = 0;
  c_Fgf zm = Wkt("MULTIPOINT ZM ((1 2 3 4), (5 6 7 8))");
  // Index 1 of the ZM multi point returns all four ordinates of the second point.
  ASSERT_TRUE(zm.GetSimpleGeom_PointXYZM(1, &x, &y, &z, &m));
  EXPECT_EQ(5, x);
  EXPECT_EQ(6, y);
  EXPECT_EQ(7, z);
  EXPECT_EQ(8, m);
  c_Fgf xym = Wkt("LINESTRING M (1 2 3, 4 5 6)");
  z = -1;
  // For XYM, z is not written and stays -1, while the third stored ordinate comes back through m.
  ASSERT_TRUE(xym.GetSimpleGeom_PointXYZM(1, &x, &y, &z, &m));
  EXPECT_EQ(-1, z);
  EXPECT_EQ(6, m);
}

TEST(c_Fgf, SetFgfFromItsOwnBytes)
{
  // A member of the held collection becomes the whole content.
  c_Fgf gc = MakeSample(7, 1);
  // Skipping the collection's 8-byte head lands on the first member, and skipping that member
  // finds the second, a line with Z. SetFgf is then given bytes that lie inside its own block and
  // must still end up holding exactly that line.
  const char* line = c_FgfRead::SkipGeom(gc.GetFgf_data() + 8);
  int size = static_cast<int>(c_FgfRead::SkipGeom(line) - line);
  gc.SetFgf(line, size);
  EXPECT_TRUE(gc == MakeSample(2, 1));
}
