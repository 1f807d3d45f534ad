// "wzdb copy" run as a process: real sets copied and compared with their
// source, a reprojected copy, the options refused with a message, a
// destination it must not replace, and Ctrl-C (a SIGINT sent by the test)
// leaving a valid destination with the rows copied so far. Every child is
// bounded by a time-out and killed when it runs over.
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include "geometry_table.h"
#include "copy_test_util.h"
#include "temp_dir.h"
#include "wz_test_util.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The child gets the test's own environment through this POSIX variable, passed to posix_spawn
// below.
extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// A running wzdb child with its standard output and error read into
// strings.
class c_Child
{
public:
  // Creates two pipes and starts WZDB_TOOL_PATH with the tool path as argv[0], followed by `args`.
  // If either pipe call fails, it returns before spawning and m_Pid stays -1, so the destructor
  // has no process to kill.
  explicit c_Child(const std::vector<std::string>& args)
  {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 1 and 2 become the pipes' write ends. Closing the read ends in the
    // child leaves the parent as their only holder.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    std::string tool = WZDB_TOOL_PATH;
    // posix_spawn takes non-const char pointers, so argv points into the local `tool` string and
    // the `copies` vector. Both stay alive until posix_spawn returns, and the nullptr entry ends
    // the list as exec requires.
    argv.push_back(&tool[0]);
    std::vector<std::string> copies(args);
    for (std::string& a : copies)
      argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // posix_spawn reports failure through its return value; m_Pid of -1 then tells Wait and the
    // destructor that no child exists.
    if (posix_spawn(&m_Pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent's write ends are closed, only the child holds writers. Its exit therefore
    // shows as a hang-up and end-of-file on the pipes, instead of the pipes staying open.
    close(out[1]);
    close(err[1]);
    m_Out = out[0];
    m_Err = err[0];
  }
  // A child that was never waited for, or is still running, is killed and reaped here, so no
  // process outlives a test that failed early. The read ends are closed afterwards.
  ~c_Child()
  {
    if (m_Pid > 0 && !m_Done)
    {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, nullptr, 0);
    }
    if (m_Out >= 0)
      close(m_Out);
    if (m_Err >= 0)
      close(m_Err);
  }
  // Copying is forbidden because two copies would close the same descriptors and signal the same
  // pid.
  c_Child(const c_Child&) = delete;
  c_Child& operator=(const c_Child&) = delete;

  pid_t Pid() const { return m_Pid; }

  // Waits for the end (at most `seconds`, then the child is killed and the
  // test fails); the exit code, or -1.
  int Wait(double seconds = 60)
  {
    // For example, the default of 60 seconds gives a deadline 60000 ms from now.
    const Clock::time_point end =
        Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    int status = 0;
    // The loop alternates a draining poll of up to 20 ms, which also paces it, with a non-blocking
    // waitpid. Reading while waiting keeps a child that writes more than a pipe holds from
    // blocking forever on a full pipe.
    while (m_Pid > 0 && !m_Done)
    {
      Drain(20);
      const pid_t done = waitpid(m_Pid, &status, WNOHANG);
      if (done == m_Pid)
        m_Done = true;
      else if (Clock::now() > end)
      {
        // On time-out: a non-fatal failure is recorded, the child gets SIGKILL and a blocking
        // reap, and m_Done stops the destructor from killing it again.
        ADD_FAILURE() << "wzdb did not end within " << seconds << " s";
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &status, 0);
        m_Done = true;
        return -1;
      }
    }
    // After the exit, zero-timeout drains continue until one brings nothing, which collects output
    // written just before the child ended.
    while (Drain(0))
    {
    }
    // Only a normal exit yields its code; death by a signal gives -1. The Ctrl-C test therefore
    // needs 130 to arrive as an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Out() const { return m_OutText; }
  const std::string& Err() const { return m_ErrText; }

private:
  // Reads what the pipes hold; false when nothing came.
  bool Drain(int timeoutMs)
  {
    // Both pipes are polled together; a timeout of 0 only checks, and poll skips a descriptor of
    // -1.
    struct pollfd fds[2] = {{m_Out, POLLIN, 0}, {m_Err, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
      return false;
    bool any = false;
    char buffer[4096];
    for (int k = 0; k < 2; ++k)
      if (fds[k].revents & (POLLIN | POLLHUP))
      {
        // Each call reads at most 4096 bytes per ready pipe. POLLHUP is included so data left
        // after the hang-up is still read, and a zero-byte read at end-of-file adds nothing, which
        // makes Drain return false.
        const ssize_t n = read(fds[k].fd, buffer, sizeof(buffer));
        if (n > 0)
        {
          (k == 0 ? m_OutText : m_ErrText).append(buffer, static_cast<size_t>(n));
          any = true;
        }
      }
    return any;
  }

  // -1 means no child. m_Done is set once the child has been reaped, so it is never reaped or
  // killed a second time.
  pid_t m_Pid = -1;
  int m_Out = -1;
  int m_Err = -1;
  bool m_Done = false;
  std::string m_OutText;
  std::string m_ErrText;
};

// Runs wzdb with the arguments to its end.
int RunWzdb(const std::vector<std::string>& args, std::string* out = nullptr,
        std::string* err = nullptr)
{
  // The child lives only for this call and is bounded by Wait's 60-second default. Its output is
  // copied out before the destructor closes the pipes.
  c_Child child(args);
  const int code = child.Wait();
  if (out)
    *out = child.Out();
  if (err)
    *err = child.Err();
  return code;
}

// The value of a summary line ("rows inserted  12").
int Summary(const std::string& out, const char* what)
{
  // This takes the first occurrence of the label; atoi skips the spaces after it. For example,
  // "rows inserted  12" with "rows inserted" gives 12. A missing label gives -1, and a label not
  // followed by digits gives 0.
  const size_t at = out.find(what);
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(what));
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A failed stat gives -1, which is below any real size; the Ctrl-C wait loop relies on this before
// the .dbf exists.
long FileSize(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Rows of `copy` compared with the first rows of `source` through the
// provider, both read in the UTF-8 mode: every value (texts decoded),
// geometries within `tolerance` (0: exactly, rings in either order). Returns
// the rows of `copy`.
int CompareWithSource(const std::string& source, const std::string& copy, double tolerance)
{
  // Both sets are opened read-only with the utf8 key, so text values of source and copy are
  // decoded the same way before they are compared.
  c_WzKeyValue keysA, keysB;
  keysA.SetKey("file", source.c_str());
  keysA.SetKey("readonly", "true");
  keysA.SetKey("utf8", "true");
  keysB.SetKey("file", copy.c_str());
  keysB.SetKey("readonly", "true");
  keysB.SetKey("utf8", "true");
  c_WzDbConnectionScope a(c_WzDb::GetProvider_Shp(nullptr)->GetConnection(keysA));
  c_WzDbConnectionScope b(c_WzDb::GetProvider_Shp(nullptr)->GetConnection(keysB));
  // A failed connection or class description counts as one failure, and the function returns -1
  // instead of a row count.
  if (!a.f() || !b.f() || !a->DescribeWzDbClass(nullptr) || !b->DescribeWzDbClass(nullptr))
  {
    ADD_FAILURE() << "cannot open " << source << " or " << copy;
    return -1;
  }
  c_WzDbStatementScope sa(a->CreateStatement_Select(nullptr));
  c_WzDbStatementScope sb(b->CreateStatement_Select(nullptr));
  sa->Prepare();
  sb->Prepare();
  sa->Execute();
  sb->Execute();
  int rows = 0, failures = 0;
  // A tolerance of 0 becomes 1e-150. IsEqual is therefore still consulted, but with a bound that
  // only equal coordinates meet, after the cheaper comparison of the raw FGF.
  const double tol = tolerance == 0 ? 1e-150 : tolerance;
  c_WzDbValue va, vb;
  // The copy drives the loop, so a source with more rows, as after --limit, passes, while a longer
  // copy fails. The loop stops after 10 mismatches to keep the output bounded.
  while (sb->ReadNext() && failures < 10)
  {
    if (!sa->ReadNext())
    {
      ADD_FAILURE() << copy << " has more rows than " << source;
      break;
    }
    // Properties start at index 1, and each is looked up in the copy by name, not by position.
    for (int i = 1; i < sa->GetPropertyCount(); ++i)
    {
      const int j = sb->GetPropertyIndex(sa->GetPropertyName(i));
      const std::string at = "row " + std::to_string(rows) + " " + sa->GetPropertyName(i) + ": ";
      if (j < 0)
      {
        ADD_FAILURE() << at << "missing";
        ++failures;
        continue;
      }
      sa->GetWzDbValue(i, va);
      sb->GetWzDbValue(j, vb);
      // Null-ness must agree first. Geometries then compare by FGF or within tolerance, doubles
      // exactly, and all other types by their text form.
      bool same = va.IsNull() == vb.IsNull();
      if (same && !va.IsNull())
      {
        if (va.GetValueType() == c_WzDbValue::e_Geometry)
          same = va.GetGeometry().GetFgf() == vb.GetGeometry().GetFgf() ||
                 va.GetGeometry().GetFgf().IsEqual(vb.GetGeometry().GetFgf(), tol, tol, tol);
        else if (va.GetValueType() == c_WzDbValue::e_Double)
          same = va.GetDouble() == vb.GetDouble();
        else
        {
          std::string ta, tb;
          va.AppendAsText(ta);
          vb.AppendAsText(tb);
          same = ta == tb;
        }
      }
      // A mismatch prints both values, each cut to 120 characters.
      if (!same)
      {
        std::string ta, tb;
        va.AppendAsText(ta);
        vb.AppendAsText(tb);
        ADD_FAILURE() << at << "[" << ta.substr(0, 120) << "] came back [" << tb.substr(0, 120)
                      << "]";
        ++failures;
      }
    }
    // Rows with mismatches still count, so the return value is the number of copy rows read.
    ++rows;
  }
  return rows;
}

// A point set of `rows` rows with a WGS 84 .prj, written through the
// provider.
void MakePoints(const std::string& path, int rows)
{
  const char* prj =
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
      "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  c_WzDbConnectionScope conn(c_WzDb::Shp_OpenFile(path.c_str(), false, prj));
  // A fatal assertion here only returns from MakePoints; the calling test keeps running and fails
  // through its own checks.
  ASSERT_NE(nullptr, conn.f());
  c_WzDbClassDefinition def = wztest::GeometryTable("points", c_WzDbProperty::e_GeomPoint);
  def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 20, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("VALUE", c_WzDbValue::e_Double, 0, 0), false);
  ASSERT_TRUE(conn->CreateTable(def));
  c_WzDbBindPropertyVector values;
  c_WzDbStatementScope insert(conn->PrepareStatement_Insert("points", &values));
  for (int i = 0; i < rows; ++i)
  {
    c_WzDbGeometry point;
    // The longitude is -170 + i % 340 and the latitude -80 + (i / 340) % 160, each with a fraction
    // appended. For example, i = 341 gives POINT (-169.5 -79.25). The pattern repeats every 340 ×
    // 160 = 54400 rows, and latitudes stay between -80.25 and 79.25.
    point.ParseFromWkt(("POINT (" + std::to_string(-170 + i % 340) + ".5 " +
                        std::to_string(-80 + i / 340 % 160) + ".25)")
                           .c_str());
    values.SetGeometryFgf("GEOMETRY", point.GetFgf_data(), point.GetFgf_count());
    // NAME carries a two-byte UTF-8 sequence to exercise text encoding. VALUE = i / 3.0 gives
    // fractions that CompareWithSource later compares exactly.
    values.SetStringU8("NAME", ("p\xC3\xA4int " + std::to_string(i)).c_str());
    values.SetDouble("VALUE", i / 3.0);
    ASSERT_EQ(e_Done, insert->Execute()) << insert->GetLastErrMessage();
  }
}

// This returns an empty string when the shared corpus lacks the set, which the tests turn into a
// skip.
std::string Corpus(const char* set)
{
  return wztest::SharedTestData(std::string("shp/") + set);
}
}  // namespace

TEST(wzdb_copy, CopiesRealSetsAsTheyAre)
{
  for (const char* set : {"sf/nc.shp", "shapelib_eg/csah.shp", "mapserver/shp_encoding/encoding_1251.shp",
                          "nts_esri/chinese_encoding.shp", "nts_esri/arcmap/polygon_zm.shp"})
  {
    SCOPED_TRACE(set);
    const std::string source = Corpus(set);
    // GTEST_SKIP ends the whole test, so the first missing set skips every set after it.
    if (source.empty())
      GTEST_SKIP() << "the shared test data is not there";
    wztest::c_ScratchDir dir;
    const std::string dest = dir.File("copy.shp");
    std::string out, err;
    ASSERT_EQ(0, RunWzdb({"copy", source, dest}, &out, &err)) << out << err;
    const int inserted = Summary(out, "rows inserted");
    EXPECT_EQ(Summary(out, "rows read"), inserted) << out;
    EXPECT_EQ(0, Summary(out, "rows skipped")) << out;
    EXPECT_EQ(inserted, CompareWithSource(source, dest, 0));
    EXPECT_EQ(inserted, wztest::OgrFeatureCount(dest));
    // The source's .prj goes along.
    EXPECT_EQ(Exists(source.substr(0, source.size() - 4) + ".prj"), Exists(dir.File("copy.prj")));
  }
}

// Copies the set to EPSG:3857, then back using the source's own .prj as the target. The 1e-6
// tolerance absorbs two transformations, and 100 is nc's row count.
TEST(wzdb_copy, ReprojectsAndBack)
{
  const std::string source = Corpus("sf/nc.shp");
  if (source.empty())
    GTEST_SKIP() << "the shared test data is not there";
  wztest::c_ScratchDir dir;
  std::string out, err;
  ASSERT_EQ(0, RunWzdb({"copy", source, dir.File("mercator.shp"), "--t-srs", "EPSG:3857"}, &out, &err))
      << out << err;
  EXPECT_NE(std::string::npos, ReadText(dir.File("mercator.prj")).find("Mercator"));
  const std::string prj = source.substr(0, source.size() - 4) + ".prj";
  ASSERT_EQ(0, RunWzdb({"copy", dir.File("mercator.shp"), dir.File("back.shp"), "--t-srs", prj}, &out,
                   &err))
      << out << err;
  EXPECT_EQ(100, CompareWithSource(source, dir.File("back.shp"), 1e-6));
}

TEST(wzdb_copy, FiltersLimitsAndKinds)
{
  const std::string source = Corpus("shapelib_eg/csah.shp");
  if (source.empty())
    GTEST_SKIP() << "the shared test data is not there";
  wztest::c_ScratchDir dir;
  std::string out, err;
  // csah holds 124 records, 24 of them without a shape.
  ASSERT_EQ(0, RunWzdb({"copy", source, dir.File("lines.shp"), "--geometry-kind", "line"}, &out, &err))
      << out << err;
  // 124 read = 100 inserted + 24 skipped, and the skip reason must appear in the summary.
  EXPECT_EQ(124, Summary(out, "rows read"));
  EXPECT_EQ(100, Summary(out, "rows inserted"));
  EXPECT_EQ(24, Summary(out, "rows skipped"));
  EXPECT_NE(std::string::npos, out.find("24 not of the geometry kind")) << out;
  EXPECT_EQ(100, wztest::OgrFeatureCount(dir.File("lines.shp")));

  // CompareWithSource is driven by the copy, so only the first 10 source rows are checked.
  ASSERT_EQ(0, RunWzdb({"copy", source, dir.File("ten.shp"), "--limit", "10"}, &out, &err)) << err;
  EXPECT_EQ(10, Summary(out, "rows inserted"));
  EXPECT_EQ(10, CompareWithSource(source, dir.File("ten.shp"), 0));

  // A filter expression: the rows OGR's attribute filter selects.
  const std::string nc = Corpus("sf/nc.shp");
  // Both flags take the same expression. `flag + 2` drops the leading "--", naming the outputs
  // where.shp and filter.shp.
  for (const char* flag : {"--where", "--filter"})
  {
    ASSERT_EQ(0, RunWzdb({"copy", nc, dir.File(std::string(flag + 2) + ".shp"), flag,
                          "BIR74 > 5000 and NAME like 'C%'"},
                         &out, &err))
        << err;
    GDALDatasetH ds = wztest::OgrOpen(nc, false);
    ASSERT_NE(nullptr, ds);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    // The expected count uses OGR's case-insensitive ILIKE, so the tool's `like` must select the
    // same rows.
    ASSERT_EQ(OGRERR_NONE, OGR_L_SetAttributeFilter(layer, "BIR74 > 5000 AND NAME ILIKE 'C%'"));
    const long expected = static_cast<long>(OGR_L_GetFeatureCount(layer, TRUE));
    GDALClose(ds);
    // A positive count keeps the comparison from passing on an empty selection.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(expected, Summary(out, "rows inserted")) << out;
    EXPECT_EQ(expected, wztest::OgrFeatureCount(dir.File(std::string(flag + 2) + ".shp")));
  }
}

TEST(wzdb_copy, RefusesWhatItCannotDo)
{
  const std::string source = Corpus("sf/nc.shp");
  if (source.empty())
    GTEST_SKIP() << "the shared test data is not there";
  wztest::c_ScratchDir dir;
  const std::string dest = dir.File("nc.shp");
  std::string out, err;
  ASSERT_EQ(0, RunWzdb({"copy", source, dest}, &out, &err)) << err;
  // The size taken now proves that the refused copy left the file untouched.
  const long size = FileSize(dest);

  // An existing destination stays as it is.
  EXPECT_EQ(1, RunWzdb({"copy", Corpus("shapelib_eg/csah.shp"), dest}, &out, &err));
  EXPECT_NE(std::string::npos, err.find("exists")) << err;
  EXPECT_EQ(size, FileSize(dest));
  EXPECT_EQ(100, wztest::OgrFeatureCount(dest));
  // ... unless --overwrite.
  EXPECT_EQ(0, RunWzdb({"copy", Corpus("shapelib_eg/csah.shp"), dest, "--overwrite"}, &out, &err))
      << err;
  EXPECT_EQ(124, wztest::OgrFeatureCount(dest));
  // The source itself is never a destination, --overwrite or not.
  EXPECT_EQ(1, RunWzdb({"copy", dest, dest, "--overwrite"}, &out, &err));
  EXPECT_NE(std::string::npos, err.find("same file set")) << err;
  EXPECT_EQ(124, wztest::OgrFeatureCount(dest));

  // In this table, malformed options exit with 2 and failures while opening or running exit with
  // 1. An empty message matches any error output, since find("") is 0.
  const struct
  {
    std::vector<std::string> args;
    int code;
    const char* message;
  } refused[] = {
      {{"copy", source, dir.File("a.shp"), "--t-srs", "EPSG:nonsense"}, 1, "coordinate system"},
      {{"copy", source, dir.File("a.shp"), "--s-srs", dir.File("missing.prj")}, 1, "missing.prj"},
      {{"copy", source, dir.File("a.shp"), "--geometry-kind", "area"}, 2, "point, line or polygon"},
      {{"copy", source, dir.File("a.shp"), "--limit", "ten"}, 2, "--limit"},
      {{"copy", source, dir.File("a.txt")}, 2, ".shp"},
      {{"copy", source}, 2, "SOURCE and DEST"},
      {{"copy", source, dir.File("a.shp"), "--where"}, 2, "--where wants a value"},
      {{"copy", dir.File("nothing.shp"), dir.File("a.shp")}, 1, "nothing.shp"},
      {{"copy", source, dir.File("a.shp"), "--where", "NAME >> 3"}, 1, ""},
  };
  // After every refusal, a.shp must not exist, so no partial destination is left behind.
  for (const auto& r : refused)
  {
    SCOPED_TRACE(r.args.back());
    EXPECT_EQ(r.code, RunWzdb(r.args, &out, &err)) << out << err;
    EXPECT_NE(std::string::npos, err.find(r.message)) << err;
    EXPECT_FALSE(Exists(dir.File("a.shp")));
  }
}

TEST(wzdb_copy, CtrlCLeavesAValidDestinationWithTheRowsCopiedSoFar)
{
  wztest::c_ScratchDir dir;
  const std::string source = dir.File("many.shp");
  // 400000 rows make the copy last long enough to be interrupted; the set is generated, so no
  // shared data is needed.
  const int total = 400000;
  MakePoints(source, total);
  const std::string dest = dir.File("part.shp");
  c_Child child({"copy", source, dest, "--t-srs", "EPSG:3857"});
  ASSERT_GT(child.Pid(), 0);
  // Once rows are arriving in the destination, Ctrl-C.
  const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
  // Waits until part.dbf passes 200000 bytes or 30 seconds pass. The signal goes either way, and
  // EXPECT_LT then catches a copy that had already finished.
  while (FileSize(dir.File("part.dbf")) < 200000 && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(0, kill(child.Pid(), SIGINT));
  // 130 is 128 plus SIGINT's number 2, the usual shell code for an interrupted program.
  EXPECT_EQ(130, child.Wait());
  EXPECT_NE(std::string::npos, child.Err().find("cancelled")) << child.Err();
  const int inserted = Summary(child.Out(), "rows inserted");
  EXPECT_GT(inserted, 0) << child.Out();
  EXPECT_LT(inserted, total) << "the copy ended before the signal came";
  // OGR must count exactly the reported rows, which shows the destination was closed into a
  // readable set.
  EXPECT_EQ(inserted, wztest::OgrFeatureCount(dest));
  // The rows there are the first source rows, reprojected.
  std::string out, err;
  // The copy back to EPSG:4326 is compared with the generated source; being driven by the copy,
  // the comparison checks only its first `inserted` rows.
  ASSERT_EQ(0, RunWzdb({"copy", dest, dir.File("back.shp"), "--t-srs", "EPSG:4326"}, &out, &err))
      << err;
  EXPECT_EQ(inserted, CompareWithSource(source, dir.File("back.shp"), 1e-6));
}
