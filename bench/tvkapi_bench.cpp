// tvkapi_bench: the client library end to end against a real `wzdb serve`
// on loopback, beside SQLite used directly on the same rows in the same run
// (the limit of this design: the server keeps its tables in SQLite).
//
//   insert  N rows in batches of 1,000 (batch texts, as the remote plug-in
//           sends them; the inserted rows stream back and are read)
//   select  all N rows streamed, every column read
//
// For each: rows per second end to end, the same for direct SQLite (one
// transaction per 1,000 rows with the server's schema, R*Tree included; a
// full scan), the ratio, the CPU time of this process against the wall time
// ("CPU here": SQLite itself on the direct lines, the client on the others),
// the server's CPU time, and the client's peak resident memory for a select
// of 100,000 rows and of all N rows (flat when rows stream).
//
//   tvkapi_bench [rows (default 1000000)]
#include <tvkapi/c_HttpWzApplication.h>
#include <tvkapi/c_HttpWzTable.h>
#include <tvkapi/c_TvkTable.h>
#include <tvkapi/c_TvkTableReader.h>
#include <tvkapi/c_WzException.h>
#include <tvkapi/c_WzUrlBuilder.h>

#include <wz_server_process.h>

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace tvkapi;

namespace
{
// Rows per transaction in the direct insert and per batch text in the client insert.
const int kBatch = 1000;

double Now()
{
  // Seconds since the steady clock's epoch, meaningful only as differences.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpu()
{
  timespec ts;
  // CPU time of the calling thread alone; time spent on other threads of this process is not
  // counted.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU seconds a process has used (user + system), from /proc.
double ProcessCpu(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name sits in parentheses and may contain spaces or ')', so parsing starts after
  // the last ')'; +2 skips ") ", leaving the state as the first token.
  const size_t close = text.rfind(')');
  if (close == std::string::npos)
    return 0;
  // Fields after the name: state is the 3rd; utime and stime the 14th and 15th.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // Tokens are counted from 3, and fields 14 and 15 (utime, stime, in clock ticks) are summed;
  // e.g. 250 ticks at 100 ticks per second gives 2.5 s. A missing ')' returns 0.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14)
      ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory (kB) since the last reset.
long PeakRssKb()
{
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

void ResetPeakRss()
{
  std::ofstream out("/proc/self/clear_refs");
  // Writing 5 to this Linux file resets the peak resident size (VmHWM) to the current size, so the
  // next reading covers only what follows.
  out << "5";
}

struct s_Row
{
  std::string name;
  double value;
  int64_t count;
  double x, y;
};

s_Row RowAt(int64_t i)
{
  // e.g. i = 1234 gives value 308.625, count 1234 and point (234.5, 1.5); both inserts call this,
  // so the same rows go through SQLite and the client.
  return s_Row{"name-" + std::to_string(i), static_cast<double>(i) * 0.25 + 0.125, i,
               static_cast<double>(i % 1000) + 0.5, static_cast<double>(i / 1000) + 0.5};
}

void AppendDouble(std::string& out, double v)
{
  char buffer[32];
  // to_chars writes the shortest text that reads back to the same double, which fits in 32 bytes.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, r.ptr);
}

std::string FgfPoint(double x, double y)
{
  // 24 bytes: two 32-bit words (1 and 0) then x and y as 8-byte doubles, all in host byte order.
  std::string fgf(24, '\0');
  const uint32_t type = 1, dims = 0;
  std::memcpy(&fgf[0], &type, 4);
  std::memcpy(&fgf[4], &dims, 4);
  std::memcpy(&fgf[8], &x, 8);
  std::memcpy(&fgf[16], &y, 8);
  return fgf;
}

void Check(int rc, sqlite3* db, const char* what)
{
  // SQLITE_DONE and SQLITE_ROW pass too, so step results can be checked with the same call; any
  // other code prints the message and exits with status 2.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
  {
    std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(2);
  }
}

struct s_Figures
{
  // serverCpu and peakKb stay 0 when not measured, and Line prints them only when positive.
  double seconds = 0;
  double clientCpu = 0;
  double serverCpu = 0;
  long peakKb = 0;
  int64_t rows = 0;
};

// Direct SQLite: the server's kind of table (key, values, geometry with its
// box, an R*Tree kept by triggers), WAL, one transaction per batch.
s_Figures DirectInsert(const std::string& path, int64_t rows)
{
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db), db, "open");
  // The R*Tree is filled by the trigger only for rows whose g_x0 is set; WAL with synchronous
  // NORMAL avoids a full sync on each commit.
  Check(sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-32000;"
                     "PRAGMA temp_store=MEMORY;"
                     "CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, VALUE REAL,"
                     " COUNT INTEGER, GEOMETRY BLOB, g_x0 REAL, g_x1 REAL, g_y0 REAL, g_y1 REAL) STRICT;"
                     "CREATE VIRTUAL TABLE t_rtree USING rtree(id, x0, x1, y0, y1);"
                     "CREATE TRIGGER t_i AFTER INSERT ON t WHEN new.g_x0 IS NOT NULL BEGIN INSERT"
                     " INTO t_rtree VALUES (new.rowid, new.g_x0, new.g_x1, new.g_y0, new.g_y1); END;",
                     nullptr, nullptr, nullptr),
        db, "schema");
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO t (NAME, VALUE, COUNT, GEOMETRY, g_x0, g_x1, g_y0, g_y1)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr),
        db, "prepare");
  s_Figures f;
  const double cpuStart = ThreadCpu();
  // Timing starts after the schema and prepare, covering only the batches.
  const double start = Now();
  for (int64_t i = 0; i < rows;)
  {
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    // `i` advances in the inner loop, so the last batch may be short, e.g. 100,500 rows give 100
    // full batches and one of 500.
    for (int b = 0; b < kBatch && i < rows; ++b, ++i)
    {
      const s_Row r = RowAt(i);
      const std::string fgf = FgfPoint(r.x, r.y);
      // SQLITE_TRANSIENT makes SQLite copy the text and blob, since `r` and `fgf` end with this
      // iteration.
      sqlite3_bind_text(insert, 1, r.name.data(), static_cast<int>(r.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 2, r.value);
      sqlite3_bind_int64(insert, 3, r.count);
      sqlite3_bind_blob(insert, 4, fgf.data(), static_cast<int>(fgf.size()), SQLITE_TRANSIENT);
      // A point is stored as a box with x0 = x1 and y0 = y1.
      sqlite3_bind_double(insert, 5, r.x);
      sqlite3_bind_double(insert, 6, r.x);
      sqlite3_bind_double(insert, 7, r.y);
      sqlite3_bind_double(insert, 8, r.y);
      Check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  }
  f.seconds = Now() - start;
  f.clientCpu = ThreadCpu() - cpuStart;
  f.rows = rows;
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return f;
}

s_Figures DirectScan(const std::string& path)
{
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  sqlite3_stmt* select = nullptr;
  Check(sqlite3_prepare_v2(db, "SELECT ID, NAME, VALUE, COUNT, GEOMETRY FROM t", -1, &select, nullptr),
        db, "prepare");
  s_Figures f;
  double sum = 0;
  size_t bytes = 0;
  const double cpuStart = ThreadCpu();
  const double start = Now();
  while (sqlite3_step(select) == SQLITE_ROW)
  {
    sum += static_cast<double>(sqlite3_column_int64(select, 0));
    bytes += static_cast<size_t>(sqlite3_column_bytes(select, 1));
    (void)sqlite3_column_text(select, 1);
    sum += sqlite3_column_double(select, 2);
    sum += static_cast<double>(sqlite3_column_int64(select, 3));
    (void)sqlite3_column_blob(select, 4);
    bytes += static_cast<size_t>(sqlite3_column_bytes(select, 4));
    ++f.rows;
  }
  f.seconds = Now() - start;
  f.clientCpu = ThreadCpu() - cpuStart;
  sqlite3_finalize(select);
  sqlite3_close(db);
  // The sums are checked so the reads feed a result; zero bytes also flags an empty table.
  if (sum < 0 || bytes == 0)
    std::printf("(unexpected sums)\n");
  return f;
}

c_TvkTable Definition()
{
  c_TvkTable t;
  t.m_Name = "bench";
  // ID is generated, read-only, non-null and the identity column; the column order here is the
  // order ClientSelect reads by index.
  auto* id = new c_TvkTableColumn("ID", c_TvkTableColumn::e_TvkInt64);
  id->m_AutoGenerated = true;
  id->m_ReadOnly = true;
  id->m_Nullable = false;
  t.m_Columns.Add(id);
  t.m_Columns.Add(new c_TvkTableColumn("NAME", c_TvkTableColumn::e_TvkStringU8));
  t.m_Columns.Add(new c_TvkTableColumn("VALUE", c_TvkTableColumn::e_TvkDouble));
  t.m_Columns.Add(new c_TvkTableColumn("COUNT", c_TvkTableColumn::e_TvkInt64));
  auto* geometry = new c_TvkTableColumn("GEOMETRY", c_TvkTableColumn::e_TvkGeometry);
  geometry->SetGeomTypes(c_TvkTableColumn::e_GeomPoint);
  t.m_Columns.Add(geometry);
  t.m_IdentityColumns = {"ID"};
  t.m_DefaultGeometryColumn = "GEOMETRY";
  return t;
}

s_Figures ClientInsert(c_HttpWzTable& table, pid_t server, int64_t rows, double& textCpu)
{
  s_Figures f;
  textCpu = 0;
  const double serverStart = ProcessCpu(server);
  const double cpuStart = ThreadCpu();
  const double start = Now();
  std::string text;
  for (int64_t i = 0; i < rows;)
  {
    const double textStart = ThreadCpu();
    // `assign` keeps the string's capacity from the previous batch, so later batches rarely
    // reallocate.
    text.assign("<fbatch><fp><n>NAME</n><n>VALUE</n><n>COUNT</n><n>GEOMETRY</n></fp><fvalues>");
    for (int b = 0; b < kBatch && i < rows; ++b, ++i)
    {
      const s_Row r = RowAt(i);
      text += "<fv><v>";
      text += r.name;
      text += "</v><v>";
      AppendDouble(text, r.value);
      text += "</v><v>";
      text += std::to_string(r.count);
      text += "</v><v>POINT (";
      AppendDouble(text, r.x);
      text += ' ';
      AppendDouble(text, r.y);
      text += ")</v></fv>";
    }
    text += "</fvalues></fbatch>";
    // The cost of building the text is kept apart so main can report the client library's own CPU
    // as clientCpu minus textCpu.
    textCpu += ThreadCpu() - textStart;
    std::unique_ptr<c_TvkTableReader> inserted(table.Insert_Xml(text));
    // Counts the rows the server streams back, not the rows sent, so main's final check confirms
    // every row was inserted.
    while (inserted->ReadNext())
      ++f.rows;
  }
  f.seconds = Now() - start;
  f.clientCpu = ThreadCpu() - cpuStart;
  f.serverCpu = ProcessCpu(server) - serverStart;
  return f;
}

s_Figures ClientSelect(c_HttpWzTable& table, pid_t server, int limit)
{
  s_Figures f;
  // Reset first so peakKb reflects only this select; a limit of -1 selects all rows.
  ResetPeakRss();
  const double serverStart = ProcessCpu(server);
  const double cpuStart = ThreadCpu();
  const double start = Now();
  std::unique_ptr<c_TvkTableReader> reader(
      table.Query(nullptr, "", "", "", limit, false, "", -1, nullptr));
  double sum = 0;
  size_t bytes = 0;
  while (reader->ReadNext())
  {
    sum += static_cast<double>(reader->GetInt64(0));
    unsigned int length = 0;
    reader->GetStringU8(1, length);
    bytes += length;
    sum += reader->GetDouble(2);
    sum += static_cast<double>(reader->GetInt64(3));
    int fgfLength = 0;
    reader->GetGeometryFgf(4, fgfLength);
    bytes += static_cast<size_t>(fgfLength);
    ++f.rows;
  }
  f.seconds = Now() - start;
  f.clientCpu = ThreadCpu() - cpuStart;
  f.serverCpu = ProcessCpu(server) - serverStart;
  f.peakKb = PeakRssKb();
  if (sum < 0 || bytes == 0)
    std::printf("(unexpected sums)\n");
  return f;
}

void Line(const char* what, const s_Figures& f)
{
  std::printf("%-34s %9lld rows %8.2f s %11.0f rows/s", what, static_cast<long long>(f.rows),
              f.seconds, static_cast<double>(f.rows) / f.seconds);
  std::printf("  CPU here %5.2f s (%5.1f%%)", f.clientCpu, 100.0 * f.clientCpu / f.seconds);
  if (f.serverCpu > 0)
    std::printf("  server CPU %5.2f s", f.serverCpu);
  if (f.peakKb > 0)
    std::printf("  peak RSS %ld kB", f.peakKb);
  std::printf("\n");
}
}  // namespace

int main(int argc, char** argv)
{
  const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  // Anything below 100000, including a non-numeric argument that atoll reads as 0, is refused,
  // since the 100,000-row select needs at least that many rows.
  if (rows < 100000)
  {
    std::fprintf(stderr, "at least 100000 rows\n");
    return 1;
  }
  wztest::c_WzServerProcess server;
  if (!server.Start({}, 60000))
  {
    std::fprintf(stderr, "cannot start the server: %s\n", server.Failure().c_str());
    return 1;
  }
  // The direct SQLite file sits in the server's folder beside its tables.
  const std::string direct = server.Folder() + "/direct.sqlite";
  try
  {
    c_TvkHttpOptions options;
    // Ten minutes.
    options.m_ReceiveTimeoutMs = 600000;
    // The table is created through the application URL; its own URL is then built from the same
    // server URL for the insert and selects.
    c_HttpWzApplication(c_WzURI(server.Url()), nullptr, options).CreateTable(Definition(), nullptr);
    c_WzURI uri;
    c_WzUrlBuilder(c_WzURI(server.Url())).GetUrlWzTable("bench", uri);
    c_HttpWzTable table(uri, nullptr, options);

    std::printf("tvkapi_bench: %lld rows, batches of %d, server %s\n",
                static_cast<long long>(rows), kBatch, server.Url().c_str());
    // The client selects run after both inserts; the 100,000-row select comes before the full one
    // so the two peaks can be compared.
    const s_Figures directInsert = DirectInsert(direct, rows);
    double textCpu = 0;
    const s_Figures clientInsert = ClientInsert(table, server.Pid(), rows, textCpu);
    const s_Figures directScan = DirectScan(direct);
    const s_Figures select100k = ClientSelect(table, server.Pid(), 100000);
    const s_Figures selectAll = ClientSelect(table, server.Pid(), -1);

    Line("insert, SQLite directly", directInsert);
    Line("insert through the client", clientInsert);
    std::printf("%-34s building the batch texts: %.2f s CPU; the client library alone %.2f s (%.1f%%)\n",
                "", textCpu, clientInsert.clientCpu - textCpu,
                100.0 * (clientInsert.clientCpu - textCpu) / clientInsert.seconds);
    Line("scan, SQLite directly", directScan);
    Line("select 100,000 through the client", select100k);
    Line("select all through the client", selectAll);
    // A ratio of rates, e.g. client 300,000 rows/s against direct 1,000,000 rows/s gives 0.3,
    // which meets the goal.
    const double selectRatio =
        (static_cast<double>(selectAll.rows) / selectAll.seconds) /
        (static_cast<double>(directScan.rows) / directScan.seconds);
    const double insertRatio =
        (static_cast<double>(clientInsert.rows) / clientInsert.seconds) /
        (static_cast<double>(directInsert.rows) / directInsert.seconds);
    std::printf("\nselect: %.3fx the direct scan (goal >= 0.3x): %s\n", selectRatio,
                selectRatio >= 0.3 ? "met" : "NOT met");
    std::printf("select: client CPU %.1f%% of the end-to-end time (goal < 30%%): %s\n",
                100.0 * selectAll.clientCpu / selectAll.seconds,
                selectAll.clientCpu / selectAll.seconds < 0.3 ? "met" : "NOT met");
    std::printf("insert: %.3fx the direct insert; client CPU %.1f%% of the end-to-end time\n",
                insertRatio, 100.0 * clientInsert.clientCpu / clientInsert.seconds);
    std::printf("client peak RSS: %ld kB for 100,000 rows, %ld kB for %lld rows (flat: %s)\n",
                select100k.peakKb, selectAll.peakKb, static_cast<long long>(selectAll.rows),
                selectAll.peakKb < select100k.peakKb + 4096 ? "yes" : "NO");
    // The results are printed before this check, so a mismatch still shows every figure before
    // exiting with status 1.
    if (selectAll.rows != rows || clientInsert.rows != rows || directScan.rows != rows)
    {
      std::fprintf(stderr, "row counts differ\n");
      return 1;
    }
  }
  catch (const c_WzException& e)
  {
    std::fprintf(stderr, "client failure %d: %s\n", e.GetCode(), e.GetMessage().c_str());
    return 1;
  }
  server.Stop();
  return 0;
}
