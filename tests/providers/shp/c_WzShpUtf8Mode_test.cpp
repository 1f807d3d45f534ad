// The "utf8" connection key: texts come out as UTF-8 whatever the set's code
// page, go in encoded into it, and a character the code page lacks fails the
// write. Without the key the stored bytes pass as they are.
#include "c_WzShpConnection.h"

#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "shp_test_util.h"

namespace
{
// A DBF-only set "t" whose NAME field holds the stored bytes of `names`, in
// code page `codePage` (a .cpg text, or "LDID/<n>" for the header's id).
std::string MakeSet(const shptest::c_TempDir& dir, const char* codePage,
                    const std::vector<std::string>& names)
{
  // Default file hooks let DBFCreateLL take the code page: an "LDID/<n>" text goes into the
  // header's id, any other text is written as the set's .cpg.
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  DBFHandle dbf = DBFCreateLL(dir.File("t.dbf").c_str(), codePage, &hooks);
  DBFAddField(dbf, "NAME", FTString, 20, 0);
  // Each text is written as record i, field 0, exactly as given with no conversion, so an empty
  // `names` leaves a set with no records.
  for (size_t i = 0; i < names.size(); ++i)
    DBFWriteStringAttribute(dbf, static_cast<int>(i), 0, names[i].c_str());
  DBFClose(dbf);
  // Only the .dbf is made, yet the .shp path is returned because the connection is opened by that
  // path.
  return dir.File("t.shp");
}

// Read-only by default; only the write test opens with `readOnly` false.
c_WzDbConnection* Open(const std::string& shp, bool utf8, bool readOnly = true)
{
  c_WzKeyValue keys;
  keys.SetKey("file", shp.c_str());
  keys.SetKey("readonly", readOnly ? "true" : "false");
  // Only the spelling "Yes" is used here; the test at the end checks which other values turn the
  // mode on.
  if (utf8)
    keys.SetKey("utf8", "Yes");
  // Each test wraps the returned connection in a c_WzDbConnectionScope.
  return c_WzDb::GetProvider_Shp(nullptr)->GetConnection(keys);
}

// Gathers NAME from every row as UTF-8 text; a non-null `filter` narrows the rows by SQL before
// Prepare.
std::vector<std::string> Names(const c_WzDbConnection* conn, const char* filter = nullptr)
{
  std::vector<std::string> names;
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  if (filter)
    select->SetFilter_Sql(filter);
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(select->Prepare());
  EXPECT_NE(e_Error, select->Execute()) << select->GetLastErrMessage();
  while (select->ReadNext())
    names.push_back(select->GetStringU8(select->GetPropertyIndex("NAME")));
  return names;
}

TEST(c_WzShpUtf8Mode, TextsAreDecodedFromTheCodePageOfTheSet)
{
  // Each case pairs the bytes stored in a code page with the UTF-8 text the mode should give for
  // them.
  struct
  {
    const char* codePage;
    std::vector<std::string> stored, utf8;
  } cases[] = {
      {"1252", {"Caf\xE9", "Stra\xDF" "e"}, {"Caf\xC3\xA9", "Stra\xC3\x9F" "e"}},
      {"LDID/87", {"Caf\xE9"}, {"Caf\xC3\xA9"}},
      {"LDID/77", {"\xD6\xD0\xCE\xC4"}, {"\xE4\xB8\xAD\xE6\x96\x87"}},  // GBK
      {"UTF-8", {"Caf\xC3\xA9"}, {"Caf\xC3\xA9"}},
  };
  for (const auto& c : cases)
  {
    shptest::c_TempDir dir;
    const std::string shp = MakeSet(dir, c.codePage, c.stored);
    // Without the key the reader must give back the stored bytes unchanged.
    c_WzDbConnectionScope raw(Open(shp, false));
    EXPECT_EQ(c.stored, Names(raw.f())) << c.codePage;
    c_WzDbConnectionScope utf8(Open(shp, true));
    EXPECT_EQ(c.utf8, Names(utf8.f())) << c.codePage;
    const c_WzDbClassDefinition* def = utf8->DescribeWzDbClass(nullptr);
    ASSERT_NE(nullptr, def);
    // With the key the class reports "65001" whatever the set's code page; the raw connection must
    // report something else.
    EXPECT_EQ("65001", def->GetCodePage()) << c.codePage;
    EXPECT_NE("65001", raw->DescribeWzDbClass(nullptr)->GetCodePage()) << c.codePage;
  }
}

TEST(c_WzShpUtf8Mode, WideTextsAndFiltersSeeTheDecodedText)
{
  shptest::c_TempDir dir;
  const std::string shp = MakeSet(dir, "1252", {"Caf\xE9", "Bar"});
  c_WzDbConnectionScope conn(Open(shp, true));
  // A filter literal written in UTF-8 matches the decoded value and leaves out "Bar", so exactly
  // one row comes back.
  EXPECT_EQ(std::vector<std::string>{"Caf\xC3\xA9"}, Names(conn.f(), "NAME = 'Caf\xC3\xA9'"));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  ASSERT_EQ(e_Row, select->Execute());
  ASSERT_TRUE(select->ReadNext());
  // The wide getter, used with the fixed index 1, must give the same decoded character as the
  // UTF-8 one.
  EXPECT_EQ(std::wstring(L"Caf\u00E9"), select->GetStringU16(1));
}

TEST(c_WzShpUtf8Mode, TextsAreEncodedOnWriteAndRefusedWhenTheCodePageLacksACharacter)
{
  shptest::c_TempDir dir;
  // The set starts empty, so the record count read back later shows how many inserts landed.
  const std::string shp = MakeSet(dir, "1252", {});
  {
    c_WzDbConnectionScope conn(Open(shp, true, false));
    c_WzDbBindPropertyVector values;
    values.SetStringU8("NAME", "Zo\xC3\xAB \xE2\x82\xAC");  // Zoë €
    // Every character of this value exists in the set's code page, so the insert completes.
    ASSERT_EQ(e_Done, conn->Execute_Insert(nullptr, values));

    // The same vector is reused with NAME replaced; this value cannot be encoded into the set's
    // code page.
    values.SetStringU8("NAME", "\xCE\xA9");  // Greek capital omega
    c_WzDbStatementScope insert(conn->CreateStatement_Insert(nullptr));
    insert->SetBinds_Column_Static(&values);
    ASSERT_TRUE(insert->Prepare());
    // The refusal happens at Execute, and the message names the field in quotes.
    EXPECT_EQ(e_Error, insert->Execute());
    EXPECT_NE(std::string::npos, std::string(insert->GetLastErrMessage()).find("\"NAME\""))
        << insert->GetLastErrMessage();
  }
  DBFHandle dbf = DBFOpen(dir.File("t.dbf").c_str(), "rb");
  ASSERT_NE(nullptr, dbf);
  EXPECT_EQ(1, DBFGetRecordCount(dbf));  // nothing written for the refused text
  // The stored bytes are the code-page encoding of the value inserted above, not its UTF-8 bytes.
  EXPECT_STREQ("Zo\xEB \x80", DBFReadStringAttribute(dbf, 0, 0));
  DBFClose(dbf);
}

TEST(c_WzShpUtf8Mode, KeyTakesTrueOneOrYesInAnyCase)
{
  auto utf8 = [](const char* value) {
    return c_WzShpConnection(c_WzKeyValue(std::string("file=/x/a.shp;UTF8=") + value), nullptr)
        .IsUtf8Mode();
  };
  for (const char* value : {"true", "TRUE", "1", "yes", "Yes"})
    EXPECT_TRUE(utf8(value)) << value;
  for (const char* value : {"0", "no", "", "y"})
    EXPECT_FALSE(utf8(value)) << value;
  EXPECT_FALSE(c_WzShpConnection(c_WzKeyValue("file=/x/a.shp"), nullptr).IsUtf8Mode());
}
}  // namespace
