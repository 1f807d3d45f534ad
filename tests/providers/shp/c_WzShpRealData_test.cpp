// Every shapefile set of the shared real-data corpus, read through the
// plug-in and compared with GDAL's OGR reading the same files; then copied
// through insert statements into a new file set that reads back equal and
// opens in OGR without messages.
#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_Wkb.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "shp_test_util.h"
#include "wz_test_util.h"

namespace
{
// Kinds of difference from OGR that some sets show, each with its reason.
enum e_Difference : unsigned
{
  // Rings are grouped into polygons by orientation (every clockwise ring
  // starts a polygon); OGR groups them by containment. The rings are the same.
  kGrouping = 1u << 0,
  // Point Z records with a measure are read as XYZM; OGR leaves the measure
  // of point Z shapes out (its other Z shapes keep theirs).
  kMeasuresKept = 1u << 1,
  // Logical fields are read as integers (T/t/Y/y 1, others 0, "?" null);
  // OGR reads them as one-character texts. The texts are compared as well.
  kLogicalAsInteger = 1u << 2,
  // Numeric fields of width 19 or 20 without decimals are read as integers
  // (truncated toward zero); OGR reads them as reals.
  kWideIntegerField = 1u << 3,
};

struct s_Documented
{
  const char* m_Set;
  unsigned m_Kinds;
};

// The sets that differ from OGR, and how. Any other difference fails.
const s_Documented kDocumented[] = {
    {"mapnik/long_lat.shp", kLogicalAsInteger},
    {"mapshaper/data_corruption_error.shp", kLogicalAsInteger},
    {"mbostock_shapefile/boolean-property.shp", kLogicalAsInteger},
    {"nts_esri/arcmap/point_zm.shp", kMeasuresKept},
    {"nts_esri/arcmap/polygon_zm.shp", kWideIntegerField},
    {"postgis/null3d_expected.shp", kMeasuresKept},
};

const char* DifferenceName(unsigned kind)
{
  switch (kind)
  {
    case kGrouping: return "polygon grouping";
    case kMeasuresKept: return "measures OGR leaves out";
    case kLogicalAsInteger: return "logical as integer";
    case kWideIntegerField: return "wide integer field";
    default: return "?";
  }
}

std::string CorpusRoot()
{
  return wztest::SharedTestData("shp");
}

void FindSets(const std::string& root, const std::string& rel, std::vector<std::string>& out)
{
  DIR* dir = opendir((root + "/" + rel).c_str());
  if (!dir)
    return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    names.push_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
  {
    if (name == "." || name == "..")
      continue;
    const std::string child = rel.empty() ? name : rel + "/" + name;
    struct stat st;
    if (stat((root + "/" + child).c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      FindSets(root, child, out);
    else if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".shp") == 0)
      out.push_back(child);
  }
}

// Every .shp of the corpus, plus the DBF-only set (opened through the .shp
// name its DBF would have).
std::vector<std::string> AllSets()
{
  std::vector<std::string> sets;
  const std::string root = CorpusRoot();
  if (root.empty())
    return sets;
  FindSets(root, "", sets);
  if (shptest::FileExists(root + "/dbfread/people.dbf"))
    sets.push_back("dbfread/people.shp");
  return sets;
}

unsigned DocumentedKinds(const std::string& set)
{
  for (const s_Documented& d : kDocumented)
    if (set == d.m_Set)
      return d.m_Kinds;
  return 0;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
  std::string name = info.param;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

// The rings of a polygonal OGR geometry, flattened in order.
void CollectRings(OGRGeometryH g, std::vector<OGRGeometryH>& rings)
{
  const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
  if (type == wkbPolygon)
  {
    for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
      rings.push_back(OGR_G_GetGeometryRef(g, i));
  }
  else if (type == wkbMultiPolygon)
  {
    for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
      CollectRings(OGR_G_GetGeometryRef(g, i), rings);
  }
}

// The polygons of a geometry, its triangles included, added to `out` in order.
void CollectPolygons(OGRGeometryH g, OGRGeometryH out)
{
  const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
  if (type == wkbPolygon || type == wkbTriangle)
  {
    OGR_G_AddGeometryDirectly(out, OGR_G_ForceToPolygon(OGR_G_Clone(g)));
    return;
  }
  for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
    CollectPolygons(OGR_G_GetGeometryRef(g, i), out);
}

// Whether two FGF geometries hold the same rings in the same order, however
// grouped into polygons.
bool SameRings(const char* a, int sa, const char* b, int sb);

bool SameRing(OGRGeometryH a, OGRGeometryH b)
{
  const int n = OGR_G_GetPointCount(a);
  if (n != OGR_G_GetPointCount(b))
    return false;
  for (int pass = 0; pass < 2; ++pass)
  {
    bool same = true;
    for (int i = 0; i < n && same; ++i)
    {
      const int j = pass == 0 ? i : n - 1 - i;
      same = OGR_G_GetX(a, i) == OGR_G_GetX(b, j) && OGR_G_GetY(a, i) == OGR_G_GetY(b, j) &&
             OGR_G_GetZ(a, i) == OGR_G_GetZ(b, j);
    }
    if (same)
      return true;
  }
  return false;
}

// An OGR geometry of FGF bytes (null for a null geometry).
OGRGeometryH FgfToOgr(const char* fgf, int size)
{
  if (c_FgfRead::IsNull(fgf, size))
    return nullptr;
  c_Wkb wkb;
  if (!c_FgfRead::GetWkb(fgf, size, &wkb))
    return nullptr;
  OGRGeometryH g = nullptr;
  OGR_G_CreateFromWkb(wkb.GetWkb_data(), nullptr, &g, wkb.GetWkb_count());
  return g;
}

bool SameRings(const char* a, int sa, const char* b, int sb)
{
  OGRGeometryH ga = FgfToOgr(a, sa);
  OGRGeometryH gb = FgfToOgr(b, sb);
  std::vector<OGRGeometryH> ringsA, ringsB;
  if (ga)
    CollectRings(ga, ringsA);
  if (gb)
    CollectRings(gb, ringsB);
  bool same = !ringsA.empty() && ringsA.size() == ringsB.size();
  for (size_t i = 0; same && i < ringsA.size(); ++i)
    same = SameRing(ringsA[i], ringsB[i]);
  if (ga)
    OGR_G_DestroyGeometry(ga);
  if (gb)
    OGR_G_DestroyGeometry(gb);
  return same;
}

// Compares one row's geometry with OGR's; returns the difference kinds seen
// (0 when equal) or sets `failure`.
unsigned CompareGeometry(const char* fgf, int size, OGRGeometryH ogr, std::string& failure)
{
  const bool oursNull = c_FgfRead::IsNull(fgf, size);
  if (!ogr || OGR_G_IsEmpty(ogr))
  {
    if (oursNull || c_FgfRead::IsEmpty(fgf, size))
      return 0;
    failure = "OGR has no geometry, we have one";
    return 0;
  }
  if (oursNull)
  {
    failure = "we have a null geometry, OGR has one";
    return 0;
  }
  if (c_FgfRead::IsEmpty(fgf, size))
  {
    failure = "we have an empty geometry, OGR has one";
    return 0;
  }

  unsigned kinds = 0;
  OGRGeometryH theirs = OGR_G_Clone(ogr);
  // Triangulated surfaces and collections of them (OGR's forms of a
  // multipatch) are compared as the multipolygons they are here.
  const OGRwkbGeometryType flat = wkbFlatten(OGR_G_GetGeometryType(theirs));
  if (flat == wkbTIN || flat == wkbPolyhedralSurface || flat == wkbGeometryCollection)
  {
    OGRGeometryH polygons = OGR_G_CreateGeometry(wkbMultiPolygon25D);
    CollectPolygons(theirs, polygons);
    OGR_G_DestroyGeometry(theirs);
    theirs = polygons;
  }
  const c_Fgf::e_CoordDim dim = c_FgfRead::GetDim(fgf, size);
  c_Fgf mine;
  mine.SetFgf(fgf, size);
  if ((dim & c_Fgf::CoordDim_XYM) && !OGR_G_IsMeasured(theirs))
  {
    // Ours without its measures.
    OGRGeometryH stripped = FgfToOgr(fgf, size);
    OGR_G_SetMeasured(stripped, FALSE);
    std::vector<unsigned char> bytes(static_cast<size_t>(OGR_G_WkbSize(stripped)));
    OGR_G_ExportToIsoWkb(stripped, wkbNDR, bytes.data());
    mine.SetFromWkb(bytes.data(), static_cast<int>(bytes.size()));
    OGR_G_DestroyGeometry(stripped);
    kinds |= kMeasuresKept;
  }
  std::vector<unsigned char> wkb(static_cast<size_t>(OGR_G_WkbSize(theirs)));
  OGR_G_ExportToIsoWkb(theirs, wkbNDR, wkb.data());
  c_Fgf expected;
  const bool converted = expected.SetFromWkb(wkb.data(), static_cast<int>(wkb.size()));
  if (converted && mine.IsEqual(expected, 1e-9, 1e-9, 1e-9))
  {
    OGR_G_DestroyGeometry(theirs);
    return kinds;
  }
  // The same rings, grouped differently?
  OGRGeometryH ours = FgfToOgr(fgf, size);
  std::vector<OGRGeometryH> ringsA, ringsB;
  if (ours)
    CollectRings(ours, ringsA);
  CollectRings(theirs, ringsB);
  bool sameRings = !ringsA.empty() && ringsA.size() == ringsB.size();
  for (size_t i = 0; sameRings && i < ringsA.size(); ++i)
    sameRings = SameRing(ringsA[i], ringsB[i]);
  if (sameRings)
    kinds |= kGrouping;
  else
  {
    char* a = c_FgfRead::AsText(fgf, size, 6);
    char* b = nullptr;
    OGR_G_ExportToWkt(theirs, &b);
    failure = std::string("geometries differ: ours ") + (a ? a : "?") + " OGR " + (b ? b : "?");
    free(a);
    CPLFree(b);
  }
  if (ours)
    OGR_G_DestroyGeometry(ours);
  OGR_G_DestroyGeometry(theirs);
  return kinds;
}

class c_WzShpRealData : public ::testing::TestWithParam<std::string>
{
protected:
  std::string Path() const { return CorpusRoot() + "/" + GetParam(); }
  std::string OgrPath() const
  {
    // The DBF-only set is opened by its DBF.
    if (GetParam() == "dbfread/people.shp")
      return CorpusRoot() + "/dbfread/people.dbf";
    return Path();
  }
};

TEST_P(c_WzShpRealData, ReadsAsOgrDoes)
{
  const unsigned documented = DocumentedKinds(GetParam());
  unsigned seen = 0;

  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(Path().c_str(), true, nullptr));
  ASSERT_NE(nullptr, conn.f());
  const c_WzDbClassDefinition* def = conn->DescribeWzDbClass(nullptr);
  ASSERT_NE(nullptr, def);
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();

  // OGR, on a scratch copy that may get a rebuilt .shx when the set has none
  // (read here from the shape file alone).
  shptest::c_TempDir scratch;
  std::string ogrPath = OgrPath();
  std::unique_ptr<CPLConfigOptionSetter> restore;
  const std::string setStem = ogrPath.substr(0, ogrPath.size() - 4);
  if (GetParam() != "dbfread/people.shp" && !shptest::FileExists(setStem + ".shx") &&
      !shptest::FileExists(setStem + ".SHX"))
  {
    EXPECT_TRUE(def->IsGeometryColumn()) << "the set without .shx is read without its shapes";
    const std::string stem = ogrPath.substr(0, ogrPath.size() - 4);
    const std::string base = stem.substr(stem.find_last_of('/') + 1);
    for (const char* ext : {".shp", ".dbf", ".prj", ".cpg"})
      if (shptest::FileExists(stem + ext))
        shptest::WriteFile(scratch.File(base + ext), shptest::ReadFile(stem + ext));
    ogrPath = scratch.File(base + ".shp");
    restore = std::make_unique<CPLConfigOptionSetter>("SHAPE_RESTORE_SHX", "YES", false);
  }
  GDALDatasetH ds = wztest::OgrOpen(ogrPath, true);
  ASSERT_NE(nullptr, ds) << "OGR cannot open " << ogrPath;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  OGRFeatureDefnH layerDefn = OGR_L_GetLayerDefn(layer);
  OGR_L_ResetReading(layer);

  int rows = 0;
  std::set<std::string> failures;
  while (true)
  {
    const bool mineMore = select->ReadNext();
    OGRFeatureH feature = OGR_L_GetNextFeature(layer);
    if (!mineMore || !feature)
    {
      EXPECT_EQ(mineMore, feature != nullptr) << "row counts differ after " << rows << " rows";
      if (feature)
        OGR_F_Destroy(feature);
      break;
    }
    ++rows;
    const std::string where = "row " + std::to_string(rows - 1) + ": ";
    if (select->GetInt64(0) != OGR_F_GetFID(feature))
      failures.insert(where + "feature id " + std::to_string(select->GetInt64(0)) + " vs " +
                      std::to_string(OGR_F_GetFID(feature)));

    for (int j = 0; j < OGR_FD_GetFieldCount(layerDefn); ++j)
    {
      OGRFieldDefnH fd = OGR_FD_GetFieldDefn(layerDefn, j);
      const std::string name = OGR_Fld_GetNameRef(fd);
      const int i = select->GetPropertyIndex(name.c_str());
      if (i < 0)
      {
        failures.insert("field " + name + " missing");
        continue;
      }
      const std::string at = where + name + ": ";
      const OGRFieldType ogrType = OGR_Fld_GetType(fd);
      const bool ogrNull = !OGR_F_IsFieldSetAndNotNull(feature, j);
      if (!ogrNull && select->IsNull(i) && select->GetColumnType(i) == c_WzDbValue::e_Int64 &&
          ogrType == OFTString && std::string(OGR_F_GetFieldAsString(feature, j)) == "?")
      {
        seen |= kLogicalAsInteger;  // an unset logical is null here, "?" for OGR
        continue;
      }
      if (ogrNull != select->IsNull(i))
      {
        failures.insert(at + "null " + std::to_string(select->IsNull(i)) + " vs OGR " +
                        std::to_string(ogrNull));
        continue;
      }
      if (ogrNull)
        continue;
      switch (select->GetColumnType(i))
      {
        case c_WzDbValue::e_StringU8:
          if (std::string(select->GetStringU8(i)) != OGR_F_GetFieldAsString(feature, j))
            failures.insert(at + "text [" + select->GetStringU8(i) + "] vs [" +
                            OGR_F_GetFieldAsString(feature, j) + "]");
          break;
        case c_WzDbValue::e_Int64:
          if (ogrType == OFTString)
          {
            // A logical field: the text as stored, and its truth as integer.
            seen |= kLogicalAsInteger;
            const std::string text = OGR_F_GetFieldAsString(feature, j);
            if (text != select->GetStringU8(i))
              failures.insert(at + "logical text differs");
            const long long truth = !text.empty() && std::strchr("TtYy", text[0]) ? 1 : 0;
            if (select->GetInt64(i) != truth)
              failures.insert(at + "logical " + text + " read as " +
                              std::to_string(select->GetInt64(i)));
          }
          else if (ogrType == OFTReal)
          {
            seen |= kWideIntegerField;
            const double v = OGR_F_GetFieldAsDouble(feature, j);
            if (std::fabs(v) < 9e18 && select->GetInt64(i) != static_cast<long long>(v))
              failures.insert(at + "integer " + std::to_string(select->GetInt64(i)) + " vs " +
                              std::to_string(v));
          }
          else if (select->GetInt64(i) != OGR_F_GetFieldAsInteger64(feature, j))
            failures.insert(at + "integer " + std::to_string(select->GetInt64(i)) + " vs " +
                            std::to_string(OGR_F_GetFieldAsInteger64(feature, j)));
          break;
        case c_WzDbValue::e_Double:
          if (select->GetDouble(i) != OGR_F_GetFieldAsDouble(feature, j))
            failures.insert(at + "double " + std::to_string(select->GetDouble(i)) + " vs " +
                            std::to_string(OGR_F_GetFieldAsDouble(feature, j)));
          break;
        case c_WzDbValue::e_DateTime:
        {
          int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
          float ss = 0;
          OGR_F_GetFieldAsDateTimeEx(feature, j, &y, &m, &d, &hh, &mm, &ss, &tz);
          const c_WzDbDateTime* dt = select->GetDateTime(i);
          if (dt->GetYear() != y || dt->GetMonth() != m || dt->GetDay() != d)
            failures.insert(at + "date " + select->GetDateTimeText(i) + " vs " +
                            OGR_F_GetFieldAsString(feature, j));
          break;
        }
        default:
          failures.insert(at + "unexpected column type");
      }
    }

    if (def->IsGeometryColumn())
    {
      int size = 0;
      const char* fgf = select->GetGeometryFgf(1, size);
      std::string failure;
      seen |= CompareGeometry(fgf, size, OGR_F_GetGeometryRef(feature), failure);
      if (!failure.empty())
        failures.insert(where + failure);
    }
    OGR_F_Destroy(feature);
  }
  GDALClose(ds);

  for (const std::string& f : failures)
    ADD_FAILURE() << f;
  for (unsigned kind = 1; kind <= kWideIntegerField; kind <<= 1)
  {
    if ((seen & kind) && !(documented & kind))
      ADD_FAILURE() << "undocumented difference from OGR: " << DifferenceName(kind);
    if (!(seen & kind) && (documented & kind))
      ADD_FAILURE() << "documented difference not seen (keep the table exact): "
                    << DifferenceName(kind);
  }
}

// Sets whose texts OGR recodes differently, and why.
const std::map<std::string, const char*> kRecodedDifferently = {
    // OGR does not read the .cpg text "ANSI 1250" and hands the stored bytes
    // out; they are Windows-1250 here.
    {"shapefile_js/codepage.shp", "cpg text"},
    // Language driver 87 is Windows-1252 here; OGR decodes it as ISO-8859-1,
    // which differs in 0x80 to 0x9F (a stored 0x89 is U+2030 here).
    {"shapetcl/xym/pointm.shp", "LDID 87"},
};

// In UTF-8 mode the texts are those OGR gives when it recodes them from the
// set's code page.
TEST_P(c_WzShpRealData, ReadsTextsAsOgrDoesInUtf8Mode)
{
  c_WzKeyValue keys;
  keys.SetKey("file", Path().c_str());
  keys.SetKey("readonly", "true");
  keys.SetKey("utf8", "true");
  c_WzDbConnectionScope conn(c_WzDb::GetProvider_Shp(nullptr)->GetConnection(keys));
  ASSERT_NE(nullptr, conn.f());
  const c_WzDbClassDefinition* def = conn->DescribeWzDbClass(nullptr);
  if (!def || !shptest::FileExists(OgrPath().substr(0, OgrPath().size() - 4) + ".shx"))
    GTEST_SKIP() << "compared by ReadsAsOgrDoes";
  EXPECT_EQ("65001", def->GetCodePage());
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  ASSERT_TRUE(select->Prepare());
  select->Execute();
  GDALDatasetH ds = wztest::OgrOpen(OgrPath(), false);
  ASSERT_NE(nullptr, ds);
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  OGRFeatureDefnH layerDefn = OGR_L_GetLayerDefn(layer);
  std::set<std::string> failures;
  int rows = 0;
  while (select->ReadNext())
  {
    OGRFeatureH feature = OGR_L_GetNextFeature(layer);
    if (!feature)
      break;
    ++rows;
    for (int j = 0; j < OGR_FD_GetFieldCount(layerDefn); ++j)
    {
      OGRFieldDefnH fd = OGR_FD_GetFieldDefn(layerDefn, j);
      const int i = select->GetPropertyIndex(OGR_Fld_GetNameRef(fd));
      if (i < 0 || select->GetColumnType(i) != c_WzDbValue::e_StringU8 || select->IsNull(i))
        continue;
      const std::string theirs = OGR_F_GetFieldAsString(feature, j);
      if (theirs != select->GetStringU8(i))
        failures.insert("row " + std::to_string(rows - 1) + ": " + OGR_Fld_GetNameRef(fd) +
                        ": [" + select->GetStringU8(i) + "] vs OGR [" + theirs + "]");
    }
    OGR_F_Destroy(feature);
  }
  GDALClose(ds);
  const bool documented = kRecodedDifferently.count(GetParam()) != 0;
  if (documented)
  {
    EXPECT_FALSE(failures.empty()) << "documented difference not seen (keep the table exact)";
    return;
  }
  for (const std::string& f : failures)
    ADD_FAILURE() << f;
}

// Values read back from a copy: texts converted to UTF-8 when the source
// names a code page, empty geometries stored as null shapes; everything else
// equal, doubles to their 15th decimal.
TEST_P(c_WzShpRealData, CopiesThroughInsertsAndReadsBackEqual)
{
  c_WzDbConnectionScope source(c_WzDb::Shp_OpenFile(Path().c_str(), true, nullptr));
  ASSERT_NE(nullptr, source.f());
  const c_WzDbClassDefinition* def = source->DescribeWzDbClass(nullptr);
  ASSERT_NE(nullptr, def);
  const std::string table = def->GetNameU8();

  shptest::c_TempDir dir;
  const std::string target = dir.File(table + ".shp");
  const std::string stem = Path().substr(0, Path().size() - 4);
  const std::string prj =
      shptest::FileExists(stem + ".prj") ? shptest::ReadFile(stem + ".prj") : std::string();

  const int codePage = def->GetCodePageCode();
  const bool convert = codePage != 0 && codePage != 65001;
  c_WzCodePageConversion toUtf8(static_cast<unsigned>(codePage), 65001);

  {
    c_WzDbConnectionScope dest(
        c_WzDb::Shp_OpenFile(target.c_str(), false, prj.empty() ? nullptr : prj.c_str()));
    ASSERT_NE(nullptr, dest.f());
    c_WzDbClassDefinition newDef(*def);
    newDef.ClearPrimaryKey(true);  // the feature id is the record number
    ASSERT_TRUE(dest->CreateTable(newDef));
    const c_WzDbClassDefinition* destDef = dest->DescribeWzDbClass(table.c_str());
    ASSERT_NE(nullptr, destDef);

    c_WzDbStatementScope select(source->CreateStatement_Select(nullptr));
    ASSERT_TRUE(select->Prepare());
    select->Execute();
    c_WzDbBindPropertyVector binds;
    binds.AddEqualColumnNames_Rdr(select.f(), destDef);
    c_WzDbStatementScope insert(dest->CreateStatement_Insert(table.c_str()));
    insert->SetBinds_Column_Static(&binds);
    insert->BindReader2(select.f());
    if (convert)
      insert->BindReader2_CodePageConv(static_cast<unsigned>(codePage), 65001);
    ASSERT_TRUE(insert->Prepare());
    int row = 0;
    while (select->ReadNext())
    {
      ASSERT_EQ(e_Done, insert->Execute())
          << "row " << row << ": " << insert->GetLastErrMessage();
      EXPECT_EQ(1u, insert->GetRowsAffected());
      ++row;
    }
  }

  int sourceType = 0;
  {
    SHPHandle shp = SHPOpen(Path().c_str(), "rb");
    if (shp)
    {
      SHPGetInfo(shp, nullptr, &sourceType, nullptr, nullptr);
      SHPClose(shp);
    }
  }
  const bool sourceIsMultiPatch = sourceType == SHPT_MULTIPATCH;
  c_WzDbConnectionScope copy(c_WzDb::Shp_OpenFile(target.c_str(), true, nullptr));
  ASSERT_NE(nullptr, copy.f());
  c_WzDbStatementScope a(source->CreateStatement_Select(nullptr));
  c_WzDbStatementScope b(copy->CreateStatement_Select(nullptr));
  ASSERT_TRUE(a->Prepare());
  ASSERT_TRUE(b->Prepare());
  a->Execute();
  b->Execute();
  int rows = 0;
  std::set<std::string> failures;
  while (true)
  {
    const bool more = a->ReadNext();
    ASSERT_EQ(more, b->ReadNext()) << "row counts differ after " << rows;
    if (!more)
      break;
    const std::string where = "row " + std::to_string(rows++) + ": ";
    for (int i = 1; i < a->GetPropertyCount(); ++i)
    {
      const std::string name = a->GetPropertyName(i);
      const int j = b->GetPropertyIndex(name.c_str());
      if (j < 0)
      {
        failures.insert("column " + name + " missing in the copy");
        continue;
      }
      const std::string at = where + name + ": ";
      const c_WzDbValue::e_WzDbValueType type = a->GetColumnType(i);
      if (type == c_WzDbValue::e_Geometry)
      {
        int sa = 0, sb = 0;
        const char* ga = a->GetGeometryFgf(i, sa);
        const char* gb = b->GetGeometryFgf(j, sb);
        if (c_FgfRead::IsNull(ga, sa) || c_FgfRead::IsEmpty(ga, sa))
        {
          if (!c_FgfRead::IsNull(gb, sb))
            failures.insert(at + "a null or empty geometry did not come back null");
          continue;
        }
        c_Fgf fa, fb;
        fa.SetFgf(ga, sa);
        fb.SetFgf(gb, sb);
        // Vertical rings (a multipatch's walls) have no orientation in plan:
        // a copy into a polygon file may group them into polygons anew.
        if (!fa.IsEqual(fb, 1e-9, 1e-9, 1e-9) &&
            !(sourceIsMultiPatch && SameRings(ga, sa, gb, sb)))
          failures.insert(at + "geometry differs");
        continue;
      }
      if (a->IsNull(i) != b->IsNull(j))
      {
        failures.insert(at + "null " + std::to_string(a->IsNull(i)) + " came back " +
                        std::to_string(b->IsNull(j)));
        continue;
      }
      if (a->IsNull(i))
        continue;
      if (type != b->GetColumnType(j))
      {
        failures.insert(at + "column type changed");
        continue;
      }
      switch (type)
      {
        case c_WzDbValue::e_StringU8:
        {
          std::string expected = a->GetStringU8(i);
          if (convert)
            if (const char* text = toUtf8.Convert(expected.c_str()))
              expected = text;
          if (expected != b->GetStringU8(j))
            failures.insert(at + "text [" + expected + "] came back [" + b->GetStringU8(j) + "]");
          break;
        }
        case c_WzDbValue::e_Int64:
          if (a->GetInt64(i) != b->GetInt64(j))
            failures.insert(at + std::to_string(a->GetInt64(i)) + " came back " +
                            std::to_string(b->GetInt64(j)));
          break;
        case c_WzDbValue::e_Double:
          // The copy's N24.15 fields keep a double's digits up to the 15th
          // decimal (sources with 17 decimals lose the last two).
          if (std::fabs(a->GetDouble(i) - b->GetDouble(j)) >
              0.5e-15 + 4 * 2.220446049250313e-16 * std::fabs(a->GetDouble(i)))
            failures.insert(at + std::to_string(a->GetDouble(i)) + " came back " +
                            std::to_string(b->GetDouble(j)));
          break;
        case c_WzDbValue::e_DateTime:
          if (*a->GetDateTime(i) != *b->GetDateTime(j))
            failures.insert(at + a->GetDateTimeText(i) + " came back " + b->GetDateTimeText(j));
          break;
        default:
          break;
      }
    }
  }
  for (const std::string& f : failures)
    ADD_FAILURE() << f;

  // OGR reads the copy, recoding its UTF-8 texts, without a message.
  shptest::c_OgrMessages messages;
  const std::string ogrTarget = def->IsGeometryColumn() ? target : dir.File(table + ".dbf");
  GDALDatasetH ds = wztest::OgrOpen(ogrTarget, false);
  ASSERT_NE(nullptr, ds) << messages.Joined();
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  int features = 0;
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer))
  {
    for (int k = 0; k < OGR_F_GetFieldCount(f); ++k)
      OGR_F_GetFieldAsString(f, k);
    ++features;
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  EXPECT_EQ(rows, features);
  EXPECT_TRUE(messages.Get().empty()) << messages.Joined();
}

INSTANTIATE_TEST_SUITE_P(Corpus, c_WzShpRealData, ::testing::ValuesIn(AllSets()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(c_WzShpRealData);

TEST(c_WzShpRealDataCorpus, IsPresentOrSkipped)
{
  if (CorpusRoot().empty())
    GTEST_SKIP() << "the shared real-data corpus is not beside the project";
  EXPECT_GE(AllSets().size(), 40u);
}
}  // namespace
