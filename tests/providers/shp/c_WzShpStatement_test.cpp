// The shapefile statements through the registry: reading with deleted
// records and the intersect filter, writing with every value checked first,
// and file sets that are truncated, corrupt or hostile.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <shapefil.h>

#include "geometry_table.h"
#include "shp_test_util.h"
#include "wz_test_util.h"

namespace
{
// A set made through the provider: a point (or other) table with a text, a
// date, a number and an integer column, and `rows` rows.
class c_ShpSet
{
public:
  // Each set lives in its own temporary directory, so tests never share files; the table name also
  // names the files, t.shp by default.
  explicit c_ShpSet(int kinds = c_WzDbProperty::e_GeomPoint, const char* name = "t")
      : m_Path(m_Dir.File(std::string(name) + ".shp")), m_Table(name)
  {
    // Opened writable (the false read-only flag) because CreateTable writes the file set; the
    // scope closes the connection before Fill or Open reopens the files.
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(m_Path.c_str(), false, nullptr));
    c_WzDbClassDefinition def = wztest::GeometryTable(name, kinds);
    // NAME is only eight characters wide, which is what makes "far too long" overflow further
    // down.
    def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 8, 0), false);
    def.AddPropDefintion(new c_WzDbProperty("WHEN", c_WzDbValue::e_DateTime, 0, 0), false);
    def.AddPropDefintion(new c_WzDbProperty("SIZE", c_WzDbValue::e_Double, 0, 0), false);
    def.AddPropDefintion(new c_WzDbProperty("COUNT", c_WzDbValue::e_Int64, 0, 0), false);
    EXPECT_TRUE(conn->CreateTable(def));
  }

  const std::string& Path() const { return m_Path; }
  std::string Side(const char* ext) const
  {
    // Drops the four characters of ".shp" and appends the given extension, so "t.shp" gives
    // "t.dbf" or "t.shx".
    return m_Path.substr(0, m_Path.size() - 4) + ext;
  }
  const char* Table() const { return m_Table.c_str(); }
  const shptest::c_TempDir& Dir() const { return m_Dir; }

  c_WzDbConnection* Open(bool readOnly = false) const
  {
    return c_WzDb::Shp_OpenFile(m_Path.c_str(), readOnly, nullptr);
  }

  // Appends rows: point (i, i), name "r<i>", date 2000-01-(i+1), size i/4,
  // count i*10.
  void Fill(int rows) const
  {
    // Each call opens its own connection with one prepared insert; Execute takes the bound values
    // as they are at that moment, so rebinding them for each row is enough.
    c_WzDbConnectionScope conn(Open());
    c_WzDbBindPropertyVector values;
    c_WzDbStatementScope insert(conn->PrepareStatement_Insert(Table(), &values));
    for (int i = 0; i < rows; ++i)
    {
      c_WzDbGeometry g;
      g.ParseFromWkt(("POINT(" + std::to_string(i) + " " + std::to_string(i) + ")").c_str());
      values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
      values.SetStringU8("NAME", ("r" + std::to_string(i)).c_str());
      // Days run from 1 to 28 and wrap, so every row has a real January date whatever the row
      // count.
      c_WzDbDateTime d(2000, 1, static_cast<char>(i % 28 + 1));
      values.SetValue("WHEN")->SetDateTime(&d);
      values.SetDouble("SIZE", i / 4.0);
      values.SetInt64("COUNT", i * 10);
      ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
    }
  }

private:
  shptest::c_TempDir m_Dir;
  std::string m_Path;
  std::string m_Table;
};

// The feature ids a select returns.
std::vector<long long> Ids(c_WzDbStatement* select)
{
  // Column 0 is the feature id in every select these tests make without a column list.
  std::vector<long long> ids;
  while (select->ReadNext())
    ids.push_back(select->GetInt64(0));
  return ids;
}

// The result of Execute is not checked because a filter that matches nothing gives no row; the
// returned list is then simply empty.
std::vector<long long> SelectIds(const c_WzDbConnection* conn, const c_WzDbGeometry* filter = nullptr)
{
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  if (filter)
    select->SetFilter_Intersect(filter, "GEOMETRY");
  EXPECT_TRUE(select->Prepare());
  select->Execute();
  return Ids(select.f());
}

int RecordCount(const std::string& dbf)
{
  // Returns -1 when the file cannot be opened, so a missing file can be told apart from an empty
  // one.
  DBFHandle h = DBFOpen(dbf.c_str(), "rb");
  const int n = h ? DBFGetRecordCount(h) : -1;
  if (h)
    DBFClose(h);
  return n;
}

int ShapeCount(const std::string& shp)
{
  SHPHandle h = SHPOpen(shp.c_str(), "rb");
  int n = -1;
  if (h)
  {
    // Only the entity count is wanted, so null is passed for the type and the bounds.
    SHPGetInfo(h, &n, nullptr, nullptr, nullptr);
    SHPClose(h);
  }
  return n;
}

TEST(c_WzShpStatement, DeletedRecordsAreSkipped)
{
  c_ShpSet set;
  set.Fill(3);
  c_WzDbConnectionScope conn(set.Open());
  c_WzDbBindPropertyVector filter;
  filter.SetInt64("__FeatID", 1);
  c_WzDbStatementScope remove(conn->PrepareStatement_Delete(set.Table(), &filter));
  ASSERT_EQ(e_Done, remove->Execute());
  EXPECT_EQ(1u, remove->GetRowsAffected());
  // Feature ids are record numbers and are not renumbered: after id 1 is deleted, ids 0 and 2
  // remain.
  EXPECT_EQ((std::vector<long long>{0, 2}), SelectIds(conn.f()));
  // Deleting it again changes nothing; the shape stays in the shape file.
  EXPECT_EQ(e_Done, remove->Execute());
  conn.Close();
  // The connection is closed before counting so the count sees the files as written; three shapes
  // remain because a delete marks only the DBF record.
  EXPECT_EQ(3, ShapeCount(set.Path()));
}

TEST(c_WzShpStatement, ReadsEveryColumnKind)
{
  c_ShpSet set;
  set.Fill(2);
  c_WzDbConnectionScope conn(set.Open(true));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  ASSERT_EQ(e_Row, select->Execute());
  // The six columns are the feature id and the geometry, then NAME, WHEN, SIZE and COUNT in the
  // order they were defined; the indices below depend on that order.
  ASSERT_EQ(6, select->GetPropertyCount());
  EXPECT_EQ(-1, select->GetPropertyIndex("nothing"));
  EXPECT_EQ(2, select->GetPropertyIndex("name"));
  EXPECT_EQ(nullptr, select->GetPropertyName(6));
  EXPECT_EQ(c_WzDbValue::e_Null, select->GetColumnType(-1));
  ASSERT_TRUE(select->ReadNext());
  // This is the second row, id 1, which Fill gave name "r1", date 2000-01-02, size 0.25 and count
  // 10.
  ASSERT_TRUE(select->ReadNext());
  EXPECT_EQ(1, select->GetInt64(0));
  EXPECT_EQ(0.0, select->GetDouble(0));
  int size = 0;
  const char* fgf = select->GetGeometryFgf(1, size);
  ASSERT_EQ(c_Fgf::Gtype_Point, c_FgfRead::GetGtype(fgf));
  EXPECT_STREQ("r1", select->GetStringU8(2));
  EXPECT_STREQ(L"r1", select->GetStringU16(2));
  const c_WzDbDateTime* d = select->GetDateTime(3);
  EXPECT_EQ(2000, d->GetYear());
  EXPECT_EQ(1, d->GetMonth());
  EXPECT_EQ(2, d->GetDay());
  EXPECT_EQ(c_WzDbValue::e_DateTime, select->GetValueType(3));
  EXPECT_DOUBLE_EQ(0.25, select->GetDouble(4));
  EXPECT_EQ(10, select->GetInt64(5));
  // Starts non-zero to show that a column with no blob also resets the size to 0, besides
  // returning null.
  unsigned int blobSize = 9;
  EXPECT_EQ(nullptr, select->GetBlob(2, blobSize));
  EXPECT_EQ(0u, blobSize);
  // One buffer per column: the second call overwrites the first's text.
  const char* first = select->GetStringU8(2);
  const char* second = select->GetStringU8(2);
  // Both calls return the same buffer, so a caller has to copy the text before reading that column
  // again.
  EXPECT_EQ(first, second);
  EXPECT_FALSE(select->ReadNext());
  // Once past the end, ReadNext keeps returning false.
  EXPECT_FALSE(select->ReadNext());

  // Executed again, the select starts over.
  ASSERT_EQ(e_Row, select->Execute());
  EXPECT_EQ((std::vector<long long>{0, 1}), Ids(select.f()));
}

TEST(c_WzShpStatement, DatesAreReadFromEightDigits)
{
  shptest::c_TempDir dir;
  const std::string stem = dir.File("d");
  DBFHandle dbf = DBFCreate((stem + ".dbf").c_str());
  DBFAddNativeFieldType(dbf, "DAY", 'D', 8, 0);
  // A leap day that exists, text with dashes, month 13, and a zero month and day.
  const char* texts[] = {"20240229", "2024-02-", "20241301", "19000000"};
  for (int i = 0; i < 4; ++i)
    DBFWriteAttributeDirectly(dbf, i, 0, const_cast<char*>(texts[i]));
  DBFClose(dbf);
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile((stem + ".shp").c_str(), true, nullptr));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  ASSERT_EQ(e_Row, select->Execute());
  // Texts that are not a day of the calendar read as null.
  const int expected[][3] = {{2024, 2, 29}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
  for (const auto& e : expected)
  {
    ASSERT_TRUE(select->ReadNext());
    const c_WzDbDateTime* d = select->GetDateTime(1);
    EXPECT_EQ(e[0], d->GetYear()) << select->GetStringU8(1);
    EXPECT_EQ(e[0] < 0, select->IsNull(1)) << select->GetStringU8(1);
    if (e[0] > 0)
    {
      EXPECT_EQ(e[1], d->GetMonth());
      EXPECT_EQ(e[2], d->GetDay());
    }
  }
}

TEST(c_WzShpStatement, DatesWrittenReadBackEqualHereAndInOgr)
{
  c_ShpSet set;
  set.Fill(3);
  // The dates are also read through GDAL's OGR driver, so another reader must see what this
  // provider writes.
  GDALDatasetH ds = wztest::OgrOpen(set.Path(), true);
  ASSERT_NE(nullptr, ds);
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  const int field = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "WHEN");
  int i = 0;
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer))
  {
    int y, m, d, hh, mm, tz;
    float ss;
    ASSERT_TRUE(OGR_F_GetFieldAsDateTimeEx(f, field, &y, &m, &d, &hh, &mm, &ss, &tz));
    EXPECT_EQ(2000, y);
    EXPECT_EQ(1, m);
    // Fill gave row i the day i + 1; the test relies on OGR returning features in record order.
    EXPECT_EQ(i + 1, d);
    ++i;
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  EXPECT_EQ(3, i);
}

TEST(c_WzShpStatement, InsertWithNullGeometryStillWritesItsRecord)
{
  c_ShpSet set;
  set.Fill(2);
  {
    c_WzDbConnectionScope conn(set.Open());
    c_WzDbBindPropertyVector values;
    // A null geometry still makes a row: the shape file gets a null shape and the DBF gets its
    // record, with unbound fields left null.
    values.SetNull("GEOMETRY");
    values.SetStringU8("NAME", "nogeom");
    c_WzDbStatementScope insert(conn->PrepareStatement_Insert(set.Table(), &values));
    ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
  }
  c_WzDbConnectionScope conn(set.Open(true));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();
  // The two filled rows come first, so the third read lands on the inserted record, id 2.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(select->ReadNext());
  EXPECT_EQ(2, select->GetInt64(0));
  EXPECT_TRUE(select->IsNull(1));
  EXPECT_STREQ("nogeom", select->GetStringU8(2));
  EXPECT_TRUE(select->IsNull(3));
  EXPECT_TRUE(select->IsNull(5));
}

TEST(c_WzShpStatement, UpdateRewritesTheRecordOfTheFirstFilterValue)
{
  c_ShpSet set;
  // Fifty thousand rows, so the update has to reach a record deep inside the files.
  set.Fill(50000);
  {
    c_WzDbConnectionScope conn(set.Open());
    c_WzDbBindPropertyVector values, filter;
    c_WzDbGeometry g;
    g.ParseFromWkt("POINT(-5 -6)");
    values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
    values.SetStringU8("NAME", "changed");
    // The __FeatID filter value picks the record; the bound geometry and NAME are what get
    // written.
    filter.SetInt64("__FeatID", 40000);
    c_WzDbStatementScope update(conn->PrepareStatement_Update(set.Table(), &values, &filter));
    ASSERT_EQ(e_Done, update->Execute()) << update->GetLastErrMessage();
    // Ids run from 0 to 49999, so 50000 is one past the end; like -1 and a null id, it fails and
    // changes no record.
    filter.SetInt64("__FeatID", 50000);
    EXPECT_EQ(e_Error, update->Execute());
    EXPECT_EQ(0u, update->GetRowsAffected());
    filter.SetInt64("__FeatID", -1);
    EXPECT_EQ(e_Error, update->Execute());
    filter.SetNull("__FeatID");
    EXPECT_EQ(e_Error, update->Execute());
  }
  c_WzDbConnectionScope conn(set.Open(true));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();
  int changed = 0;
  while (select->ReadNext())
  {
    if (std::string(select->GetStringU8(2)) != "changed")
      continue;
    ++changed;
    EXPECT_EQ(40000, select->GetInt64(0));
    // COUNT was not bound, so the record keeps 40000 × 10 = 400000.
    EXPECT_EQ(400000, select->GetInt64(5));  // fields not bound keep their values
    std::string wkt;
    select->GetGeometry(1)->GetText(wkt);
    EXPECT_EQ("POINT (-5.0000 -6.0000)", wkt);
  }
  EXPECT_EQ(1, changed);
}

// Reads and writes take turns on the same open files.
TEST(c_WzShpStatement, WritesAndReadsTakeTurnsInOneConnection)
{
  c_ShpSet set;
  set.Fill(3);
  c_WzDbConnectionScope conn(set.Open());
  c_WzDbBindPropertyVector values, filter;
  c_WzDbStatementScope insert(conn->PrepareStatement_Insert(set.Table(), &values));
  // Both statements share values, so the update rewrites record round with the geometry and NAME
  // bound at that moment.
  c_WzDbStatementScope update(conn->PrepareStatement_Update(set.Table(), &values, &filter));
  for (int round = 0; round < 3; ++round)
  {
    c_WzDbGeometry g;
    g.ParseFromWkt(("POINT(" + std::to_string(100 + round) + " 7)").c_str());
    values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
    values.SetStringU8("NAME", ("new" + std::to_string(round)).c_str());
    ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
    values.SetStringU8("NAME", ("upd" + std::to_string(round)).c_str());
    filter.SetInt64("__FeatID", round);
    ASSERT_EQ(e_Done, update->Execute()) << update->GetLastErrMessage();

    // A new select each round must see the writes just made on the same connection.
    c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(select->Prepare());
    ASSERT_EQ(e_Row, select->Execute());
    std::vector<std::string> names;
    while (select->ReadNext())
      names.push_back(select->GetStringU8(2));
    // After round r the table holds the 3 filled records plus r + 1 inserted ones, 4 + r in all.
    ASSERT_EQ(static_cast<size_t>(4 + round), names.size());
    for (int k = 0; k <= round; ++k)
    {
      // Records 0 to round carry the updated names, and the inserted records follow from index 3.
      EXPECT_EQ("upd" + std::to_string(k), names[static_cast<size_t>(k)]);
      EXPECT_EQ("new" + std::to_string(k), names[static_cast<size_t>(3 + k)]);
    }
  }
  conn.Close();
  // Three filled records plus three inserted ones; the updates rewrite records in place and add
  // none.
  EXPECT_EQ(6, ShapeCount(set.Path()));
  EXPECT_EQ(6, RecordCount(set.Side(".dbf")));
  // The DBF ends with its end-of-file mark after the last record.
  const std::string dbf = shptest::ReadFile(set.Side(".dbf"));
  ASSERT_FALSE(dbf.empty());
  // 0x1a is the dBase end-of-file byte, which has to follow the last record even after appends.
  EXPECT_EQ('\x1a', dbf.back());
}

TEST(c_WzShpStatement, BindingByIndexIsNotSupported)
{
  c_ShpSet set;
  c_WzDbConnectionScope conn(set.Open());
  // No bind vector is given, so binding by index is the only way left to set values here.
  c_WzDbStatementScope insert(conn->CreateStatement_Insert(set.Table()));
  // Fields are bound only by name, so every bind by index returns false.
  EXPECT_FALSE(insert->BindValueInt64(1, 5));
  EXPECT_FALSE(insert->BindValueDouble(1, 5));
  EXPECT_FALSE(insert->BindValueTextU8(1, "x"));
  EXPECT_FALSE(insert->BindNull(1));
  EXPECT_FALSE(insert->BindFilterValue(1, nullptr));
}

TEST(c_WzShpStatement, BindingsAddedAfterPrepareGoToTheirFields)
{
  c_ShpSet set;
  {
    c_WzDbConnectionScope conn(set.Open());
    c_WzDbStatementScope insert(conn->CreateStatement_Insert(set.Table()));
    ASSERT_TRUE(insert->Prepare());
    // A bind added to the statement's own vector after Prepare still reaches COUNT at Execute;
    // NAME is never bound and stays null.
    insert->GetOwnBinds_Column().SetInt64("COUNT", 77);
    ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
  }
  c_WzDbConnectionScope conn(set.Open(true));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();
  ASSERT_TRUE(select->ReadNext());
  EXPECT_TRUE(select->IsNull(2));
  EXPECT_EQ(77, select->GetInt64(5));
}

// Writes through a read-only connection fail with a reason, and nothing
// changes.
TEST(c_WzShpStatement, WritesThroughAReadOnlyConnectionFail)
{
  c_ShpSet set;
  set.Fill(2);
  c_WzDbConnectionScope conn(set.Open(true));
  c_WzDbBindPropertyVector values, filter;
  values.SetStringU8("NAME", "x");
  filter.SetInt64("__FeatID", 0);
  c_WzDbStatementScope insert(conn->PrepareStatement_Insert(set.Table(), &values));
  c_WzDbStatementScope update(conn->PrepareStatement_Update(set.Table(), &values, &filter));
  c_WzDbStatementScope remove(conn->PrepareStatement_Delete(set.Table(), &filter));
  // All three writes must fail the same way: an error code, a message that mentions read-only, and
  // no rows affected.
  for (c_WzDbStatement* s : {insert.f(), update.f(), remove.f()})
  {
    EXPECT_EQ(e_Error, s->Execute());
    EXPECT_EQ(2, s->GetLastErrCode());
    EXPECT_NE(std::string::npos, std::string(s->GetLastErrMessage()).find("read-only"));
    EXPECT_EQ(0u, s->GetRowsAffected());
  }
  // Closing before counting shows that nothing reached the files: both counts stay at 2, and a new
  // select still sees ids 0 and 1.
  conn.Close();
  EXPECT_EQ(2, ShapeCount(set.Path()));
  EXPECT_EQ(2, RecordCount(set.Side(".dbf")));
  c_WzDbConnectionScope again(set.Open(true));
  EXPECT_EQ((std::vector<long long>{0, 1}), SelectIds(again.f()));
}

// A row whose value does not fit its field, or whose geometry the file
// cannot hold, is refused whole: no shape and no record is written.
TEST(c_WzShpStatement, RowsThatDoNotFitAreRefusedBeforeAnythingIsWritten)
{
  struct
  {
    const char* what;
    // Sets one more value on top of a row that would otherwise insert.
    std::function<void(c_WzDbBindPropertyVector&)> bind;
    int code;
    const char* named;
  } cases[] = {
      {"text longer than the field", [](c_WzDbBindPropertyVector& v) {
         // Twelve characters against the eight that NAME holds.
         v.SetStringU8("NAME", "far too long");
       }, 5, "\"NAME\""},
      {"number wider than the field", [](c_WzDbBindPropertyVector& v) {
         v.SetDouble("SIZE", 1e30);
       }, 5, "\"SIZE\""},
      {"text that is no number", [](c_WzDbBindPropertyVector& v) {
         v.SetStringU8("COUNT", "many");
       }, 5, "\"COUNT\""},
      {"a line in a point file", [](c_WzDbBindPropertyVector& v) {
         c_WzDbGeometry g;
         g.ParseFromWkt("LINESTRING(0 0, 1 1)");
         v.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
       }, 4, "polyline"},
      {"a collection", [](c_WzDbBindPropertyVector& v) {
         c_WzDbGeometry g;
         g.ParseFromWkt("GEOMETRYCOLLECTION(POINT(0 0))");
         v.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
       }, 4, "collection"},
      {"bytes that are no geometry", [](c_WzDbBindPropertyVector& v) {
         // Twelve bytes that the FGF reader has to reject; the message must contain "FGF".
         const int bytes[] = {3, 0, 99};
         v.SetGeometryFgf("GEOMETRY", bytes, sizeof(bytes));
       }, 4, "FGF"},
  };
  // One filled row, so each case can check that record 0 and both file counts stay unchanged.
  c_ShpSet set;
  set.Fill(1);
  for (const auto& c : cases)
  {
    {
      c_WzDbConnectionScope conn(set.Open());
      c_WzDbBindPropertyVector values, filter;
      c_WzDbGeometry g;
      g.ParseFromWkt("POINT(3 3)");
      values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
      values.SetStringU8("NAME", "ok");
      c.bind(values);
      c_WzDbStatementScope insert(conn->PrepareStatement_Insert(set.Table(), &values));
      EXPECT_EQ(e_Error, insert->Execute()) << c.what;
      // The three field cases expect one code, and the three geometry cases (line, collection, bad
      // bytes) expect another.
      EXPECT_EQ(c.code, insert->GetLastErrCode()) << c.what;
      EXPECT_NE(std::string::npos, std::string(insert->GetLastErrMessage()).find(c.named))
          << c.what << ": " << insert->GetLastErrMessage();
      EXPECT_EQ(0u, insert->GetRowsAffected());
      // The same refused values sent through an update of record 0 must fail too, and must leave
      // its "r0" name and 0 count as they were.
      filter.SetInt64("__FeatID", 0);
      c_WzDbStatementScope update(conn->PrepareStatement_Update(set.Table(), &values, &filter));
      EXPECT_EQ(e_Error, update->Execute()) << c.what;
    }
    // Counted after the connection closes: still one shape and one record, so a refused row writes
    // to neither file.
    EXPECT_EQ(1, ShapeCount(set.Path())) << c.what;
    EXPECT_EQ(1, RecordCount(set.Side(".dbf"))) << c.what;
    c_WzDbConnectionScope conn(set.Open(true));
    c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(select->Prepare());
    select->Execute();
    ASSERT_TRUE(select->ReadNext());
    EXPECT_STREQ("r0", select->GetStringU8(2)) << c.what;
    EXPECT_EQ(0, select->GetInt64(5)) << c.what;
  }
}

TEST(c_WzShpStatement, SqlStatementsCannotRun)
{
  c_ShpSet set;
  c_WzDbConnectionScope conn(set.Open());
  // Raw SQL text cannot run on this provider: Prepare refuses it, and Execute returns an error
  // with its own code.
  c_WzDbStatementScope sql(conn->CreateStatement_Sql("delete from t"));
  EXPECT_FALSE(sql->Prepare());
  EXPECT_EQ(e_Error, sql->Execute());
  EXPECT_EQ(7, sql->GetLastErrCode());
}

TEST(c_WzShpStatement, PolygonsAreStoredWithClockwiseOuterRings)
{
  c_ShpSet set(c_WzDbProperty::e_GeomSurface);
  {
    c_WzDbConnectionScope conn(set.Open());
    c_WzDbBindPropertyVector values;
    c_WzDbGeometry g;
    // Counter-clockwise as written, so the provider has to reverse the ring before storing it.
    g.ParseFromWkt("POLYGON((0 0, 10 0, 10 10, 0 10, 0 0))");  // counter-clockwise
    values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
    c_WzDbStatementScope insert(conn->PrepareStatement_Insert(set.Table(), &values));
    ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
  }
  SHPHandle shp = SHPOpen(set.Path().c_str(), "rb");
  ASSERT_NE(nullptr, shp);
  SHPObject* o = SHPReadObject(shp, 0);
  ASSERT_NE(nullptr, o);
  double sum = 0;
  // The shoelace sum over the stored ring; the reversed ring (0 0, 0 10, 10 10, 10 0, 0 0) gives
  // −200, and any negative sum means clockwise.
  for (int k = 1; k < o->nVertices; ++k)
    sum += o->padfX[k - 1] * o->padfY[k] - o->padfX[k] * o->padfY[k - 1];
  EXPECT_LT(sum, 0);
  SHPDestroyObject(o);
  SHPClose(shp);
}

// The intersect filter returns exactly the rows the plain predicate picks
// (null shapes included), whatever the window's shape.
TEST(c_WzShpStatement, IntersectFilterMatchesThePlainPredicate)
{
  c_ShpSet set(c_WzDbProperty::e_GeomSurface);
  {
    c_WzDbConnectionScope conn(set.Open());
    c_WzDbBindPropertyVector values;
    c_WzDbStatementScope insert(conn->PrepareStatement_Insert(set.Table(), &values));
    for (int i = 0; i < 400; ++i)
    {
      // Row i sits in a cell of a 20 × 20 grid of 5-unit cells, and its triangle is 3 units
      // across, so no two triangles touch.
      const double x = (i % 20) * 5, y = (i / 20) * 5;
      c_WzDbGeometry g;
      // Rows 5, 42, 79 and so on get a null geometry, spread across the 400 rows.
      if (i % 37 == 5)
        values.SetNull("GEOMETRY");
      else
      {
        char wkt[200];
        // A triangle with corners (x, y), (x + 3, y) and (x + 1.5, y + 3), closed on its first
        // point.
        std::snprintf(wkt, sizeof(wkt), "POLYGON((%g %g, %g %g, %g %g, %g %g))", x, y, x + 3, y,
                      x + 1.5, y + 3, x, y);
        g.ParseFromWkt(wkt);
        values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
      }
      ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
    }
  }
  c_WzDbConnectionScope conn(set.Open(true));
  // A box, a triangle whose sides cut through cells, a diagonal line across the grid, scattered
  // points, and a window far from all data that should match only the null rows.
  const char* windows[] = {
      "POLYGON((10 10, 30 10, 30 30, 10 30, 10 10))",         // a box
      "POLYGON((12.2 11, 31 14, 20 40, 12.2 11))",            // a triangle
      "LINESTRING(-1 -1, 101 101)",                           // a line
      "MULTIPOINT(1.5 1, 51.5 51, 200 200)",                  // points
      "POLYGON((1000 1000, 1001 1000, 1001 1001, 1000 1000))" // nothing
  };
  for (const char* wkt : windows)
  {
    c_WzDbGeometry window;
    ASSERT_TRUE(window.ParseFromWkt(wkt));
    std::vector<long long> expected;
    c_WzDbStatementScope all(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(all->Prepare());
    all->Execute();
    while (all->ReadNext())
    {
      const c_WzDbGeometry* g = all->GetGeometry(1);
      // Null geometries count as matches here, so the intersect filter has to return them as well.
      if (g->IsNull() || g->Intersect(window))
        expected.push_back(all->GetInt64(0));
    }
    // The ids are compared as ordered lists, so the filtered select must also keep record order.
    EXPECT_EQ(expected, SelectIds(conn.f(), &window)) << wkt;
  }
}

TEST(c_WzShpStatement, LogicalFieldsReadAsIntegers)
{
  shptest::c_TempDir dir;
  const std::string stem = dir.File("l");
  DBFHandle dbf = DBFCreate((stem + ".dbf").c_str());
  DBFAddNativeFieldType(dbf, "FLAG", 'L', 1, 0);
  // "T" and "y" read as 1, "F" and "n" as 0, and the unknown "?" as null, whose integer value is
  // 0.
  const char* texts[] = {"T", "y", "F", "n", "?"};
  for (int i = 0; i < 5; ++i)
    DBFWriteAttributeDirectly(dbf, i, 0, const_cast<char*>(texts[i]));
  DBFClose(dbf);
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile((stem + ".shp").c_str(), true, nullptr));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();
  const long long expected[] = {1, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i)
  {
    ASSERT_TRUE(select->ReadNext());
    EXPECT_EQ(expected[i], select->GetInt64(1)) << texts[i];
    EXPECT_EQ(i == 4, select->IsNull(1)) << texts[i];
  }
}

// ---------------------------------------------------------------------------
// Truncated, corrupt and hostile files: reading never crashes, hangs or
// reads out of bounds; rows that cannot be read have a null geometry or end
// the reading.

int ReadAll(const std::string& shp)
{
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), true, nullptr));
  // A file set whose description fails gives -1, which the cases below use as both bounds when the
  // connection is expected to refuse.
  if (!conn->DescribeWzDbClass(nullptr))
    return -1;
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  EXPECT_TRUE(select->Prepare());
  select->Execute();
  int rows = 0;
  while (select->ReadNext())
  {
    for (int i = 0; i < select->GetPropertyCount(); ++i)
    {
      c_WzDbValue value;
      select->GetWzDbValue(i, value);
      // Calls the text and date getters on every column, whatever its type, to run each conversion
      // on damaged data.
      select->GetStringU8(i);
      select->GetDateTime(i);
    }
    ++rows;
  }
  return rows;
}

void Patch(const std::string& path, size_t offset, const void* bytes, size_t size)
{
  std::string content = shptest::ReadFile(path);
  ASSERT_LE(offset + size, content.size());
  // Overwrites the bytes in a copy of the whole file and writes the copy back; offset plus size
  // must lie inside the file.
  std::memcpy(&content[offset], bytes, size);
  shptest::WriteFile(path, content);
}

void PutBigEndian(const std::string& path, size_t offset, uint32_t v)
{
  // The .shx header fields and index entries are big-endian, so the value is split most
  // significant byte first.
  const unsigned char b[4] = {static_cast<unsigned char>(v >> 24),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  Patch(path, offset, b, 4);
}

TEST(c_WzShpStatement, BadFilesEndCleanly)
{
  struct
  {
    const char* what;
    std::function<void(const c_ShpSet&)> spoil;
    int minRows, maxRows;
  } cases[] = {
      {"shape file cut in the middle of a record", [](const c_ShpSet& s) {
         std::string c = shptest::ReadFile(s.Path());
         // The 100-byte header, five 28-byte point records, then 10 bytes into the sixth record;
         // all ten DBF rows still come back.
         shptest::WriteFile(s.Path(), c.substr(0, 100 + 28 * 5 + 10));
       }, 10, 10},
      {"index offsets beyond the shape file", [](const c_ShpSet& s) {
         // Each .shx entry is 8 bytes after the 100-byte header, an offset followed by a length;
         // entries 3 to 9 now point far past the shape file.
         for (int r = 3; r < 10; ++r)
           PutBigEndian(s.Side(".shx"), 100 + 8 * r, 0x7ffffff0);
       }, 10, 10},
      {"negative index offsets and lengths", [](const c_ShpSet& s) {
         for (int r = 0; r < 10; ++r)
         {
           // With the top bit set, the offset and the length are negative when read as signed
           // integers.
           PutBigEndian(s.Side(".shx"), 100 + 8 * r, 0xfffffff0);
           PutBigEndian(s.Side(".shx"), 104 + 8 * r, 0xfffffff0);
         }
       }, 0, 10},
      {"record lengths larger than the file", [](const c_ShpSet& s) {
         for (int r = 0; r < 10; ++r)
           PutBigEndian(s.Side(".shx"), 104 + 8 * r, 0x00ffffff);
       }, 0, 10},
      {"index claims more records than it has", [](const c_ShpSet& s) {
         // Offset 24 of the header holds the file length, from which the record count follows; it
         // is set far beyond the file's real size.
         PutBigEndian(s.Side(".shx"), 24, 0x7fffffff);
       }, 0, 10},
      {"DBF claims more records than it has", [](const c_ShpSet& s) {
         const uint32_t count = 0x7ffffff0;
         // The DBF record count at offset 4 now promises far more records than the file holds, yet
         // reading must stop after the ten real ones.
         Patch(s.Side(".dbf"), 4, &count, 4);
       }, 10, 10},
      {"DBF record size larger than the file", [](const c_ShpSet& s) {
         const uint16_t size = 60000;
         // Offset 10 holds the DBF record size; 60000 bytes per record runs past the end of the
         // file.
         Patch(s.Side(".dbf"), 10, &size, 2);
       }, 0, 10},
      // A DBF that cannot be opened fails the description (the connection
      // says why) rather than lose its columns.
      {"DBF record size smaller than its fields", [](const c_ShpSet& s) {
         // A 3-byte record is smaller than the fields' widths, so the DBF cannot be opened and the
         // description fails.
         const uint16_t size = 3;
         Patch(s.Side(".dbf"), 10, &size, 2);
       }, -1, -1},
      {"DBF header length beyond the file", [](const c_ShpSet& s) {
         // Offset 8 holds the DBF header length, set here beyond the end of the file.
         const uint16_t size = 65000;
         Patch(s.Side(".dbf"), 8, &size, 2);
       }, -1, -1},
      {"DBF cut after its header", [](const c_ShpSet& s) {
         std::string c = shptest::ReadFile(s.Side(".dbf"));
         shptest::WriteFile(s.Side(".dbf"), c.substr(0, 200));
       }, 0, 10},
      {"empty files", [](const c_ShpSet& s) {
         shptest::WriteFile(s.Path(), "");
         shptest::WriteFile(s.Side(".shx"), "");
         shptest::WriteFile(s.Side(".dbf"), "");
       }, -1, -1},
  };
  for (const auto& c : cases)
  {
    c_ShpSet set;
    set.Fill(10);
    c.spoil(set);
    // Whatever the damage, the number of rows read must fall within the case's bounds.
    const int rows = ReadAll(set.Path());
    EXPECT_GE(rows, c.minRows) << c.what;
    EXPECT_LE(rows, c.maxRows) << c.what;
  }
}

TEST(c_WzShpStatement, HugePartCountsGiveANullGeometry)
{
  c_ShpSet set(c_WzDbProperty::e_GeomSurface);
  {
    c_WzDbConnectionScope conn(set.Open());
    c_WzDbBindPropertyVector values;
    c_WzDbGeometry g;
    g.ParseFromWkt("POLYGON((0 0, 0 1, 1 1, 1 0, 0 0))");
    values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
    c_WzDbStatementScope insert(conn->PrepareStatement_Insert(set.Table(), &values));
    ASSERT_EQ(e_Done, insert->Execute());
    // Two identical polygons, so only the patched first record differs.
    ASSERT_EQ(e_Done, insert->Execute());
  }
  // Record 0: part count and point count far beyond the record.
  const int32_t huge = 0x7fffffff;
  // Past the 100-byte file header, the 8-byte record header, the 4-byte shape type and the 32-byte
  // bounding box lies record 0's part count, and its point count follows.
  Patch(set.Path(), 100 + 8 + 4 + 32, &huge, 4);
  Patch(set.Path(), 100 + 8 + 4 + 32 + 4, &huge, 4);
  c_WzDbConnectionScope conn(set.Open(true));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();
  ASSERT_TRUE(select->ReadNext());
  // The first record's counts cannot be satisfied, so its geometry reads as null while the row
  // itself still comes back.
  EXPECT_TRUE(select->IsNull(1));
  ASSERT_TRUE(select->ReadNext());
  // The untouched second polygon reads whole, and then the reading ends.
  EXPECT_FALSE(select->IsNull(1));
  EXPECT_FALSE(select->ReadNext());
}
}  // namespace
