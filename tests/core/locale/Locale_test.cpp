// Number texts throughout the core in a process whose locale writes and reads
// a decimal comma (as a host application may have chosen with setlocale or
// std::locale::global): every text keeps its point and reads the same as in
// the C locale.
#include <wzdb/expr/Expression.h>
#include <wzdb/expr/FunctionNode.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_WzCsTransform.h>
#include <wzdb/geometry/c_WzCsUtil.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/schema/c_WzDbDateTime.h>
#include <wzdb/schema/c_WzDbEnvelope.h>
#include <wzdb/schema/c_WzDbValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "locale_util.h"

namespace
{
class c_CommaLocale : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Locale.reset(new wztest::c_CommaDecimalLocale);
    if (m_Locale->Name().empty())
      GTEST_SKIP() << "no comma-decimal locale is installed or can be compiled here";
    // The C run-time and the C++ streams now write a comma themselves.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    ASSERT_STREQ("1,5", buffer);
    std::ostringstream stream;
    stream << 1.5;
    EXPECT_EQ("1,5", stream.str());
  }
  void TearDown() override { m_Locale.reset(); }

  std::unique_ptr<wztest::c_CommaDecimalLocale> m_Locale;
};

// An expression with the library's functions, evaluated once.
c_WzDbValue Evaluate(const std::string& text)
{
  ExprEval::Expression expression;
  ExprEval::FunctionList functions;
  functions.AddDefaultFunctions();
  expression.SetFunctionList(&functions);
  expression.Parse(text);
  return expression.Evaluate();
}
}  // namespace

TEST_F(c_CommaLocale, ValuesWriteAndReadAPoint)
{
  std::string text;
  c_WzDbValue(1234.5).AppendAsText(text);
  c_WzDbValue(-0.125).AppendAsText(text);
  c_WzDbValue(static_cast<long long>(-1234567)).AppendAsText(text);
  EXPECT_EQ("1234.50-0.12-1234567", text);  // -0.125 rounds to even, as printf does
  std::wstring wide;
  c_WzDbValue(2.5).AppendAsText(wide);
  EXPECT_EQ(L"2.50", wide);

  c_WzDbValue v;
  // Narrow numbers: '.' decimal point and ',' thousands separator.
  ASSERT_TRUE(v.Parse(c_WzDbValue::e_Double, "1,234.5"));
  EXPECT_EQ(1234.5, v.GetDouble());
  ASSERT_TRUE(v.Parse(c_WzDbValue::e_Double, " 2.5"));
  EXPECT_EQ(2.5, v.GetDouble());
  ASSERT_TRUE(v.Parse(c_WzDbValue::e_Int64, "1,000"));
  EXPECT_EQ(1000, v.GetInt64());
  ASSERT_TRUE(v.Parse(c_WzDbValue::e_Int64, "\t-42"));
  EXPECT_EQ(-42, v.GetInt64());
  // Wide numbers as the C library reads them in the C locale.
  ASSERT_TRUE(v.Parse(c_WzDbValue::e_Double, L" 2.5  "));
  EXPECT_EQ(2.5, v.GetDouble());
  ASSERT_TRUE(v.Parse(c_WzDbValue::e_Double, L"1.5e3"));
  EXPECT_EQ(1500.0, v.GetDouble());
  EXPECT_FALSE(v.Parse(c_WzDbValue::e_Double, L"2,5"));
  // Only the C locale's white space leads a number (this locale also counts
  // an em space).
  EXPECT_FALSE(v.Parse(c_WzDbValue::e_Double, L"\u20032.5"));
  ASSERT_TRUE(v.Parse(c_WzDbValue::e_Int64, L"-42 "));
  EXPECT_EQ(-42, v.GetInt64());
}

TEST_F(c_CommaLocale, DateTimesKeepThePointInTheirSeconds)
{
  c_WzDbDateTime dt(2021, 3, 4, 5, 6, 12.5f);
  std::string text;
  dt.ToString(text);
  EXPECT_EQ("2021-03-04 05:06:12.5", text);
  dt.ToString_DateDot(text);
  EXPECT_EQ("04.03.2021 05:06:12.5", text);
  std::wstring wide;
  c_WzDbDateTime(10, 0, 7.25f).ToString(wide);
  EXPECT_EQ(L"10:00:7.25", wide);

  std::string concat;
  c_WzDbValue value;
  value.SetDateTime(&dt);
  value.AppendAsText(concat);
  EXPECT_EQ("04.03.2021 05:06:12.5", concat);

  // The seconds are read from at most two characters, a point included.
  c_WzDbDateTime read;
  ASSERT_TRUE(read.FromString("10:20:.5"));
  EXPECT_EQ(0.5f, read.GetSeconds());
  EXPECT_FALSE(c_WzDbDateTime().FromString("10:20:,5"));
  ASSERT_TRUE(read.FromString(L"2021-03-04 05:06:07"));
  EXPECT_EQ(7.0f, read.GetSeconds());
  EXPECT_EQ(2021, read.GetYear());
}

TEST_F(c_CommaLocale, EnvelopesReadAPoint)
{
  c_WzDbEnvelope env;
  ASSERT_TRUE(env.ParseCsv("10.5,20.25 , 0.5 ,5.75"));
  EXPECT_EQ(0.5, env.GetMinX());
  EXPECT_EQ(10.5, env.GetMaxX());
  EXPECT_EQ(5.75, env.GetMinY());
  EXPECT_EQ(20.25, env.GetMaxY());
}

TEST_F(c_CommaLocale, GeometryTextsUseAPoint)
{
  c_Fgf fgf;
  ASSERT_TRUE(fgf.ParseFromWkt("LINESTRING Z (1.5 2.25 3.125, 1234.5 -0.5 7)"));
  double x = 0, y = 0, z = 0, m = 0;
  ASSERT_TRUE(fgf.GetSimpleGeom_PointXYZM(1, &x, &y, &z, &m));
  EXPECT_EQ(1234.5, x);
  EXPECT_EQ(-0.5, y);

  c_WzDbGeometry geometry;
  ASSERT_TRUE(geometry.ParseFromWkt("POINT (1234.5 2.25)"));
  std::string text;
  geometry.GetText(text);
  EXPECT_EQ("POINT (1234.5000 2.2500)", text);
  std::wstring wide;
  geometry.GetText(wide);
  EXPECT_EQ(L"POINT (1234.5000 2.2500)", wide);

  char* asText = c_FgfRead::AsText(fgf.GetFgf_data(), fgf.GetFgf_count(), 2);
  ASSERT_NE(nullptr, asText);
  EXPECT_STREQ("LINESTRING Z (1.50 2.25 3.12, 1234.50 -0.50 7.00)", asText);
  std::free(asText);

  c_WzDbValue value;
  value.SetGeometry(&geometry);
  std::string shown;
  value.AppendAsText(shown);
  EXPECT_EQ("POINT (1234.5000 2.2500)", shown);
}

TEST_F(c_CommaLocale, CoordinateSystemsReadAndWriteTheirNumbers)
{
  // ESRI WKT with decimal parameters, turned into PROJ.4 text and used.
  const char* const esri =
      "PROJCS[\"British_National_Grid\",GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\","
      "SPHEROID[\"Airy_1830\",6377563.396,299.3249646]],PRIMEM[\"Greenwich\",0.0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
      "PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"False_Northing\",-100000.0],"
      "PARAMETER[\"Central_Meridian\",-2.0],PARAMETER[\"Scale_Factor\",0.9996012717],"
      "PARAMETER[\"Latitude_Of_Origin\",49.0],UNIT[\"Meter\",1.0]]";
  std::string proj4;
  ASSERT_TRUE(c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(esri, proj4));
  EXPECT_NE(std::string::npos, proj4.find("+k=0.9996012717")) << proj4;
  EXPECT_EQ(std::string::npos, proj4.find(",9996")) << proj4;

  c_WzCsTransform transform;
  ASSERT_TRUE(transform.Set("+proj=longlat +ellps=airy +no_defs", proj4.c_str()));
  // The true origin of the grid: 2 degrees west, 49 north.
  double x = -2.0, y = 49.0;
  ASSERT_TRUE(transform.Transform_XY(x, y));
  EXPECT_NEAR(400000.0, x, 1e-3);
  EXPECT_NEAR(-100000.0, y, 1e-3);
}

TEST_F(c_CommaLocale, ExpressionsComputeAndFormatWithAPoint)
{
  c_WzDbValue sum = Evaluate("1.5 + 1");
  ASSERT_EQ(c_WzDbValue::e_Double, sum.GetValueType());
  EXPECT_EQ(2.5, sum.GetDouble());
  EXPECT_STREQ("2.50", Evaluate("format(2.5, 2)").GetStringU8());
  EXPECT_STREQ("1234567.9", Evaluate("format(1234567.891, 1)").GetStringU8());
  EXPECT_STREQ("x2.50", Evaluate("Concat('x', 2.5)").GetStringU8());
}
