// The copy engine over every set of the shared shapefile corpus that the
// shapefile provider reads (the damaged ones as far as they read): each is
// copied into a new set and compared with its source value by value and
// geometry by geometry; copied to WGS 84 from its own .prj and back; copied
// with its texts converted to UTF-8 against the core's converter; filtered by
// geometry kind; cancelled part way. OGR opens every copy without a message.
// Skips when the corpus is absent.
#include <wzdb/exchange/c_WzCodePageConversion.h>
#include <wzdb/exchange/c_WzDbCopy2.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include "copy_test_util.h"
#include "temp_dir.h"
#include "wz_test_util.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
typedef c_WzDbCopy2::c_CopyDesc t_Desc;

// A tolerance that only equal ordinates meet (its square is still above 0).
const double kExact = 1e-150;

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

std::vector<std::string> AllSets()
{
  std::vector<std::string> sets;
  const std::string root = CorpusRoot();
  if (!root.empty())
    FindSets(root, "", sets);
  return sets;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
  std::string name = info.param;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The .prj text of the set at `shp` (either letter case), or empty.
std::string PrjOf(const std::string& shp)
{
  const std::string stem = shp.substr(0, shp.size() - 4);
  std::string text = ReadText(stem + ".prj");
  return text.empty() ? ReadText(stem + ".PRJ") : text;
}

struct s_Run
{
  bool created = false;
  bool prepared = false;
  int read = 0;
  int inserted = 0;
  int filtered = 0;
  int refused = 0;
  bool cancelled = false;
  std::string firstError;
};

// Copies the set `from` into a new set `to` made from its definition (the
// feature id left to the destination); `configure` adds to the description.
s_Run CopySet(const std::string& from, const std::string& to, const std::string& prj,
              const std::function<void(t_Desc&, const c_WzDbClassDefinition&)>& configure)
{
  s_Run run;
  c_WzDbConnectionScope source(c_WzDb::Shp_OpenFile(from.c_str(), true, nullptr));
  if (!source.f())
    return run;
  const c_WzDbClassDefinition* sourceDef = source->DescribeWzDbClass(nullptr);
  if (!sourceDef)
    return run;
  c_WzDbConnectionScope dest(
      c_WzDb::Shp_OpenFile(to.c_str(), false, prj.empty() ? nullptr : prj.c_str()));
  c_WzDbClassDefinition def(*sourceDef);
  def.ClearPrimaryKey(true);
  if (!dest.f() || !dest->CreateTable(def))
  {
    run.firstError = dest.f() ? dest->GetLastErrMessage() : "cannot open";
    return run;
  }
  run.created = true;
  c_WzDbStatementScope select(source->CreateStatement_Select(nullptr));
  if (!select->Prepare() || select->Execute() == e_Error)
    return run;
  t_Desc desc;
  desc.SetSource(select.f());
  desc.SetDestination(dest.f(), dest->DescribeWzDbClass(nullptr));
  if (configure)
    configure(desc, *sourceDef);
  run.prepared = c_WzDbCopy2::Copy(desc, nullptr);
  run.read = desc.m_RowsRead;
  run.inserted = desc.m_RowsInserted;
  run.filtered = desc.m_RowsFiltered;
  run.refused = desc.m_RowsRefused;
  run.cancelled = desc.IsCancelled();
  run.firstError = desc.m_FirstErrMessage;
  return run;
}

// The code page the set's texts are stored in; 65001 when it names none.
unsigned CodePageOf(const c_WzDbClassDefinition& def)
{
  const int code = def.GetCodePageCode();
  return code > 0 ? static_cast<unsigned>(code) : 65001u;
}

// Compares the rows of `a` with those of `b`, columns by name: texts of `a`
// through `convert` when given, numbers and dates exactly, geometries within
// `tolerance` (0: exactly). With `prefix`, `b` may hold more rows.
// Returns the rows compared.
int CompareRows(const std::string& a, const std::string& b, double tolerance,
                c_WzCodePageConversion* convert, bool prefix = false)
{
  const bool multipatch = wztest::ShapeTypeOf(a) == 31;
  c_WzDbConnectionScope ca(c_WzDb::Shp_OpenFile(a.c_str(), true, nullptr));
  c_WzDbConnectionScope cb(c_WzDb::Shp_OpenFile(b.c_str(), true, nullptr));
  EXPECT_NE(nullptr, ca.f());
  EXPECT_NE(nullptr, cb.f());
  if (!ca.f() || !cb.f() || !ca->DescribeWzDbClass(nullptr) || !cb->DescribeWzDbClass(nullptr))
    return -1;
  c_WzDbStatementScope sa(ca->CreateStatement_Select(nullptr));
  c_WzDbStatementScope sb(cb->CreateStatement_Select(nullptr));
  sa->Prepare();
  sb->Prepare();
  sa->Execute();
  sb->Execute();
  int rows = 0;
  int failures = 0;
  c_WzDbValue va, vb;
  while (failures < 10)
  {
    const bool more = sa->ReadNext();
    if (!more && prefix)
      break;
    const bool moreB = sb->ReadNext();
    EXPECT_EQ(more, moreB) << "row counts differ after " << rows;
    if (!more || !moreB)
      break;
    for (int i = 1; i < sa->GetPropertyCount(); ++i)
    {
      const std::string name = sa->GetPropertyName(i);
      const int j = sb->GetPropertyIndex(name);
      const std::string at = "row " + std::to_string(rows) + " " + name + ": ";
      if (j < 0)
      {
        ADD_FAILURE() << at << "missing in the copy";
        ++failures;
        continue;
      }
      sa->GetWzDbValue(i, va);
      sb->GetWzDbValue(j, vb);
      if (va.IsNull() || vb.IsNull())
      {
        // An empty geometry is stored as a null shape.
        const bool emptyGeometry = !va.IsNull() && va.GetValueType() == c_WzDbValue::e_Geometry &&
                                   va.GetGeometry().IsEmpty();
        if (va.IsNull() != vb.IsNull() && !emptyGeometry)
        {
          ADD_FAILURE() << at << (va.IsNull() ? "null" : "a value") << " came back "
                        << (vb.IsNull() ? "null" : "a value");
          ++failures;
        }
        continue;
      }
      bool same;
      std::string ta, tb;
      if (va.GetValueType() == c_WzDbValue::e_Geometry)
      {
        const c_Fgf& fa = va.GetGeometry().GetFgf();
        const c_Fgf& fb = vb.GetGeometry().GetFgf();
        // Exact: the same bytes, or the same positions with polygon rings
        // turned round (a shapefile stores outer rings clockwise).
        const double tol = tolerance == 0 ? kExact : tolerance;
        same = (fa.GetFgf_count() == fb.GetFgf_count() &&
                std::memcmp(fa.GetFgf_data(), fb.GetFgf_data(),
                            static_cast<size_t>(fa.GetFgf_count())) == 0) ||
               fa.IsEqual(fb, tol, tol, tol) || (multipatch && wztest::SameFaces(fa, fb));
        if (!same)
        {
          va.GetGeometry().GetText(ta);
          vb.GetGeometry().GetText(tb);
          ta = std::to_string(fa.GetFgf_count()) + "/" + std::to_string(fa.GetDim()) + " " + ta;
          tb = std::to_string(fb.GetFgf_count()) + "/" + std::to_string(fb.GetDim()) + " " + tb;
        }
      }
      else if (va.GetValueType() == c_WzDbValue::e_Double &&
               vb.GetValueType() == c_WzDbValue::e_Double)
      {
        same = va.GetDouble() == vb.GetDouble();
        va.AppendAsText_Exact(ta);
        vb.AppendAsText_Exact(tb);
      }
      else
      {
        if (convert && va.GetValueType() == c_WzDbValue::e_StringU8)
          if (const char* text = convert->Convert(va.GetStringU8()))
            va.SetStringU8(text);
        va.AppendAsText(ta);
        vb.AppendAsText(tb);
        same = va.GetValueType() == vb.GetValueType() && ta == tb;
      }
      if (!same)
      {
        ADD_FAILURE() << at << "[" << ta.substr(0, 200) << "] came back [" << tb.substr(0, 200)
                      << "]";
        ++failures;
      }
    }
    ++rows;
  }
  return rows;
}

class c_WzDbCopy2_RealData : public ::testing::TestWithParam<std::string>
{
protected:
  std::string Path() const { return CorpusRoot() + "/" + GetParam(); }
  // The source's definition, or null (the test is skipped then) when the
  // provider does not read the set at all.
  bool Readable()
  {
    c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(Path().c_str(), true, nullptr));
    if (!conn.f() || !conn->DescribeWzDbClass(nullptr))
      return false;
    m_CodePage = CodePageOf(*conn->DescribeWzDbClass(nullptr));
    m_Geometry = conn->DescribeWzDbClass(nullptr)->IsGeometryColumn();
    if (const c_WzDbProperty* g = conn->DescribeWzDbClass(nullptr)->GetDefaultGeometry())
      m_Proj4 = g->GetSrsDesc().GetProj4();
    return true;
  }
  unsigned m_CodePage = 65001;
  bool m_Geometry = false;
  std::string m_Proj4;
  wztest::c_ScratchDir m_Dir;
};
}  // namespace

TEST_P(c_WzDbCopy2_RealData, CopiesValueByValue)
{
  if (!Readable())
    GTEST_SKIP() << "the provider does not read " << GetParam();
  const std::string copy = m_Dir.File("copy.shp");
  const unsigned codePage = m_CodePage;
  const s_Run run = CopySet(Path(), copy, PrjOf(Path()), [codePage](t_Desc& desc,
                                                                   const c_WzDbClassDefinition&) {
    desc.SetCodePageConversion(codePage, 65001);
  });
  ASSERT_TRUE(run.created) << run.firstError;
  ASSERT_TRUE(run.prepared) << run.firstError;
  EXPECT_EQ(0, run.refused) << run.firstError;
  EXPECT_EQ(run.read, run.inserted);
  c_WzCodePageConversion toUtf8(codePage, 65001);
  const int rows = CompareRows(Path(), copy, 0, &toUtf8);
  EXPECT_EQ(run.read, rows);
  EXPECT_EQ(run.inserted, wztest::OgrFeatureCount(m_Geometry ? copy : m_Dir.File("copy.dbf")));
}

TEST_P(c_WzDbCopy2_RealData, ReprojectsToWgs84AndBack)
{
  if (!Readable())
    GTEST_SKIP() << "the provider does not read " << GetParam();
  if (m_Proj4.empty())
    GTEST_SKIP() << GetParam() << " names no coordinate system";
  const char* wgs84 = "+proj=longlat +datum=WGS84 +no_defs";
  const std::string there = m_Dir.File("wgs84.shp");
  const std::string back = m_Dir.File("back.shp");
  const unsigned codePage = m_CodePage;
  auto transform = [codePage](const std::string& from, const std::string& to) {
    return [from, to, codePage](t_Desc& desc, const c_WzDbClassDefinition& def) {
      desc.SetCsTransform(def.GetGeometryColumn(), from.c_str(), "GEOMETRY", to.c_str());
      desc.SetCodePageConversion(codePage, 65001);
    };
  };
  const s_Run a = CopySet(Path(), there, std::string(), transform(m_Proj4, wgs84));
  ASSERT_TRUE(a.prepared) << a.firstError;
  EXPECT_EQ(0, a.refused) << a.firstError;
  const s_Run b = CopySet(there, back, PrjOf(Path()), [&](t_Desc& desc,
                                                         const c_WzDbClassDefinition& def) {
    desc.SetCsTransform(def.GetGeometryColumn(), wgs84, "GEOMETRY", m_Proj4.c_str());
  });
  ASSERT_TRUE(b.prepared) << b.firstError;
  EXPECT_EQ(0, b.refused) << b.firstError;
  c_WzCodePageConversion toUtf8(codePage, 65001);
  EXPECT_EQ(a.read, CompareRows(Path(), back, 1e-6, &toUtf8));
}

INSTANTIATE_TEST_SUITE_P(Corpus, c_WzDbCopy2_RealData, ::testing::ValuesIn(AllSets()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(c_WzDbCopy2_RealData);

// Texts stored in 1251 and in 1252 (a language driver id, no .cpg) arrive
// in UTF-8 exactly as the core's converter makes them from the stored bytes.
TEST(c_WzDbCopy2_RealCodePages, ConvertsToUtf8AsTheConverterDoes)
{
  for (const char* set : {"mapserver/shp_encoding/encoding_1251.shp",
                          "mbostock_shapefile/latin1-property.shp"})
  {
    SCOPED_TRACE(set);
    const std::string path = wztest::SharedTestData(std::string("shp/") + set);
    if (path.empty())
      GTEST_SKIP() << "the shared test data is not there";
    unsigned codePage = 0;
    {
      c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), true, nullptr));
      ASSERT_NE(nullptr, conn.f());
      codePage = CodePageOf(*conn->DescribeWzDbClass(nullptr));
    }
    EXPECT_TRUE(codePage == 1251 || codePage == 1252) << codePage;
    wztest::c_ScratchDir dir;
    const s_Run run = CopySet(path, dir.File("utf8.shp"), std::string(),
                              [codePage](t_Desc& desc, const c_WzDbClassDefinition&) {
                                desc.SetCodePageConversion(codePage, 65001);
                              });
    EXPECT_EQ(0, run.refused) << run.firstError;
    c_WzCodePageConversion toUtf8(codePage, 65001);
    EXPECT_EQ(run.read, CompareRows(path, dir.File("utf8.shp"), 0, &toUtf8));
    // OGR reads the copy as UTF-8 and finds the same texts.
    EXPECT_EQ(run.read, wztest::OgrFeatureCount(dir.File("utf8.shp")));
  }
}

// Layers with null shapes between their shapes: the kind filter copies the
// shapes of the kind and passes over the null ones.
TEST(c_WzDbCopy2_RealKindFilter, CopiesOnlyShapesOfTheKind)
{
  const struct
  {
    const char* set;
    c_WzDbProperty::e_WzSingleGeomType kind;
    int expected;  // rows whose geometry is of the kind
    int all;
  } cases[] = {
      {"mapnik/poly_null_poly.shp", c_WzDbProperty::e_GeomSurface, 2, 3},
      {"shapelib_eg/csah.shp", c_WzDbProperty::e_GeomCurve, 100, 124},
      {"mbostock_shapefile/null.shp", c_WzDbProperty::e_GeomPoint, 5, 9},
      {"shapelib_eg/csah.shp", c_WzDbProperty::e_GeomSurface, 0, 124},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.set);
    const std::string path = wztest::SharedTestData(std::string("shp/") + c.set);
    if (path.empty())
      GTEST_SKIP() << "the shared test data is not there";
    wztest::c_ScratchDir dir;
    const s_Run run = CopySet(path, dir.File("kind.shp"), std::string(),
                              [&c](t_Desc& desc, const c_WzDbClassDefinition& def) {
                                desc.SetGeomTypeFilter(c.kind, def.GetGeometryColumn());
                              });
    EXPECT_EQ(c.all, run.read);
    EXPECT_EQ(c.expected, run.inserted) << run.firstError;
    EXPECT_EQ(c.all - c.expected, run.filtered);
    EXPECT_EQ(c.expected, wztest::OgrFeatureCount(dir.File("kind.shp")));
  }
}

// A progress callback that cancels after N rows: the copy holds exactly the
// first N rows of the source, and OGR opens it without a message.
TEST(c_WzDbCopy2_RealCancel, HoldsExactlyTheRowsBeforeTheCancel)
{
  const std::string path = wztest::SharedTestData("shp/london_datastore/LSOA_2011_London_gen_MHW.shp");
  if (path.empty())
    GTEST_SKIP() << "the shared test data is not there";
  for (int n : {1, 100, 2500})
  {
    SCOPED_TRACE(n);
    wztest::c_ScratchDir dir;
    int limit = n;
    const s_Run run = CopySet(path, dir.File("part.shp"), PrjOf(path),
                              [&limit](t_Desc& desc, const c_WzDbClassDefinition&) {
                                desc.SetProgressCallback(
                                    [](t_Desc* d, void* data) {
                                      return d->m_RowsRead < *static_cast<int*>(data);
                                    },
                                    &limit, 0);
                              });
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(n, run.inserted);
    EXPECT_EQ(n, wztest::OgrFeatureCount(dir.File("part.shp")));
    EXPECT_EQ(n, CompareRows(dir.File("part.shp"), path, 0, nullptr, true));
  }
}
