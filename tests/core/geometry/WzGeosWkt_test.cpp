// The library's WKT writer over GEOS geometries against GEOS's own writer:
// the same text for every geometry, in the C locale where GEOS's numbers are
// right.
#include <wzdb/geometry/c_Fgf.h>

#include "internal/WzGeosContext.h"
#include "internal/WzGeosFgf.h"
#include "internal/WzGeosWkt.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
// Random WKT texts of every kind, dimension and nesting, with empty parts,
// closed and unclosed rings, and ordinates that round in interesting ways.
class c_WktMaker
{
public:
  explicit c_WktMaker(unsigned seed) : m_Random(seed) {}

  std::string Geometry(int depth)
  {
    static const char* kKinds[] = {"POINT",           "LINESTRING",   "POLYGON",
                                   "MULTIPOINT",      "MULTILINESTRING", "MULTIPOLYGON",
                                   "GEOMETRYCOLLECTION"};
    static const char* kTags[] = {"", " Z", " M", " ZM"};
    const int kind = Pick(depth >= 2 ? 6 : 7);
    const int tag = Pick(4);
    m_Ordinates = (tag == 0 ? 2 : tag == 3 ? 4 : 3);
    std::string text = std::string(kKinds[kind]) + kTags[tag] + " ";
    if (Pick(8) == 0)
      return text + "EMPTY";
    switch (kind)
    {
      case 0:
        return text + "(" + Position() + ")";
      case 1:
        return text + Line(2);
      case 2:
        return text + Polygon();
      case 3:
        return text + List([this] { return Pick(6) == 0 ? std::string("EMPTY") : "(" + Position() + ")"; });
      case 4:
        return text + List([this] { return Line(2); });
      case 5:
        return text + List([this] { return Polygon(); });
      default:
      {
        // Members carry their own tags and dimensions.
        const int ordinates = m_Ordinates;
        std::string list = "(";
        const int n = 1 + Pick(3);
        for (int i = 0; i < n; ++i)
          list += (i ? ", " : "") + Geometry(depth + 1);
        m_Ordinates = ordinates;
        return text + list + ")";
      }
    }
  }

private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }

  std::string Number()
  {
    static const char* kNumbers[] = {"0",       "-0",         "1",          "-1.5",
                                     "0.00005", "0.00015",    "12345.67895", "2.675",
                                     "1e-5",    "1e20",       "-3.14159265358979", "99999.99995",
                                     "0.1",     "123456789.123456789", "7", "-250.125"};
    return kNumbers[Pick(16)];
  }

  // One position; Z and M (when present) may be NaN or infinite.
  std::string Position()
  {
    std::string p = Number() + " " + Number();
    for (int i = 2; i < m_Ordinates; ++i)
    {
      const int special = Pick(10);
      p += " " + (special == 0 ? std::string("nan") : special == 1 ? std::string("-inf")
                                                                    : Number());
    }
    return p;
  }

  std::string Line(int minimum)
  {
    if (Pick(10) == 0)
      return "EMPTY";
    const int n = minimum + Pick(4);
    std::string text = "(";
    for (int i = 0; i < n; ++i)
      text += (i ? ", " : "") + Position();
    return text + ")";
  }

  std::string Ring()
  {
    if (Pick(12) == 0)
      return "EMPTY";
    const int n = 3 + Pick(4);
    std::string first = Position();
    std::string text = "(" + first;
    for (int i = 1; i < n; ++i)
      text += ", " + Position();
    // Now and then left open: GEOS refuses such a ring and nothing is written.
    return text + ", " + (Pick(15) == 0 ? Position() : first) + ")";
  }

  std::string Polygon()
  {
    if (Pick(10) == 0)
      return "EMPTY";
    const int rings = 1 + Pick(3);
    std::string text = "(";
    for (int i = 0; i < rings; ++i)
      text += (i ? ", " : "") + Ring();
    return text + ")";
  }

  template <typename t_Member>
  std::string List(t_Member member)
  {
    const int n = 1 + Pick(3);
    std::string text = "(";
    for (int i = 0; i < n; ++i)
      text += (i ? ", " : "") + member();
    return text + ")";
  }

  std::mt19937 m_Random;
  int m_Ordinates = 2;
};

// GEOS's own text of the geometry, or "" when it writes none.
std::string GeosText(GEOSContextHandle_t ctx, const GEOSGeometry* g, int precision)
{
  c_GeosWktWriter writer(ctx, GEOSWKTWriter_create_r(ctx));
  GEOSWKTWriter_setRoundingPrecision_r(ctx, writer.get(), precision);
  GEOSWKTWriter_setOutputDimension_r(ctx, writer.get(), 3);
  char* text = GEOSWKTWriter_write_r(ctx, writer.get(), g);
  std::string result = text ? text : "";
  GEOSFree_r(ctx, text);
  return result;
}
}  // namespace

TEST(WzGeosWriteWkt, WritesWhatGeosWrites)
{
  GEOSContextHandle_t ctx = WzGeosContext();
  c_WktMaker maker(2024);
  int compared = 0;
  for (int i = 0; i < 4000; ++i)
  {
    const std::string wkt = maker.Geometry(0);
    c_Fgf fgf;
    if (!fgf.ParseFromWkt(wkt.c_str()))
      continue;
    c_GeosGeometry g(ctx, WzFgfToGeos(ctx, fgf.GetFgf_data(), fgf.GetFgf_count(), e_GeosForText));
    if (!g)
      continue;
    for (int precision : {4, 0, -1, 9})
    {
      std::string mine;
      ASSERT_TRUE(WzGeosWriteWkt(ctx, g.get(), precision, mine)) << wkt;
      ASSERT_EQ(GeosText(ctx, g.get(), precision), mine) << wkt << " precision " << precision;
    }
    ++compared;
  }
  // Most texts make geometries GEOS accepts.
  EXPECT_GT(compared, 2000);
}

TEST(WzGeosWriteWkt, AppendsToItsOutput)
{
  GEOSContextHandle_t ctx = WzGeosContext();
  std::string out = "geometry: ";
  EXPECT_FALSE(WzGeosWriteWkt(ctx, nullptr, 4, out));
  c_Fgf fgf;
  // A Z that is not a number is written as 0 where the geometry has Z.
  ASSERT_TRUE(fgf.ParseFromWkt("LINESTRING Z (3 4 5, 1.5 -2 nan)"));
  c_GeosGeometry g(ctx, WzFgfToGeos(ctx, fgf.GetFgf_data(), fgf.GetFgf_count(), e_GeosForText));
  ASSERT_TRUE(WzGeosWriteWkt(ctx, g.get(), 2, out));
  EXPECT_EQ("geometry: LINESTRING Z (3.00 4.00 5.00, 1.50 -2.00 0.00)", out);
}
