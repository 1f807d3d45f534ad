// File sets that are incomplete, damaged or named unusually: a missing or
// unusable .shx, a DBF cut short or with a damaged header, side files in
// upper case, and shapelib's own complaints, which must reach the caller and
// never the standard error stream.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <fcntl.h>
#include <unistd.h>

#include "shp_test_util.h"

namespace
{
// Written out as a .prj file so that the described geometry gets a spatial reference with a
// non-empty PROJ.4 form.
const char* kWgs84 =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// A point set of `records` points (i, -i) with a NAME field "n<i>".
void MakePoints(const std::string& stem, int records)
{
  // From the stem, shapelib creates the .shp and .shx files together.
  SHPHandle shp = SHPCreate(stem.c_str(), SHPT_POINT);
  DBFHandle dbf = DBFCreate((stem + ".dbf").c_str());
  // A single string field of width 16, which the DBF-cutting test uses to compute its record size.
  DBFAddField(dbf, "NAME", FTString, 16, 0);
  for (int i = 0; i < records; ++i)
  {
    double x = i, y = -i;
    SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
    // Passing -1 appends a new shape; DBF row i is written next to match it.
    SHPWriteObject(shp, -1, o);
    SHPDestroyObject(o);
    DBFWriteStringAttribute(dbf, i, 0, ("n" + std::to_string(i)).c_str());
  }
  SHPClose(shp);
  DBFClose(dbf);
}

// Rows read through a select: "x,y,name" each.
std::vector<std::string> ReadRows(const c_WzDbConnection* conn)
{
  std::vector<std::string> rows;
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  if (!select->Prepare() || select->Execute() == e_Error)
    return rows;
  while (select->ReadNext())
  {
    double x = 0, y = 0;
    // Column 1 holds the geometry, read as the first point's x and y; casting to int suits the
    // whole-number coordinates written by MakePoints.
    select->GetGeometry(1)->GetFgf().GetSimpleGeom_PointXYZM(0, &x, &y, nullptr, nullptr);
    rows.push_back(std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                   "," + select->GetStringU8(select->GetPropertyIndex("NAME")));
  }
  return rows;
}

// Collects what is written to the standard error stream while it lives.
class c_StderrCapture
{
public:
  // Flushes stderr before redirecting descriptor 2 into a file in the object's own temporary
  // directory, so that earlier buffered output still goes to the old target.
  c_StderrCapture() : m_File(m_Dir.File("stderr"))
  {
    std::fflush(stderr);
    // A duplicate of the original descriptor is kept so that Stop can restore it.
    m_Saved = ::dup(2);
    const int fd = ::open(m_File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~c_StderrCapture() { Stop(); }
  // The descriptor is restored only once, because m_Saved is set to -1 afterwards; a later call,
  // such as the one from the destructor, just reads the file again.
  std::string Stop()
  {
    if (m_Saved >= 0)
    {
      std::fflush(stderr);
      ::dup2(m_Saved, 2);
      ::close(m_Saved);
      m_Saved = -1;
    }
    return shptest::ReadFile(m_File);
  }

private:
  shptest::c_TempDir m_Dir;
  std::string m_File;
  int m_Saved = -1;
};

// Whether the .shx is missing, cut short or garbage, the set must still be described and read as 3
// rows in order. A read-only open must leave the .shx exactly as it was spoiled.
TEST(c_WzShpDamagedSets, MissingOrUnusableShxIsRebuiltInMemory)
{
  const std::vector<std::string> expected = {"0,0,n0", "1,-1,n1", "2,-2,n2"};
  struct
  {
    const char* what;
    void (*spoil)(const std::string& shx);
  } cases[] = {
      {"no .shx", [](const std::string& shx) { std::remove(shx.c_str()); }},
      {".shx cut in its header", [](const std::string& shx) {
         shptest::WriteFile(shx, shptest::ReadFile(shx).substr(0, 50));
       }},
      {".shx that is not an index", [](const std::string& shx) {
         shptest::WriteFile(shx, std::string(124, 'x'));
       }},
  };
  for (const auto& c : cases)
  {
    shptest::c_TempDir dir;
    MakePoints(dir.File("p"), 3);
    c.spoil(dir.File("p.shx"));
    // A snapshot of the spoiled .shx, or an empty string if it is gone, for the comparison after
    // closing.
    const std::string spoiled =
        shptest::FileExists(dir.File("p.shx")) ? shptest::ReadFile(dir.File("p.shx")) : "";
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("p.shp").c_str(), true, nullptr));
    const c_WzDbClassDefinition* def = conn->DescribeWzDbClass(nullptr);
    ASSERT_NE(nullptr, def) << c.what << ": " << conn->GetLastErrMessage();
    EXPECT_TRUE(def->IsGeometryColumn()) << c.what;
    EXPECT_EQ(3, conn->GetFeatureCount(def)) << c.what;
    EXPECT_EQ(expected, ReadRows(conn.f())) << c.what;
    conn->Close();
    // Read-only: nothing is written beside the set.
    EXPECT_EQ(spoiled, shptest::FileExists(dir.File("p.shx")) ? shptest::ReadFile(dir.File("p.shx"))
                                                               : "")
        << c.what;
  }
}

TEST(c_WzShpDamagedSets, WritableSetWithoutShxGetsOneWhenChanged)
{
  shptest::c_TempDir dir;
  MakePoints(dir.File("p"), 2);
  std::remove(dir.File("p.shx").c_str());
  {
    // The connection lives inside the inner block, so it is closed before the files are checked.
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("p.shp").c_str(), false, nullptr));
    ASSERT_NE(nullptr, conn->DescribeWzDbClass(nullptr)) << conn->GetLastErrMessage();
    c_WzDbBindPropertyVector values;
    c_WzDbGeometry g;
    g.ParseFromWkt("POINT (2 -2)");
    values.SetGeometryFgf("GEOMETRY", g.GetFgf_data(), g.GetFgf_count());
    values.SetStringU8("NAME", "n2");
    ASSERT_NE(e_Error, conn->Execute_Insert(nullptr, values));
  }
  ASSERT_TRUE(shptest::FileExists(dir.File("p.shx")));
  SHPHandle shp = SHPOpen(dir.File("p.shp").c_str(), "rb");
  ASSERT_NE(nullptr, shp);
  int records = 0;
  SHPGetInfo(shp, &records, nullptr, nullptr, nullptr);
  // Two points written by MakePoints plus the inserted one make 3 records.
  EXPECT_EQ(3, records);
  SHPClose(shp);
}

TEST(c_WzShpDamagedSets, DbfCutShortIsReadToItsLastWholeRecordAndSaysSo)
{
  shptest::c_TempDir dir;
  MakePoints(dir.File("p"), 5);
  // Cut the DBF in the middle of its fourth record.
  DBFHandle dbf = DBFOpen(dir.File("p.dbf").c_str(), "rb");
  // The header is 32 bytes, plus 32 for the one field, plus a terminator byte = 65; each record is
  // a deletion flag plus the 16-byte NAME field = 17. Keeping 65 + 3 * 17 + 5 = 121 bytes leaves
  // three whole records and 5 bytes of the fourth.
  const int header = 32 + 32 * 1 + 1;
  const int record = 1 + 16;
  DBFClose(dbf);
  const std::string bytes = shptest::ReadFile(dir.File("p.dbf"));
  shptest::WriteFile(dir.File("p.dbf"), bytes.substr(0, header + 3 * record + 5));

  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("p.shp").c_str(), true, nullptr));
  // The shortfall is reported already when the set is opened, not only when it is read.
  EXPECT_NE(0, conn->GetLastErrCode());
  EXPECT_NE(std::string::npos, std::string(conn->GetLastErrMessage()).find("3 whole records"))
      << conn->GetLastErrMessage();
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  ASSERT_EQ(e_Row, select->Execute());
  // The statement reports its own warning, with different wording from the connection's.
  EXPECT_NE(0, select->GetLastErrCode());
  EXPECT_NE(std::string::npos, std::string(select->GetLastErrMessage()).find("2 record(s)"))
      << select->GetLastErrMessage();
  int rows = 0;
  while (select->ReadNext())
    ++rows;
  EXPECT_EQ(3, rows);
}

TEST(c_WzShpDamagedSets, DbfWithDamagedHeaderFailsTheDescriptionWithAMessage)
{
  shptest::c_TempDir dir;
  MakePoints(dir.File("p"), 2);
  std::string bytes = shptest::ReadFile(dir.File("p.dbf"));
  bytes[8] = static_cast<char>(0xE8);  // header length 65000
  bytes[9] = static_cast<char>(0xFD);
  shptest::WriteFile(dir.File("p.dbf"), bytes);
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("p.shp").c_str(), true, nullptr));
  EXPECT_EQ(nullptr, conn->DescribeWzDbClass(nullptr));
  EXPECT_NE(std::string::npos, std::string(conn->GetLastErrMessage()).find("p.dbf"))
      << conn->GetLastErrMessage();
}

TEST(c_WzShpDamagedSets, SideFilesAreFoundInAnyLetterCase)
{
  shptest::c_TempDir dir;
  MakePoints(dir.File("p"), 1);
  // The files are renamed to Shp, SHX and DbF while the open still asks for p.shp, so the lookup
  // must ignore letter case.
  for (const char* ext : {"shp", "shx", "dbf"})
    std::rename(dir.File(std::string("p.") + ext).c_str(),
                dir.File(std::string("p.") + (ext[0] == 's' ? (ext[2] == 'p' ? "Shp" : "SHX") : "DbF"))
                    .c_str());
  shptest::WriteFile(dir.File("p.PRJ"), kWgs84);
  // The code-page file's text is expected to show up as code page 1252 in the definition.
  shptest::WriteFile(dir.File("p.Cpg"), "1252");
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("p.shp").c_str(), true, nullptr));
  const c_WzDbClassDefinition* def = conn->DescribeWzDbClass(nullptr);
  ASSERT_NE(nullptr, def) << conn->GetLastErrMessage();
  ASSERT_TRUE(def->IsGeometryColumn());
  EXPECT_NE(std::string(""), def->GetDefaultGeometry()->GetSrsDesc().GetProj4());
  EXPECT_EQ(1252, def->GetCodePageCode());
  EXPECT_EQ(std::vector<std::string>{"0,0,n0"}, ReadRows(conn.f()));
}

TEST(c_WzShpDamagedSets, ShapelibMessagesReachTheConnectionNotStandardError)
{
  shptest::c_TempDir dir;
  // Capture starts before the open, so any shapelib output to stderr during the failed description
  // would be collected.
  c_StderrCapture capture;
  std::string message;
  {
    c_WzDbConnectionScope conn(
        c_WzDb::Shp_OpenFile(dir.File("missing.shp").c_str(), false, nullptr));
    EXPECT_EQ(nullptr, conn->DescribeWzDbClass(nullptr));
    message = conn->GetLastErrMessage();
  }
  // Nothing may reach stderr, while the connection's message must name the missing file.
  EXPECT_EQ("", capture.Stop());
  EXPECT_NE(std::string::npos, message.find("missing")) << message;
}
}  // namespace
