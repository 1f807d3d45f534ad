// A shapefile select honours what the caller set: the filter envelope, the
// filter text in the library's expression language, the row limit and
// offset after filtering; an order it cannot give fails with a message.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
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
  // The evaluator's own explanation, once.
  const size_t words = result.find("at characters");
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
}  // namespace
