// Shapefile provider speed against GDAL's OGR and a bare shapelib loop, all
// in the same run on the same files:
//   - insert of 1,000,000 points with 5 fields (ours vs OGR_L_CreateFeature),
//   - full scan of that file, of a generated 100,000-polygon file and of the
//     real sets (feature id, geometry as FGF or WKB, every field as text),
//   - intersect select with a window of about 1% of the polygon layer
//     (ours vs OGR with OGR_L_SetSpatialFilter), rows checked equal,
//   - peak memory of the full scan of 1,000,000 against 10,000 records, each
//     in a fresh process.
// Prints rows per second and the ratios. Usage: shp_bench [work-folder]
// (default: a new folder under /tmp, removed at the end).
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
#include <ogr_api.h>
#include <shapefil.h>

#include "geometry_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <functional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, passed unchanged to posix_spawn in PeakScanKb so the child scan runs
// with the same variables as this process.
extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// Wall time since `from`, on the steady clock, so changes to the system clock during a run cannot
// distort a measurement.
double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Best (shortest) time of `repeat` runs of `run`, which returns the rows done.
double BestTime(int repeat, const std::function<long(void)>& run, long& rows)
{
  // Starting at 1e30 lets the first run always replace it; with `repeat` of 0 the result stays
  // 1e30 and `rows` is left as the caller set it.
  double best = 1e30;
  for (int r = 0; r < repeat; ++r)
  {
    const Clock::time_point start = Clock::now();
    // Only the last run's count survives; the callers rely on every run of the same work returning
    // the same count.
    rows = run();
    best = std::min(best, Seconds(start));
  }
  return best;
}

// Each reader sums what it reads into a local total and stores it here once at the end; since the
// variable is volatile, that store cannot be removed, so the reads feeding it cannot be dropped
// either.
volatile unsigned long g_Sink;  // keeps the reads from being dropped

// --- Generated inputs --------------------------------------------------------

c_WzDbClassDefinition PointTable(const char* name, int kinds)
{
  // The five fields match, in order and in string widths (16 and 8), those InsertOgr creates, so
  // both inserts write comparable DBF records.
  c_WzDbClassDefinition def = wztest::GeometryTable(name, kinds);
  def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 16, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("CODE", c_WzDbValue::e_Int64, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("VALUE", c_WzDbValue::e_Double, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("DAY", c_WzDbValue::e_DateTime, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("CLASS", c_WzDbValue::e_StringU8, 8, 0), false);
  return def;
}

// The field values of row `i`, the same for our insert and OGR's.
struct s_Row
{
  // 32 bytes holds "feature " plus any index below a million (at most 14 characters); snprintf
  // cuts anything longer.
  char name[32];
  long long code;
  double value;
  int day;
  const char* cls;
};

s_Row RowValues(long i)
{
  static const char* const classes[] = {"road", "river", "rail", "path"};
  s_Row row;
  std::snprintf(row.name, sizeof(row.name), "feature %ld", i);
  // CODE stays below 100000, e.g. i = 20000 gives 140000 % 100000 = 40000; DAY cycles 1..28, a
  // valid day in any month; CLASS cycles through the four names.
  row.code = i * 7 % 100000;
  row.value = i * 0.25;
  row.day = static_cast<int>(i % 28) + 1;
  row.cls = classes[i % 4];
  return row;
}

// Our insert of `count` points (or polygons) through one prepared statement.
long InsertOurs(const std::string& path, long count, bool polygons)
{
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), false, nullptr));
  c_WzDbClassDefinition def =
      PointTable("t", polygons ? c_WzDbProperty::e_GeomSurface : c_WzDbProperty::e_GeomPoint);
  // Every later step reads this file, so a failed create ends the whole run.
  if (!conn->CreateTable(def))
  {
    std::fprintf(stderr, "CreateTable failed for %s\n", path.c_str());
    std::exit(1);
  }
  // `values` is bound to the insert once when it is prepared; each iteration refills it and
  // Execute reads it, so one prepared statement serves every row.
  c_WzDbBindPropertyVector values;
  c_WzDbStatementScope insert(conn->PrepareStatement_Insert("t", &values));
  c_Fgf fgf;
  // The builder writes into `fgf`, one buffer reused for all rows; its bytes and count are handed
  // to `values` after each geometry is built.
  c_FgfBuilder builder(&fgf);
  for (long i = 0; i < count; ++i)
  {
    const s_Row row = RowValues(i);
    if (polygons)
    {
      // A hexagon on a 316 x 316 grid over 0..1000.
      const double cx = (i % 316) * 3.165 + 1.5, cy = (i / 316) * 3.165 + 1.5;
      builder.SetPolygon(c_Fgf::CoordDim_XY, 1);
      // Seven points because the ring is closed: k = 6 gives angle 0 again, repeating the first
      // point.
      builder.AppendLinearRing(7);
      for (int k = 0; k <= 6; ++k)
      {
        // Using k % 6 makes the closing point's angle exactly 0 instead of -2π, so its coordinates
        // equal the first point's with no rounding difference. The radius 1.2 is under half the
        // 3.165 spacing, so neighbouring hexagons never touch.
        const double a = -(k % 6) * M_PI / 3;  // clockwise
        builder.AppendPointXY(cx + 1.2 * std::cos(a), cy + 1.2 * std::sin(a));
      }
    }
    else
      builder.SetPointXY((i % 1000) + 0.5, (i / 1000) % 1000 + 0.5);
    values.SetGeometryFgf("GEOMETRY", fgf.GetFgf_data(), fgf.GetFgf_count());
    values.SetStringU8("NAME", row.name);
    values.SetInt64("CODE", row.code);
    values.SetDouble("VALUE", row.value);
    c_WzDbDateTime date(2024, 1, static_cast<char>(row.day));
    values.SetValue("DAY")->SetDateTime(&date);
    values.SetStringU8("CLASS", row.cls);
    if (insert->Execute() != e_Done)
    {
      std::fprintf(stderr, "insert failed: %s\n", insert->GetLastErrMessage());
      std::exit(1);
    }
  }
  return count;
}

long InsertOgr(const std::string& path, long count)
{
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  // Zero sizes and GDT_Unknown are the raster arguments, unused for a vector dataset.
  GDALDatasetH ds = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  OGRLayerH layer = GDALDatasetCreateLayer(ds, "t", nullptr, wkbPoint, nullptr);
  struct
  {
    const char* name;
    OGRFieldType type;
    int width, precision;
  } fields[] = {{"NAME", OFTString, 16, 0},
                {"CODE", OFTInteger64, 20, 0},
                {"VALUE", OFTReal, 22, 4},
                {"DAY", OFTDate, 8, 0},
                {"CLASS", OFTString, 8, 0}};
  for (const auto& f : fields)
  {
    OGRFieldDefnH fd = OGR_Fld_Create(f.name, f.type);
    OGR_Fld_SetWidth(fd, f.width);
    OGR_Fld_SetPrecision(fd, f.precision);
    // The last argument allows the driver to adjust the field definition to what the format
    // supports instead of failing.
    OGR_L_CreateField(layer, fd, TRUE);
    OGR_Fld_Destroy(fd);
  }
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  for (long i = 0; i < count; ++i)
  {
    const s_Row row = RowValues(i);
    OGRFeatureH f = OGR_F_Create(defn);
    OGRGeometryH g = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(g, 0, (i % 1000) + 0.5, (i / 1000) % 1000 + 0.5);
    // The feature takes ownership of `g`, so OGR_F_Destroy below frees both.
    OGR_F_SetGeometryDirectly(f, g);
    OGR_F_SetFieldString(f, 0, row.name);
    OGR_F_SetFieldInteger64(f, 1, row.code);
    OGR_F_SetFieldDouble(f, 2, row.value);
    OGR_F_SetFieldDateTime(f, 3, 2024, 1, row.day, 0, 0, 0, 0);
    OGR_F_SetFieldString(f, 4, row.cls);
    if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE)
    {
      std::fprintf(stderr, "OGR_L_CreateFeature failed\n");
      std::exit(1);
    }
    OGR_F_Destroy(f);
  }
  // Closing writes out the files; main's timing of this function includes it.
  GDALClose(ds);
  return count;
}

// --- Scans ---------------------------------------------------------------------

// Ours: feature id, geometry as FGF and every DBF field as text, with an
// optional intersect filter. `ids` receives the feature ids when given.
long ScanOurs(const std::string& path, const c_WzDbGeometry* filter = nullptr,
              std::vector<long long>* ids = nullptr)
{
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), true, nullptr));
  c_WzDbStatementScope select(conn->CreateStatement_Select(nullptr));
  if (filter)
    select->SetFilter_Intersect(filter, "GEOMETRY");
  // A failed prepare reports zero rows, which the --scan-only mode turns into exit status 1.
  if (!select->Prepare())
    return 0;
  select->Execute();
  const int columns = select->GetPropertyCount();
  const bool hasGeometry = conn->DescribeWzDbClass(nullptr)->IsGeometryColumn();
  // Column 0 is the feature id; when the class has a geometry, column 1 holds it and the DBF
  // fields start at 2, otherwise at 1.
  const int firstField = hasGeometry ? 2 : 1;
  long rows = 0;
  unsigned long sink = 0;
  while (select->ReadNext())
  {
    const long long id = select->GetInt64(0);
    sink += static_cast<unsigned long>(id);
    if (ids)
      ids->push_back(id);
    if (hasGeometry)
    {
      int size = 0;
      select->GetGeometryFgf(1, size);
      sink += static_cast<unsigned long>(size);
    }
    for (int i = firstField; i < columns; ++i)
      sink += static_cast<unsigned char>(select->GetStringU8(i)[0]);
    ++rows;
  }
  g_Sink = sink;
  return rows;
}

long ScanOgr(const std::string& path, OGRGeometryH filter = nullptr,
             std::vector<long long>* ids = nullptr)
{
  const char* drivers[] = {"ESRI Shapefile", nullptr};
  // Only the shapefile driver is tried, so OGR opens the file the same way the other readers do.
  GDALDatasetH ds =
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!ds)
    return 0;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  if (filter)
    OGR_L_SetSpatialFilter(layer, filter);
  // Reused across rows, so resize allocates only when a geometry is larger than any before it.
  std::vector<unsigned char> wkb;
  long rows = 0;
  unsigned long sink = 0;
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer))
  {
    const long long id = OGR_F_GetFID(f);
    sink += static_cast<unsigned long>(id);
    if (ids)
      ids->push_back(id);
    if (OGRGeometryH g = OGR_F_GetGeometryRef(f))
    {
      wkb.resize(static_cast<size_t>(OGR_G_WkbSize(g)));
      OGR_G_ExportToWkb(g, wkbNDR, wkb.data());
      sink += wkb.size();
    }
    const int fields = OGR_F_GetFieldCount(f);
    for (int i = 0; i < fields; ++i)
      sink += static_cast<unsigned char>(OGR_F_GetFieldAsString(f, i)[0]);
    OGR_F_Destroy(f);
    ++rows;
  }
  GDALClose(ds);
  g_Sink = sink;
  return rows;
}

// The floor of the dependency: shapes read in fast mode, fields as text.
long ScanShapelib(const std::string& path)
{
  SHPHandle shp = SHPOpen(path.c_str(), "rb");
  DBFHandle dbf = DBFOpen(path.c_str(), "rb");
  if (!dbf)
    return 0;
  int records = DBFGetRecordCount(dbf);
  if (shp)
  {
    SHPSetFastModeReadObject(shp, TRUE);
    int shapes = 0;
    SHPGetInfo(shp, &shapes, nullptr, nullptr, nullptr);
    // Reading stops at the smaller of the DBF and shape counts, keeping every index valid for both
    // files.
    records = std::min(records, shapes);
  }
  const int fields = DBFGetFieldCount(dbf);
  unsigned long sink = 0;
  for (int r = 0; r < records; ++r)
  {
    if (shp)
    {
      SHPObject* o = SHPReadObject(shp, r);
      if (o)
      {
        sink += static_cast<unsigned long>(o->nVertices);
        SHPDestroyObject(o);
      }
    }
    for (int i = 0; i < fields; ++i)
      sink += static_cast<unsigned char>(DBFReadStringAttribute(dbf, r, i)[0]);
  }
  if (shp)
    SHPClose(shp);
  DBFClose(dbf);
  g_Sink = sink;
  return records;
}

// --- Memory: the scan in a fresh process ------------------------------------------

long PeakScanKb(const char* self, const std::string& path)
{
  pid_t pid;
  // This same program is run with --scan-only, so the peak covers only opening and scanning
  // `path`, not the inserts done here.
  const char* args[] = {self, "--scan-only", path.c_str(), nullptr};
  if (posix_spawn(&pid, self, nullptr, nullptr, const_cast<char**>(args), environ) != 0)
    return -1;
  int status = 0;
  struct rusage usage;
  // wait4 also returns the child's resource usage; -1 covers a failed spawn, an abnormal end or a
  // non-zero status, the latter including a scan that found no rows.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  // ru_maxrss is reported in kilobytes on Linux.
  return usage.ru_maxrss;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
  // nftw callback; with FTW_DEPTH a directory's entries come before the directory itself, so
  // remove always meets an emptied folder. A non-zero return stops the walk.
  return ::remove(path);
}

void FindShapefiles(const std::string& dir, std::vector<std::string>& out)
{
  DIR* d = opendir(dir.c_str());
  if (!d)
    return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    names.push_back(e->d_name);
  closedir(d);
  // Sorting makes the order of the real sets, and so of the printed lines, the same from run to
  // run.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
  {
    if (n == "." || n == "..")
      continue;
    const std::string p = dir + "/" + n;
    struct stat st;
    if (stat(p.c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      FindShapefiles(p, out);
    else if (n.size() > 4 && n.substr(n.size() - 4) == ".shp" && st.st_size > 20000)
      out.push_back(p);
  }
}

struct s_ScanTimes
{
  double ours, ogr, bare;
};

// The best times of `repeat` full scans of `path` by each reader, printed
// under `label` with the rates and ratios.
s_ScanTimes CompareScans(const std::string& label, const std::string& path, int repeat)
{
  // `rows` ends as shapelib's count and is printed for all three readers.
  long rows = 0;
  s_ScanTimes t;
  t.ours = BestTime(repeat, [&] { return ScanOurs(path); }, rows);
  t.ogr = BestTime(repeat, [&] { return ScanOgr(path); }, rows);
  t.bare = BestTime(repeat, [&] { return ScanShapelib(path); }, rows);
  // Ratios above 1 mean ours is faster, e.g. ours 0.2 s and OGR 0.5 s give ours/OGR 2.50x.
  std::printf("%-44s %8ld rows  ours %7.3f M/s  OGR %7.3f M/s  shapelib %7.3f M/s"
              "  ours/OGR %5.2fx  ours/shapelib %4.2fx\n",
              label.c_str(), rows, rows / t.ours / 1e6, rows / t.ogr / 1e6, rows / t.bare / 1e6,
              t.ogr / t.ours, t.bare / t.ours);
  return t;
}
}  // namespace

int main(int argc, char** argv)
{
  // Single steps, for the memory measurement and for profiling.
  if (argc == 3 && std::strcmp(argv[1], "--scan-only") == 0)
    return ScanOurs(argv[2]) > 0 ? 0 : 1;
  // Writes the same 1,000,000-point file as the timed insert.
  if (argc == 3 && std::strcmp(argv[1], "--insert-only") == 0)
    return InsertOurs(argv[2], 1000000, false) > 0 ? 0 : 1;

  GDALAllRegister();
  // GDAL's messages are silenced so they don't interleave with the result lines.
  CPLSetErrorHandler(CPLQuietErrorHandler);
  std::string work;
  bool removeWork = false;
  if (argc > 1)
    work = argv[1];
  else
  {
    char pattern[] = "/tmp/wzshp_bench_XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather than a
    // literal.
    work = mkdtemp(pattern);
    removeWork = true;
  }
  const std::string points = work + "/points.shp";
  const std::string ogrPoints = work + "/ogr_points.shp";
  const std::string polygons = work + "/polygons.shp";
  const std::string small = work + "/small.shp";
  const long kPoints = 1000000;

  std::printf("Shapefile provider against OGR (GDAL %s) and bare shapelib\n\n",
              GDALVersionInfo("RELEASE_NAME"));

  // Insert: one timed run each (the files are then scanned).
  {
    // Each timing covers the whole call: creating the files, every row and closing.
    Clock::time_point start = Clock::now();
    InsertOurs(points, kPoints, false);
    const double ours = Seconds(start);
    start = Clock::now();
    InsertOgr(ogrPoints, kPoints);
    const double ogr = Seconds(start);
    std::printf("insert 1,000,000 points, 5 fields        ours %6.3f s (%5.3f M/s)  OGR %6.3f s "
                "(%5.3f M/s)  ours/OGR %4.2fx\n\n",
                ours, kPoints / ours / 1e6, ogr, kPoints / ogr / 1e6, ogr / ours);
  }
  // These two files are not timed; they feed the polygon scan, the intersect windows and the
  // memory comparison.
  InsertOurs(polygons, 100000, true);
  InsertOurs(small, 10000, false);

  // Full scans.
  const s_ScanTimes pointScan = CompareScans("full scan, 1,000,000 points", points, 3);
  CompareScans("full scan, 100,000 polygons", polygons, 3);

  const char* corpus = std::getenv("WZDB_SHP_CORPUS");
  std::vector<std::string> real;
  // WZDB_SHP_CORPUS overrides the folder of real sets; real sets get 20 runs each.
  FindShapefiles(corpus ? corpus : WZDB_SHARED_TESTDATA_DIR "/shp", real);
  for (const std::string& path : real)
    CompareScans("real: " + path.substr(path.find("/shp/") + 5), path, 20);

  // Intersect select, a window of 1% of the polygon layer's area: a box, and
  // a non-rectangular window of the same size.
  std::printf("\n");
  // The box is 100 x 100 = 10,000 of the 1000 x 1000 extent, 1%. The diamond's corners lie 70.7
  // from (450, 450), so its diagonals are 141.4 and its area 141.4² / 2 ≈ 10,000, the same share.
  const char* windows[][2] = {
      {"box", "POLYGON((400 400, 500 400, 500 500, 400 500, 400 400))"},
      {"diamond", "POLYGON((450 379.3, 520.7 450, 450 520.7, 379.3 450, 450 379.3))"}};
  for (const auto& w : windows)
  {
    c_WzDbGeometry window;
    window.ParseFromWkt(w[1]);
    OGRGeometryH ogrWindow = nullptr;
    // OGR_G_CreateFromWkt advances the pointer it is given, so a local copy of the pointer is
    // passed.
    char* wkt = const_cast<char*>(w[1]);
    OGR_G_CreateFromWkt(&wkt, nullptr, &ogrWindow);
    std::vector<long long> ourIds, ogrIds, plainIds;
    long oursRows = 0, ogrRows = 0;
    const double a = BestTime(5, [&] {
      // Cleared at the start of each run so only the last run's ids are compared.
      ourIds.clear();
      return ScanOurs(polygons, &window, &ourIds);
    }, oursRows);
    const double b = BestTime(5, [&] {
      ogrIds.clear();
      return ScanOgr(polygons, ogrWindow, &ogrIds);
    }, ogrRows);
    // The plain predicate over every row gives the same rows.
    {
      // The reference set: every row read without a filter, kept when its geometry is null or
      // intersects the window, in reading order.
      c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(polygons.c_str(), true, nullptr));
      c_WzDbStatementScope all(conn->CreateStatement_Select(nullptr));
      all->Prepare();
      all->Execute();
      while (all->ReadNext())
        if (all->GetGeometry(1)->IsNull() || all->GetGeometry(1)->Intersect(window))
          plainIds.push_back(all->GetInt64(0));
    }
    // Equality with the plain predicate prints "NO" when it fails, equality with OGR only "no".
    std::printf("intersect select, 1%% %-8s window        %6ld rows  ours %7.2f ms  OGR %7.2f ms"
                "  ours/OGR %5.2fx  rows equal to plain predicate: %s, to OGR: %s\n",
                w[0], oursRows, a * 1e3, b * 1e3, b / a, ourIds == plainIds ? "yes" : "NO",
                ourIds == ogrIds ? "yes" : "no");
    OGR_G_DestroyGeometry(ogrWindow);
  }

  // Memory: peak resident size of the scan, 1,000,000 against 10,000 records.
  const long big = PeakScanKb(argv[0], points);
  const long little = PeakScanKb(argv[0], small);
  // The difference is in MB, e.g. 30720 KB against 10240 KB gives 20.0 MB.
  std::printf("\npeak memory of the full scan: 1,000,000 records %ld KB, 10,000 records %ld KB, "
              "difference %.1f MB (limit 20 MB)\n",
              big, little, (big - little) / 1024.0);

  std::printf("\nratios: full scan ours/OGR %.2fx (target >= 2.5), ours/shapelib %.2fx (target "
              ">= 0.8)\n",
              pointScan.ogr / pointScan.ours, pointScan.bare / pointScan.ours);
  if (removeWork)
    nftw(work.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
