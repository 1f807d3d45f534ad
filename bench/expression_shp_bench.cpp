// Expression filter over a shapefile, side by side with OGR: the filter
// Population > 1000 and Name like 'A%' and not Code is null over a generated
// 1,000,000-record point shapefile with five fields, read through the
// shapefile provider and c_WzDbExpressionEvaluate, against OGR's attribute
// filter (OGR_L_SetAttributeFilter) with the same condition on the same file.
// Both deliver the selected rows with their geometry; both counts must equal
// the count known from generating the file. Prints rows per second and the
// ratio to OGR.
#include <wzdb/expr/c_WzDbExpressionEvaluate.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <shapefil.h>

#include "bench_ratio.h"

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
const int kRows = 1000000;
const char* kFilter = "Population > 1000 and Name like 'A%' and not Code is null";
// OGR's LIKE is case sensitive; its ILIKE is our like.
const char* kOgrFilter = "Population > 1000 AND Name ILIKE 'A%' AND NOT Code IS NULL";

// The generated file set in a scratch folder, removed at exit.
class c_PointFile
{
public:
  c_PointFile()
  {
    std::string pattern = "/tmp/wzdb_expr_shp_XXXXXX";
    if (!mkdtemp(&pattern[0]))
      return;
    m_Dir = pattern;
    m_Path = m_Dir + "/points.shp";
    Generate();
  }
  ~c_PointFile()
  {
    if (!m_Dir.empty())
      nftw(m_Dir.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  }

  const std::string& Path() const { return m_Path; }
  // Rows the filter selects, counted while generating.
  int Expected() const { return m_Expected; }

private:
  static int Remove(const char* path, const struct stat*, int, struct FTW*)
  {
    return ::remove(path);
  }

  // Population (N 10) null in 1 row of 20, Name (C 16) starting with a
  // letter of either case, Code (C 8) null in 1 row of 10, Area (N 12.3),
  // Kind (N 2).
  void Generate()
  {
    const std::string stem = m_Dir + "/points";
    SHPHandle shp = SHPCreate(stem.c_str(), SHPT_POINT);
    DBFHandle dbf = DBFCreate(stem.c_str());
    if (!shp || !dbf)
    {
      m_Path.clear();
      return;
    }
    const int population = DBFAddField(dbf, "Population", FTInteger, 10, 0);
    const int name = DBFAddField(dbf, "Name", FTString, 16, 0);
    const int code = DBFAddField(dbf, "Code", FTString, 8, 0);
    const int area = DBFAddField(dbf, "Area", FTDouble, 12, 3);
    const int kind = DBFAddField(dbf, "Kind", FTInteger, 2, 0);
    std::mt19937 random(2024);
    std::string text;
    for (int r = 0; r < kRows; ++r)
    {
      double x = -180.0 + (random() % 3600000) / 10000.0;
      double y = -90.0 + (random() % 1800000) / 10000.0;
      SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
      SHPWriteObject(shp, -1, point);
      SHPDestroyObject(point);

      const bool populationNull = random() % 20 == 0;
      const int people = static_cast<int>(random() % 5000);
      if (populationNull)
        DBFWriteNULLAttribute(dbf, r, population);
      else
        DBFWriteIntegerAttribute(dbf, r, population, people);
      text.clear();
      const char first = static_cast<char>((random() % 2 ? 'A' : 'a') + random() % 26);
      text += first;
      const int length = 4 + static_cast<int>(random() % 10);
      for (int i = 1; i < length; ++i)
        text += static_cast<char>('a' + random() % 26);
      DBFWriteStringAttribute(dbf, r, name, text.c_str());
      const bool codeNull = random() % 10 == 0;
      if (codeNull)
        DBFWriteNULLAttribute(dbf, r, code);
      else
        DBFWriteStringAttribute(dbf, r, code, ("C" + std::to_string(random() % 100000)).c_str());
      DBFWriteDoubleAttribute(dbf, r, area, (random() % 1000000) / 1000.0);
      DBFWriteIntegerAttribute(dbf, r, kind, static_cast<int>(random() % 10));
      if (!populationNull && people > 1000 && (first == 'A' || first == 'a') && !codeNull)
        ++m_Expected;
    }
    SHPClose(shp);
    DBFClose(dbf);
  }

  std::string m_Dir;
  std::string m_Path;
  int m_Expected = 0;
};

const c_PointFile& File()
{
  static c_PointFile file;
  return file;
}

// Opens the point file through the shapefile provider and prepares a select
// of all rows; false (with the benchmark skipped) when either step fails.
bool OpenPreparedSelect(benchmark::State& state, c_WzDbConnectionScope& conn,
                        c_WzDbStatementScope& select)
{
  if (File().Path().empty())
  {
    state.SkipWithError("cannot write the point file");
    return false;
  }
  conn = c_WzDb::Shp_OpenFile(File().Path().c_str(), true, nullptr);
  if (!conn.f())
  {
    state.SkipWithError("the shapefile provider cannot open the file");
    return false;
  }
  select = conn->CreateStatement_Select(nullptr);
  select->Prepare();
  return true;
}

void Report(benchmark::State& state, int selected)
{
  if (selected != File().Expected())
    state.SkipWithError("the filter selected other rows than the generated file holds");
  state.counters["selected"] = selected;
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

// Our side: the provider's reader, the filter evaluated per row, the
// geometry of each selected row fetched as FGF.
void BM_WzShpFilter(benchmark::State& state)
{
  c_WzDbConnectionScope conn;
  c_WzDbStatementScope select;
  if (!OpenPreparedSelect(state, conn, select))
    return;
  c_WzDbExpressionEvaluate filter(kFilter, select.f());
  filter.ParseExpression(nullptr);
  const int geometry = select->GetPropertyIndex("GEOMETRY");
  int selected = 0;
  for (auto _ : state)
  {
    selected = 0;
    select->Execute();
    while (select->ReadNext())
      if (filter.EvaulateFilter())
      {
        int size = 0;
        benchmark::DoNotOptimize(select->GetGeometryFgf(geometry, size));
        ++selected;
      }
  }
  Report(state, selected);
}
BENCHMARK(BM_WzShpFilter)->Unit(benchmark::kMillisecond);

// OGR: the attribute filter on the layer, every selected feature fetched
// (with its geometry) and released.
void BM_OgrAttributeFilter(benchmark::State& state)
{
  if (File().Path().empty())
    return state.SkipWithError("cannot write the point file");
  GDALAllRegister();
  const char* drivers[] = {"ESRI Shapefile", nullptr};
  const char* options[] = {"ENCODING=", nullptr};
  GDALDatasetH ds = GDALOpenEx(File().Path().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                               options, nullptr);
  if (!ds)
    return state.SkipWithError("OGR cannot open the file");
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  if (OGR_L_SetAttributeFilter(layer, kOgrFilter) != OGRERR_NONE)
  {
    GDALClose(ds);
    return state.SkipWithError("OGR refuses the filter");
  }
  int selected = 0;
  for (auto _ : state)
  {
    selected = 0;
    OGR_L_ResetReading(layer);
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer))
    {
      benchmark::DoNotOptimize(OGR_F_GetGeometryRef(f));
      OGR_F_Destroy(f);
      ++selected;
    }
  }
  GDALClose(ds);
  Report(state, selected);
}
BENCHMARK(BM_OgrAttributeFilter)->Unit(benchmark::kMillisecond);

// The reader's share: the same three columns read into cells per row and
// tested by hand-written code, without the evaluator.
void BM_WzShpHandWrittenFilter(benchmark::State& state)
{
  c_WzDbConnectionScope conn;
  c_WzDbStatementScope select;
  if (!OpenPreparedSelect(state, conn, select))
    return;
  const int p = select->GetPropertyIndex("Population"), n = select->GetPropertyIndex("Name"),
            c = select->GetPropertyIndex("Code"), geometry = select->GetPropertyIndex("GEOMETRY");
  const c_WzDbValue::e_WzDbValueType pt = select->GetColumnType(p), nt = select->GetColumnType(n),
                                     ct = select->GetColumnType(c);
  c_WzDbValue population, name, code;
  int selected = 0;
  for (auto _ : state)
  {
    selected = 0;
    select->Execute();
    while (select->ReadNext())
    {
      select->GetWzDbValueAs(p, pt, population);
      select->GetWzDbValueAs(n, nt, name);
      select->GetWzDbValueAs(c, ct, code);
      const char* text = name.IsNull() ? "" : name.GetStringU8();
      if (population.GetValueType() == c_WzDbValue::e_Int64 && population.GetInt64() > 1000 &&
          (text[0] == 'A' || text[0] == 'a') && !code.IsNull())
      {
        int size = 0;
        benchmark::DoNotOptimize(select->GetGeometryFgf(geometry, size));
        ++selected;
      }
    }
  }
  Report(state, selected);
}
BENCHMARK(BM_WzShpHandWrittenFilter)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  c_RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  for (const char* name : {"BM_WzShpFilter", "BM_OgrAttributeFilter", "BM_WzShpHandWrittenFilter"})
    if (t.count(name))
      std::printf("%-26s %.2f million rows/s\n", name, kRows / (t[name] * 1e3));
  if (t.count("BM_WzShpFilter") && t.count("BM_OgrAttributeFilter"))
    std::printf("filter over the shapefile: %.2fx OGR's attribute filter (target >= 1.0)\n",
                t["BM_OgrAttributeFilter"] / t["BM_WzShpFilter"]);
  if (t.count("BM_WzShpFilter") && t.count("BM_WzShpHandWrittenFilter"))
    std::printf("evaluator / hand-written filter over the same reader = %.2f\n",
                t["BM_WzShpFilter"] / t["BM_WzShpHandWrittenFilter"]);
  benchmark::Shutdown();
  return 0;
}
