// Expressions over real shapefiles read through the shapefile provider: the
// rows a filter selects are those OGR's attribute filter selects on the same
// file, and the geometry functions agree with OGR's measures of the same
// shapes. Skips when the shared corpus is absent.
#include <wzdb/expr/c_WzDbExpressionEvaluate.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>

#include "ogr_test_util.h"
#include "wz_test_util.h"

#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The feature ids OGR returns with `where` as attribute filter.
std::vector<long long> OgrSelect(const std::string& path, const char* where)
{
  std::vector<long long> ids;
  GDALDatasetH ds = wztest::OgrOpen(path, true);
  EXPECT_NE(ds, nullptr) << path;
  if (!ds)
    return ids;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  EXPECT_EQ(OGR_L_SetAttributeFilter(layer, where), OGRERR_NONE) << where;
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer))
  {
    ids.push_back(OGR_F_GetFID(f));
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return ids;
}

// The feature ids of the rows our filter selects, and the number of rows.
std::vector<long long> WzSelect(const std::string& path, const char* filter, int* rows)
{
  std::vector<long long> ids;
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), true, nullptr));
  EXPECT_NE(conn.f(), nullptr) << path;
  if (!conn.f())
    return ids;
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  EXPECT_TRUE(select->Prepare());
  EXPECT_EQ(select->Execute(), e_Row);
  c_WzDbExpressionEvaluate evaluate(filter, select.f());
  EXPECT_TRUE(evaluate.ParseExpression(nullptr));
  *rows = 0;
  while (select->ReadNext())
  {
    ++*rows;
    if (evaluate.EvaulateFilter())
      ids.push_back(select->GetInt64(0));
  }
  return ids;
}
}  // namespace

TEST(c_WzDbExpressionEvaluate, FiltersSelectWhatOgrSelectsOnRealShapefiles)
{
  // Our filter and the same condition in OGR's dialect (its LIKE is case
  // sensitive; ILIKE is ours).
  const struct
  {
    const char* file;
    const char* filter;
    const char* ogr;
  } cases[] = {
      {"sf/nc.shp", "BIR74 > 5000 and NAME like 'C%'", "BIR74 > 5000 AND NAME ILIKE 'C%'"},
      // Records 1, 2 and 50 carry the deletion mark.
      {"deleted/nc_deleted.shp", "BIR74 > 5000 and NAME like 'c%'",
       "BIR74 > 5000 AND NAME ILIKE 'c%'"},
      {"deleted/nc_deleted.shp", "SID79 * 1000 / BIR79 > 2 or CRESS_ID = 2",
       "SID79 * 1000 / BIR79 > 2 OR CRESS_ID = 2"},
      {"deleted/nc_deleted.shp", "not (FIPS like '37_1_' or AREA <= 0.1)",
       "NOT (FIPS LIKE '37_1_' OR AREA <= 0.1)"},
      // Blank texts and "*"-filled numbers are nulls on both sides.
      {"pyshp/NullTest.shp", "MY_TEXT is null", "MY_TEXT IS NULL"},
      {"pyshp/NullTest.shp", "MY_INT is not null and MY_REAL > 100",
       "MY_INT IS NOT NULL AND MY_REAL > 100"},
      {"london_datastore/LSOA_2011_London_gen_MHW.shp",
       "USUALRES > 1500 and LAD11NM like '%minster%' and not POPDEN < 100",
       "USUALRES > 1500 AND LAD11NM ILIKE '%minster%' AND NOT POPDEN < 100"},
      {"london_datastore/LSOA_2011_London_gen_MHW.shp",
       "HHOLDS * 3 >= USUALRES - COMESTRES and RGN11NM = 'London'",
       "HHOLDS * 3 >= USUALRES - COMESTRES AND RGN11NM = 'London'"},
  };
  int ran = 0;
  for (const auto& c : cases)
  {
    const std::string path = wztest::SharedTestData(std::string("shp/") + c.file);
    if (path.empty())
      continue;
    ++ran;
    int rows = 0;
    std::vector<long long> ours = WzSelect(path, c.filter, &rows);
    std::vector<long long> theirs = OgrSelect(path, c.ogr);
    EXPECT_EQ(ours, theirs) << c.file << ": " << c.filter;
    // Each filter keeps some rows and drops others.
    EXPECT_GT(ours.size(), 0u) << c.filter;
    EXPECT_LT(static_cast<int>(ours.size()), rows) << c.filter;
  }
  if (ran == 0)
    GTEST_SKIP() << "the shared shapefile corpus is absent";
}

TEST(c_WzDbExpressionEvaluate, GeometryFunctionsMeasureRealShapesAsOgrDoes)
{
  const struct
  {
    const char* file;
    const char* expression;
    double (*ogr)(OGRGeometryH);
  } cases[] = {
      {"shapelib_eg/mexico/roads_rt.shp", "Length(GEOMETRY)", [](OGRGeometryH g) {
         return OGR_G_Length(g);
       }},
      {"mapserver/shp_encoding/encodings_utf-8.shp", "Point_X(GEOMETRY)",
       [](OGRGeometryH g) { return OGR_G_GetX(g, 0); }},
      {"mapserver/shp_encoding/encodings_utf-8.shp", "Point_Y(GEOMETRY)",
       [](OGRGeometryH g) { return OGR_G_GetY(g, 0); }},
  };
  int ran = 0;
  for (const auto& c : cases)
  {
    const std::string path = wztest::SharedTestData(std::string("shp/") + c.file);
    if (path.empty())
      continue;
    ++ran;
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), true, nullptr));
    ASSERT_NE(conn.f(), nullptr) << path;
    c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(select->Prepare());
    select->Execute();
    c_WzDbExpressionEvaluate evaluate(c.expression, select.f());
    ASSERT_TRUE(evaluate.ParseExpression(nullptr));
    GDALDatasetH ds = wztest::OgrOpen(path, true);
    ASSERT_NE(ds, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    int rows = 0;
    while (select->ReadNext())
    {
      OGRFeatureH f = OGR_L_GetNextFeature(layer);
      ASSERT_NE(f, nullptr) << c.file << " row " << rows;
      const c_WzDbValue& v = evaluate.EvaulateExpression();
      ASSERT_EQ(v.GetValueType(), c_WzDbValue::e_Double) << c.expression << " row " << rows;
      const double expected = c.ogr(OGR_F_GetGeometryRef(f));
      EXPECT_NEAR(v.GetDouble(), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
          << c.file << " " << c.expression << " row " << rows;
      OGR_F_Destroy(f);
      ++rows;
    }
    EXPECT_GT(rows, 1) << c.file;
    GDALClose(ds);
  }
  if (ran == 0)
    GTEST_SKIP() << "the shared shapefile corpus is absent";
}
