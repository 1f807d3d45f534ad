// The copy engine into real shapefile sets through the shapefile provider:
// a generated set copied value by value, a reprojection there and back, a
// code-page conversion of real DBF texts, the geometry-kind filter feeding a
// polygon file, a cancelled copy that OGR still opens, rows the provider
// refuses.
#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/exchange/c_WzDbCopy2.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include "geometry_table.h"
#include "copy_test_util.h"
#include "temp_dir.h"
#include "test_statement.h"
#include "wz_test_util.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Shorthand for the engine's copy description, which each test fills and then hands either to Copy
// or to Copy_Prepare, Copy_Exec and Copy_Finish.
typedef c_WzDbCopy2::c_CopyDesc t_Desc;

// A point set of `rows` rows written through the provider: NAME (every 5th
// null), CODE, VALUE, DAY, CLASS; every 7th geometry null.
void MakePointSet(const std::string& path, int rows, const char* prj)
{
  // The second argument is false for every set this file writes and true wherever a set is only
  // read back.
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), false, prj));
  ASSERT_NE(nullptr, conn.f());
  c_WzDbClassDefinition def = wztest::GeometryTable("points", c_WzDbProperty::e_GeomPoint);
  def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 24, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("CODE", c_WzDbValue::e_Int64, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("VALUE", c_WzDbValue::e_Double, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("DAY", c_WzDbValue::e_DateTime, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("CLASS", c_WzDbValue::e_StringU8, 8, 0), false);
  ASSERT_TRUE(conn->CreateTable(def));
  c_WzDbBindPropertyVector values;
  c_WzDbStatementScope insert(conn->PrepareStatement_Insert("points", &values));
  for (int i = 0; i < rows; ++i)
  {
    c_WzDbGeometry point;
    // The text is built from integers plus a fixed fraction, so x runs from -170.125 to 169.125
    // and y from -80.5 to 79.5. For example, i = 345 gives x = -170 + 5 and y = -80 + 25, that is
    // "POINT (-165.125 -55.5)".
    point.ParseFromWkt(("POINT (" + std::to_string(-170 + (i % 340)) + ".125 " +
                        std::to_string(-80 + (i % 160)) + ".5)")
                           .c_str());
    // Rows 3, 10, 17, … get a null geometry, and rows 4, 9, 14, … a null NAME, so both kinds of
    // null occur in every generated set of more than four rows.
    if (i % 7 == 3)
      values.SetNull("GEOMETRY");
    else
      values.SetGeometryFgf("GEOMETRY", point.GetFgf_data(), point.GetFgf_count());
    if (i % 5 == 4)
      values.SetNull("NAME");
    else
      values.SetStringU8("NAME", ("point " + std::to_string(i)).c_str());
    // CODE runs from -500 at i = 0 to 17963 at i = 499, and VALUE is -3 at i = 0 and 0 at i = 12.
    values.SetInt64("CODE", i * 37 - 500);
    values.SetDouble("VALUE", i * 0.25 - 3);
    // The month stays in 1..12 and the day in 1..28, so every generated date exists. For example,
    // i = 13 gives 14 February 2024.
    c_WzDbDateTime day(2024, static_cast<char>(1 + i % 12), static_cast<char>(1 + i % 28));
    values.SetValue("DAY")->SetDateTime(&day);
    values.SetStringU8("CLASS", i % 2 ? "odd" : "even");
    // A failed ASSERT here leaves only this helper, so the calling test goes on with a partial set
    // and fails on its counts instead.
    ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
  }
}

// A new set at `path` made from the source's definition (the feature id is
// the destination's own record number).
const c_WzDbClassDefinition* CreateFrom(const c_WzDbConnection* dest,
                                        const c_WzDbClassDefinition& sourceDef)
{
  // Works on a copy, so the definition that the source connection described stays unchanged.
  c_WzDbClassDefinition def(sourceDef);
  def.ClearPrimaryKey(true);
  if (!dest->CreateTable(def))
    return nullptr;
  // Returns the destination's own description of the table it created rather than `def`, so the
  // engine pairs columns against what the provider actually made.
  return dest->DescribeWzDbClass(nullptr);
}

// Counters of one CopySet run. They stay at their initial values when the run stops before
// Copy_Prepare.
struct s_Run
{
  bool prepared = false;
  // The value returned by Copy_Exec. In a cancelled run it is one more than the rows read, because
  // the row the callback stopped before is counted too.
  int taken = 0;
  int read = 0;
  int inserted = 0;
  int filtered = 0;
  int refused = 0;
  bool cancelled = false;
  std::string firstError;
};

// Copies the set at `from` into a new set at `to` with the engine;
// `configure` sets up the description further.
s_Run CopySet(const std::string& from, const std::string& to,
              const std::function<void(t_Desc&, const c_WzDbClassDefinition&)>& configure,
              const char* prj = nullptr)
{
  s_Run run;
  // If the source does not open, the run comes back with prepared false, so a caller's
  // ASSERT_TRUE(run.prepared) reports the failure.
  c_WzDbConnectionScope source(c_WzDb::Shp_OpenFile(from.c_str(), true, nullptr));
  EXPECT_NE(nullptr, source.f()) << from;
  if (!source.f())
    return run;
  const c_WzDbClassDefinition* sourceDef = source->DescribeWzDbClass(nullptr);
  c_WzDbConnectionScope dest(c_WzDb::Shp_OpenFile(to.c_str(), false, prj));
  const c_WzDbClassDefinition* destDef = CreateFrom(dest.f(), *sourceDef);
  EXPECT_NE(nullptr, destDef) << to;
  if (!destDef)
    return run;
  // A select over the whole set, prepared and executed before the engine gets it, because the
  // engine reads the source only with ReadNext.
  c_WzDbStatementScope select(source->CreateStatement_Select(nullptr));
  EXPECT_TRUE(select->Prepare());
  select->Execute();

  t_Desc desc;
  desc.SetSource(select.f());
  desc.SetDestination(dest.f(), destDef);
  // Runs after source and destination are set, so it can add a transform, a filter, a merge or a
  // callback, and it can read the source definition, for example its code page.
  if (configure)
    configure(desc, *sourceDef);
  // No extra bindings are passed. When preparation fails, Exec and Finish are skipped and the
  // counters are read as they stand.
  run.prepared = c_WzDbCopy2::Copy_Prepare(desc, nullptr);
  if (run.prepared)
  {
    // A single Exec with the description's own count. No test here sets a count, and a 500-row set
    // comes back with 500 taken.
    run.taken = c_WzDbCopy2::Copy_Exec(desc, desc.GetCountToCopy());
    // The counters and the cancel flag are read after the finish, so they outlive the statement.
    c_WzDbCopy2::Copy_Finish(desc);
  }
  run.read = desc.m_RowsRead;
  run.inserted = desc.m_RowsInserted;
  run.filtered = desc.m_RowsFiltered;
  run.refused = desc.m_RowsRefused;
  run.cancelled = desc.IsCancelled();
  run.firstError = desc.m_FirstErrMessage;
  return run;
}

// Every row and column of `a` is in `b` (columns by name): texts through
// `convert` when given, doubles exactly, geometries within `tolerance`.
// With `prefix`, `a` may end before `b`.
void ExpectSameRows(const std::string& a, const std::string& b, double tolerance,
                    c_WzCodePageConversion* convert = nullptr, bool prefix = false)
{
  c_WzDbConnectionScope ca(c_WzDb::Shp_OpenFile(a.c_str(), true, nullptr));
  c_WzDbConnectionScope cb(c_WzDb::Shp_OpenFile(b.c_str(), true, nullptr));
  ASSERT_NE(nullptr, ca.f());
  ASSERT_NE(nullptr, cb.f());
  c_WzDbStatementScope sa(ca->CreateStatement_Select(nullptr));
  c_WzDbStatementScope sb(cb->CreateStatement_Select(nullptr));
  ASSERT_TRUE(sa->Prepare());
  ASSERT_TRUE(sb->Prepare());
  sa->Execute();
  sb->Execute();
  int rows = 0;
  int failures = 0;
  while (true)
  {
    // With `prefix`, the loop stops as soon as `a` ends and never asks `b` for another row, so `b`
    // may hold more rows. Without it, both sets must end on the same row.
    const bool more = sa->ReadNext();
    if (!more && prefix)
      break;
    ASSERT_EQ(more, sb->ReadNext()) << "row counts differ after " << rows;
    if (!more)
      break;
    // Column 0 is left out, so it may differ between the sets. The failure count carries over
    // between rows: after ten failures, later rows are still walked for the row-count check, but
    // their columns are no longer compared.
    for (int i = 1; i < sa->GetPropertyCount() && failures < 10; ++i)
    {
      const std::string name = sa->GetPropertyName(i);
      // Columns are matched by name, so the two sets may order them differently.
      const int j = sb->GetPropertyIndex(name);
      const std::string at = "row " + std::to_string(rows) + " " + name + ": ";
      if (j < 0)
      {
        ADD_FAILURE() << at << "missing";
        ++failures;
        continue;
      }
      EXPECT_EQ(sa->IsNull(i), sb->IsNull(j)) << at << (sa->IsNull(i) ? "" : sa->GetStringU8(i));
      if (sa->IsNull(i) || sb->IsNull(j))
        continue;
      c_WzDbValue va, vb;
      sa->GetWzDbValue(i, va);
      sb->GetWzDbValue(j, vb);
      if (va.GetValueType() == c_WzDbValue::e_Geometry)
      {
        c_Fgf fa, fb;
        fa.SetFgf(va.GetGeometry().GetFgf_data(), va.GetGeometry().GetFgf_count());
        fb.SetFgf(vb.GetGeometry().GetFgf_data(), vb.GetGeometry().GetFgf_count());
        // A tolerance of 0 means a byte-for-byte comparison of the FGF data. Any other value goes
        // to IsEqual with that tolerance on each of the three axes.
        const bool same = tolerance == 0
                              ? fa.GetFgf_count() == fb.GetFgf_count() &&
                                    std::memcmp(fa.GetFgf_data(), fb.GetFgf_data(),
                                                static_cast<size_t>(fa.GetFgf_count())) == 0
                              : fa.IsEqual(fb, tolerance, tolerance, tolerance);
        if (!same)
        {
          ADD_FAILURE() << at << "geometry differs";
          ++failures;
        }
        continue;
      }
      // Only the text from `a` is converted, so text stored in the source code page is turned into
      // what the copy should hold. A null result from Convert leaves the text as it was.
      if (convert && va.GetValueType() == c_WzDbValue::e_StringU8)
        if (const char* text = convert->Convert(va.GetStringU8()))
          va.SetStringU8(text);
      // Doubles must match exactly. A mismatch is reported through EXPECT_EQ but does not count
      // toward the ten-failure limit.
      if (va.GetValueType() == c_WzDbValue::e_Double)
      {
        EXPECT_EQ(va.GetDouble(), vb.GetDouble()) << at;
        continue;
      }
      // Every other type is compared through its text form.
      std::string ta, tb;
      va.AppendAsText(ta);
      vb.AppendAsText(tb);
      if (ta != tb)
      {
        ADD_FAILURE() << at << "[" << ta << "] came back [" << tb << "]";
        ++failures;
      }
    }
    ++rows;
  }
}

// Geographic WGS84 as a PROJ string. kWebMercator names Web Mercator by its EPSG code.
const char* const kWgs84 = "+proj=longlat +datum=WGS84 +no_defs";
const char* const kWebMercator = "EPSG:3857";
}  // namespace

TEST(c_WzDbCopy2_Shp, CopiesAGeneratedSetValueByValue)
{
  wztest::c_ScratchDir dir;
  const std::string source = dir.File("points.shp");
  MakePointSet(source, 500, nullptr);
  const s_Run run = CopySet(source, dir.File("copy.shp"), nullptr);
  ASSERT_TRUE(run.prepared);
  EXPECT_EQ(500, run.taken);
  EXPECT_EQ(500, run.read);
  EXPECT_EQ(500, run.inserted);
  EXPECT_EQ(0, run.refused) << run.firstError;
  ExpectSameRows(source, dir.File("copy.shp"), 0);
  // The feature count comes from OGR, which reads the copy independently of the provider.
  EXPECT_EQ(500, wztest::OgrFeatureCount(dir.File("copy.shp")));
}

TEST(c_WzDbCopy2_Shp, ReprojectsThereAndBack)
{
  wztest::c_ScratchDir dir;
  const std::string source = dir.File("points.shp");
  MakePointSet(source, 300, nullptr);
  // Builds a configure callback that puts a transform from `from` to `to` on the GEOMETRY column
  // on both sides.
  auto transform = [](const char* from, const char* to) {
    return [from, to](t_Desc& desc, const c_WzDbClassDefinition&) {
      desc.SetCsTransform("GEOMETRY", from, "GEOMETRY", to);
    };
  };
  s_Run there = CopySet(source, dir.File("mercator.shp"), transform(kWgs84, kWebMercator));
  ASSERT_TRUE(there.prepared) << there.firstError;
  EXPECT_EQ(300, there.inserted) << there.firstError;
  // Mercator has no poles: the points at latitude -80.5 .. 79.5 all map.
  {
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(dir.File("mercator.shp").c_str(), true, nullptr));
    c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
    select->Prepare();
    select->Execute();
    // The first row read back is the one generated from i = 0, which sits at (-170.125, -80.5) in
    // the source.
    ASSERT_TRUE(select->ReadNext());
    std::string wkt;
    select->GetGeometry(1)->GetText(wkt);
    EXPECT_EQ("POINT (-18938228.3712 -15867450.7076)", wkt);  // cs2cs of (-170.125, -80.5)
  }
  s_Run back = CopySet(dir.File("mercator.shp"), dir.File("back.shp"),
                       transform(kWebMercator, kWgs84));
  EXPECT_EQ(300, back.inserted) << back.firstError;
  // The round trip through Mercator is not bit-exact, so geometries only need to match within
  // 1e-6.
  ExpectSameRows(source, dir.File("back.shp"), 1e-6);
}

TEST(c_WzDbCopy2_Shp, ConvertsRealDbfTextsToUtf8)
{
  // The same 18 points stored in code page 1251 and in UTF-8.
  const std::string cp1251 = wztest::SharedTestData("shp/mapserver/shp_encoding/encoding_1251.shp");
  const std::string utf8 = wztest::SharedTestData("shp/mapserver/shp_encoding/encodings_utf-8.shp");
  // The shared data is optional, so the test skips instead of failing when it is absent.
  if (cp1251.empty() || utf8.empty())
    GTEST_SKIP() << "the shared test data is not there";
  wztest::c_ScratchDir dir;
  // The callback checks that the source reports code page 1251, then asks for conversion from that
  // code page to 65001 (UTF-8).
  const s_Run run = CopySet(cp1251, dir.File("copy.shp"), [](t_Desc& desc,
                                                              const c_WzDbClassDefinition& def) {
    EXPECT_EQ(1251, def.GetCodePageCode());
    desc.SetCodePageConversion(static_cast<unsigned>(def.GetCodePageCode()), 65001);
  });
  EXPECT_EQ(18, run.inserted) << run.firstError;
  // Against the core's own converter over the stored bytes.
  c_WzCodePageConversion toUtf8(1251, 65001);
  // The expected side converts the stored 1251 bytes with its own converter, so every text must
  // come out exactly as the engine's copy stored it.
  ExpectSameRows(cp1251, dir.File("copy.shp"), 0, &toUtf8);
  EXPECT_EQ(18, wztest::OgrFeatureCount(dir.File("copy.shp")));
}

TEST(c_WzDbCopy2_Shp, GeometryKindFilterFeedsAPolygonFile)
{
  wztest::c_TestStatement mixed(nullptr, c_WzDbStatement::e_Select, nullptr);
  mixed.AddColumn("GEOMETRY", c_WzDbValue::e_Geometry);
  mixed.AddColumn("NAME", c_WzDbValue::e_StringU8);
  // Six rows: a point, a polygon, a line, a multipolygon, a null and a multipoint. Only the two
  // surfaces belong in a polygon file.
  const char* wkts[] = {"POINT (1 1)",
                        "POLYGON ((0 0, 0 1, 1 1, 0 0))",
                        "LINESTRING (0 0, 1 1)",
                        "MULTIPOLYGON (((0 0, 0 1, 1 1, 0 0)), ((5 5, 5 6, 6 6, 5 5)))",
                        nullptr,
                        "MULTIPOINT ((1 1), (2 2))"};
  for (int i = 0; i < 6; ++i)
  {
    std::vector<c_WzDbValue>& row = mixed.AddRow();
    // The null entry leaves the geometry value unset, so that row has a null geometry.
    if (wkts[i])
    {
      c_WzDbGeometry g;
      ASSERT_TRUE(g.ParseFromWkt(wkts[i]));
      row[0].SetGeometry(&g);
    }
    row[1].SetStringU8(("row " + std::to_string(i)).c_str());
  }
  wztest::c_ScratchDir dir;
  c_WzDbConnectionScope dest(c_WzDb::Shp_OpenFile(dir.File("areas.shp").c_str(), false, nullptr));
  c_WzDbClassDefinition def = wztest::GeometryTable("areas", c_WzDbProperty::e_GeomSurface);
  def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 16, 0), false);
  ASSERT_TRUE(dest->CreateTable(def));
  t_Desc desc;
  desc.SetSource(&mixed);
  desc.SetDestination(dest.f(), dest->DescribeWzDbClass(nullptr));
  // The column is named in lower case against GEOMETRY, and the filter still applies: 2 rows pass
  // and 4 are filtered, the null row among them.
  desc.SetGeomTypeFilter(c_WzDbProperty::e_GeomSurface, "geometry");
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ(6, desc.m_RowsRead);
  EXPECT_EQ(2, desc.m_RowsInserted);
  EXPECT_EQ(4, desc.m_RowsFiltered);
  EXPECT_EQ(0, desc.m_RowsRefused) << desc.m_FirstErrMessage;

  // Without the filter the polygon file refuses the other kinds: counted,
  // with the provider's reason.
  mixed.Reset();
  // The e_GeomAny kind with no column turns the filter off.
  desc.SetGeomTypeFilter(c_WzDbProperty::e_GeomAny, nullptr);
  ASSERT_TRUE(c_WzDbCopy2::Copy(desc, nullptr));
  EXPECT_EQ(3, desc.m_RowsInserted);  // the null geometry goes in as a null shape
  EXPECT_EQ(3, desc.m_RowsRefused);
  EXPECT_FALSE(desc.m_FirstErrMessage.empty());
  EXPECT_NE(0, desc.m_FirstErrCode);
  // The destination is closed before OGR counts it. The file then holds 5 features: 2 from the
  // filtered run plus 3 from the second run.
  dest.Close();
  EXPECT_EQ(5, wztest::OgrFeatureCount(dir.File("areas.shp")));
}

TEST(c_WzDbCopy2_Shp, ACancelledCopyLeavesTheRowsBeforeTheCancel)
{
  wztest::c_ScratchDir dir;
  const std::string source = dir.File("points.shp");
  MakePointSet(source, 400, nullptr);
  // Each n cancels at a different depth: right after the first row, partway through, and well into
  // the 400 rows.
  for (int n : {1, 37, 250})
  {
    const std::string target = dir.File("cancel" + std::to_string(n) + ".shp");
    int limit = n;
    // With interval 0 the callback runs before every row after the first. It answers false once
    // `limit` rows have been read, so row n + 1 is never inserted. `limit` reaches the callback
    // through the data pointer.
    const s_Run run = CopySet(source, target, [&limit](t_Desc& desc, const c_WzDbClassDefinition&) {
      desc.SetProgressCallback(
          [](t_Desc* d, void* data) { return d->m_RowsRead < *static_cast<int*>(data); }, &limit,
          0);
    });
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(n, run.read);
    EXPECT_EQ(n, run.inserted);
    // Copy_Exec counts the row it cancelled before, hence n + 1.
    EXPECT_EQ(n + 1, run.taken);
    // OGR opens the cancelled set and counts exactly n features, so Copy_Finish leaves a readable
    // file after a cancel.
    EXPECT_EQ(n, wztest::OgrFeatureCount(target));
    // The copy is passed first with `prefix`, so its rows must equal the first n source rows.
    ExpectSameRows(target, source, 0, nullptr, true);  // the rows equal the first source rows
  }
}

// A merge asks the destination to keep or update rows that exist; a
// shapefile cannot, and says so for every row instead of appending them.
TEST(c_WzDbCopy2_Shp, AMergeIntoAShapefileIsRefusedWithItsReason)
{
  wztest::c_ScratchDir dir;
  const std::string source = dir.File("points.shp");
  MakePointSet(source, 20, nullptr);
  const s_Run run = CopySet(source, dir.File("merged.shp"), [](t_Desc& desc,
                                                              const c_WzDbClassDefinition&) {
    // An update merge keyed on CODE. The shapefile destination refuses every row, so nothing is
    // appended.
    desc.SetMergeAction(t_Desc::e_MergeUpdate, "CODE");
  });
  ASSERT_TRUE(run.prepared);
  EXPECT_EQ(20, run.read);
  EXPECT_EQ(0, run.inserted);
  EXPECT_EQ(20, run.refused);
  // The refusal reason names the key column.
  EXPECT_NE(std::string::npos, run.firstError.find("CODE")) << run.firstError;
  EXPECT_EQ(0, wztest::OgrFeatureCount(dir.File("merged.shp")));
}
