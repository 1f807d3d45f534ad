// The copy engine against GDAL's own translation, in the same run on the
// same files:
//   - a generated 1,000,000-point set with 5 fields and a generated
//     100,000-polygon set, each copied into a new shapefile set: ours
//     (c_WzDbCopy2 from the provider's select into a set created from the
//     source's definition) against GDALVectorTranslate to "ESRI Shapefile";
//   - the same copies reprojected from EPSG:4326 to EPSG:3857, against
//     GDALVectorTranslate with -t_srs EPSG:3857;
//   - peak memory of our copy of 1,000,000 against 10,000 points, each in a
//     fresh process.
// Every copy is checked: the row count of the result equals the source's.
// Our destination gets the fields GDAL writes (the source's layout, which
// GDAL reads from the DBF header); one more run shows a destination made
// from the source's description, whose text fields are 255 wide. Prints rows
// per second, the DBF bytes written and the ratios. Usage: copy_bench [work-folder]
// (default: a new folder under /tmp, removed at the end).
#include <wzdb/exchange/c_WzDbCopy2.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "geometry_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

const char* const kTargetSrs = "EPSG:3857";

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
  return ::remove(path);
}

// Removes the files of the set at `shp` (any extension).
void RemoveSet(const std::string& shp)
{
  const std::string stem = shp.substr(0, shp.size() - 4);
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".idx"})
    ::remove((stem + ext).c_str());
}

// The ESRI form of a coordinate system, as a .prj holds it.
std::string EsriWkt(int epsg)
{
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, epsg);
  OSRMorphToESRI(srs);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  std::string text = wkt ? wkt : "";
  CPLFree(wkt);
  OSRRelease(srs);
  return text;
}

// --- Generated inputs (geographic coordinates, WGS 84) -----------------------

// The table of the generated sets: NAME C16, CODE N20, VALUE N24.15, DAY D,
// CLASS C8.
c_WzDbClassDefinition Layout(bool polygons)
{
  c_WzDbClassDefinition def = wztest::GeometryTable(
      "t", polygons ? c_WzDbProperty::e_GeomSurface : c_WzDbProperty::e_GeomPoint);
  def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 16, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("CODE", c_WzDbValue::e_Int64, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("VALUE", c_WzDbValue::e_Double, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("DAY", c_WzDbValue::e_DateTime, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("CLASS", c_WzDbValue::e_StringU8, 8, 0), false);
  return def;
}

// `count` points (or hexagons) in the layout above, written through the
// provider.
void Generate(const std::string& path, long count, bool polygons, const std::string& prj)
{
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), false, prj.c_str()));
  c_WzDbClassDefinition def = Layout(polygons);
  if (!conn.f() || !conn->CreateTable(def))
  {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    std::exit(1);
  }
  static const char* const classes[] = {"road", "river", "rail", "path"};
  c_WzDbBindPropertyVector values;
  c_WzDbStatementScope insert(conn->PrepareStatement_Insert("t", &values));
  c_Fgf fgf;
  c_FgfBuilder builder(&fgf);
  char name[32];
  for (long i = 0; i < count; ++i)
  {
    if (polygons)
    {
      // A hexagon on a 400 x 250 grid over -170..170, -80..80.
      const double cx = -170 + (i % 400) * 0.85, cy = -80 + (i / 400 % 250) * 0.64;
      builder.SetPolygon(c_Fgf::CoordDim_XY, 1);
      builder.AppendLinearRing(7);
      for (int k = 0; k <= 6; ++k)
      {
        const double a = -(k % 6) * M_PI / 3;  // clockwise
        builder.AppendPointXY(cx + 0.3 * std::cos(a), cy + 0.3 * std::sin(a));
      }
    }
    else
      builder.SetPointXY(-179.5 + (i % 1000) * 0.359, -84.5 + (i / 1000 % 1000) * 0.169);
    std::snprintf(name, sizeof(name), "feature %ld", i);
    values.SetGeometryFgf("GEOMETRY", fgf.GetFgf_data(), fgf.GetFgf_count());
    values.SetStringU8("NAME", name);
    values.SetInt64("CODE", i * 7 % 100000);
    values.SetDouble("VALUE", i * 0.25);
    c_WzDbDateTime day(2024, 1, static_cast<char>(i % 28 + 1));
    values.SetValue("DAY")->SetDateTime(&day);
    values.SetStringU8("CLASS", classes[i % 4]);
    if (insert->Execute() != e_Done)
    {
      std::fprintf(stderr, "insert failed: %s\n", insert->GetLastErrMessage());
      std::exit(1);
    }
  }
}

// --- The copies ---------------------------------------------------------------

// How our destination's table is made.
enum e_DestLayout
{
  e_SameFields,    // the fields GDAL writes too: those of the source's layout
  e_FromDescribed  // the source's description, which carries no field widths
};

// Ours: the source's rows into a new set, with the geometries transformed to
// EPSG:3857 when `reproject`. Returns the rows inserted.
long CopyOurs(const std::string& from, const std::string& to, bool reproject,
              e_DestLayout layout = e_SameFields)
{
  c_WzDbConnectionScope source(c_WzDb::Shp_OpenFile(from.c_str(), true, nullptr));
  if (!source.f())
    return -1;
  const c_WzDbClassDefinition* sourceDef = source->DescribeWzDbClass(nullptr);
  const std::string prj = reproject ? EsriWkt(3857) : std::string();
  c_WzDbConnectionScope dest(
      c_WzDb::Shp_OpenFile(to.c_str(), false, reproject ? prj.c_str() : nullptr));
  const bool polygons =
      sourceDef->GetDefaultGeometry()->GetAllowedSpecificGeomTypes() == c_WzDbProperty::e_GeomSurface;
  c_WzDbClassDefinition def(layout == e_SameFields ? Layout(polygons) : *sourceDef);
  def.ClearPrimaryKey(true);  // the destination numbers its own records
  if (!reproject)
  {
    // The source's .prj goes along unchanged.
    std::ifstream in(from.substr(0, from.size() - 4) + ".prj");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty())
      std::ofstream(to.substr(0, to.size() - 4) + ".prj") << text;
  }
  if (!dest->CreateTable(def))
    return -1;
  c_WzDbStatementScope select(source->CreateStatement_Select(nullptr));
  select->Prepare();
  select->Execute();
  c_WzDbCopy2::c_CopyDesc desc;
  desc.SetSource(select.f());
  desc.SetDestination(dest.f(), dest->DescribeWzDbClass(nullptr));
  if (reproject)
  {
    const c_WzDbProperty* geometry = sourceDef->GetDefaultGeometry();
    desc.SetCsTransform("GEOMETRY", geometry->GetSrsDesc().GetProj4(), "GEOMETRY", kTargetSrs);
  }
  if (!c_WzDbCopy2::Copy(desc, nullptr) || desc.m_RowsRefused != 0)
  {
    std::fprintf(stderr, "our copy failed: %s\n", desc.m_FirstErrMessage.c_str());
    return -1;
  }
  return desc.m_RowsInserted;
}

// GDAL's: GDALVectorTranslate of the source into a new shapefile.
long CopyGdal(const std::string& from, const std::string& to, bool reproject)
{
  GDALDatasetH source = GDALOpenEx(from.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                   nullptr, nullptr);
  if (!source)
    return -1;
  const char* plain[] = {"-f", "ESRI Shapefile", nullptr};
  const char* projected[] = {"-f", "ESRI Shapefile", "-t_srs", kTargetSrs, nullptr};
  GDALVectorTranslateOptions* options =
      GDALVectorTranslateOptionsNew(const_cast<char**>(reproject ? projected : plain), nullptr);
  int failed = 0;
  GDALDatasetH out = GDALVectorTranslate(to.c_str(), nullptr, 1, &source, options, &failed);
  GDALVectorTranslateOptionsFree(options);
  long rows = -1;
  if (out && !failed)
    rows = static_cast<long>(OGR_L_GetFeatureCount(GDALDatasetGetLayer(out, 0), TRUE));
  if (out)
    GDALClose(out);
  GDALClose(source);
  return rows;
}

// Seconds of processor time (user and system) this process has used.
double CpuSeconds()
{
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct s_Time
{
  double wall, cpu;
};

// Best (shortest) wall and processor times of `repeat` runs, each after
// removing the output of the last (not timed); `rows` receives the rows of
// the last run. The machine may be shared: the processor time is the steadier
// figure.
s_Time BestTime(int repeat, const std::string& output, const std::function<long()>& run,
                long& rows)
{
  s_Time best{1e30, 1e30};
  for (int r = 0; r < repeat; ++r)
  {
    RemoveSet(output);
    sync();
    const Clock::time_point start = Clock::now();
    const double cpu = CpuSeconds();
    rows = run();
    best.cpu = std::min(best.cpu, CpuSeconds() - cpu);
    best.wall = std::min(best.wall, Seconds(start));
  }
  return best;
}

// The rows the set holds, read back through the provider.
long CountRows(const std::string& path)
{
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), true, nullptr));
  return conn.f() ? conn->GetFeatureCount(conn->DescribeWzDbClass(nullptr)) : -1;
}

struct s_Ratio
{
  s_Time ours, gdal;
};

long FileSize(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

s_Ratio Compare(const char* label, const std::string& from, const std::string& work,
                bool reproject, long expected, int repeat, e_DestLayout layout = e_SameFields)
{
  const std::string ours = work + "/ours.shp";
  const std::string gdal = work + "/gdal.shp";
  long oursRows = 0, gdalRows = 0;
  s_Ratio t;
  t.ours = BestTime(repeat, ours, [&] { return CopyOurs(from, ours, reproject, layout); },
                    oursRows);
  const long oursBack = CountRows(ours);
  const long oursDbf = FileSize(work + "/ours.dbf");
  t.gdal = BestTime(repeat, gdal, [&] { return CopyGdal(from, gdal, reproject); }, gdalRows);
  const long gdalBack = CountRows(gdal);
  const long gdalDbf = FileSize(work + "/gdal.dbf");
  const bool ok = oursRows == expected && oursBack == expected && gdalRows == expected &&
                  gdalBack == expected;
  std::printf("%-42s ours %6.3f s cpu %6.3f s (%5.3f M rows/s)  GDAL %6.3f s cpu %6.3f s "
              "(%5.3f M rows/s)  ours/GDAL wall %4.2fx cpu %4.2fx  rows %s\n",
              label, t.ours.wall, t.ours.cpu, expected / t.ours.cpu / 1e6, t.gdal.wall,
              t.gdal.cpu, expected / t.gdal.cpu / 1e6, t.gdal.wall / t.ours.wall,
              t.gdal.cpu / t.ours.cpu, ok ? "equal" : "DIFFER");
  std::printf("%-42s DBF written: ours %ld bytes, GDAL %ld bytes\n", "", oursDbf, gdalDbf);
  if (!ok)
    std::printf("  rows: expected %ld, ours %ld (read back %ld), GDAL %ld (read back %ld)\n",
                expected, oursRows, oursBack, gdalRows, gdalBack);
  RemoveSet(ours);
  RemoveSet(gdal);
  return t;
}

// The peak resident size of this process (VmHWM), in KB.
long PeakKbOfSelf()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0)
      return std::atol(line.c_str() + 6);
  return -1;
}

// The peak resident size of one reprojected copy (`mode` "--copy-only" for
// ours, "--gdal-only" for GDAL's) run alone in a fresh process, in KB.
long PeakCopyKb(const char* self, const char* mode, const std::string& from,
                const std::string& to)
{
  const std::string command =
      std::string("'") + self + "' " + mode + " '" + from + "' '" + to + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  long kb = -1;
  if (std::fscanf(pipe, "%ld", &kb) != 1)
    kb = -1;
  if (pclose(pipe) != 0)
    kb = -1;
  RemoveSet(to);
  return kb;
}
}  // namespace

int main(int argc, char** argv)
{
  // One copy alone (reprojected unless a fifth argument says "plain"), for
  // the memory measurement and for profiling: prints the peak resident size.
  const bool single = (argc == 4 || argc == 5) && (std::strcmp(argv[1], "--copy-only") == 0 ||
                                                   std::strcmp(argv[1], "--gdal-only") == 0);
  if (single)
  {
    const bool ours = std::strcmp(argv[1], "--copy-only") == 0;
    if (!ours)
    {
      GDALAllRegister();
      CPLSetErrorHandler(CPLQuietErrorHandler);
    }
    RemoveSet(argv[3]);
    const long rows =
        ours ? CopyOurs(argv[2], argv[3], argc == 4) : CopyGdal(argv[2], argv[3], argc == 4);
    std::printf("%ld\n", PeakKbOfSelf());
    return rows > 0 ? 0 : 1;
  }

  GDALAllRegister();
  CPLSetErrorHandler(CPLQuietErrorHandler);
  std::string work;
  bool removeWork = false;
  if (argc > 1)
    work = argv[1];
  else
  {
    char pattern[] = "/tmp/wzdb_copy_bench_XXXXXX";
    work = mkdtemp(pattern);
    removeWork = true;
  }
  const long kPoints = 1000000, kPolygons = 100000, kSmall = 10000;
  const std::string prj = EsriWkt(4326);
  const std::string points = work + "/points.shp";
  const std::string polygons = work + "/polygons.shp";
  const std::string small = work + "/small.shp";
  Generate(points, kPoints, false, prj);
  Generate(polygons, kPolygons, true, prj);
  Generate(small, kSmall, false, prj);

  std::printf("Copy engine into shapefile sets against GDALVectorTranslate (GDAL %s)\n\n",
              GDALVersionInfo("RELEASE_NAME"));
  const s_Ratio a = Compare("1,000,000 points, 5 fields", points, work, false, kPoints, 3);
  const s_Ratio b = Compare("100,000 polygons, 5 fields", polygons, work, false, kPolygons, 3);
  const s_Ratio c =
      Compare("1,000,000 points, EPSG:4326 -> EPSG:3857", points, work, true, kPoints, 3);
  const s_Ratio d =
      Compare("100,000 polygons, EPSG:4326 -> EPSG:3857", polygons, work, true, kPolygons, 3);

  std::printf("\nour destination made from the source's description (no field widths: text "
              "fields 255 wide):\n");
  Compare("1,000,000 points, 5 fields", points, work, false, kPoints, 3, e_FromDescribed);

  std::printf("\npeak memory of a reprojected copy, each alone in a fresh process:\n");
  for (const char* mode : {"--copy-only", "--gdal-only"})
  {
    const long big = PeakCopyKb(argv[0], mode, points, work + "/peak_big.shp");
    const long little = PeakCopyKb(argv[0], mode, small, work + "/peak_small.shp");
    std::printf("  %-4s 1,000,000 points %7ld KB, 10,000 points %7ld KB, difference %5.1f MB "
                "(%.1f bytes per row)\n",
                std::strcmp(mode, "--copy-only") == 0 ? "ours" : "GDAL", big, little,
                (big - little) / 1024.0, (big - little) * 1024.0 / (kPoints - kSmall));
  }
  std::printf("\nratios ours/GDAL in processor time (target >= 2): points %.2fx, polygons "
              "%.2fx, points reprojected %.2fx, polygons reprojected %.2fx\n",
              a.gdal.cpu / a.ours.cpu, b.gdal.cpu / b.ours.cpu, c.gdal.cpu / c.ours.cpu,
              d.gdal.cpu / d.ours.cpu);
  if (removeWork)
    nftw(work.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
