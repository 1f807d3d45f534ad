// Shapes to FGF (polygon grouping by ring orientation) and FGF to shapes
// (ring orientation enforced, kinds fitted to the file).
#include "c_WzShpShape.h"

#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_WzDbGeometry.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Lets t_Shape free shapelib objects with SHPDestroyObject, so each test releases what
// SHPCreateObject returned even when an assertion leaves the test early.
struct s_ShapeDeleter
{
  void operator()(SHPObject* s) const { SHPDestroyObject(s); }
};
using t_Shape = std::unique_ptr<SHPObject, s_ShapeDeleter>;

// A shape of rings (or parts) given as x, y lists.
t_Shape MakeShape(int type, const std::vector<std::vector<double>>& parts)
{
  // Part starts are vertex indices into the flattened x and y arrays: two rings of five points
  // each give the starts 0 and 5.
  std::vector<int> starts;
  std::vector<double> x, y;
  for (const auto& part : parts)
  {
    starts.push_back(static_cast<int>(x.size()));
    // Values are read as x, y pairs, and the i + 1 < size bound drops an odd trailing value that
    // has no partner.
    for (size_t i = 0; i + 1 < part.size(); i += 2)
    {
      x.push_back(part[i]);
      y.push_back(part[i + 1]);
    }
  }
  // Null part types leave the part kind to shapelib, and the shape id -1 marks an object not yet
  // written to a file; the returned t_Shape owns the object.
  return t_Shape(SHPCreateObject(type, -1, static_cast<int>(starts.size()), starts.data(),
                                 nullptr, static_cast<int>(x.size()), x.data(), y.data(),
                                 nullptr, nullptr));
}

// Goes through c_WzDbGeometry to get text, which prints every coordinate with four decimals, the
// form the expected strings below use.
std::string Wkt(const c_Fgf& fgf)
{
  c_WzDbGeometry g;
  g.SetFgf(fgf);
  std::string text;
  g.GetText(text);
  return text;
}

// Its shoelace sum, x(k-1)·y(k) − x(k)·y(k-1) over the edges, is 0 − 100 − 100 + 0 = −200, so this
// ring runs clockwise.
const std::vector<double> kClockwise = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
// The same sum here is −4 + 8 + 8 − 4 = 8, which is positive, so this ring runs counter-clockwise
// and reads as a hole when it follows a clockwise ring.
const std::vector<double> kHoleCounter = {2, 2, 4, 2, 4, 4, 2, 4, 2, 2};
// A second clockwise ring, clear of the first, which opens a new polygon instead of adding a hole.
const std::vector<double> kClockwise2 = {20, 0, 20, 5, 25, 5, 25, 0, 20, 0};

TEST(c_WzShpShape, RingsClockwiseCounterClockwiseClockwiseMakeTwoPolygons)
{
  // Ring order decides the grouping: the counter-clockwise ring joins the clockwise ring before
  // it, and the next clockwise ring opens the second polygon.
  t_Shape shape = MakeShape(SHPT_POLYGON, {kClockwise, kHoleCounter, kClockwise2});
  c_Fgf fgf;
  c_WzShpShape::ToFgf(shape.get(), fgf);
  EXPECT_EQ(c_Fgf::Gtype_MultiPolygon, fgf.GetType());
  EXPECT_EQ("MULTIPOLYGON (((0.0000 0.0000, 0.0000 10.0000, 10.0000 10.0000, 10.0000 0.0000, "
            "0.0000 0.0000), (2.0000 2.0000, 4.0000 2.0000, 4.0000 4.0000, 2.0000 4.0000, "
            "2.0000 2.0000)), ((20.0000 0.0000, 20.0000 5.0000, 25.0000 5.0000, 25.0000 0.0000, "
            "20.0000 0.0000)))",
            Wkt(fgf));
}

TEST(c_WzShpShape, OnePolygonStaysAPolygon)
{
  struct
  {
    std::vector<std::vector<double>> rings;
    // Rings the single resulting polygon must hold, its outer ring included.
    int rings_expected;
  } cases[] = {
      {{kClockwise}, 1},
      {{kHoleCounter}, 1},                // a lone counter-clockwise ring
      {{kClockwise, kHoleCounter}, 2},    // outer ring and hole
      {{kHoleCounter, kHoleCounter}, 2},  // counter-clockwise first: one polygon
  };
  for (const auto& c : cases)
  {
    t_Shape shape = MakeShape(SHPT_POLYGON, c.rings);
    c_Fgf fgf;
    c_WzShpShape::ToFgf(shape.get(), fgf);
    ASSERT_EQ(c_Fgf::Gtype_Polygon, fgf.GetType());
    int ringCount;
    // The ring count is taken straight from the FGF bytes, as the 32-bit integer at byte offset 8.
    std::memcpy(&ringCount, fgf.GetFgf_data() + 8, 4);
    EXPECT_EQ(c.rings_expected, ringCount);
  }
}

TEST(c_WzShpShape, ReadsEachShapeTypeAsItsGeometry)
{
  // Each array has a fourth zero entry so that the two-part line cases can use four vertices;
  // cases with fewer vertices ignore the rest.
  const double x[] = {1, 2, 3, 0}, y[] = {4, 5, 6, 0}, z[] = {7, 8, 9, 0}, m[] = {10, 11, 12, 0};
  // With one part only the first start is read; with two parts, vertices 0–1 and 2–3 form separate
  // lines.
  const int twoParts[] = {0, 2};
  struct
  {
    int type, parts, vertices;
    const int* starts;
    const char* wkt;  // null: null geometry; "" empty
    bool empty;
  } cases[] = {
      {SHPT_NULL, 0, 0, nullptr, nullptr, false},
      {SHPT_POINT, 0, 1, nullptr, "POINT (1.0000 4.0000)", false},
      {SHPT_POINTZ, 0, 1, nullptr, "POINT Z (1.0000 4.0000 7.0000)", false},
      {SHPT_POINTM, 0, 1, nullptr, "POINT (1.0000 4.0000)", false},
      {SHPT_MULTIPOINT, 0, 3, nullptr, "MULTIPOINT (1.0000 4.0000, 2.0000 5.0000, 3.0000 6.0000)",
       false},
      {SHPT_MULTIPOINTM, 0, 3, nullptr,
       "MULTIPOINT (1.0000 4.0000, 2.0000 5.0000, 3.0000 6.0000)",
       false},
      {SHPT_ARC, 1, 3, twoParts, "LINESTRING (1.0000 4.0000, 2.0000 5.0000, 3.0000 6.0000)",
       false},
      {SHPT_ARCZ, 2, 4, twoParts,
       "MULTILINESTRING Z ((1.0000 4.0000 7.0000, 2.0000 5.0000 8.0000), (3.0000 6.0000 "
       "9.0000, 0.0000 0.0000 0.0000))",
       false},
      {SHPT_ARCM, 1, 3, twoParts,
       "LINESTRING (1.0000 4.0000, 2.0000 5.0000, 3.0000 6.0000)",
       false},
      {SHPT_ARC, 0, 0, nullptr, "", true},
      // One ring (the part type shapelib gives by default), closed.
      {SHPT_MULTIPATCH, 1, 3, twoParts,
       "MULTIPOLYGON Z (((1.0000 4.0000 7.0000, 2.0000 5.0000 8.0000, 3.0000 6.0000 9.0000, "
       "1.0000 4.0000 7.0000)))",
       false},
  };
  for (const auto& c : cases)
  {
    // Every case passes both the z and the m arrays, and the shape type decides which of them
    // shapelib keeps.
    t_Shape shape(SHPCreateObject(c.type, -1, c.parts, c.starts, nullptr, c.vertices, x, y, z,
                                  m));
    c_Fgf fgf;
    c_WzShpShape::ToFgf(shape.get(), fgf);
    if (!c.wkt)
    {
      EXPECT_TRUE(fgf.IsNull()) << c.type;
      continue;
    }
    EXPECT_FALSE(fgf.IsNull()) << c.type;
    // A shape with no vertices reads as an empty geometry, not a null one; only SHPT_NULL and a
    // null pointer give null.
    EXPECT_EQ(c.empty, fgf.IsEmpty()) << c.type;
    // Measured types keep their measures (the text above shows X and Y).
    const bool measured = c.type == SHPT_POINTM || c.type == SHPT_MULTIPOINTM ||
                          c.type == SHPT_ARCM;
    if (measured)
    {
      EXPECT_EQ(c_Fgf::CoordDim_XYM, fgf.GetDim()) << c.type;
      double gotM = 0;
      // The first vertex's measure comes from m[0], which is 10.
      EXPECT_TRUE(fgf.GetSimpleGeom_PointXYZM(0, nullptr, nullptr, nullptr, &gotM)) << c.type;
      EXPECT_EQ(10.0, gotM) << c.type;
    }
    if (!c.empty)
    {
      EXPECT_EQ(c.wkt, Wkt(fgf)) << c.type;
    }
  }
  c_Fgf fgf;
  // A null shape pointer gives a null geometry and does not fail.
  c_WzShpShape::ToFgf(nullptr, fgf);
  EXPECT_TRUE(fgf.IsNull());
}

TEST(c_WzShpShape, ZShapesKeepTheirMeasuresUnlessNoData)
{
  const double x[] = {1, 2}, y[] = {3, 4}, z[] = {5, 6};
  // Measures below −1e38 count as no data. −2e38 is one of them, so the line and the multipoint
  // keep their measures only because their last vertex holds 0.5.
  const double measured[] = {-2e38, 0.5}, noData[] = {-1.7976931348623157e308, -1e39};
  const int start = 0;
  for (int type : {SHPT_POINTZ, SHPT_ARCZ, SHPT_MULTIPOINTZ})
  {
    // Points take one vertex; the point case reads from measured + 1, so its only measure is 0.5.
    const int n = type == SHPT_POINTZ ? 1 : 2;
    const double* m = type == SHPT_POINTZ ? measured + 1 : measured;
    t_Shape withM(SHPCreateObject(type, -1, type == SHPT_ARCZ ? 1 : 0, &start, nullptr, n, x, y,
                                  z, m));
    c_Fgf fgf;
    c_WzShpShape::ToFgf(withM.get(), fgf);
    EXPECT_EQ(c_Fgf::CoordDim_XYZM, fgf.GetDim()) << type;
    double gotM = 0;
    // Index n − 1 is the last vertex, the one whose measure is a real value in every type.
    ASSERT_TRUE(fgf.GetSimpleGeom_PointXYZM(n - 1, nullptr, nullptr, nullptr, &gotM)) << type;
    EXPECT_EQ(0.5, gotM) << type;

    t_Shape withoutM(SHPCreateObject(type, -1, type == SHPT_ARCZ ? 1 : 0, &start, nullptr, n, x,
                                     y, z, noData));
    // Reuses fgf to show that ToFgf replaces what it held: with every measure no-data, the
    // dimension falls back to XYZ.
    c_WzShpShape::ToFgf(withoutM.get(), fgf);
    EXPECT_EQ(c_Fgf::CoordDim_XYZ, fgf.GetDim()) << type;
  }
}

TEST(c_WzShpShape, MultiPatchPartsBecomeTrianglesAndPolygons)
{
  // A strip of 4 vertices (2 triangles), a fan of 4 (2 triangles), an outer
  // ring with an inner ring, a first ring with a ring after it.
  const double x[] = {0, 1, 0, 1, /*fan*/ 5, 6, 6, 5, /*outer*/ 0, 4, 4, 0, 0,
                      /*inner*/ 1, 1, 2, 1, /*first*/ 10, 11, 11, 10, /*ring*/ 20, 21, 21, 20};
  const double y[] = {0, 0, 1, 1, 5, 5, 6, 6, 0, 0, 4, 4, 0,
                      1, 2, 2, 1, 10, 10, 11, 10, 20, 20, 21, 20};
  double z[25];
  for (int i = 0; i < 25; ++i)
    z[i] = i;
  // The parts start at vertices 0, 4, 8, 13, 17 and 21, so they hold 4, 4, 5, 4, 4 and 4 of the 25
  // vertices.
  const int starts[] = {0, 4, 8, 13, 17, 21};
  const int types[] = {SHPP_TRISTRIP, SHPP_TRIFAN, SHPP_OUTERRING, SHPP_INNERRING,
                       SHPP_FIRSTRING, SHPP_RING};
  // No measures are passed, so the result carries Z only; z[i] = i shows which vertex ends up
  // where.
  t_Shape shape(SHPCreateObject(SHPT_MULTIPATCH, -1, 6, starts, types, 25, x, y, z, nullptr));
  c_Fgf fgf;
  c_WzShpShape::ToFgf(shape.get(), fgf);
  // The strip gives triangles 0-1-2 and 1-2-3 and the fan gives 4-5-6 and 4-6-7. Each triangle and
  // ring is closed by repeating its first vertex, the inner ring joins the outer ring, and the
  // plain ring joins the first ring.
  EXPECT_EQ(
      "MULTIPOLYGON Z (((0.0000 0.0000 0.0000, 1.0000 0.0000 1.0000, 0.0000 1.0000 2.0000, "
      "0.0000 0.0000 0.0000)), ((1.0000 0.0000 1.0000, 0.0000 1.0000 2.0000, 1.0000 1.0000 "
      "3.0000, 1.0000 0.0000 1.0000)), ((5.0000 5.0000 4.0000, 6.0000 5.0000 5.0000, 6.0000 "
      "6.0000 6.0000, 5.0000 5.0000 4.0000)), ((5.0000 5.0000 4.0000, 6.0000 6.0000 6.0000, "
      "5.0000 6.0000 7.0000, 5.0000 5.0000 4.0000)), ((0.0000 0.0000 8.0000, 4.0000 0.0000 "
      "9.0000, 4.0000 4.0000 10.0000, 0.0000 4.0000 11.0000, 0.0000 0.0000 12.0000, 0.0000 "
      "0.0000 8.0000), (1.0000 1.0000 13.0000, 1.0000 2.0000 14.0000, 2.0000 2.0000 15.0000, "
      "1.0000 1.0000 16.0000, 1.0000 1.0000 13.0000)), ((10.0000 10.0000 17.0000, 11.0000 "
      "10.0000 18.0000, 11.0000 11.0000 19.0000, 10.0000 10.0000 20.0000, 10.0000 10.0000 "
      "17.0000), (20.0000 20.0000 21.0000, 21.0000 20.0000 22.0000, 21.0000 21.0000 23.0000, "
      "20.0000 20.0000 24.0000, 20.0000 20.0000 21.0000)))",
      Wkt(fgf));
}

TEST(c_WzShpShape, PolygonMKeepsMeasures)
{
  // The ring closes on its first point, and m gives one measure per vertex.
  const double x[] = {0, 0, 1, 0}, y[] = {0, 1, 1, 0}, m[] = {5, 6, 7, 5};
  const int start = 0;
  t_Shape shape(SHPCreateObject(SHPT_POLYGONM, -1, 1, &start, nullptr, 4, x, y, nullptr, m));
  c_Fgf fgf;
  c_WzShpShape::ToFgf(shape.get(), fgf);
  EXPECT_EQ(c_Fgf::CoordDim_XYM, fgf.GetDim());
}

// Fails the calling test through EXPECT when the text does not parse or does not convert, but
// still returns the shape as it stands.
c_WzShpShape::s_Shape FromWkt(const char* wkt)
{
  c_WzDbGeometry g;
  EXPECT_TRUE(g.ParseFromWkt(wkt)) << wkt;
  c_WzShpShape::s_Shape shape;
  std::string error;
  EXPECT_TRUE(c_WzShpShape::FromFgf(g.GetFgf_data(), g.GetFgf_count(), shape, error)) << wkt;
  return shape;
}

TEST(c_WzShpShape, WritingMakesOuterRingsClockwiseAndHolesCounterClockwise)
{
  // Exterior counter-clockwise, hole clockwise: both are turned.
  c_WzShpShape::s_Shape shape = FromWkt(
      "POLYGON((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 4, 4 4, 4 2, 2 2))");
  ASSERT_EQ(SHPT_POLYGON, shape.m_Type);
  ASSERT_EQ(2u, shape.m_PartStart.size());
  // The first five vertices are the exterior ring; this test takes a sum at or below zero as
  // clockwise.
  EXPECT_LE(c_WzShpShape::RingOrientationSum(shape.m_X.data(), shape.m_Y.data(), 5), 0);
  // The hole's five vertices follow at offset 5, and a positive sum marks them counter-clockwise.
  EXPECT_GT(c_WzShpShape::RingOrientationSum(shape.m_X.data() + 5, shape.m_Y.data() + 5, 5), 0);
  // Read back, the rings make one polygon again.
  SHPObject* object = shape.CreateObject();
  c_Fgf fgf;
  c_WzShpShape::ToFgf(object, fgf);
  SHPDestroyObject(object);
  EXPECT_EQ(c_Fgf::Gtype_Polygon, fgf.GetType());
}

TEST(c_WzShpShape, ShapeTypeFollowsKindAndDimension)
{
  struct
  {
    const char* wkt;
    int type;
    int parts;
  } cases[] = {
      {"POINT(1 2)", SHPT_POINT, 0},
      {"POINT Z(1 2 3)", SHPT_POINTZ, 0},
      {"POINT M(1 2 3)", SHPT_POINTM, 0},
      {"POINT ZM(1 2 3 4)", SHPT_POINTZ, 0},
      {"LINESTRING(0 0, 1 1)", SHPT_ARC, 1},
      {"MULTILINESTRING M((0 0 1, 1 1 2), (2 2 3, 3 3 4))", SHPT_ARCM, 2},
      {"MULTIPOINT Z(0 0 1, 1 1 2)", SHPT_MULTIPOINTZ, 0},
      {"MULTIPOLYGON(((0 0, 0 1, 1 1, 0 0)), ((5 5, 5 6, 6 6, 5 5), (5.2 5.4, 5.4 5.6, 5.2 5.6, "
       "5.2 5.4)))",
       SHPT_POLYGON, 3},
      {"LINESTRING EMPTY", SHPT_NULL, 0},
  };
  for (const auto& c : cases)
  {
    // Multipolygon parts are counted as rings across all polygons: one ring, then an outer ring
    // with a hole, makes 3.
    c_WzShpShape::s_Shape shape = FromWkt(c.wkt);
    EXPECT_EQ(c.type, shape.m_Type) << c.wkt;
    // Points and empty geometries have no parts to count, so only the line and polygon cases check
    // m_PartStart.
    if (c.type != SHPT_NULL && c.parts > 0)
    {
      EXPECT_EQ(static_cast<size_t>(c.parts), shape.m_PartStart.size()) << c.wkt;
    }
  }
}

TEST(c_WzShpShape, RefusesWhatAShapefileCannotHold)
{
  c_WzShpShape::s_Shape shape;
  std::string error;
  c_WzDbGeometry collection;
  ASSERT_TRUE(collection.ParseFromWkt("GEOMETRYCOLLECTION(POINT(1 2), LINESTRING(0 0, 1 1))"));
  EXPECT_FALSE(c_WzShpShape::FromFgf(collection.GetFgf_data(), collection.GetFgf_count(), shape,
                                     error));
  EXPECT_NE(std::string::npos, error.find("collection"));

  // Bytes that are not FGF: a line string claiming more points than it has.
  const int bad[] = {2, 0, 1000, 0};
  error.clear();
  EXPECT_FALSE(c_WzShpShape::FromFgf(reinterpret_cast<const char*>(bad), sizeof(bad), shape,
                                     error));
  EXPECT_FALSE(error.empty());

  // Null bytes give a null shape.
  EXPECT_TRUE(c_WzShpShape::FromFgf(nullptr, 0, shape, error));
  EXPECT_EQ(SHPT_NULL, shape.m_Type);

  // Empty geometries of every kind, an empty collection included, give a
  // null shape too.
  for (const char* wkt : {"GEOMETRYCOLLECTION EMPTY", "MULTIPOLYGON EMPTY", "POLYGON EMPTY",
                          "MULTIPOINT EMPTY", "LINESTRING EMPTY"})
  {
    c_WzDbGeometry empty;
    ASSERT_TRUE(empty.ParseFromWkt(wkt)) << wkt;
    EXPECT_TRUE(c_WzShpShape::FromFgf(empty.GetFgf_data(), empty.GetFgf_count(), shape, error))
        << wkt;
    EXPECT_EQ(SHPT_NULL, shape.m_Type) << wkt;
  }
}

TEST(c_WzShpShape, FitToFileTypeConvertsWhatFitsAndRefusesTheRest)
{
  struct
  {
    const char* wkt;
    int fileType;
    bool fits;
  } cases[] = {
      {"POINT(1 2)", SHPT_MULTIPOINT, true},
      {"MULTIPOINT(1 2)", SHPT_POINT, true},
      {"MULTIPOINT(1 2, 3 4)", SHPT_POINT, false},
      {"LINESTRING(0 0, 1 1)", SHPT_POLYGON, false},
      {"POLYGON((0 0, 0 1, 1 1, 0 0))", SHPT_ARC, false},
      {"POINT Z(1 2 3)", SHPT_POINT, true},
      {"POINT(1 2)", SHPT_POINTZ, true},
      {"POINT(1 2)", SHPT_MULTIPATCH, false},
  };
  for (const auto& c : cases)
  {
    c_WzShpShape::s_Shape shape = FromWkt(c.wkt);
    std::string error;
    // On success FitToFileType changes the shape in place to the file's type: a point becomes a
    // one-point multipoint, a one-point multipoint becomes a point, and Z is dropped or added. A
    // two-point multipoint, a line for a polygon file, a polygon for a line file and a point for a
    // multipatch file fail with a message.
    EXPECT_EQ(c.fits, c_WzShpShape::FitToFileType(shape, c.fileType, error)) << c.wkt;
    if (c.fits)
    {
      EXPECT_EQ(c.fileType, shape.m_Type) << c.wkt;
    }
    else
    {
      EXPECT_FALSE(error.empty()) << c.wkt;
    }
  }
}
}  // namespace
