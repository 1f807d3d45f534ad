// Numbers in DBF fields are read and written the same under a host locale
// whose decimal mark is a comma; and the module's entry points let no
// exception out.
#include "c_WzShpProvider.h"

#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <clocale>
#include <cstdlib>

#include "shp_test_util.h"

namespace
{
static_assert(noexcept(GetWzDbProvider()), "no exception leaves the module's entry point");
static_assert(noexcept(FreeWzDbProvider(nullptr)), "no exception leaves the module's entry point");

// Puts the process under a German locale (decimal comma) while it lives,
// compiling it into a scratch folder when the system has its sources.
class c_CommaLocale
{
public:
  c_CommaLocale()
  {
    const std::string command = "localedef -i de_DE -f UTF-8 " + m_Dir.File("de_DE.UTF-8") +
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
      ::setenv("LOCPATH", m_Dir.Path().c_str(), 1);
    m_Active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
               std::string(std::localeconv()->decimal_point) == ",";
  }
  ~c_CommaLocale()
  {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
  }
  bool IsActive() const { return m_Active; }

private:
  shptest::c_TempDir m_Dir;
  bool m_Active = false;
};

TEST(c_WzShpLocale, NumbersReadAndWriteAlikeUnderACommaLocale)
{
  shptest::c_TempDir dir;
  {
    DBFHandle dbf = DBFCreate(dir.File("t.dbf").c_str());
    DBFAddNativeFieldType(dbf, "AREA", 'N', 24, 15);
    DBFAddNativeFieldType(dbf, "COUNT", 'N', 10, 0);
    DBFWriteAttributeDirectly(dbf, 0, 0, const_cast<char*>("      1.500000000000000"));
    DBFWriteAttributeDirectly(dbf, 0, 1, const_cast<char*>("      12.7"));
    DBFClose(dbf);
  }
  c_CommaLocale locale;
  if (!locale.IsActive())
    GTEST_SKIP() << "no locale with a decimal comma on this system";
  {
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("t.shp").c_str(), false, nullptr));
    c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(select->Prepare());
    ASSERT_EQ(e_Row, select->Execute());
    ASSERT_TRUE(select->ReadNext());
    EXPECT_EQ(1.5, select->GetDouble(1));
    EXPECT_EQ(12, select->GetInt64(2));
    select = nullptr;

    c_WzDbBindPropertyVector values;
    values.SetDouble("AREA", 2.25);
    values.SetStringU8("COUNT", "3.5");
    ASSERT_EQ(e_Done, conn->Execute_Insert(nullptr, values));
  }
  DBFHandle dbf = DBFOpen(dir.File("t.dbf").c_str(), "rb");
  ASSERT_NE(nullptr, dbf);
  EXPECT_STREQ("2.250000000000000", DBFReadStringAttribute(dbf, 1, 0));
  EXPECT_STREQ("4", DBFReadStringAttribute(dbf, 1, 1));
  DBFClose(dbf);
}
}  // namespace
