// c_FgfBuilder and c_WkbBuilder: bytes written and count fields that grow.
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_WkbBuilder.h>

#include "fgf_samples.h"

#include <gtest/gtest.h>

using fgftest::Bytes;
using fgftest::c_Packer;

TEST(c_FgfBuilder, Points)
{
  c_Fgf f;
  c_FgfBuilder b(&f);
  EXPECT_EQ(&f, b.GetFgf());
  b.SetPointXY(1, 2);
  // Each Set call replaces what f held: the bytes are only the new point, made of its type word 1,
  // its dim word (0 for XY, 1 for XYZ, 2 for XYM, 3 for XYZM) and then the ordinates.
  EXPECT_EQ(c_Packer().I(1).I(0).D({1, 2}).bytes, Bytes(f));
  b.SetPointXYZ(1, 2, 3);
  EXPECT_EQ(c_Packer().I(1).I(1).D({1, 2, 3}).bytes, Bytes(f));
  b.SetPointXYM(1, 2, 4);
  EXPECT_EQ(c_Packer().I(1).I(2).D({1, 2, 4}).bytes, Bytes(f));
  b.SetPointXYZM(1, 2, 3, 4);
  EXPECT_EQ(c_Packer().I(1).I(3).D({1, 2, 3, 4}).bytes, Bytes(f));

  const double xs[2] = {1, 3}, ys[2] = {2, 4}, ms[2] = {5, 6};
  b.SetMultiPoint(c_Fgf::CoordDim_XY, 2, xs, ys, nullptr, nullptr);
  // 56 = 8 for the multi header (type and member count, no dim word) + 2 × 24 for the member
  // points (8 of header and 16 of XY each).
  EXPECT_EQ(56, f.GetFgf_count());
  // SkipGeom steps over exactly one geometry, so it lands on the end of the 56 bytes.
  EXPECT_EQ(f.GetFgf_data() + 56, c_FgfRead::SkipGeom(f.GetFgf_data(), 56));
  b.SetMultiPoint(c_Fgf::CoordDim_XYM, 2, xs, ys, nullptr, ms);
  // With z null and ms given, each member is a type 1, dim 2 point whose third ordinate comes from
  // ms.
  EXPECT_EQ(c_Packer().I(4).I(2).I(1).I(2).D({1, 2, 5}).I(1).I(2).D({3, 4, 6}).bytes, Bytes(f));
}

TEST(c_FgfBuilder, CountFieldsGrow)
{
  c_Fgf f;
  c_FgfBuilder b(&f);
  // Declared 0, three lines appended: the count becomes 3.
  b.SetMultiPolyline(c_Fgf::CoordDim_XY, 0);
  for (int i = 0; i < 3; ++i)
  {
    b.AppendLineString(c_Fgf::CoordDim_XY, 0);
    b.AppendPointXY(i, 0);
    b.AppendPointXY(i, 1);
  }
  int32_t lines;
  std::memcpy(&lines, f.GetFgf_data() + 4, 4);
  EXPECT_EQ(3, lines);
  EXPECT_TRUE(c_FgfRead::IsValid(f.GetFgf_data(), f.GetFgf_count()));
  // Each of the three lines runs from (i, 0) to (i, 1), so the total length is 3 × 1.
  EXPECT_DOUBLE_EQ(3, f.GetLength());

  // Declared 3, appended 2 and then 2 more: the field follows what was
  // appended (4), never more.
  b.SetPolyline(c_Fgf::CoordDim_XY, 3);
  b.AppendPointXY(0, 0);
  b.AppendPointXY(1, 0);
  const double xs[2] = {2, 3}, ys[2] = {0, 0};
  b.AppendPointsXY(2, xs, ys);
  EXPECT_EQ(c_Packer().I(2).I(0).I(4).D({0, 0, 1, 0, 2, 0, 3, 0}).bytes, Bytes(f));

  // A polygon of one declared ring and five positions is 96 bytes.
  b.SetPolygon(c_Fgf::CoordDim_XY, 1);
  b.AppendLinearRing(5);
  const double rx[5] = {0, 1, 1, 0, 0}, ry[5] = {0, 0, 1, 1, 0};
  b.AppendPointsXY(5, rx, ry);
  // 96 = type, dim, ring count and position count (4 × 4) + 5 XY positions × 16.
  EXPECT_EQ(96, f.GetFgf_count());
  EXPECT_EQ(Bytes(fgftest::Wkt("POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))")), Bytes(f));
}

TEST(c_FgfBuilder, PositionCalls)
{
  c_Fgf f;
  c_FgfBuilder b;
  b.SetFgf(&f);
  b.SetPolyline(c_Fgf::CoordDim_XYZM, 0);
  // This overload takes a dim, and for XYZM the missing Z and M are written as 0, as the expected
  // bytes show.
  b.AppendPointXY(c_Fgf::CoordDim_XYZM, 1, 2);
  const double xs[1] = {3}, ys[1] = {4}, zs[1] = {5}, ms[1] = {6};
  b.AppendPointsXYZM(1, xs, ys, zs, ms);
  const double coords[4] = {7, 8, 9, 10};
  b.AppendPoints(1, c_Fgf::CoordDim_XYZM, coords);
  b.AppendPoints(1, 7, coords);  // an unknown dim writes nothing
  // There are three positions and a count of 3, because the call with dim 7 added neither.
  EXPECT_EQ(c_Packer().I(2).I(3).I(3).D({1, 2, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10}).bytes, Bytes(f));

  b.SetMultiPolygon(c_Fgf::CoordDim_XYZ, 0);
  b.AppendPolygon(c_Fgf::CoordDim_XYZ, 0);
  b.AppendLinearRing(0);
  const double x2[2] = {3, 3}, y2[2] = {4, 4}, z2[2] = {5, 5};
  b.AppendPointsXYZ(2, x2, y2, z2);
  b.AppendPointXYZ(3, 4, 5);
  // The multi polygon header (6, one member) has no dim word. The polygon inside carries dim 1 and
  // one ring whose count grew from 0 to 3.
  EXPECT_EQ(c_Packer().I(6).I(1).I(3).I(1).I(1).I(3).D({3, 4, 5, 3, 4, 5, 3, 4, 5}).bytes, Bytes(f));
  EXPECT_TRUE(c_FgfRead::IsValid(f.GetFgf_data(), f.GetFgf_count()));
  // A large line appended one position at a time.
  b.SetPolyline(c_Fgf::CoordDim_XY, 0);
  for (int i = 0; i < 10000; ++i)
    b.AppendPointXY(i, i);
  // 12 for type, dim and count, then 16 per XY position.
  EXPECT_EQ(12 + 10000 * 16, f.GetFgf_count());
  EXPECT_TRUE(c_FgfRead::IsValid(f.GetFgf_data(), f.GetFgf_count()));
}

TEST(c_WkbBuilder, WritesIsoCodes)
{
  c_Wkb w;
  c_WkbBuilder b(&w);
  EXPECT_EQ(&w, b.GetWkb());
  b.SetPointXY(1, 2);
  // 21 = 1 byte-order byte + 4 type bytes + 16 for X and Y.
  EXPECT_EQ(21, w.GetWkb_count());
  EXPECT_EQ(c_Packer().B(1).U(1).D({1, 2}).bytes,
            std::string(reinterpret_cast<const char*>(w.GetWkb_data()), w.GetWkb_count()));
  b.SetPointXYZM(1, 2, 3, 4);
  // Type codes add 1000 for Z, 2000 for M and 3000 for ZM to the base kind.
  EXPECT_EQ(3001u, w.GetWkbType());
  b.SetPointXYM(1, 2, 3);
  EXPECT_EQ(2001u, w.GetWkbType());

  const double xs[2] = {1, 3}, ys[2] = {2, 4}, zs[2] = {5, 6};
  b.SetMultiPoint(c_Fgf::CoordDim_XYZ, 2, xs, ys, zs, nullptr);
  // Each member point carries its own byte-order byte and type code 1001 inside the 1004 multi
  // point.
  EXPECT_EQ(c_Packer().B(1).U(1004).I(2).B(1).U(1001).D({1, 2, 5}).B(1).U(1001).D({3, 4, 6}).bytes,
            std::string(reinterpret_cast<const char*>(w.GetWkb_data()), w.GetWkb_count()));

  // Every kind written by the WKB builder reads back as what the FGF
  // builder writes.
  for (int dim = 0; dim < 4; ++dim)
  {
    c_Fgf expected;
    c_FgfBuilder fb(&expected);
    b.SetMultiPolygon(dim, 0);
    fb.SetMultiPolygon(dim, 0);
    // Both builders get the same calls through their common base, so any difference lies in what
    // each writes.
    for (c_GeomBuilderBase* x : {static_cast<c_GeomBuilderBase*>(&b), static_cast<c_GeomBuilderBase*>(&fb)})
    {
      x->AppendPolygon(dim, 1);
      // The ring is declared with 0 and gets four positions from i % 3 and i / 2: (0 0), (1 0), (2
      // 1), (0 1). A second polygon with no rings follows.
      x->AppendLinearRing(0);
      for (int i = 0; i < 4; ++i)
        x->AppendPointXY(dim, i % 3, i / 2);
      x->AppendPolygon(dim, 0);
    }
    c_Fgf back;
    // The WKB is read back into FGF and must match the FGF builder's bytes.
    ASSERT_TRUE(back.SetFromWkb(w.GetWkb_data(), w.GetWkb_count())) << dim;
    EXPECT_EQ(Bytes(expected), Bytes(back)) << dim;
  }
}
