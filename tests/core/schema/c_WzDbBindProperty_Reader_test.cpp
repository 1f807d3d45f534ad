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
    // Row index 1, Basel, gets no POP, so that value stays null.
    if (i != 1)
      row[1].SetInt64(1000 * (i + 1));
  }
}
}  // namespace

TEST(c_WzDbBindProperty, ReadsTheSourceColumnOfTheCurrentRow)
{
  // The null arguments are enough here, because the rows come from Fill.
  c_TestStatement reader(nullptr, c_WzDbStatement::e_Select, nullptr);
  Fill(reader);
  c_WzDbBindPropertyVector binds;
  // Add takes the source column name, then the destination name. Source names match without case,
  // so "pop" finds POP, as the index check below shows.
  c_WzDbBindProperty* pop = binds.Add("pop", "population");
  c_WzDbBindProperty* name = binds.Add("NAME", "label");
  // A source column the reader lacks still makes a binding, and its reader index is -1.
  c_WzDbBindProperty* missing = binds.Add("nothing", "other");
  ASSERT_NE(nullptr, pop);
  EXPECT_EQ(c_WzDbBindProperty::e_BindReader, pop->GetSource());

  std::vector<std::string> seen;
  while (reader.ReadNext())
  {
    const c_WzDbValue* p = pop->GetValue(&reader);
    // FindValue looks up the binding by destination name, also without case, and reads through it
    // from the reader's current row.
    const c_WzDbValue* n = binds.FindValue("LABEL", &reader);
    ASSERT_NE(nullptr, p);
    ASSERT_NE(nullptr, n);
    seen.push_back(std::string(n->GetStringU8()) + "=" +
                   (p->IsNull() ? std::string("null") : std::to_string(p->GetInt64())));
  }
  EXPECT_EQ((std::vector<std::string>{"Aarau=1000", "Basel=null", "Chur=3000"}), seen);
  // Reader indexes are column positions: NAME is 0 and POP is 1.
  EXPECT_EQ(1, pop->GetReaderIndex(&reader));
  EXPECT_EQ(0, name->GetReaderIndex(&reader));
  EXPECT_EQ(-1, missing->GetReaderIndex(&reader));
  // GetSourceColumn returns the source name as it was given, not the reader's spelling.
  EXPECT_STREQ("pop", pop->GetSourceColumn(&reader));
}

TEST(c_WzDbBindPropertyVector, BindsEqualColumnNamesOfAReader)
{
  c_TestStatement reader(nullptr, c_WzDbStatement::e_Select, nullptr);
  Fill(reader);
  c_WzDbClassDefinition dest;
  // Only destination properties whose names the reader also has get a binding; area has no reader
  // column and is left out.
  dest.AddPropDefintion(new c_WzDbProperty("name", c_WzDbValue::e_StringU8, 20, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("area", c_WzDbValue::e_Double, 0, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("Pop", c_WzDbValue::e_Int64, 0, 0), false);
  c_WzDbBindPropertyVector binds;
  binds.AddEqualColumnNames_Rdr(&reader, &dest);
  // The bindings keep the destination's spelling of each name.
  ASSERT_EQ(2, binds.GetCount());
  EXPECT_STREQ("name", binds.Get(0)->GetDestColumnName());
  EXPECT_STREQ("Pop", binds.Get(1)->GetDestColumnName());
  ASSERT_TRUE(reader.ReadNext());
  const c_WzDbValue* v = binds.FindValue("POP", &reader);
  ASSERT_NE(nullptr, v);
  // The first row's POP, 1000, comes through the binding that was matched without case.
  EXPECT_EQ(1000, v->GetInt64());
  EXPECT_EQ(nullptr, binds.FindValue("area", &reader));
}

namespace
{
// A reader whose columns are all texts, as a feature set document gives
// them; its typed getters parse the text, as such a reader's do.
class c_TextReader : public c_TestStatement
{
public:
  c_TextReader() : c_TestStatement(nullptr, e_Select, nullptr) {}
  // Each typed getter reparses the column text into the one shared m_Parsed, so a returned pointer
  // is good only until the next getter call.
  double GetDouble(int i) const override { return Parsed(i, c_WzDbValue::e_Double).GetDouble(); }
  long long GetInt64(int i) const override { return Parsed(i, c_WzDbValue::e_Int64).GetInt64(); }
  const c_WzDbDateTime* GetDateTime(int i) const override
  {
    const c_WzDbValue& v = Parsed(i, c_WzDbValue::e_DateTime);
    return v.IsNull() ? nullptr : &v.GetDateTime();
  }
  const c_WzDbGeometry* GetGeometry(int i) const override
  {
    const c_WzDbValue& v = Parsed(i, c_WzDbValue::e_Geometry);
    return v.IsNull() ? nullptr : &v.GetGeometry();
  }

private:
  const c_WzDbValue& Parsed(int i, c_WzDbValue::e_WzDbValueType type) const
  {
    // The reader's text for column i is parsed into the requested type.
    m_Parsed.Parse(type, GetStringU8(i));
    return m_Parsed;
  }
  // It is mutable because the const getters fill it.
  mutable c_WzDbValue m_Parsed;
};
}  // namespace

TEST(c_WzDbBindProperty, TextColumnsArriveAsTheDestinationsType)
{
  c_TextReader reader;
  const char* names[] = {"COUNT", "AREA", "DAY", "SHAPE", "LABEL", "EMPTY"};
  // EMPTY gets no text, so its row value stays null.
  const char* texts[] = {"42", "0.1", "2024-02-29", "POINT (1.5 2.5)", "0017", nullptr};
  std::vector<c_WzDbValue>* row = nullptr;
  for (const char* name : names)
    reader.AddColumn(name, c_WzDbValue::e_StringU8);
  row = &reader.AddRow();
  for (size_t i = 0; i < 6; ++i)
    if (texts[i])
      (*row)[i].SetStringU8(texts[i]);

  c_WzDbClassDefinition dest;
  dest.AddPropDefintion(new c_WzDbProperty("COUNT", c_WzDbValue::e_Int64, 0, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("AREA", c_WzDbValue::e_Double, 0, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("DAY", c_WzDbValue::e_DateTime, 0, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("SHAPE", c_WzDbValue::e_Geometry, 0, 0), false);
  // LABEL is declared as text, so "0017" must reach it unparsed, with its leading zeros.
  dest.AddPropDefintion(new c_WzDbProperty("LABEL", c_WzDbValue::e_StringU8, 8, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("EMPTY", c_WzDbValue::e_Double, 0, 0), false);
  c_WzDbBindPropertyVector binds;
  binds.AddEqualColumnNames_Rdr(&reader, &dest);
  // A binding without destination property but with a declared type.
  c_WzDbBindProperty* typed = binds.Add("COUNT", "count2");
  // With no destination property, the declared type alone decides how the text is converted.
  typed->SetDestColumnType(c_WzDbValue::e_Double);
  ASSERT_TRUE(reader.ReadNext());

  // Each destination type makes the binding call the reader's matching typed getter, so the value
  // arrives already parsed.
  const c_WzDbValue* count = binds.FindValue("COUNT", &reader);
  ASSERT_EQ(c_WzDbValue::e_Int64, count->GetValueType());
  EXPECT_EQ(42, count->GetInt64());
  const c_WzDbValue* area = binds.FindValue("AREA", &reader);
  ASSERT_EQ(c_WzDbValue::e_Double, area->GetValueType());
  // Exact equality holds because parsing "0.1" gives the nearest double, the same one the literal
  // gives.
  EXPECT_EQ(0.1, area->GetDouble());
  const c_WzDbValue* day = binds.FindValue("DAY", &reader);
  ASSERT_EQ(c_WzDbValue::e_DateTime, day->GetValueType());
  EXPECT_EQ(2024, day->GetDateTime().GetYear());
  EXPECT_EQ(29, day->GetDateTime().GetDay());
  const c_WzDbValue* shape = binds.FindValue("SHAPE", &reader);
  ASSERT_EQ(c_WzDbValue::e_Geometry, shape->GetValueType());
  EXPECT_TRUE(shape->GetGeometry().IsPoint());
  // Texts into texts stay as they are.
  const c_WzDbValue* label = binds.FindValue("LABEL", &reader);
  ASSERT_EQ(c_WzDbValue::e_StringU8, label->GetValueType());
  EXPECT_STREQ("0017", label->GetStringU8());
  // An empty text column bound to a double gives null, not zero.
  EXPECT_TRUE(binds.FindValue("EMPTY", &reader)->IsNull());
  const c_WzDbValue* count2 = binds.FindValue("count2", &reader);
  ASSERT_EQ(c_WzDbValue::e_Double, count2->GetValueType());
  // The same source column reaches count2 as 42.0 because that binding's declared type is double.
  EXPECT_EQ(42.0, count2->GetDouble());
}

TEST(c_WzDbBindProperty, TypedColumnsKeepTheirOwnType)
{
  // The test reader answers GetStringU8 of a number with its text and
  // GetDouble of an integer with the double part it does not have: a typed
  // column is read at its own type whatever the destination declares.
  c_TestStatement reader(nullptr, c_WzDbStatement::e_Select, nullptr);
  Fill(reader);
  c_WzDbClassDefinition dest;
  dest.AddPropDefintion(new c_WzDbProperty("POP", c_WzDbValue::e_Double, 0, 0), false);
  dest.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU16, 0, 0), false);
  c_WzDbBindPropertyVector binds;
  binds.AddEqualColumnNames_Rdr(&reader, &dest);
  ASSERT_TRUE(reader.ReadNext());
  const c_WzDbValue* pop = binds.FindValue("POP", &reader);
  // The reader's own column type wins: POP stays an int64 although the destination wants a double.
  ASSERT_EQ(c_WzDbValue::e_Int64, pop->GetValueType());
  EXPECT_EQ(1000, pop->GetInt64());
  const c_WzDbValue* name = binds.FindValue("NAME", &reader);
  // NAME stays UTF-8 text although the destination declares UTF-16.
  ASSERT_EQ(c_WzDbValue::e_StringU8, name->GetValueType());
  EXPECT_STREQ("Aarau", name->GetStringU8());
}
