// The intersect-filter reader over shapefile selects of the shared real-data
// corpus gives exactly the rows of the shapefile statement's own intersect
// filter, for filters of several kinds laid over each set's extent.
#include <wzdb/exchange/c_WzDbReader_Intersect.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/platform/WzNumberText.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include "exchange_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Bounding box of every shape seen so far; `set` stays false until the first envelope arrives, so
// the zero defaults never take part in the min and max.
struct s_Extent
{
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool set = false;
};

// Every coordinate written into filter WKT goes through this one formatter.
std::string N(double v)
{
  return WzNumberText::FormatDouble(v);
}

// Writes a closed five-point ring: for x0 < x1 and y0 < y1 it runs counter-clockwise from the
// lower left corner and repeats that corner at the end.
std::string Box(double x0, double y0, double x1, double y1)
{
  return "POLYGON ((" + N(x0) + " " + N(y0) + ", " + N(x1) + " " + N(y0) + ", " + N(x1) + " " +
         N(y1) + ", " + N(x0) + " " + N(y1) + ", " + N(x0) + " " + N(y0) + "))";
}

// Filters of every kind the statement treats differently: axis-aligned boxes
// (its box shortcut), other polygons, a line, a point, a collection.
std::vector<std::string> Filters(const s_Extent& e)
{
  // For an extent of x 0..10 and y 0..20: w = 10, h = 20, and the centre is (5, 10).
  const double w = e.maxX - e.minX, h = e.maxY - e.minY;
  const double cx = e.minX + w / 2, cy = e.minY + h / 2;
  c_WzDbGeometry center, circle;
  center.GetFgf().ParseFromWkt(("POINT (" + N(cx) + " " + N(cy) + ")").c_str());
  // With w = 10 and h = 20 the radius is 30 / 8 = 3.75; the 1e-9 keeps the radius above zero when
  // the extent shrinks to one point (w = h = 0).
  center.Buffer((w + h) / 8 + 1e-9, circle);
  std::string circleWkt;
  circle.GetText_Exact(circleWkt);
  // In order: the middle half of the extent, a box one unit wider on every side, a triangle from
  // the bottom edge up to the top centre, the circle, a diagonal from top left to bottom right,
  // the lower left corner point, and two boxes a fifth of the size in opposite corners.
  return {
      Box(e.minX + w / 4, e.minY + h / 4, e.minX + 3 * w / 4, e.minY + 3 * h / 4),
      Box(e.minX - 1, e.minY - 1, e.maxX + 1, e.maxY + 1),
      "POLYGON ((" + N(e.minX) + " " + N(e.minY) + ", " + N(e.maxX) + " " + N(e.minY) + ", " +
          N(cx) + " " + N(e.maxY) + ", " + N(e.minX) + " " + N(e.minY) + "))",
      circleWkt,
      "LINESTRING (" + N(e.minX) + " " + N(e.maxY) + ", " + N(e.maxX) + " " + N(e.minY) + ")",
      "POINT (" + N(e.minX) + " " + N(e.minY) + ")",
      "GEOMETRYCOLLECTION (" + Box(e.minX, e.minY, e.minX + w / 5, e.minY + h / 5) + ", " +
          Box(e.maxX - w / 5, e.maxY - h / 5, e.maxX, e.maxY) + ")",
  };
}

class c_IntersectShp : public ::testing::TestWithParam<std::string>
{
protected:
  // The parameter is a shapefile set's path relative to the corpus root.
  std::string Path() const { return xtest::CorpusRoot() + "/" + GetParam(); }
};

// Consumes the reader from its current position; column 0 must read as an integer ID.
std::vector<long long> Ids(const c_WzDbReader& reader)
{
  std::vector<long long> ids;
  while (reader.ReadNext())
    ids.push_back(reader.GetInt64(0));
  return ids;
}

TEST_P(c_IntersectShp, GivesTheRowsOfTheStatementsOwnFilter)
{
  // A set the provider cannot open is skipped rather than failed.
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(Path().c_str(), true, nullptr));
  if (!conn.f())
    GTEST_SKIP() << "the shapefile provider does not open " << GetParam();
  c_WzDbStatementScope all(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(all->Prepare());
  const int geometryColumn = all->GetPropertyIndex("GEOMETRY");
  if (geometryColumn < 0)
    GTEST_SKIP() << GetParam() << " has no geometry column";
  s_Extent extent;
  // Rows whose geometry is null or has no set envelope add nothing to the extent.
  if (all->Execute() == e_Row)
    while (all->ReadNext())
    {
      const c_WzDbGeometry* g = all->GetGeometry(geometryColumn);
      c_WzDbEnvelope box;
      if (!g || !g->GetEnvelope(box) || !box.IsSet())
        continue;
      double x0, x1, y0, y1;
      g->GetEnvelope(&x0, &x1, &y0, &y1);
      if (!extent.set)
        extent = {x0, x1, y0, y1, true};
      extent.minX = std::min(extent.minX, x0);
      extent.maxX = std::max(extent.maxX, x1);
      extent.minY = std::min(extent.minY, y0);
      extent.maxY = std::max(extent.maxY, y1);
    }
  // With no shape at all, the unit square stands in, so every filter still has a nonzero size.
  if (!extent.set)
    extent = {0, 1, 0, 1, true};

  for (const std::string& wkt : Filters(extent))
  {
    c_WzDbGeometry filter;
    ASSERT_TRUE(filter.GetFgf().ParseFromWkt(wkt.c_str())) << wkt;

    c_WzDbStatementScope filtered(conn->CreateStatement_Select(nullptr));
    // The expected rows come from the statement's own intersect filter on the same column name.
    filtered->SetFilter_Intersect(&filter, "GEOMETRY");
    ASSERT_TRUE(filtered->Prepare());
    std::vector<long long> expected;
    if (filtered->Execute() == e_Row)
      expected = Ids(*filtered.f());

    // The statement passes rows without a shape; so does the wrapper when
    // asked to.
    c_WzDbStatementScope plain(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(plain->Prepare());
    std::vector<long long> wrapped;
    if (plain->Execute() == e_Row)
    {
      // The wrapper filters an unfiltered select at the column index found above; the comparison
      // below checks both the IDs and their order.
      c_WzDbReader_Intersect wrapper(plain.f(), geometryColumn, filter.GetFgf());
      wrapper.SetReturnNullGeom(true);
      wrapped = Ids(wrapper);
    }
    // Only the first 200 characters of the filter are shown, because the buffered circle's WKT can
    // be long.
    EXPECT_EQ(expected, wrapped) << GetParam() << " " << wkt.substr(0, 200);
  }
}

// Each corpus set becomes its own test case, named through TestNameOf.
INSTANTIATE_TEST_SUITE_P(Corpus, c_IntersectShp, ::testing::ValuesIn(xtest::AllShapefileSets()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return xtest::TestNameOf(info.param);
                         });
// Lets the suite build and pass when the corpus lists no shapefile sets.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(c_IntersectShp);
}  // namespace
