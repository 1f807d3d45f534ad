// The geometry value, its prepared form and the GEOS services on raw FGF.
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/geometry/c_Wkb.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "fgf_samples.h"
#include "internal/WzGeosContext.h"
#include "internal/WzGeosFgf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Parses WKT into a fresh value. If parsing fails it records a test failure naming the text, and
// it returns the value either way.
c_WzDbGeometry Wkt(const char* text)
{
  c_WzDbGeometry g;
  EXPECT_TRUE(g.ParseFromWkt(text)) << text;
  return g;
}

// The value's text as a std::string. Later tests expect it to be empty for a null or unreadable
// value.
std::string Text(const c_WzDbGeometry& g)
{
  std::string s;
  g.GetText(s);
  return s;
}

// What GEOS itself writes for a WKT text at `precision` decimals (Z kept).
std::string GeosText(const char* wkt, int precision)
{
  // Builds the reference text entirely through GEOS: its own WKT reader, then its own writer. The
  // output dimension is set to 3, so Z survives and can be compared with the library's text.
  GEOSContextHandle_t h = WzGeosContext();
  c_GeosWktReader reader(h, GEOSWKTReader_create_r(h));
  c_GeosGeometry g(h, GEOSWKTReader_read_r(h, reader.get(), wkt));
  c_GeosWktWriter writer(h, GEOSWKTWriter_create_r(h));
  GEOSWKTWriter_setRoundingPrecision_r(h, writer.get(), precision);
  GEOSWKTWriter_setOutputDimension_r(h, writer.get(), 3);
  // A null text from the writer becomes the empty string. The GEOS-allocated text is freed with
  // GEOSFree_r only after it has been copied.
  char* text = GEOSWKTWriter_write_r(h, writer.get(), g.get());
  std::string out = text ? text : "";
  GEOSFree_r(h, text);
  return out;
}
}  // namespace

TEST(c_WzDbGeometry, TextIsGeosWktAtFourDecimals)
{
  // The cases include EMPTY members inside collections and a lone POINT EMPTY. The library's text
  // must match GEOS even where positions are absent.
  const char* cases[] = {
      "POINT (1.23456 2)",
      "POINT Z (1.23456 2 3.33333)",
      "LINESTRING (0 0, 1.000049 2, 3 4)",
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1))",
      "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))",
      "GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0, 1 1))",
      "MULTILINESTRING ((0 0, 2 2), EMPTY)",
      "MULTILINESTRING Z ((0 0 1, 2 2 1), EMPTY)",
      "GEOMETRYCOLLECTION (POINT EMPTY, LINESTRING EMPTY, POLYGON EMPTY, POINT (1 1))",
      "POINT EMPTY",
  };
  for (const char* wkt : cases)
    EXPECT_EQ(GeosText(wkt, 4), Text(Wkt(wkt))) << wkt;
  // Four fixed decimals: 1.23456 rounds to 1.2346, and 2 is written as 2.0000 rather than 2.
  EXPECT_EQ("POINT (1.2346 2.0000)", Text(Wkt("POINT (1.23456 2)")));

  c_WzDbGeometry null;
  // A null value writes the empty text, replacing "old" rather than leaving it in place.
  std::string s = "old";
  null.GetText(s);
  EXPECT_EQ("", s);
  std::wstring w;
  Wkt("POINT (1 2)").GetText(w);
  EXPECT_EQ(L"POINT (1.0000 2.0000)", w);

  c_WzDbGeometry p = Wkt("POINT (1.23456 2)");
  // The third argument of AsText is the decimal count. A 2D point needs 4 bytes of type, 4 of dim
  // and 16 of X and Y, so 20 bytes is too short and must give null.
  EXPECT_EQ(nullptr, c_FgfRead::AsText(p.GetFgf_data(), 20, 1));  // cut short
  char* text = c_FgfRead::AsText(p.GetFgf_data(), p.GetFgf_count(), 1);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("POINT (1.2 2.0)", text);
  // The text from AsText belongs to the caller and is released with std::free.
  std::free(text);
  EXPECT_EQ(nullptr, c_FgfRead::AsText(nullptr, 0, 2));
}

TEST(c_WzDbGeometry, WktParsingKeepsThePreviousValueOnFailure)
{
  c_WzDbGeometry g = Wkt("POINT (1 2)");
  // The copy is taken before the failing parses, so the equality check below proves that neither
  // failure changed the value.
  c_WzDbGeometry before(g);
  EXPECT_FALSE(g.ParseFromWkt("POINT (1"));
  EXPECT_FALSE(g.ParseFromWkt(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(g == before);
  EXPECT_TRUE(g.ParseFromWkt(L"LINESTRING (0 0, 1 1)"));
  EXPECT_TRUE(g.IsLine());
  // CreateFromWkt answers null for unparsable text. CreateCopy of a null pointer answers null as
  // well.
  EXPECT_EQ(nullptr, c_WzDbGeometry::CreateFromWkt("NOT WKT"));
  std::unique_ptr<c_WzDbGeometry> created(c_WzDbGeometry::CreateFromWkt(L"POINT (3 4)"));
  ASSERT_NE(nullptr, created);
  EXPECT_TRUE(created->IsPoint());
  std::unique_ptr<c_WzDbGeometry> copy(c_WzDbGeometry::CreateCopy(created.get()));
  EXPECT_TRUE(copy->IsEqual_MemCompare(created.get()));
  EXPECT_EQ(nullptr, c_WzDbGeometry::CreateCopy(nullptr));
}

TEST(c_WzDbGeometry, StateAndEquality)
{
  c_WzDbGeometry g;
  EXPECT_FALSE(g.IsSet());
  EXPECT_TRUE(g.IsNull());
  // Byte comparison against a null pointer is false, even though this value is itself null.
  EXPECT_FALSE(g.IsEqual_MemCompare(nullptr));
  g = Wkt("POINT M (1 2 3)");
  EXPECT_TRUE(g.IsSet());
  c_WzDbGeometry close = Wkt("POINT M (1 2 3.1)");
  // The points differ only in M, by 0.1, so the third tolerance decides: 0.5 accepts and 0.05
  // refuses. The byte comparison and == still see different bytes.
  EXPECT_TRUE(g.IsEqual(&close, 0.001, 0.001, 0.5));
  EXPECT_FALSE(g.IsEqual(&close, 0.001, 0.001, 0.05));
  EXPECT_FALSE(g.IsEqual_MemCompare(&close));
  EXPECT_FALSE(g == close);
  EXPECT_FALSE(g.IsEqual(nullptr, 1, 1, 1));
  c_WzDbGeometry line = Wkt("LINESTRING (0 0, 1 1)");
  // A point never equals a line, however large the tolerances.
  EXPECT_FALSE(g.IsEqual(&line, 10, 10, 10));
  g.SetNull();
  EXPECT_FALSE(g.IsSet());
  // Detach hands the FGF block to the caller, who frees it with std::free, and leaves the value
  // null.
  char* block = line.Detach();
  std::free(block);
  EXPECT_TRUE(line.IsNull());
}

TEST(c_WzDbGeometry, Measures)
{
  double v = 0, x = 0, y = 0;
  // A 4-by-4 square. GetLength of a polygon gives its perimeter, so both area and length are 16.
  c_WzDbGeometry square = Wkt("POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0))");
  ASSERT_TRUE(square.GetArea(v));
  EXPECT_DOUBLE_EQ(16, v);
  ASSERT_TRUE(square.GetLength(v));
  EXPECT_DOUBLE_EQ(16, v);
  ASSERT_TRUE(square.GetPointOnSurface(x, y));
  EXPECT_TRUE(x > 0 && x < 4 && y > 0 && y < 4);
  c_WzDbEnvelope env;
  ASSERT_TRUE(square.GetEnvelope(env));
  EXPECT_EQ(c_WzDbEnvelope(0, 0, 4, 4), env);
  // The pointer form of GetEnvelope takes its arguments in the order minX, maxX, minY, maxY.
  double minX = -1, maxX = -1, minY = -1, maxY = -1;
  square.GetEnvelope(&minX, &maxX, &minY, &maxY);
  EXPECT_EQ(4, maxX);
  EXPECT_EQ(0, minY);

  // A 3-4-5 triangle. The length is 5 from X and Y alone; if the Z values 5 and 9 counted, it
  // would be sqrt(41).
  c_WzDbGeometry line = Wkt("LINESTRING Z (0 0 5, 3 4 9)");
  ASSERT_TRUE(line.GetLength(v));
  EXPECT_DOUBLE_EQ(5, v);
  c_WzDbGeometry null;
  EXPECT_FALSE(null.GetArea(v));
  EXPECT_FALSE(null.GetLength(v));
  EXPECT_FALSE(null.GetPointOnSurface(x, y));

  c_Fgf centroid;
  ASSERT_TRUE(c_FgfRead::GetCentroid(square.GetFgf_data(), square.GetFgf_count(), centroid));
  ASSERT_TRUE(centroid.GetSimpleGeom_FirstPoint(x, y));
  EXPECT_DOUBLE_EQ(2, x);
  EXPECT_DOUBLE_EQ(2, y);
  ASSERT_TRUE(c_FgfRead::GetArea(square.GetFgf_data(), square.GetFgf_count(), v));
  EXPECT_DOUBLE_EQ(16, v);
  // Only the value 1 is checked for this square.
  EXPECT_EQ(1, square.TestGeosSpeed());
}

TEST(c_WzDbGeometry, PredicatesLookIntoCollections)
{
  struct
  {
    const char* a;
    const char* b;
    bool intersects;
    // touches is checked through c_FgfRead::Touches only. Both the value's Intersect and the
    // raw-FGF Intersects are checked against intersects.
    bool touches;
  } cases[] = {
      {"POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))", "POLYGON ((1 1, 3 1, 3 3, 1 3, 1 1))", true, false},
      {"POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))", "POLYGON ((2 0, 3 0, 3 2, 2 2, 2 0))", true, true},
      {"POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))", "POINT (5 5)", false, false},
      // A collection answers through its members, on either side and with a
      // single member too.
      {"POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))",
       "GEOMETRYCOLLECTION (POLYGON ((1 1, 3 1, 3 3, 1 3, 1 1)))", true, false},
      {"GEOMETRYCOLLECTION (POLYGON ((1 1, 3 1, 3 3, 1 3, 1 1)))",
       "POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))", true, false},
      {"GEOMETRYCOLLECTION (POINT (9 9), GEOMETRYCOLLECTION (POINT (1 1)))",
       "POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))", true, false},
      {"GEOMETRYCOLLECTION EMPTY", "POINT (1 1)", false, false},
      {"POINT (1 1)", "GEOMETRYCOLLECTION EMPTY", false, false},
      {"MULTIPOINT ((9 9), (2 2))", "POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))", true, true},
  };
  for (const auto& c : cases)
  {
    c_WzDbGeometry a = Wkt(c.a), b = Wkt(c.b);
    EXPECT_EQ(c.intersects, a.Intersect(b)) << c.a << " / " << c.b;
    EXPECT_EQ(c.intersects, c_FgfRead::Intersects(a.GetFgf_data(), a.GetFgf_count(),
                                                  b.GetFgf_data(), b.GetFgf_count()))
        << c.a << " / " << c.b;
    EXPECT_EQ(c.touches, c_FgfRead::Touches(a.GetFgf_data(), a.GetFgf_count(), b.GetFgf_data(),
                                            b.GetFgf_count()))
        << c.a << " / " << c.b;
  }
  // A null value intersects nothing, on either side of the call.
  c_WzDbGeometry null, p = Wkt("POINT (1 1)");
  EXPECT_FALSE(null.Intersect(p));
  EXPECT_FALSE(p.Intersect(null));
}

TEST(c_WzDbGeometry, IntersectionAndBuffer)
{
  c_WzDbGeometry a = Wkt("POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))");
  c_WzDbGeometry b = Wkt("POLYGON ((1 1, 3 1, 3 3, 1 3, 1 1))");
  c_WzDbGeometry far = Wkt("POLYGON ((10 10, 11 10, 11 11, 10 11, 10 10))");
  c_WzDbGeometry result;
  double area = 0;
  // The two squares overlap in the unit square from (1,1) to (2,2), so the area is 1.
  ASSERT_TRUE(a.Intersection(b, result));
  ASSERT_TRUE(result.GetArea(area));
  EXPECT_DOUBLE_EQ(1, area);
  // Disjoint: GEOS answers with an empty geometry, which becomes null.
  ASSERT_TRUE(a.Intersection(far, result));
  EXPECT_TRUE(result.IsNull());
  c_WzDbGeometry null;
  // Intersecting with a null value answers false and leaves the result null.
  EXPECT_FALSE(a.Intersection(null, result));
  EXPECT_TRUE(result.IsNull());

  c_WzDbGeometry point = Wkt("POINT (0 0)");
  ASSERT_TRUE(point.Buffer(1, result));
  ASSERT_TRUE(result.GetArea(area));
  // 32 segments: the area of the inscribed 32-gon.
  EXPECT_NEAR(16 * std::sin(2 * M_PI / 32), area, 1e-9);

  c_Fgf copy;
  // A zero-distance buffer gives back FGF equal to the square itself.
  ASSERT_TRUE(c_FgfRead::Buffer(a.GetFgf_data(), a.GetFgf_count(), 0.0, copy));
  EXPECT_TRUE(copy == a.GetFgf());
  // Buffering a null value fails.
  EXPECT_FALSE(c_FgfRead::Buffer(null.GetFgf_data(), null.GetFgf_count(), 1.0, copy));
  c_Fgf grown;
  ASSERT_TRUE(c_FgfRead::Buffer(a.GetFgf_data(), a.GetFgf_count(), 1.0, grown));
  EXPECT_TRUE(grown.IsPolygon());
  c_Fgf inter;
  ASSERT_TRUE(c_FgfRead::Intersection(a.GetFgf_data(), a.GetFgf_count(), far.GetFgf_data(),
                                      far.GetFgf_count(), inter));
  // The raw-FGF path turns a disjoint intersection into a null result too.
  EXPECT_TRUE(inter.IsNull());
}

TEST(c_WzDbGeometry, UnreadableBytesAnswerFalse)
{
  c_WzDbGeometry line = Wkt("LINESTRING (0 0, 1 1, 2 0)");
  double v;
  // Every truncation of the bytes is refused without reading past them.
  for (int len = 0; len < line.GetFgf_count(); ++len)
  {
    // Each prefix, from length 0 up to one byte short of the whole, is copied on its own so the
    // value holds exactly len bytes.
    std::vector<char> bytes(line.GetFgf_data(), line.GetFgf_data() + len);
    c_WzDbGeometry cut;
    cut.SetFgf(bytes.data(), len);
    EXPECT_FALSE(cut.GetLength(v)) << len;
    EXPECT_FALSE(cut.Intersect(line)) << len;
    // An unreadable value writes the empty text.
    EXPECT_EQ("", Text(cut)) << len;
  }
  // Shapes GEOS refuses: a line of one position, an unclosed ring.
  c_Fgf one;
  c_FgfBuilder b(&one);
  // A line of a single position, which GEOS refuses.
  b.SetPolyline(0, 1);
  b.AppendPointXY(1, 1);
  c_WzDbGeometry g;
  g.SetFgf(one);
  EXPECT_FALSE(g.GetLength(v));
  c_Fgf open;
  c_FgfBuilder ob(&open);
  ob.SetPolygon(0, 1);
  // A ring of three positions whose last position differs from its first, so the ring is not
  // closed.
  ob.AppendLinearRing(3);
  ob.AppendPointXY(0, 0);
  ob.AppendPointXY(1, 0);
  ob.AppendPointXY(1, 1);
  g.SetFgf(open);
  EXPECT_FALSE(g.GetArea(v));
  // Preparing a value that GEOS cannot read fails and leaves nothing prepared.
  c_WzDbGeometry_Prepared prepared;
  EXPECT_FALSE(prepared.Prepare(g));
  EXPECT_FALSE(prepared.IsPrepared());

  // Infinite or NaN X/Y are not handed to GEOS (its overlay code crashes on
  // them); only the point whose X and Y are both NaN stands for POINT EMPTY.
  c_WzDbGeometry square = Wkt("POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0))"), result;
  for (double bad : {INFINITY, -INFINITY, NAN})
  {
    c_Fgf p;
    // X is infinite or NaN while Y is 1, so this is not the both-NaN empty point and must be
    // refused.
    c_FgfBuilder(&p).SetPointXY(bad, 1);
    g.SetFgf(p);
    EXPECT_FALSE(g.Intersection(square, result));
    EXPECT_FALSE(g.Intersect(square));
    EXPECT_EQ("", Text(g));
  }
  // Empty members of collections are left out of the operations.
  c_WzDbGeometry lines = Wkt("MULTILINESTRING ((0 0, 2 2), EMPTY)");
  double x = 0, y = 0, length = 0;
  // The EMPTY member is skipped. The point found lies on the diagonal from (0,0) to (2,2), so x
  // equals y, and the length is sqrt(8).
  ASSERT_TRUE(lines.GetPointOnSurface(x, y));
  EXPECT_DOUBLE_EQ(x, y);
  ASSERT_TRUE(lines.GetLength(length));
  EXPECT_DOUBLE_EQ(std::sqrt(8.0), length);

  c_Fgf empty;
  // Both X and Y are NaN: this is the empty point. It is written as POINT EMPTY and intersects
  // nothing.
  c_FgfBuilder(&empty).SetPointXY(NAN, NAN);
  g.SetFgf(empty);
  EXPECT_EQ("POINT EMPTY", Text(g));
  EXPECT_FALSE(g.Intersect(square));
}

TEST(c_WzDbGeometry, DirectConversionMatchesGeosWkbReading)
{
  // Two routes to a GEOS geometry are compared for each sample kind 1 to 7 and dim 0 to 3: reading
  // the library's EWKB with GEOS, and converting the FGF directly.
  GEOSContextHandle_t h = WzGeosContext();
  c_GeosWkbReader reader(h, GEOSWKBReader_create_r(h));
  for (int kind = 1; kind <= 7; ++kind)
    for (int dim = 0; dim <= 3; ++dim)
    {
      c_Fgf fgf = fgftest::MakeSample(kind, dim);
      for (bool keepZ : {false, true})
      {
        c_Wkb wkb;
        // GetEwkb keeps Z and GetEwkb2D drops it. They are paired with e_GeosForText and
        // e_GeosForOperations, so the two routes should give the same coordinate dimension.
        ASSERT_TRUE(keepZ ? c_FgfRead::GetEwkb(fgf.GetFgf_data(), fgf.GetFgf_count(), &wkb)
                          : c_FgfRead::GetEwkb2D(fgf.GetFgf_data(), fgf.GetFgf_count(), &wkb));
        c_GeosGeometry viaWkb(h, GEOSWKBReader_read_r(h, reader.get(), wkb.GetWkb_data(),
                                                      wkb.GetWkb_count()));
        c_GeosGeometry direct(h, WzFgfToGeos(h, fgf.GetFgf_data(), fgf.GetFgf_count(),
                                                   keepZ ? e_GeosForText : e_GeosForOperations));
        ASSERT_TRUE(viaWkb && direct) << kind << "/" << dim;
        EXPECT_EQ(GEOSGeom_getCoordinateDimension_r(h, viaWkb.get()),
                  GEOSGeom_getCoordinateDimension_r(h, direct.get()))
            << kind << "/" << dim << "/" << keepZ;
        // With tolerance 0, GEOSEqualsExact_r answers 1 only for the same structure with the same
        // coordinates.
        EXPECT_EQ(1, GEOSEqualsExact_r(h, viaWkb.get(), direct.get(), 0)) << kind << "/" << dim;
      }
    }
}

TEST(c_WzDbGeometry_Prepared, AgreesWithThePlainPredicate)
{
  c_WzDbGeometry polygon = Wkt("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (4 4, 6 4, 6 6, 4 6, 4 4))");
  c_WzDbGeometry collection =
      Wkt("GEOMETRYCOLLECTION (POLYGON ((0 0, 3 0, 3 3, 0 3, 0 0)), "
          "GEOMETRYCOLLECTION (LINESTRING (5 5, 9 9)), POINT (8 1))");
  // A fixed seed keeps the points repeatable. Coordinates from -2 to 12 reach outside the filters'
  // 0 to 10 extent and into the polygon's hole.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coord(-2, 12);
  for (const c_WzDbGeometry* filter : {&polygon, &collection})
  {
    c_WzDbGeometry_Prepared prepared;
    ASSERT_TRUE(prepared.Prepare(*filter));
    EXPECT_TRUE(prepared.IsPrepared());
    int hits = 0;
    for (int i = 0; i < 500; ++i)
    {
      c_Fgf p;
      c_FgfBuilder(&p).SetPointXY(coord(random), coord(random));
      c_WzDbGeometry point;
      point.SetFgf(p);
      // The plain predicate is the reference, and both prepared entry points must match it.
      bool expected = filter->Intersect(point);
      hits += expected;
      EXPECT_EQ(expected, prepared.Intersect(point));
      EXPECT_EQ(expected, prepared.Intersect(p.GetFgf_data(), p.GetFgf_count()));
    }
    // At least one hit is required, so the check cannot pass with every answer false.
    EXPECT_GT(hits, 0);
    prepared.Clear();
    EXPECT_FALSE(prepared.IsPrepared());
    // After Clear, Intersect answers false, even for the polygon that was prepared.
    EXPECT_FALSE(prepared.Intersect(polygon));
  }
  c_WzDbGeometry_Prepared prepared;
  // Preparing a null value fails, and the unprepared object intersects nothing.
  EXPECT_FALSE(prepared.Prepare(c_WzDbGeometry()));
  EXPECT_FALSE(prepared.Intersect(polygon));
}

TEST(c_WzDbGeometry_Prepared, ThreadsWorkOnTheirOwnGeometries)
{
  // Each thread prepares its own filter and intersects its own geometries;
  // the answers must equal those computed on one thread.
  const int kThreads = 4;
  std::vector<c_WzDbGeometry> filters;
  std::vector<std::vector<bool>> expected(kThreads);
  // One filter per thread, so threads never share a geometry value.
  for (int t = 0; t < kThreads; ++t)
    filters.push_back(Wkt("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))"));
  auto work = [&](int t, std::vector<bool>& out) {
    c_WzDbGeometry_Prepared prepared;
    prepared.Prepare(filters[t]);
    for (int i = 0; i < 200; ++i)
    {
      c_WzDbGeometry a, inter;
      c_Fgf p;
      // x and y run from -5 to 14 and shift with t, so the squares fall inside, across and outside
      // the filter.
      double x = (i * 7 + t) % 20 - 5, y = (i * 3 + t) % 20 - 5;
      c_FgfBuilder b(&p);
      b.SetPolygon(0, 1);
      fgftest::AppendRing(b, 0, x, y, 2);
      a.SetFgf(p);
      double area = 0;
      bool hit = filters[t].Intersection(a, inter) && inter.GetArea(area) && area > 0;
      // Each round records two answers: whether the prepared and plain intersects both hold, and
      // whether the intersection has positive area.
      out.push_back(prepared.Intersect(a) && a.Intersect(filters[t]));
      out.push_back(hit);
    }
  };
  // The expected answers come from running the same work on this thread first. The concurrent runs
  // below must reproduce them exactly.
  for (int t = 0; t < kThreads; ++t)
    work(t, expected[t]);
  std::vector<std::vector<bool>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back(work, t, std::ref(got[t]));
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(expected[t], got[t]) << t;
}
