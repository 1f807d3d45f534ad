// A shapefile select honours what the caller set: the column list, the
// filter envelope, the filter text in the library's expression language, the
// row limit and offset after filtering; an order it cannot give and a column
// it does not have fail with a message.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbEnvelope.h>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "shp_test_util.h"

namespace
{
// Ten points (i, i) with NAME "p<i>" and VALUE i * 10; record 4 deleted.
class c_SelectSettings : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string stem = m_Dir.File("p");
    SHPHandle shp = SHPCreate(stem.c_str(), SHPT_POINT);
    DBFHandle dbf = DBFCreate((stem + ".dbf").c_str());
    DBFAddField(dbf, "NAME", FTString, 16, 0);
    DBFAddField(dbf, "VALUE", FTInteger, 10, 0);
    for (int i = 0; i < 10; ++i)
    {
      double x = i, y = i;
      SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
      SHPWriteObject(shp, -1, o);
      SHPDestroyObject(o);
      DBFWriteStringAttribute(dbf, i, 0, ("p" + std::to_string(i)).c_str());
      DBFWriteIntegerAttribute(dbf, i, 1, i * 10);
    }
    DBFMarkRecordDeleted(dbf, 4, 1);
    SHPClose(shp);
    DBFClose(dbf);
    m_Conn = c_WzDb::Shp_OpenFile((stem + ".shp").c_str(), true, nullptr);
    m_Select = m_Conn->CreateStatement_Select(nullptr);
  }

  // The feature ids the select hands out, or "error: <message>".
  std::string Run()
  {
    if (!m_Select->Prepare())
      return "not prepared";
    if (m_Select->Execute() == e_Error)
      return std::string("error: ") + m_Select->GetLastErrMessage();
    std::string ids;
    while (m_Select->ReadNext())
      ids += (ids.empty() ? "" : " ") + std::to_string(m_Select->GetInt64(0));
    return ids;
  }

  // The reader's column names, then each row's values as text, one line
  // each; "error: <message>" when the select fails.
  std::string Table()
  {
    if (!m_Select->Prepare())
      return "not prepared";
    if (m_Select->Execute() == e_Error)
      return std::string("error: ") + m_Select->GetLastErrMessage();
    std::string out;
    for (int i = 0; i < m_Select->GetPropertyCount(); ++i)
      out += (i ? "," : "") + std::string(m_Select->GetPropertyName(i));
    c_WzDbValue value;
    while (m_Select->ReadNext())
    {
      out += "\n";
      for (int i = 0; i < m_Select->GetPropertyCount(); ++i)
      {
        m_Select->GetWzDbValue(i, value);
        std::string text;
        if (!value.IsNull())
          value.AppendAsText(text);
        out += (i ? "," : "") + text;
      }
    }
    return out;
  }

  shptest::c_TempDir m_Dir;
  c_WzDbConnectionScope m_Conn;
  c_WzDbStatementScope m_Select;
};

TEST_F(c_SelectSettings, EnvelopeKeepsTheRecordsWhoseBoxMeetsIt)
{
  c_WzDbEnvelope box;
  box.Set(2.5, 2.5, 6, 7);  // corners (2.5, 2.5) and (6, 7)
  m_Select->SetFilter_Envelope(&box, "GEOMETRY");
  EXPECT_EQ("3 5 6", Run());
}

TEST_F(c_SelectSettings, EnvelopeOnAnotherColumnFails)
{
  c_WzDbEnvelope box;
  box.Set(0, 0, 10, 10);
  m_Select->SetFilter_Envelope(&box, "SHAPE");
  EXPECT_NE(std::string::npos, Run().find("SHAPE"));
}

TEST_F(c_SelectSettings, FilterTextKeepsTheRecordsForWhichItHolds)
{
  m_Select->SetFilter_Sql("VALUE >= 30 and NAME <> 'p7'");
  EXPECT_EQ("3 5 6 8 9", Run());
}

TEST_F(c_SelectSettings, FilterTextThatDoesNotParseFailsWithTheEvaluatorsMessage)
{
  m_Select->SetFilter_Sql("VALUE >= and");
  const std::string result = Run();
  EXPECT_EQ(0u, result.find("error: ")) << result;
  EXPECT_NE(std::string::npos, result.find("VALUE >= and")) << result;
  // The evaluator's own explanation, with where in the text it found the
  // fault, once.
  const size_t words = result.find("at characters 10-12");
  EXPECT_NE(std::string::npos, words) << result;
  EXPECT_EQ(std::string::npos, result.find("at characters", words + 1)) << result;
  EXPECT_NE(0, m_Select->GetLastErrCode());

  m_Select->SetFilter_Sql("NOSUCHCOLUMN = 1");
  EXPECT_EQ(0u, Run().find("error: "));
}

TEST_F(c_SelectSettings, LimitAndOffsetCountTheFilteredRows)
{
  m_Select->SetFilter_Sql("VALUE > 10");
  m_Select->SetRowOffset(2);
  m_Select->SetRowLimit(3);
  EXPECT_EQ("5 6 7", Run());
  m_Select->SetRowOffset(0);
  m_Select->SetRowLimit(0);  // no limit
  EXPECT_EQ("2 3 5 6 7 8 9", Run());
  m_Select->SetRowOffset(20);
  EXPECT_EQ("", Run());
}

TEST_F(c_SelectSettings, OrderItCannotGiveFails)
{
  m_Select->SetOrderBy("VALUE DESC");
  const std::string result = Run();
  EXPECT_EQ(0u, result.find("error: ")) << result;
  EXPECT_NE(std::string::npos, result.find("VALUE DESC")) << result;
}
TEST_F(c_SelectSettings, ColumnListGivesItsColumnsInItsOrder)
{
  // Names in any letter case, cut at blanks, commas and semicolons; the
  // feature id and the geometry may be named.
  m_Select->SetColumnList("value; name  __featid,Geometry");
  m_Select->SetRowLimit(2);
  EXPECT_EQ("VALUE,NAME,__FeatID,GEOMETRY\n0,p0,0,POINT (0.0000 0.0000)\n10,p1,1,POINT (1.0000 1.0000)", Table());
  EXPECT_EQ(4, m_Select->GetPropertyCount());
  EXPECT_EQ(c_WzDbValue::e_Int64, m_Select->GetColumnType(0));
  EXPECT_EQ(c_WzDbValue::e_StringU8, m_Select->GetColumnType(1));
  EXPECT_EQ(c_WzDbValue::e_Geometry, m_Select->GetColumnType(3));
  EXPECT_EQ(1, m_Select->GetPropertyIndex("Name"));
  EXPECT_EQ(3, m_Select->GetPropertyIndex("GEOMETRY"));
  EXPECT_EQ(-1, m_Select->GetPropertyIndex("NOSUCH"));
  EXPECT_EQ(c_WzDbValue::e_Null, m_Select->GetColumnType(4));
  EXPECT_EQ(nullptr, m_Select->GetPropertyName(4));

  // The getters read the listed column, whatever its place in the table.
  m_Select->SetRowLimit(0);
  m_Select->SetRowOffset(3);
  ASSERT_TRUE(m_Select->Prepare());
  ASSERT_EQ(e_Row, m_Select->Execute());
  ASSERT_TRUE(m_Select->ReadNext());
  EXPECT_EQ(30, m_Select->GetInt64(0));
  EXPECT_STREQ("p3", m_Select->GetStringU8(1));
  EXPECT_EQ(3, m_Select->GetInt64(2));
  const c_WzDbGeometry* point = m_Select->GetGeometry(3);
  ASSERT_FALSE(point->IsNull());
  double x0, x1, y0, y1;
  ASSERT_TRUE(point->GetFgf().GetEnvelope(x0, x1, y0, y1));
  EXPECT_EQ(3.0, x0);
  EXPECT_TRUE(m_Select->GetGeometry(1)->IsNull());  // a text column has no geometry
  EXPECT_TRUE(m_Select->IsNull(4));
}

TEST_F(c_SelectSettings, ColumnListMayRepeatAName)
{
  m_Select->SetColumnList("NAME,name");
  m_Select->SetRowLimit(1);
  EXPECT_EQ("NAME,NAME\np0,p0", Table());
}

TEST_F(c_SelectSettings, ColumnListNamingNoColumnFailsNamingIt)
{
  for (const char* list : {"NAME,NOSUCH", "NOSUCH", "NAME VALUE shape"})
  {
    m_Select->SetColumnList(list);
    const std::string result = Table();
    EXPECT_EQ(0u, result.find("error: ")) << list << ": " << result;
    const std::string bad = std::string(list).substr(std::string(list).find_last_of(", ") + 1);
    EXPECT_NE(std::string::npos, result.find("\"" + bad + "\"")) << list << ": " << result;
    EXPECT_NE(0, m_Select->GetLastErrCode()) << list;
    EXPECT_FALSE(m_Select->ReadNext()) << list;
  }
}

TEST_F(c_SelectSettings, EmptyColumnListGivesEveryColumn)
{
  const std::string all = "__FeatID,GEOMETRY,NAME,VALUE\n0,POINT (0.0000 0.0000),p0,0";
  m_Select->SetRowLimit(1);
  EXPECT_EQ(all, Table());
  m_Select->SetColumnList(" ,; ");
  EXPECT_EQ(all, Table());
  // A list set and taken away again.
  m_Select->SetColumnList("VALUE");
  EXPECT_EQ("VALUE\n0", Table());
  m_Select->SetColumnList(nullptr);
  EXPECT_EQ(all, Table());
}

TEST_F(c_SelectSettings, FilterTextSeesTheColumnsTheListLeavesOut)
{
  m_Select->SetColumnList("NAME");
  m_Select->SetFilter_Sql("VALUE >= 30 and __FeatID <> 7 and NAME <> 'p9'");
  EXPECT_EQ("NAME\np3\np5\np6\np8", Table());
  // The envelope and the intersect geometry work on the geometry column
  // the list leaves out.
  c_WzDbEnvelope box;
  box.Set(2.5, 2.5, 6, 7);
  m_Select->SetFilter_Envelope(&box, "GEOMETRY");
  EXPECT_EQ("NAME\np3\np5\np6", Table());
  m_Select->SetFilter_Envelope(nullptr, nullptr);
  c_WzDbGeometry window;
  window.GetFgf().SetPolygon(c_WzDbEnvelope(4.5, 4.5, 8.5, 8.5));
  m_Select->SetFilter_Intersect(&window, nullptr);
  EXPECT_EQ("NAME\np5\np6\np8", Table());
}
}  // namespace
