// The in-memory reader: rows from bind vectors, the walk over them, the
// getters and their answers for indexes without a column.
#include <wzdb/exchange/c_WzDbReader_Values.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbNameValue.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
using V = c_WzDbValue;

// Each test owns its reader through unique_ptr, so it is deleted at scope end.
std::unique_ptr<c_WzDbReader_Values> Reader()
{
  return std::unique_ptr<c_WzDbReader_Values>(c_WzDbReader_Values::Create());
}
}  // namespace

// Before any row is read, every getter gives its neutral answer: -1, null, e_Null or 0.
TEST(c_WzDbReader_Values, NewReaderHasNoRowsAndNoColumns)
{
  auto r = Reader();
  EXPECT_FALSE(r->ReadNext());
  EXPECT_EQ(0, r->GetPropertyCount());
  EXPECT_EQ(-1, r->GetPropertyIndex("ID"));
  EXPECT_EQ(-1, r->GetPropertyIndex(std::string("ID")));
  EXPECT_EQ(-1, r->GetPropertyIndex(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(r->IsNull(0));
  EXPECT_EQ(nullptr, r->GetPropertyName(0));
  EXPECT_EQ(V::e_Null, r->GetColumnType(0));
  EXPECT_EQ(0, r->GetDataEpochTime());
  EXPECT_EQ(nullptr, r->GetExtraInfo_TvkTable());
}

TEST(c_WzDbReader_Values, WalksTheRowsOnceAndKeepsTheLast)
{
  auto r = Reader();
  c_WzDbBindPropertyVector row;
  row.SetInt64("ID", 1);
  // AddRow copies the bindings, so reusing `row` and replacing ID gives a second row holding 2.
  r->AddRow(row);
  row.SetInt64("ID", 2);
  r->AddRow(row);
  EXPECT_TRUE(r->ReadNext());
  EXPECT_EQ(1, r->GetInt64(0));
  EXPECT_TRUE(r->ReadNext());
  // Past the end ReadNext stays false and does not move off the last row.
  EXPECT_FALSE(r->ReadNext());
  EXPECT_FALSE(r->ReadNext());
  // The second row still answers.
  EXPECT_EQ(1, r->GetPropertyCount());
  EXPECT_EQ(2, r->GetInt64(0));
  // A row added after the end is read next.
  row.SetInt64("ID", 3);
  r->AddRow(row);
  EXPECT_TRUE(r->ReadNext());
  EXPECT_EQ(3, r->GetInt64(0));
  EXPECT_FALSE(r->ReadNext());
}

// Columns belong to each row, not to the reader: the second row has only CODE, at index 0.
TEST(c_WzDbReader_Values, EveryRowHasItsOwnColumns)
{
  auto r = Reader();
  c_WzDbBindPropertyVector first, second;
  first.SetStringU8("NAME", "a");
  first.SetInt64("CODE", 7);
  second.SetInt64("CODE", 8);
  r->AddRow(first);
  r->AddRow(second);
  ASSERT_TRUE(r->ReadNext());
  EXPECT_EQ(0, r->GetPropertyIndex("name"));  // letter case ignored
  EXPECT_EQ(1, r->GetPropertyIndex("Code"));
  EXPECT_STREQ("NAME", r->GetPropertyName(0));
  ASSERT_TRUE(r->ReadNext());
  EXPECT_EQ(-1, r->GetPropertyIndex("NAME"));
  EXPECT_EQ(0, r->GetPropertyIndex("CODE"));
  EXPECT_EQ(1, r->GetPropertyCount());
}

TEST(c_WzDbReader_Values, AddRowTakesTheBindingsOwnValues)
{
  auto r = Reader();
  c_WzDbBindPropertyVector row;
  row.SetInt64("A", 1);
  // Names match regardless of letter case, so this replaces column A, and its type becomes double.
  row.SetDouble("a", 2.5);  // the same column: one entry, the later value
  c_WzDbValue elsewhere(99);
  // The reader does not follow a static binding to its outside value: column 1 reads null although
  // `elsewhere` holds 99.
  row.Add("STATIC")->SetValue_Static(&elsewhere);
  row.Add("SOURCE", "DEST");  // a reader binding without a reader: its own slot
  r->AddRow(row);
  ASSERT_TRUE(r->ReadNext());
  ASSERT_EQ(3, r->GetPropertyCount());
  EXPECT_EQ(V::e_Double, r->GetColumnType(0));
  EXPECT_DOUBLE_EQ(2.5, r->GetDouble(0));
  EXPECT_STREQ("STATIC", r->GetPropertyName(1));
  EXPECT_TRUE(r->IsNull(1));
  EXPECT_EQ(V::e_Null, r->GetValueType(1));
  // The column takes the second name given to Add, not the first.
  EXPECT_STREQ("DEST", r->GetPropertyName(2));
  EXPECT_TRUE(r->IsNull(2));
  // The row is a copy: changing the bindings later changes nothing.
  row.SetDouble("A", 3.5);
  EXPECT_DOUBLE_EQ(2.5, r->GetDouble(0));
}

TEST(c_WzDbReader_Values, GettersOfEveryKind)
{
  auto r = Reader();
  c_WzDbBindPropertyVector row;
  row.SetInt64("I", 300);
  row.SetDouble("D", 1.75);
  row.SetStringU8("S", "text");
  // The blob holds a zero byte; size 3 must come back whole.
  row.SetBlob("B", "\x01\x02\x00", 3);
  // An 8-byte header followed by x = 3 and y = 4 makes 24 bytes, which GetGeometryFgf must return
  // unchanged.
  const double xy[2] = {3, 4};
  std::string point(8, '\0');
  const int32_t head[2] = {1, 0};
  std::memcpy(&point[0], head, 8);
  point.append(reinterpret_cast<const char*>(xy), 16);
  row.SetGeometryFgf("G", point.data(), static_cast<int>(point.size()));
  c_WzDbDateTime dt(2021, 3, 4, 5, 6, 7.5f);
  row.SetValue("T")->SetDateTime(&dt);
  row.SetValue("W")->SetStringU16(L"wide");
  row.SetNull("N");
  r->AddRow(row);
  ASSERT_TRUE(r->ReadNext());

  EXPECT_EQ(300, r->GetInt64(0));
  EXPECT_EQ(300, r->GetInt32(0));
  // 300 read as a byte keeps its low eight bits: 300 - 256 = 44.
  EXPECT_EQ(44, r->GetByte(0));
  EXPECT_EQ(300, r->GetInt16(0));
  // Any nonzero number reads as true.
  EXPECT_TRUE(r->GetBoolean(0));
  EXPECT_DOUBLE_EQ(300, r->GetDouble(0));

  EXPECT_DOUBLE_EQ(1.75, r->GetDouble(1));
  EXPECT_FLOAT_EQ(1.75f, r->GetSingle(1));
  // Reading 1.75 as an integer drops the fraction, giving 1.
  EXPECT_EQ(1, r->GetInt64(1));

  EXPECT_STREQ("text", r->GetStringU8(2));
  // Narrow text gives no answer to the wide getter.
  EXPECT_EQ(nullptr, r->GetStringU16(2));

  // The size is set to 99 first, so the check shows that GetBlob writes it.
  unsigned int size = 99;
  const void* blob = r->GetBlob(3, size);
  ASSERT_EQ(3u, size);
  EXPECT_EQ(0, std::memcmp(blob, "\x01\x02\x00", 3));

  const c_WzDbGeometry* g = r->GetGeometry(4);
  ASSERT_NE(nullptr, g);
  EXPECT_TRUE(g->IsPoint());
  int fgfSize = 0;
  const char* fgf = r->GetGeometryFgf(4, fgfSize);
  ASSERT_EQ(static_cast<int>(point.size()), fgfSize);
  EXPECT_EQ(0, std::memcmp(fgf, point.data(), point.size()));
  // Asking for a geometry from the integer column gives null instead of a conversion.
  EXPECT_EQ(nullptr, r->GetGeometry(0));  // not a geometry

  ASSERT_NE(nullptr, r->GetDateTime(5));
  EXPECT_EQ(dt, *r->GetDateTime(5));
  EXPECT_STREQ("2021-03-04 05:06:7.5", r->GetDateTimeText(5));
  EXPECT_EQ(nullptr, r->GetDateTimeText(0));

  // A wide text is the one kind whose wide getter answers.
  EXPECT_EQ(V::e_StringU16, r->GetColumnType(6));
  ASSERT_NE(nullptr, r->GetStringU16(6));
  EXPECT_EQ(std::wstring(L"wide"), r->GetStringU16(6));
  EXPECT_STREQ("wide", r->GetStringU8(6));

  EXPECT_TRUE(r->IsNull(7));
  EXPECT_EQ(V::e_Null, r->GetColumnType(7));

  // Other kinds read as text give their exact text form.
  EXPECT_STREQ("300", r->GetStringU8(0));
  EXPECT_STREQ("1.75", r->GetStringU8(1));

  // Every value comes back through the generic access at its own type.
  c_WzDbNameValueCollection all;
  // Eight columns I, D, S, B, G, T, W and N come back in the order they were bound, at indexes 0
  // through 7.
  EXPECT_EQ(8, r->GetAllValues(all));
  EXPECT_EQ(300, all.GetValue(0)->GetInt64());
  EXPECT_EQ(V::e_Blob, all.GetValue(3)->GetValueType());
  EXPECT_EQ(V::e_Geometry, all.GetValue(4)->GetValueType());
  EXPECT_EQ(dt, all.GetValue(5)->GetDateTime());
  EXPECT_EQ(std::wstring(L"wide"), all.GetValue(6)->GetStringU16());
  EXPECT_TRUE(all.GetValue(7)->IsNull());
}

TEST(c_WzDbReader_Values, IndexesWithoutAColumnGiveNeutralAnswers)
{
  auto r = Reader();
  c_WzDbBindPropertyVector row;
  row.SetStringU8("S", "x");
  r->AddRow(row);
  ASSERT_TRUE(r->ReadNext());
  // The indexes tested are one before the first column, one past the last, and one far beyond.
  for (int i : {-1, 1, 1000})
  {
    EXPECT_TRUE(r->IsNull(i));
    EXPECT_EQ(nullptr, r->GetPropertyName(i));
    EXPECT_EQ(V::e_Null, r->GetColumnType(i));
    EXPECT_EQ(V::e_Null, r->GetValueType(i));
    EXPECT_EQ(0, r->GetInt64(i));
    EXPECT_EQ(0, r->GetDouble(i));
    EXPECT_FALSE(r->GetBoolean(i));
    EXPECT_EQ(0, r->GetByte(i));
    EXPECT_EQ(0.0f, r->GetSingle(i));
    EXPECT_EQ(nullptr, r->GetStringU8(i));
    EXPECT_EQ(nullptr, r->GetStringU16(i));
    EXPECT_EQ(nullptr, r->GetDateTime(i));
    EXPECT_EQ(nullptr, r->GetGeometry(i));
    // The out-sizes are preset to 5 and 6 to show that a miss leaves them untouched.
    unsigned int size = 5;
    EXPECT_EQ(nullptr, r->GetBlob(i, size));
    EXPECT_EQ(5u, size);
    int count = 6;
    EXPECT_EQ(nullptr, r->GetGeometryFgf(i, count));
    EXPECT_EQ(6, count);
  }
}

// After CloseReader the second row is gone, but the position stays, so the next ReadNext reaches
// ID 3.
TEST(c_WzDbReader_Values, CloseDetachesTheRowButKeepsThePosition)
{
  auto r = Reader();
  c_WzDbBindPropertyVector row;
  for (int id = 1; id <= 3; ++id)
  {
    row.SetInt64("ID", id);
    r->AddRow(row);
  }
  ASSERT_TRUE(r->ReadNext());
  ASSERT_TRUE(r->ReadNext());
  EXPECT_TRUE(r->CloseReader());
  EXPECT_TRUE(r->IsNull(0));
  EXPECT_EQ(0, r->GetPropertyCount());
  ASSERT_TRUE(r->ReadNext());
  EXPECT_EQ(3, r->GetInt64(0));
}

TEST(c_WzDbReader_Values, DeletedThroughTheReaderScope)
{
  c_WzDbBindPropertyVector row;
  row.SetStringU8("S", "x");
  c_WzDbReaderScope scope(c_WzDbReader_Values::Create());
  // AddRow is called on the concrete reader type, so the scope's pointer is cast down; the scope
  // deletes the reader when it ends.
  static_cast<c_WzDbReader_Values*>(scope.f())->AddRow(row);
  EXPECT_TRUE(scope->ReadNext());
  EXPECT_STREQ("x", scope->GetStringU8(0));
}
