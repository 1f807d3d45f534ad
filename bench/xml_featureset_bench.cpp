// XML feature sets: 100,000 rows (an integer, a text, a double, a date-time
// and a five-vertex polygon) written by c_WzDbReaderToXML and read back by
// c_WzDbReaderXml, every column read with its typed getter, side by side
// with GDAL's GML driver writing and reading the same rows through the OGR C
// API, in the same run. Prints MB/s of each format's own file and rows/s
// each way, and the reader's peak memory per row (measured in fresh
// processes reading 100,000 and 10,000 rows; the DOM holds the whole
// document). Usage: xml_featureset_bench [work-folder] (default: a new folder
// under /tmp, removed at the end).
#include <wzdb/exchange/c_WzDbReaderToXML.h>
#include <wzdb/exchange/c_WzDbReaderXml.h>
#include <wzdb/frame/c_WzDbReader.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfBuilder.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes the environment to hand to the child, and this passes the current one on.
extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// kRows and kSmallRows feed the peak-memory difference: (peak at kRows − peak at kSmallRows) is
// divided by the 90,000 rows between them.
const long kRows = 100000;
const long kSmallRows = 10000;
// The read loops store their sums here, so their getter calls have a result that is used.
volatile double g_Sink;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Runs `run` `repeat` times and returns the shortest wall time; the start of 1e30 lets the first
// run always replace it.
double BestTime(int repeat, const std::function<void(void)>& run)
{
  double best = 1e30;
  for (int i = 0; i < repeat; ++i)
  {
    const Clock::time_point start = Clock::now();
    run();
    best = std::min(best, Seconds(start));
  }
  return best;
}

// Decimal megabytes (1e6 bytes), or 0 when stat fails.
double FileMb(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size / 1e6 : 0;
}

// The values of row i, the same for both writers.
struct s_Row
{
  long long id;
  std::string name;
  double value;
  int year, month, day, hour, minute;
  float seconds;
  double x[5], y[5];

  // Every field is a pure function of i, so a reader can rebuild the expected row from its row
  // number alone.
  explicit s_Row(long i)
  {
    id = 1000000 + i;
    // The text holds non-ASCII UTF-8 bytes and the characters &, < and >, which XML text must
    // escape.
    name = "feature " + std::to_string(i) + " gr\xC3\xBC\xC3\x9F & <co>";
    value = std::sqrt(static_cast<double>(i) + 0.5) * 1234.5678;
    // Day stops at 28 so every month is valid; e.g. i = 100 gives 2000-05-17 04:40 and 41.25
    // seconds.
    year = 2000 + static_cast<int>(i % 25);
    month = 1 + static_cast<int>(i % 12);
    day = 1 + static_cast<int>(i % 28);
    hour = static_cast<int>(i % 24);
    minute = static_cast<int>(i % 60);
    seconds = static_cast<float>(i % 59) + 0.25f;
    // Rows fill a grid 316 cells wide; i = 317 gives cx = 400000 + 1·100/3 ≈ 400033.33 and cy =
    // 5000000 + 1·100/7 ≈ 5000014.29.
    const double cx = 400000.0 + (i % 316) * 100.0 / 3, cy = 5000000.0 + (i / 316) * 100.0 / 7;
    // Offsets trace a 10.1 by 10.3 rectangle; the fifth point repeats the first, closing the ring.
    const double dx[5] = {0, 10.1, 10.1, 0, 0}, dy[5] = {0, 0, 10.3, 10.3, 0};
    for (int k = 0; k < 5; ++k)
    {
      x[k] = cx + dx[k];
      y[k] = cy + dy[k];
    }
  }
};

// The generated rows as a reader: ID, NAME, VALUE, DATE, GEOMETRY.
class c_GeneratedRows : public c_WzDbReader
{
public:
  explicit c_GeneratedRows(long rows) : m_Rows(rows) {}

  // m_At starts at −1, so the first call yields row 0 and the last yields row m_Rows − 1; with
  // zero rows it returns false at once. Each call replaces the current row, its date-time and its
  // polygon, which all getters below return whatever index they are given.
  bool ReadNext() const override
  {
    if (m_At + 1 >= m_Rows)
      return false;
    ++m_At;
    m_Row.reset(new s_Row(m_At));
    m_DateTime = c_WzDbDateTime(static_cast<short>(m_Row->year), static_cast<char>(m_Row->month),
                                static_cast<char>(m_Row->day), static_cast<char>(m_Row->hour),
                                static_cast<char>(m_Row->minute), m_Row->seconds);
    // Builds the row's one ring of five points into the FGF buffer of m_Geometry.
    c_FgfBuilder b(&m_Geometry.GetFgf());
    b.SetPolygon(c_Fgf::CoordDim_XY, 1);
    b.AppendLinearRing(5);
    for (int k = 0; k < 5; ++k)
      b.AppendPointXY(m_Row->x[k], m_Row->y[k]);
    return true;
  }
  long long GetDataEpochTime() const override { return 0; }
  int GetPropertyIndex(const std::string& name) const override
  {
    return GetPropertyIndex(name.c_str());
  }
  // Case-sensitive linear search over the five names; −1 when none matches.
  int GetPropertyIndex(const char* name) const override
  {
    for (int i = 0; i < 5; ++i)
      if (std::strcmp(kNames[i], name) == 0)
        return i;
    return -1;
  }
  int GetPropertyCount() const override { return 5; }
  const char* GetPropertyName(int i) const override { return i >= 0 && i < 5 ? kNames[i] : nullptr; }
  c_WzDbValue::e_WzDbValueType GetColumnType(int i) const override
  {
    return i >= 0 && i < 5 ? kTypes[i] : c_WzDbValue::e_Null;
  }
  // No value is ever null, so a cell's type is always its column's type.
  c_WzDbValue::e_WzDbValueType GetValueType(int i) const override { return GetColumnType(i); }
  bool CloseReader() const override { return true; }
  // Only indexes outside 0..4 count as null.
  bool IsNull(int i) const override { return i < 0 || i >= 5; }
  const c_WzDbDateTime* GetDateTime(int) const override { return &m_DateTime; }
  // No column of this reader has these types, so these getters give nullptr.
  const char* GetDateTimeText(int) const override { return nullptr; }
  double GetDouble(int) const override { return m_Row->value; }
  long long GetInt64(int) const override { return m_Row->id; }
  const wchar_t* GetStringU16(int) const override { return nullptr; }
  const char* GetStringU8(int) const override { return m_Row->name.c_str(); }
  const void* GetBlob(int, unsigned int&) const override { return nullptr; }
  const c_WzDbGeometry* GetGeometry(int) const override { return &m_Geometry; }
  const char* GetGeometryFgf(int, int& size) const override
  {
    size = m_Geometry.GetFgf_count();
    return m_Geometry.GetFgf_data();
  }

private:
  // The order here fixes the column indexes 0..4 that ReadOurs passes to its typed getters.
  static constexpr const char* kNames[5] = {"ID", "NAME", "VALUE", "DATE", "GEOMETRY"};
  static constexpr c_WzDbValue::e_WzDbValueType kTypes[5] = {
      c_WzDbValue::e_Int64, c_WzDbValue::e_StringU8, c_WzDbValue::e_Double,
      c_WzDbValue::e_DateTime, c_WzDbValue::e_Geometry};
  long m_Rows;
  // Mutable because ReadNext and the getters are const overrides yet must advance the row.
  mutable long m_At = -1;
  mutable std::unique_ptr<s_Row> m_Row;
  mutable c_WzDbDateTime m_DateTime;
  mutable c_WzDbGeometry m_Geometry;
};

// --- ours ------------------------------------------------------------------

void WriteOurs(const std::string& path, long rows)
{
  c_WzDbClassDefinition def;
  c_GeneratedRows source(rows);
  source.GetTableDefintion(def);
  c_wzdbPropVector properties;
  properties.Add(def.GetProperties());
  std::string xml;
  // The whole document is built in one string before anything is written.
  c_WzDbReaderToXML::ToXml(&source, &properties, xml, 0, -1);
  // Truncating makes each of the three timed writes replace the previous file.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(xml.data(),
                                                                 static_cast<std::streamsize>(xml.size()));
}

// Reads every row and column; returns the rows read (-1 when the file does
// not open) and checks the values against the generated ones.
long ReadOurs(const std::string& path, bool check)
{
  std::unique_ptr<c_WzDbReaderXml> reader(c_WzDbReaderXml::Create());
  if (!reader->Open_FromFile(path.c_str()))
    return -1;
  long rows = 0;
  double sink = 0;
  while (reader->ReadNext())
  {
    const long long id = reader->GetInt64(0);
    const char* name = reader->GetStringU8(1);
    const double value = reader->GetDouble(2);
    const c_WzDbDateTime* dt = reader->GetDateTime(3);
    const c_WzDbGeometry* g = reader->GetGeometry(4);
    // One value from each column goes into the sum, so every getter's result is used; a missing
    // date-time adds 0 here.
    sink += static_cast<double>(id) + value + name[0] + (dt ? dt->GetSeconds() : 0) +
            g->GetFgf_count();
    if (check)
    {
      // Rows are rebuilt from their number, so the nth row read must equal s_Row(n).
      const s_Row row(rows);
      double x0 = 0;
      // Takes the 8 bytes at offset 16 of the FGF data as the first vertex's x, the layout this
      // check relies on.
      std::memcpy(&x0, g->GetFgf_data() + 16, 8);
      // Doubles and float seconds are compared exactly, so the file must carry them without loss;
      // a missing date-time fails.
      if (id != row.id || value != row.value || row.name != name || !dt ||
          dt->GetSeconds() != row.seconds || x0 != row.x[0])
      {
        std::fprintf(stderr, "row %ld differs\n", rows);
        return -1;
      }
    }
    ++rows;
  }
  g_Sink = sink;
  return rows;
}

// --- GDAL's GML driver --------------------------------------------------------

void WriteOgr(const std::string& path, long rows)
{
  GDALDriverH driver = GDALGetDriverByName("GML");
  // Zero size, zero bands and GDT_Unknown create a vector-only dataset.
  GDALDatasetH ds = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  OGRLayerH layer = GDALDatasetCreateLayer(ds, "rows", nullptr, wkbPolygon, nullptr);
  const struct
  {
    const char* name;
    OGRFieldType type;
  } fields[] = {{"ID", OFTInteger64}, {"NAME", OFTString}, {"VALUE", OFTReal}, {"DATE", OFTDateTime}};
  for (const auto& f : fields)
  {
    OGRFieldDefnH defn = OGR_Fld_Create(f.name, f.type);
    OGR_L_CreateField(layer, defn, TRUE);
    // OGR_L_CreateField copies the definition, so it is freed at once.
    OGR_Fld_Destroy(defn);
  }
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  for (long i = 0; i < rows; ++i)
  {
    const s_Row row(i);
    OGRFeatureH f = OGR_F_Create(defn);
    OGR_F_SetFieldInteger64(f, 0, row.id);
    OGR_F_SetFieldString(f, 1, row.name.c_str());
    OGR_F_SetFieldDouble(f, 2, row.value);
    // The last argument 0 marks the time zone as unknown.
    OGR_F_SetFieldDateTimeEx(f, 3, row.year, row.month, row.day, row.hour, row.minute,
                             row.seconds, 0);
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (int k = 0; k < 5; ++k)
      OGR_G_AddPoint_2D(ring, row.x[k], row.y[k]);
    // The Directly calls hand ownership on: the ring to the polygon, the polygon to the feature,
    // so destroying the feature frees all three.
    OGR_G_AddGeometryDirectly(polygon, ring);
    OGR_F_SetGeometryDirectly(f, polygon);
    // A failed row is only reported; the untimed read-back in main catches the missing count.
    if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE)
      std::fprintf(stderr, "GML: row %ld not written\n", i);
    OGR_F_Destroy(f);
  }
  // Closing flushes the file; before this it may not be complete on disk.
  GDALClose(ds);
}

long ReadOgr(const std::string& path)
{
  GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                               nullptr);
  if (!ds)
    return -1;
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  long rows = 0;
  double sink = 0;
  // Each feature returned is owned by the caller and destroyed below; the geometry references are
  // borrowed and are not freed.
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer))
  {
    int y, mo, d, h, mi, tz;
    float s;
    OGR_F_GetFieldAsDateTimeEx(f, 3, &y, &mo, &d, &h, &mi, &s, &tz);
    OGRGeometryH g = OGR_F_GetGeometryRef(f);
    sink += static_cast<double>(OGR_F_GetFieldAsInteger64(f, 0)) + OGR_F_GetFieldAsDouble(f, 2) +
            OGR_F_GetFieldAsString(f, 1)[0] + s +
            (g ? OGR_G_GetPointCount(OGR_G_GetGeometryRef(g, 0)) : 0);
    OGR_F_Destroy(f);
    ++rows;
  }
  GDALClose(ds);
  g_Sink = sink;
  return rows;
}

// --- memory: the read in a fresh process ---------------------------------------

// The peak resident size of this process (VmHWM, kB): that of its own
// memory since exec, not the parent's.
long PeakRssKb()
{
  // The line looks like "VmHWM:   123456 kB"; atol skips the spaces and stops at " kB", giving
  // 123456.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0)
      return std::atol(line.c_str() + 6);
  return -1;
}

// Runs this same binary with --read-only, which reads the file and writes its own peak into
// `report`. Spawn failure, abnormal termination or a non-zero exit give −1. Both callers share one
// report file; each call reads it before the next run overwrites it.
long PeakReadKb(const char* self, const std::string& path, const std::string& report)
{
  pid_t pid;
  const char* args[] = {self, "--read-only", path.c_str(), report.c_str(), nullptr};
  if (posix_spawn(&pid, self, nullptr, nullptr, const_cast<char**>(args), environ) != 0)
    return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  long kb = -1;
  std::ifstream(report) >> kb;
  return kb;
}

// FTW_DEPTH visits a folder's entries before the folder, so remove finds each folder already
// empty; a non-zero return stops the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
  return ::remove(path);
}
}  // namespace

int main(int argc, char** argv)
{
  // The child leaves before GDAL registers its drivers, so its peak holds only this reader plus
  // the process's fixed baseline, which cancels in the difference below.
  if (argc == 4 && std::strcmp(argv[1], "--read-only") == 0)
  {
    if (ReadOurs(argv[2], false) <= 0)
      return 1;
    std::ofstream(argv[3]) << PeakRssKb();
    return 0;
  }

  GDALAllRegister();
  // GDAL errors are not printed; failures show up as wrong row counts instead.
  CPLSetErrorHandler(CPLQuietErrorHandler);
  std::string work;
  bool removeWork = false;
  if (argc > 1)
    work = argv[1];
  else
  {
    // mkdtemp replaces the six X characters and creates the folder; only a folder made here is
    // removed at the end.
    char pattern[] = "/tmp/wzxml_bench_XXXXXX";
    work = mkdtemp(pattern);
    removeWork = true;
  }
  const std::string ours = work + "/rows.xml";
  const std::string small = work + "/small.xml";
  const std::string gml = work + "/rows.gml";

  std::printf("XML feature sets against GDAL %s's GML driver, %ld rows "
              "(int64, text, double, date-time, 5-vertex polygon)\n\n",
              GDALVersionInfo("RELEASE_NAME"), kRows);

  const double writeOurs = BestTime(3, [&] { WriteOurs(ours, kRows); });
  // Removes the earlier run's files before each timed GDALCreate.
  const double writeOgr = BestTime(3, [&] {
    std::remove(gml.c_str());
    std::remove((work + "/rows.xsd").c_str());
    WriteOgr(gml, kRows);
  });
  // Checked once, untimed: our file value by value, the GML file by row count only.
  if (ReadOurs(ours, true) != kRows || ReadOgr(gml) != kRows)
  {
    std::fprintf(stderr, "the files do not read back whole\n");
    return 1;
  }
  const double readOurs = BestTime(3, [&] { ReadOurs(ours, false); });
  const double readOgr = BestTime(3, [&] { ReadOgr(gml); });
  const double mbOurs = FileMb(ours), mbOgr = FileMb(gml);

  std::printf("file size         ours %7.2f MB (%5.0f B/row)   GML %7.2f MB (%5.0f B/row)\n", mbOurs,
              mbOurs * 1e6 / kRows, mbOgr, mbOgr * 1e6 / kRows);
  // The last figure is writeOgr / writeOurs, our rows/s over GML's; e.g. 0.5 s against 2.0 s
  // prints 4.00x.
  std::printf("write             ours %7.3f s %7.1f MB/s %8.0f rows/s   GML %7.3f s %7.1f MB/s "
              "%8.0f rows/s   rows/s ours/GML %5.2fx\n",
              writeOurs, mbOurs / writeOurs, kRows / writeOurs, writeOgr, mbOgr / writeOgr,
              kRows / writeOgr, writeOgr / writeOurs);
  std::printf("read              ours %7.3f s %7.1f MB/s %8.0f rows/s   GML %7.3f s %7.1f MB/s "
              "%8.0f rows/s   rows/s ours/GML %5.2fx\n",
              readOurs, mbOurs / readOurs, kRows / readOurs, readOgr, mbOgr / readOgr,
              kRows / readOgr, readOgr / readOurs);

  WriteOurs(small, kSmallRows);
  const std::string report = work + "/peak.txt";
  const long peakLarge = PeakReadKb(argv[0], ours, report);
  const long peakSmall = PeakReadKb(argv[0], small, report);
  if (peakLarge > 0 && peakSmall > 0)
  {
    // E.g. peaks of 300,000 KB and 40,000 KB give 260,000 × 1024 / 90,000 ≈ 2958 bytes per row.
    const double perRow = (peakLarge - peakSmall) * 1024.0 / (kRows - kSmallRows);
    std::printf("reader peak memory: %ld KB for %ld rows, %ld KB for %ld rows: %.0f bytes per "
                "row, %.1fx the document's %.0f bytes per row (the DOM holds the document)\n",
                peakLarge, kRows, peakSmall, kSmallRows, perRow, perRow / (mbOurs * 1e6 / kRows),
                mbOurs * 1e6 / kRows);
  }
  // Depth-first, without following symbolic links, with at most 16 folders open at once.
  if (removeWork)
    nftw(work.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
