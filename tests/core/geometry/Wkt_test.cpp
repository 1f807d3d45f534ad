// c_Fgf::ParseFromWkt: Z and M kept, GEOS's grammar, and agreement with
// GEOS's own reading of the same texts.
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>

#include "fgf_samples.h"
#include "internal/WzGeosContext.h"
#include "internal/WzGeosFgf.h"

#include <gtest/gtest.h>

#include <cmath>

using fgftest::Bytes;
using fgftest::c_Packer;
using fgftest::Wkt;

namespace
{
// The FGF GEOS makes of a text (through its WKB writer), or null.
c_Fgf ThroughGeos(const char* text)
{
  // A text GEOS cannot read leaves the geometry null. WzGeosToFgf then fails and the returned
  // c_Fgf stays null, which the caller checks with IsNull.
  GEOSContextHandle_t ctx = WzGeosContext();
  c_GeosWktReader reader(ctx, GEOSWKTReader_create_r(ctx));
  c_GeosGeometry g(ctx, GEOSWKTReader_read_r(ctx, reader.get(), text));
  c_Fgf f;
  WzGeosToFgf(ctx, g.get(), f);
  return f;
}
}  // namespace

// In the expected bytes the first int is the geometry type, from 1 for a point to 7 for a
// collection, and the second the dimension: 0 XY, 1 Z, 2 M, 3 ZM. Counts and ordinates follow.
// Untagged texts with three or four ordinates read as Z or ZM. An empty point is stored as NaN
// ordinates and a LINEARRING as type 2.
TEST(c_Fgf, ParseFromWktKeepsZAndM)
{
  struct
  {
    const char* wkt;
    std::string fgf;
  } cases[] = {
      {"POINT (1 2)", c_Packer().I(1).I(0).D({1, 2}).bytes},
      {"POINT Z (1 2 3)", c_Packer().I(1).I(1).D({1, 2, 3}).bytes},
      {"POINT (1 2 3)", c_Packer().I(1).I(1).D({1, 2, 3}).bytes},
      {"POINT M (1 2 3)", c_Packer().I(1).I(2).D({1, 2, 3}).bytes},
      {"POINT ZM (1 2 3 4)", c_Packer().I(1).I(3).D({1, 2, 3, 4}).bytes},
      {"point zm(1 2 3 4)", c_Packer().I(1).I(3).D({1, 2, 3, 4}).bytes},
      {"POINT (1 2 3 4)", c_Packer().I(1).I(3).D({1, 2, 3, 4}).bytes},
      {"LINESTRING M (1 2 3, 4 5 6)", c_Packer().I(2).I(2).I(2).D({1, 2, 3, 4, 5, 6}).bytes},
      {"LINEARRING (0 0, 1 0, 0 0)", c_Packer().I(2).I(0).I(3).D({0, 0, 1, 0, 0, 0}).bytes},
      {"POLYGON ZM ((0 0 1 2, 1 0 1 2, 0 0 1 2), EMPTY)",
       c_Packer().I(3).I(3).I(2).I(3).D({0, 0, 1, 2, 1, 0, 1, 2, 0, 0, 1, 2}).I(0).bytes},
      {"MULTIPOINT M ((1 2 3), 4 5 6)",
       c_Packer().I(4).I(2).I(1).I(2).D({1, 2, 3}).I(1).I(2).D({4, 5, 6}).bytes},
      {"MULTILINESTRING ZM (EMPTY, (1 2 3 4, 5 6 7 8))",
       c_Packer().I(5).I(2).I(2).I(3).I(0).I(2).I(3).I(2).D({1, 2, 3, 4, 5, 6, 7, 8}).bytes},
      {"MULTIPOLYGON (EMPTY)", c_Packer().I(6).I(1).I(3).I(0).I(0).bytes},
      {"GEOMETRYCOLLECTION M (POINT (1 2 3), POINT M EMPTY)",
       c_Packer().I(7).I(2).I(1).I(2).D({1, 2, 3}).I(1).I(2).D({NAN, NAN, NAN}).bytes},
      {"GEOMETRYCOLLECTION (POINT Z (1 2 3), POINT (4 5))",
       c_Packer().I(7).I(2).I(1).I(1).D({1, 2, 3}).I(1).I(0).D({4, 5}).bytes},
      {"  POINT(+1e1 -.5E-1)\n", c_Packer().I(1).I(0).D({10, -0.05}).bytes},
      {"POINT (0x10 inf)", c_Packer().I(1).I(0).D({16, INFINITY}).bytes},
  };
  for (const auto& c : cases)
  {
    c_Fgf f;
    EXPECT_TRUE(f.ParseFromWkt(c.wkt)) << c.wkt;
    EXPECT_EQ(c.fgf, Bytes(f)) << c.wkt;
    // Every parsed result must also pass the FGF reader's own validity check.
    EXPECT_TRUE(c_FgfRead::IsValid(f.GetFgf_data(), f.GetFgf_count())) << c.wkt;
  }
}

TEST(c_Fgf, ParseFromWktRefusesAndLeavesNull)
{
  for (const char* wkt :
       {"", "POINT", "POINT ()", "POINT (1)", "POINT (1 2 3 4 5)", "POINT(1,2)", "POINT (1 2",
        "POINT (1 2) trailing", "POINT(1 2)POINT(3 4)", "POINTZ (1 2 3)", "POINT Z (1 2)",
        "POINT M (1 2 3 4)", "POINT ZZ (1 2 3)", "POINT (1e 2)", "POINT (-1-2 3)", "POINT (+-1 2)",
        "POINT (- 1 2)", "LINESTRING (1 2)", "LINESTRING (1 2, 3 4 5)", "LINESTRING (1 2 3, 3 4)",
        "POLYGON ((0 0, 1 0, 1 1))", "MULTIPOINT (EMPTY, 1 2)", "TRIANGLE ((0 0, 1 0, 1 1, 0 0))",
        "SRID=4326;POINT(1 2)", "GEOMETRYCOLLECTION Z (POINT M (1 2 3))", "LINESTRING (1 2,)",
        "POLYGON (EMPTY, (0 0, 1 0, 1 1, 0 0))"})
  {
    // Each refusal starts from a non-null sample, so the test shows that a failed parse leaves the
    // object null instead of keeping its old content.
    c_Fgf f = fgftest::MakeSample(6, 1);
    EXPECT_FALSE(f.ParseFromWkt(wkt)) << wkt;
    EXPECT_TRUE(f.IsNull()) << wkt;
  }
  c_Fgf f;
  EXPECT_FALSE(f.ParseFromWkt(nullptr));
  // 100000 nested collections that are never closed must be refused by returning false.
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "GEOMETRYCOLLECTION (";
  EXPECT_FALSE(f.ParseFromWkt(deep.c_str()));
}

TEST(c_Fgf, ParseFromWktAgreesWithGeos)
{
  // Texts GEOS reads without loss read to the same bytes either way.
  for (const char* wkt :
       {"POINT (1 2)", "POINT Z (1 2 3)", "POINT EMPTY", "LINESTRING (0.1 0.2, 1e-7 3e300)",
        "LINESTRING Z (1 2 3, 4 5 6)", "LINESTRING EMPTY", "POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))",
        "POLYGON EMPTY", "MULTIPOINT ((1 2), (3 4))", "MULTIPOINT Z (1 2 3, 4 5 6)",
        "MULTILINESTRING ((0 0, 1 1), EMPTY)", "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), EMPTY)", "MULTIPOLYGON ((EMPTY))", "POLYGON (EMPTY, EMPTY)",
        "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 1 1), GEOMETRYCOLLECTION EMPTY)",
        "GEOMETRYCOLLECTION EMPTY", "LINEARRING (0 0, 1 0, 1 1, 0 0)"})
  {
    // Wkt is the samples helper; each text is read both ways, and GEOS's result must exist before
    // the bytes are compared.
    c_Fgf ours = Wkt(wkt), geos = ThroughGeos(wkt);
    ASSERT_FALSE(geos.IsNull()) << wkt;
    EXPECT_EQ(Bytes(geos), Bytes(ours)) << wkt;
  }
  c_Fgf none;
  // A null GEOS geometry gives false and leaves the output null.
  EXPECT_FALSE(WzGeosToFgf(WzGeosContext(), nullptr, none));
  EXPECT_TRUE(none.IsNull());
}
