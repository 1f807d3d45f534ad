// Writing into shapefile sets: what cannot be stored is refused with a
// message, field names fit the format, tables are made all or nothing and
// deleted whole, doubles keep their digits, and statements keep their own
// binding state.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <sys/stat.h>

#include "geometry_table.h"
#include "shp_test_util.h"

namespace
{
c_WzDbClassDefinition PointTable(const std::vector<c_WzDbProperty*>& columns)
{
  // The table is always named "t" with a point geometry column; every column pointer handed in is
  // appended after it, in the order given.
  c_WzDbClassDefinition def = wztest::GeometryTable("t", c_WzDbProperty::e_GeomPoint);
  for (c_WzDbProperty* p : columns)
    def.AddPropDefintion(p, false);
  return def;
}

// Length and precision default to 0; only the PRICE column of the doubles test passes a width and
// a count of decimals (10 and 2).
c_WzDbProperty* Column(const char* name, c_WzDbValue::e_WzDbValueType type, int length = 0,
                       int precision = 0)
{
  return new c_WzDbProperty(name, type, length, precision);
}

// Builds the point through WKT and stores its FGF bytes under the given column name, so the name
// may deliberately be one the table lacks.
void SetPoint(c_WzDbBindPropertyVector& values, const char* column, double x, double y)
{
  c_WzDbGeometry g;
  // std::to_string prints six decimals, so coordinates finer than a millionth would be rounded
  // here; the tests pass only whole numbers.
  g.ParseFromWkt(("POINT (" + std::to_string(x) + " " + std::to_string(y) + ")").c_str());
  values.SetGeometryFgf(column, g.GetFgf_data(), g.GetFgf_count());
}

// Returns -1 when the .shp cannot be opened, which keeps a missing file apart from a set with zero
// records.
int ShapeCount(const std::string& shp)
{
  SHPHandle h = SHPOpen(shp.c_str(), "rb");
  int records = -1;
  if (h)
  {
    SHPGetInfo(h, &records, nullptr, nullptr, nullptr);
    SHPClose(h);
  }
  return records;
}

// Each pass binds one name the table lacks: "GEOM" replaces the geometry column's name, "NAMES"
// and "" replace the text column's name.
TEST(c_WzShpWriting, BindingsWithoutADestinationFailAndWriteNothing)
{
  shptest::c_TempDir dir;
  const std::string shp = dir.File("t.shp");
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
  c_WzDbClassDefinition def = PointTable({Column("NAME", c_WzDbValue::e_StringU8, 20)});
  ASSERT_TRUE(conn->CreateTable(def));
  for (const char* wrong : {"GEOM", "NAMES", ""})
  {
    c_WzDbBindPropertyVector values;
    // Only the "GEOM" pass misnames the geometry; the others bind it correctly so that the text
    // binding is the one at fault.
    SetPoint(values, std::string(wrong) == "GEOM" ? "GEOM" : "GEOMETRY", 1, 2);
    values.SetStringU8(std::string(wrong) == "GEOM" ? "NAME" : wrong, "x");
    c_WzDbStatementScope insert(conn->CreateStatement_Insert("t"));
    insert->SetBinds_Column_Static(&values);
    // Preparing succeeds; the unknown destination is reported only by Execute, and the message
    // must name the wrong binding.
    ASSERT_TRUE(insert->Prepare());
    EXPECT_EQ(e_Error, insert->Execute()) << wrong;
    EXPECT_NE(std::string::npos, std::string(insert->GetLastErrMessage()).find(wrong))
        << insert->GetLastErrMessage();
  }
  conn->Close();
  // After all three refused inserts the closed set still holds zero records, so a failed row
  // leaves nothing behind.
  EXPECT_EQ(0, ShapeCount(shp));
}

// Field names of the table file hold at most ten characters. POPULATION_2020 is cut to POPULATION;
// POPULATION_2021 would cut to the same name and becomes POPULATI_1; POPULATION fits but collides
// too and becomes POPULATI_2.
TEST(c_WzShpWriting, LongNamesAreShortenedUniquelyAndBindingsReachThem)
{
  shptest::c_TempDir dir;
  const std::string shp = dir.File("t.shp");
  {
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
    c_WzDbClassDefinition def = PointTable({Column("POPULATION_2020", c_WzDbValue::e_Int64),
                                            Column("POPULATION_2021", c_WzDbValue::e_Int64),
                                            Column("POPULATION", c_WzDbValue::e_Int64)});
    ASSERT_TRUE(conn->CreateTable(def)) << conn->GetLastErrMessage();
    c_WzDbBindPropertyVector values;
    SetPoint(values, "GEOMETRY", 1, 2);
    values.SetInt64("POPULATION_2020", 20);
    values.SetInt64("POPULATION_2021", 21);
    values.SetInt64("POPULATION", 1);
    ASSERT_EQ(e_Done, conn->Execute_Insert("t", values));
  }
  // The table file is read only after the connection's scope has ended.
  DBFHandle dbf = DBFOpen(dir.File("t.dbf").c_str(), "rb");
  ASSERT_NE(nullptr, dbf);
  ASSERT_EQ(3, DBFGetFieldCount(dbf));  // no hidden extra field
  const char* names[] = {"POPULATION", "POPULATI_1", "POPULATI_2"};
  const int values[] = {20, 21, 1};
  for (int i = 0; i < 3; ++i)
  {
    // One byte more than the longest name for the terminating zero.
    char name[XBASE_FLDNAME_LEN_READ + 1];
    DBFGetFieldInfo(dbf, i, name, nullptr, nullptr);
    EXPECT_STREQ(names[i], name);
    // Record 0 must hold 20, 21 and 1 in that field order, showing that each binding made under
    // its long name reached its shortened field.
    EXPECT_EQ(values[i], DBFReadIntegerAttribute(dbf, 0, i)) << names[i];
  }
  DBFClose(dbf);
}

TEST(c_WzShpWriting, CreateTableIsAllOrNothing)
{
  shptest::c_TempDir dir;
  // The projection file cannot be written where a folder of its name
  // stands; the shape files made before it go again.
  ASSERT_EQ(0, ::mkdir(dir.File("t.prj").c_str(), 0700));
  // The third argument is "PRJ" here and nullptr elsewhere; with it, creation goes on to write
  // t.prj.
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("t.shp").c_str(), false, "PRJ"));
  c_WzDbClassDefinition def = PointTable({Column("NAME", c_WzDbValue::e_StringU8, 20)});
  EXPECT_FALSE(conn->CreateTable(def));
  EXPECT_NE(std::string::npos, std::string(conn->GetLastErrMessage()).find("t.prj"))
      << conn->GetLastErrMessage();
  // The .cpg is among the files made and then removed after the failure.
  for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
    EXPECT_FALSE(shptest::FileExists(dir.File(std::string("t") + ext))) << ext;
  EXPECT_TRUE(shptest::FileExists(dir.File("t.prj")));  // the folder stays
}

TEST(c_WzShpWriting, CreateTableDoesNotReplaceAnExistingSet)
{
  shptest::c_TempDir dir;
  const std::string shp = dir.File("t.shp");
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
  c_WzDbClassDefinition def = PointTable({Column("NAME", c_WzDbValue::e_StringU8, 20)});
  ASSERT_TRUE(conn->CreateTable(def));
  c_WzDbBindPropertyVector values;
  SetPoint(values, "GEOMETRY", 1, 2);
  ASSERT_EQ(e_Done, conn->Execute_Insert("t", values));
  conn->Close();

  c_WzDbConnectionScope again(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
  // A second CreateTable over an existing set fails with a nonzero error code rather than
  // overwriting it.
  EXPECT_FALSE(again->CreateTable(def));
  EXPECT_NE(0, again->GetLastErrCode());
  again->Close();
  EXPECT_EQ(1, ShapeCount(shp));  // the set is untouched

  c_WzDbConnectionScope fresh(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
  // Only once the set is deleted can the same definition be created again.
  ASSERT_TRUE(fresh->DeleteTable("t"));
  EXPECT_TRUE(fresh->CreateTable(def)) << fresh->GetLastErrMessage();
}

TEST(c_WzShpWriting, DeleteTableRemovesEveryFileOfTheSet)
{
  shptest::c_TempDir dir;
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("t.shp").c_str(), false, "PRJ"));
  c_WzDbClassDefinition def = PointTable({Column("NAME", c_WzDbValue::e_StringU8, 20)});
  ASSERT_TRUE(conn->CreateTable(def));
  // The extra files are written after Close; DeleteTable is then called on the closed connection.
  conn->Close();
  // The upper-case names show that files of the set are matched by base name and extension without
  // regard to case.
  for (const char* extra : {"t.sbn", "t.sbx", "t.qix", "t.shp.xml", "t.IDX", "T.CPG"})
    shptest::WriteFile(dir.File(extra), "x");
  // These share only an extension or a prefix with the set, so they must survive the deletion.
  shptest::WriteFile(dir.File("other.shp"), "x");
  shptest::WriteFile(dir.File("t2.dbf"), "x");
  ASSERT_TRUE(conn->DeleteTable("t"));
  for (const char* gone : {"t.shp", "t.shx", "t.dbf", "t.prj", "t.cpg", "t.sbn", "t.sbx",
                           "t.qix", "t.shp.xml", "t.IDX", "T.CPG"})
    EXPECT_FALSE(shptest::FileExists(dir.File(gone))) << gone;
  EXPECT_TRUE(shptest::FileExists(dir.File("other.shp")));
  EXPECT_TRUE(shptest::FileExists(dir.File("t2.dbf")));
}

TEST(c_WzShpWriting, DoublesKeepTheirDigits)
{
  shptest::c_TempDir dir;
  const std::string shp = dir.File("t.shp");
  // The values test digit counts and sizes; 1e15 + 0.5 is exactly representable as a double, so it
  // needs all sixteen significant digits written to come back equal.
  const double numbers[] = {15.74447664, 0.1, -123456789.123456789, 1e15 + 0.5, 6.02e-3};
  {
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
    c_WzDbClassDefinition def = PointTable({Column("SIZE", c_WzDbValue::e_Double),
                                            Column("PRICE", c_WzDbValue::e_Double, 10, 2)});
    ASSERT_TRUE(conn->CreateTable(def));
    for (double v : numbers)
    {
      c_WzDbBindPropertyVector values;
      SetPoint(values, "GEOMETRY", 0, 0);
      values.SetDouble("SIZE", v);
      values.SetDouble("PRICE", 1234.567);
      ASSERT_EQ(e_Done, conn->Execute_Insert("t", values));
    }
    // An integer part wider than the field is refused.
    c_WzDbBindPropertyVector values;
    // 123456789012 has twelve integer digits, too many for PRICE's width of 10; the insert must
    // fail and the message name the field.
    values.SetDouble("PRICE", 123456789012.0);
    c_WzDbStatementScope insert(conn->CreateStatement_Insert("t"));
    insert->SetBinds_Column_Static(&values);
    ASSERT_TRUE(insert->Prepare());
    EXPECT_EQ(e_Error, insert->Execute());
    EXPECT_NE(std::string::npos, std::string(insert->GetLastErrMessage()).find("PRICE"));
  }
  // Reopened with the second argument true, unlike the false of every write, and read back in
  // insertion order.
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), true, nullptr));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  ASSERT_EQ(e_Row, select->Execute());
  for (double v : numbers)
  {
    ASSERT_TRUE(select->ReadNext());
    // Exact equality: any digit lost in the text of the table file would fail here.
    EXPECT_EQ(v, select->GetDouble(select->GetPropertyIndex("SIZE")));
    EXPECT_EQ(1234.57, select->GetDouble(select->GetPropertyIndex("PRICE")));
  }
  // Exactly five rows: the refused insert added none.
  EXPECT_FALSE(select->ReadNext());
}

// Packs 32-bit integers and doubles as FGF bytes.
struct c_FgfBytes
{
  // Each value is appended as its raw bytes in the machine's own order, and the methods return the
  // object so calls chain.
  std::string bytes;
  c_FgfBytes& I(int32_t v)
  {
    bytes.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  c_FgfBytes& D(double v)
  {
    bytes.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
};

TEST(c_WzShpWriting, MalformedGeometriesFailAndWriteNothing)
{
  c_WzDbGeometry polygons;
  ASSERT_TRUE(polygons.ParseFromWkt(
      "MULTIPOLYGON(((0 0, 0 1, 1 1, 0 0)), ((5 5, 5 6, 6 6, 5 5), (5.2 5.4, 5.4 5.6, 5.2 5.6, "
      "5.2 5.4)))"));
  // The FGF of a valid multipolygon; its last 12 bytes are dropped below to cut it inside the last
  // ring.
  const std::string whole(polygons.GetFgf_data(), polygons.GetFgf_count());
  struct
  {
    const char* what;
    // The geometry kind the table is created with, so each malformed value is offered to a table
    // that accepts its kind.
    int kinds;
    std::string bytes;
  } cases[] = {
      {"point of an unknown dimensionality", c_WzDbProperty::e_GeomPoint,
       c_FgfBytes().I(1).I(9).D(1).D(2).bytes},
      {"point cut short", c_WzDbProperty::e_GeomPoint, c_FgfBytes().I(1).I(0).D(1).bytes},
      {"multipoint counting more points than it holds", c_WzDbProperty::e_GeomPoint,
       c_FgfBytes().I(4).I(3).I(1).I(0).D(1).D(2).bytes},
      {"multipoint holding a line string", c_WzDbProperty::e_GeomPoint,
       c_FgfBytes().I(4).I(1).I(2).I(0).I(1).D(1).D(2).bytes},
      {"point followed by stray bytes", c_WzDbProperty::e_GeomPoint,
       c_FgfBytes().I(1).I(0).D(1).D(2).I(7).bytes},
      {"multipolygon cut inside its last ring", c_WzDbProperty::e_GeomSurface,
       whole.substr(0, whole.size() - 12)},
      {"ring with a negative position count", c_WzDbProperty::e_GeomSurface,
       c_FgfBytes().I(3).I(0).I(1).I(-4).D(0).D(0).bytes},
  };
  for (const auto& c : cases)
  {
    // Each case gets a fresh folder and set, so no case sees another's records.
    shptest::c_TempDir dir;
    const std::string shp = dir.File("t.shp");
    {
      c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
      c_WzDbClassDefinition def = wztest::GeometryTable("t", c.kinds);
      def.AddPropDefintion(Column("NAME", c_WzDbValue::e_StringU8, 20), false);
      ASSERT_TRUE(conn->CreateTable(def)) << c.what;
      c_WzDbBindPropertyVector values;
      values.SetGeometryFgf("GEOMETRY", c.bytes.data(), static_cast<int>(c.bytes.size()));
      values.SetStringU8("NAME", "x");
      c_WzDbStatementScope insert(conn->CreateStatement_Insert("t"));
      insert->SetBinds_Column_Static(&values);
      // Preparing succeeds; the bytes are checked only when the row is executed.
      ASSERT_TRUE(insert->Prepare()) << c.what;
      EXPECT_EQ(e_Error, insert->Execute()) << c.what;
      EXPECT_NE(std::string::npos,
                std::string(insert->GetLastErrMessage()).find("not well-formed FGF"))
          << c.what << ": " << insert->GetLastErrMessage();
      // No row is counted as written.
      EXPECT_EQ(0u, insert->GetRowsAffected()) << c.what;
    }
    // Both the shape file and the table file hold zero records: a rejected geometry leaves no
    // half-written row in either.
    EXPECT_EQ(0, ShapeCount(shp)) << c.what;
    DBFHandle dbf = DBFOpen(dir.File("t.dbf").c_str(), "rb");
    ASSERT_TRUE(dbf) << c.what;
    EXPECT_EQ(0, DBFGetRecordCount(dbf)) << c.what;
    DBFClose(dbf);
  }
}

TEST(c_WzShpWriting, UpsertCannotBeHonoured)
{
  shptest::c_TempDir dir;
  const std::string shp = dir.File("t.shp");
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(shp.c_str(), false, nullptr));
  c_WzDbClassDefinition def = PointTable({Column("NAME", c_WzDbValue::e_StringU8, 20)});
  ASSERT_TRUE(conn->CreateTable(def));
  c_WzDbBindPropertyVector values;
  values.SetStringU8("NAME", "x");
  c_WzDbStatementScope insert(conn->CreateStatement_Insert("t"));
  insert->SetBinds_Column_Static(&values);
  // Upsert is requested on NAME; the insert must then fail with a nonempty message and write no
  // record.
  insert->SetUpsert("NAME", true, nullptr);
  ASSERT_TRUE(insert->Prepare());
  EXPECT_EQ(e_Error, insert->Execute());
  EXPECT_STRNE("", insert->GetLastErrMessage());
  conn->Close();
  EXPECT_EQ(0, ShapeCount(shp));
}

TEST(c_WzShpWriting, StatementsSharingOneBindingVectorKeepTheirOwnDestinations)
{
  shptest::c_TempDir dir;
  const std::string a = dir.File("a.shp"), b = dir.File("b.shp");
  c_WzDbConnectionScope connA(c_WzDb::Shp_OpenFile(a.c_str(), false, nullptr));
  c_WzDbConnectionScope connB(c_WzDb::Shp_OpenFile(b.c_str(), false, nullptr));
  // The two tables hold NAME and CODE in opposite orders, so one shared mapping from names to
  // field positions would put a value in the wrong field of one table.
  c_WzDbClassDefinition defA = PointTable(
      {Column("NAME", c_WzDbValue::e_StringU8, 20), Column("CODE", c_WzDbValue::e_StringU8, 20)});
  c_WzDbClassDefinition defB = PointTable(
      {Column("CODE", c_WzDbValue::e_StringU8, 20), Column("NAME", c_WzDbValue::e_StringU8, 20)});
  ASSERT_TRUE(connA->CreateTable(defA));
  ASSERT_TRUE(connB->CreateTable(defB));
  // The vector is const and shared by both statements, so it cannot hold either statement's
  // destinations; each statement must keep its own.
  const c_WzDbBindPropertyVector values = [] {
    c_WzDbBindPropertyVector v;
    SetPoint(v, "GEOMETRY", 1, 1);
    v.SetStringU8("NAME", "name");
    v.SetStringU8("CODE", "code");
    return v;
  }();
  c_WzDbStatementScope insertA(connA->CreateStatement_Insert("a"));
  c_WzDbStatementScope insertB(connB->CreateStatement_Insert("b"));
  insertA->SetBinds_Column_Static(&values);
  insertB->SetBinds_Column_Static(&values);
  ASSERT_TRUE(insertA->Prepare());
  ASSERT_TRUE(insertB->Prepare());
  ASSERT_EQ(e_Done, insertA->Execute());
  ASSERT_EQ(e_Done, insertB->Execute());
  // Both inserts are released before the tables are read back.
  insertA = nullptr;
  insertB = nullptr;
  for (const auto* conn : {connA.f(), connB.f()})
  {
    c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
    ASSERT_TRUE(select->Prepare());
    ASSERT_EQ(e_Row, select->Execute());
    ASSERT_TRUE(select->ReadNext());
    // In both tables NAME and CODE must hold their own values despite the swapped field orders.
    EXPECT_STREQ("name", select->GetStringU8(select->GetPropertyIndex("NAME")));
    EXPECT_STREQ("code", select->GetStringU8(select->GetPropertyIndex("CODE")));
  }
}
}  // namespace
