// The intersect-filter reader over rows held in memory: both modes, null and
// unreadable geometries, touching shapes, filters that cannot be prepared.
#include <wzdb/exchange/c_WzDbReader_Intersect.h>
#include <wzdb/exchange/c_WzDbReader_Values.h>
#include <wzdb/schema/c_WzDbBindProperty.h>

#include "exchange_test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Rows of an ID and a geometry column "G" (index 1); a text of "null" makes
// a null geometry, "text" a column holding text instead of a geometry,
// "unclosed" a polygon GEOS cannot read.
std::unique_ptr<c_WzDbReader_Values> Rows(const std::vector<std::string>& geometries)
{
  std::unique_ptr<c_WzDbReader_Values> reader(c_WzDbReader_Values::Create());
  for (size_t i = 0; i < geometries.size(); ++i)
  {
    c_WzDbBindPropertyVector row;
    row.SetInt64("ID", static_cast<long long>(i));
    const std::string& g = geometries[i];
    if (g == "null")
      row.SetNull("G");
    else if (g == "text")
      row.SetStringU8("G", "POINT (1 1)");
    else if (g == "unclosed")
    {
      c_Fgf open;
      const int32_t head[4] = {3, 0, 1, 3};
      const double xy[6] = {0, 0, 1, 0, 1, 1};
      std::string bytes(reinterpret_cast<const char*>(head), 16);
      bytes.append(reinterpret_cast<const char*>(xy), sizeof(xy));
      row.SetGeometryFgf("G", bytes.data(), static_cast<int>(bytes.size()));
    }
    else
    {
      c_Fgf fgf = xtest::Wkt(g);
      EXPECT_FALSE(fgf.IsNull()) << g;
      row.SetGeometryFgf("G", fgf.GetFgf_data(), fgf.GetFgf_count());
    }
    reader->AddRow(row);
  }
  return reader;
}

std::vector<long long> Ids(const c_WzDbReader& reader)
{
  std::vector<long long> ids;
  while (reader.ReadNext())
    ids.push_back(reader.GetInt64(0));
  return ids;
}

const std::vector<std::string> kRows = {
    "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))",    // 0: overlaps the filter
    "POLYGON ((20 20, 30 20, 30 30, 20 30, 20 20))",  // 1: far away
    "null",                                        // 2
    "POLYGON ((15 5, 20 5, 20 10, 15 10, 15 5))",  // 3: touches at the corner (15 5)
    "text",                                        // 4: no geometry object
    "LINESTRING (-5 -5, 100 100)",                 // 5: crosses
    "POINT (14 2)",                                // 6: outside
    "unclosed",                                    // 7: GEOS cannot read it
    "GEOMETRYCOLLECTION (POINT (50 50), POINT (6 1))",  // 8: one member inside
};
const char* const kFilter = "POLYGON ((5 -5, 15 5, 5 5, 5 -5))";
}  // namespace

TEST(c_WzDbReader_Intersect, PassesIntersectingRowsIncludingTouchingOnes)
{
  auto rows = Rows(kRows);
  c_WzDbReader_Intersect r(rows.get(), 1, xtest::Wkt(kFilter));
  EXPECT_EQ((std::vector<long long>{0, 3, 5, 8}), Ids(r));
  EXPECT_FALSE(r.ReadNext());
}

TEST(c_WzDbReader_Intersect, NotIntersectModePassesTheOthers)
{
  // Exactly the rows the default mode skips, other than null geometries and
  // rows without a geometry object; an unreadable geometry counts as not
  // intersecting.
  auto rows = Rows(kRows);
  c_WzDbReader_Intersect r(rows.get(), 1, xtest::Wkt(kFilter));
  r.SetIntersctOrNot(false);
  EXPECT_EQ((std::vector<long long>{1, 6, 7}), Ids(r));
}

TEST(c_WzDbReader_Intersect, NullGeometriesPassOnRequest)
{
  for (bool intersect : {true, false})
  {
    auto rows = Rows(kRows);
    c_WzDbReader_Intersect r(rows.get(), 1, xtest::Wkt(kFilter));
    r.SetIntersctOrNot(intersect);
    r.SetReturnNullGeom(true);
    const std::vector<long long> expected =
        intersect ? std::vector<long long>{0, 2, 3, 5, 8} : std::vector<long long>{1, 2, 6, 7};
    EXPECT_EQ(expected, Ids(r));
  }
}

TEST(c_WzDbReader_Intersect, ACollectionFilterIsTestedMemberByMember)
{
  auto rows = Rows(kRows);
  c_WzDbReader_Intersect r(
      rows.get(), 1,
      xtest::Wkt("GEOMETRYCOLLECTION (POINT (25 25), POLYGON ((13 1, 14 1, 14 3, 13 3, 13 1)))"));
  EXPECT_EQ((std::vector<long long>{1, 5, 6}), Ids(r));
}

TEST(c_WzDbReader_Intersect, AFilterThatCannotBePreparedIntersectsNothing)
{
  c_Fgf nothing;  // the null geometry
  auto rows = Rows(kRows);
  c_WzDbReader_Intersect r(rows.get(), 1, nothing);
  EXPECT_TRUE(Ids(r).empty());
  auto again = Rows(kRows);
  c_WzDbReader_Intersect others(again.get(), 1, nothing);
  others.SetIntersctOrNot(false);
  EXPECT_EQ((std::vector<long long>{0, 1, 3, 5, 6, 7, 8}), Ids(others));
}

TEST(c_WzDbReader_Intersect, ForwardsTheColumnsOfTheCurrentRow)
{
  auto rows = Rows(kRows);
  c_WzDbReader_Intersect r(rows.get(), 1, xtest::Wkt(kFilter));
  ASSERT_TRUE(r.ReadNext());
  ASSERT_TRUE(r.ReadNext());
  EXPECT_EQ(3, r.GetInt64(0));
  EXPECT_EQ(3, r.GetInt32(0));
  EXPECT_EQ(2, r.GetPropertyCount());
  EXPECT_EQ(1, r.GetPropertyIndex("g"));
  EXPECT_EQ(1, r.GetPropertyIndex(std::string("G")));
  EXPECT_STREQ("ID", r.GetPropertyName(0));
  EXPECT_EQ(c_WzDbValue::e_Geometry, r.GetColumnType(1));
  EXPECT_EQ(c_WzDbValue::e_Geometry, r.GetValueType(1));
  EXPECT_FALSE(r.IsNull(1));
  ASSERT_NE(nullptr, r.GetGeometry(1));
  int size = 0;
  EXPECT_NE(nullptr, r.GetGeometryFgf(1, size));
  EXPECT_EQ(r.GetGeometry(1)->GetFgf_count(), size);
  EXPECT_EQ(0, r.GetDataEpochTime());
  // Reading to the end and closing closes the wrapped reader too.
  while (r.ReadNext())
  {
  }
  EXPECT_TRUE(r.CloseReader());
  EXPECT_EQ(0, rows->GetPropertyCount());
}

TEST(c_WzDbReader_Intersect, WithoutAWrappedReaderThereIsNothing)
{
  c_WzDbReader_Intersect r(nullptr, 0, xtest::Wkt(kFilter));
  EXPECT_FALSE(r.ReadNext());
  EXPECT_EQ(0, r.GetPropertyCount());
  EXPECT_EQ(0, r.GetDataEpochTime());
  EXPECT_TRUE(r.IsNull(0));
  EXPECT_EQ(nullptr, r.GetGeometry(0));
  EXPECT_TRUE(r.CloseReader());
}
