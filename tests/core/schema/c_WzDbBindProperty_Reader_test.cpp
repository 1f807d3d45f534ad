// Bindings that read their values from a source reader, row by row.
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <gtest/gtest.h>

#include "test_statement.h"

using wztest::c_TestStatement;

namespace
{
// A reader with the columns NAME (text) and POP (int64) and three rows, the
// second with a null POP.
void Fill(c_TestStatement& reader)
{
  reader.AddColumn("NAME", c_WzDbValue::e_StringU8);
  reader.AddColumn("POP", c_WzDbValue::e_Int64);
  const char* names[] = {"Aarau", "Basel", "Chur"};
  for (int i = 0; i < 3; ++i)
  {
    auto& row = reader.AddRow();
    row[0].SetStringU8(names[i]);
    if (i != 1)
      row[1].SetInt64(1000 * (i + 1));
  }
}
}  // namespace

TEST(c_WzDbBindProperty, ReadsTheSourceColumnOfTheCurrentRow)
{
  c_TestStatement reader(nullptr, c_WzDbStatement::e_Select, nullptr);
  Fill(reader);
  c_WzDbBindPropertyVector binds;
  c_WzDbBindProperty* pop = binds.Add("pop", "population");
  c_WzDbBindProperty* name = binds.Add("NAME", "label");
  c_WzDbBindProperty* missing = binds.Add("nothing", "other");
  ASSERT_NE(nullptr, pop);
  EXPECT_EQ(c_WzDbBindProperty::e_BindReader, pop->GetSource());

  std::vector<std::string> seen;
  while (reader.ReadNext())
  {
    const c_WzDbValue* p = pop->GetValue(&reader);
    const c_WzDbValue* n = binds.FindValue("LABEL", &reader);
    ASSERT_NE(nullptr, p);
    ASSERT_NE(nullptr, n);
    seen.push_back(std::string(n->GetStringU8()) + "=" +
                   (p->IsNull() ? std::string("null") : std::to_string(p->GetInt64())));
  }
  EXPECT_EQ((std::vector<std::string>{"Aarau=1000", "Basel=null", "Chur=3000"}), seen);
  EXPECT_EQ(1, pop->GetReaderIndex(&reader));
  EXPECT_EQ(0, name->GetReaderIndex(&reader));
  EXPECT_EQ(-1, missing->GetReaderIndex(&reader));
  EXPECT_STREQ("pop", pop->GetSourceColumn(&reader));
}

TEST(c_WzDbBindPropertyVector, BindsEqualColumnNamesOfAReader)
{
  c_TestStatement reader(nullptr, c_WzDbStatement::e_Select, nullptr);
  Fill(reader);
  c_WzDbClassDefinition dest;
  dest.AddPropDefintion(new c_WzDbProperty("name", c_WzDbValue::e_StringU8, 20, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("area", c_WzDbValue::e_Double, 0, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("Pop", c_WzDbValue::e_Int64, 0, 0), false);
  c_WzDbBindPropertyVector binds;
  binds.AddEqualColumnNames_Rdr(&reader, &dest);
  ASSERT_EQ(2, binds.GetCount());
  EXPECT_STREQ("name", binds.Get(0)->GetDestColumnName());
  EXPECT_STREQ("Pop", binds.Get(1)->GetDestColumnName());
  ASSERT_TRUE(reader.ReadNext());
  const c_WzDbValue* v = binds.FindValue("POP", &reader);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(1000, v->GetInt64());
  EXPECT_EQ(nullptr, binds.FindValue("area", &reader));
}
