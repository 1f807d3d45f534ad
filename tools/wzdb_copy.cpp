// wzdb copy SOURCE DEST.shp [options]: the rows of a shapefile set copied
// into a new shapefile set made from the source's definition, through the
// copy engine.
//   --where EXPR, --filter EXPR   only rows for which the expression holds
//   --s-srs SRS                   the source's coordinate system (default:
//                                 its .prj)
//   --t-srs SRS                   reproject the geometries to SRS
//                                 (SRS: a PROJ string, EPSG:<code> or a .prj
//                                 file)
//   --geometry-kind point|line|polygon   only rows whose geometry is of the
//                                 kind (single or multi)
//   --limit N                     at most N rows
//   --overwrite                   delete an existing DEST set first
// Both sets are opened in the shapefile connection's UTF-8 mode: texts arrive
// decoded and are stored in the destination's code page. Progress goes to
// standard error (a bar on a terminal, a line now and then otherwise); Ctrl-C
// stops after the current row, leaving a valid DEST with the rows copied so
// far. At the end the rows read, inserted and skipped are printed with the
// reasons for skipped rows.
#include "wzdb_copy.h"

#include <wzdb/exchange/c_WzDbCopy2.h>
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/geometry/c_WzCsUtil.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbProperty.h>

#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set by the SIGINT handler, read by the progress callback between rows.
std::atomic<bool> g_Interrupted(false);
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnInterrupt(int)
{
  g_Interrupted.store(true);
}

struct s_Options
{
  std::string source;
  std::string dest;
  std::string where;
  std::string sourceSrs;
  std::string targetSrs;
  c_WzDbProperty::e_WzSingleGeomType kind = c_WzDbProperty::e_GeomAny;
  long long limit = -1;
  bool overwrite = false;
};

int Usage()
{
  std::fprintf(stderr,
               "usage: wzdb copy SOURCE DEST.shp [--where EXPR] [--s-srs SRS] [--t-srs SRS]\n"
               "                 [--geometry-kind point|line|polygon] [--limit N] [--overwrite]\n"
               "  SRS: a PROJ string (+proj=...), EPSG:<code> or a .prj file\n");
  return 2;
}

int Fail(const std::string& message)
{
  std::fprintf(stderr, "wzdb copy: %s\n", message.c_str());
  return 1;
}

bool EndsWithNoCase(const std::string& text, const char* tail)
{
  const size_t n = std::strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// The path without its extension.
std::string Stem(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path;
  return path.substr(0, dot);
}

std::string LayerName(const std::string& path)
{
  return fs::path(Stem(path)).filename().string();
}

bool ParseOptions(int argc, char** argv, s_Options& options, std::string& error)
{
  int positional = 0;
  for (int i = 0; i < argc; ++i)
  {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((arg == "--where" || arg == "--filter") && hasValue)
      options.where = argv[++i];
    else if (arg == "--s-srs" && hasValue)
      options.sourceSrs = argv[++i];
    else if (arg == "--t-srs" && hasValue)
      options.targetSrs = argv[++i];
    else if (arg == "--geometry-kind" && hasValue)
    {
      const std::string kind = argv[++i];
      if (kind == "point")
        options.kind = c_WzDbProperty::e_GeomPoint;
      else if (kind == "line")
        options.kind = c_WzDbProperty::e_GeomCurve;
      else if (kind == "polygon")
        options.kind = c_WzDbProperty::e_GeomSurface;
      else
      {
        error = "--geometry-kind wants point, line or polygon, not \"" + kind + "\"";
        return false;
      }
    }
    else if (arg == "--limit" && hasValue)
    {
      const char* text = argv[++i];
      char* end = nullptr;
      errno = 0;
      options.limit = std::strtoll(text, &end, 10);
      if (end == text || *end != '\0' || errno != 0 || options.limit < 0)
      {
        error = std::string("--limit wants a whole number of rows, not \"") + text + "\"";
        return false;
      }
    }
    else if (arg == "--overwrite")
      options.overwrite = true;
    else if (!arg.empty() && arg[0] != '-' && positional == 0)
    {
      options.source = arg;
      ++positional;
    }
    else if (!arg.empty() && arg[0] != '-' && positional == 1)
    {
      options.dest = arg;
      ++positional;
    }
    else
    {
      error = hasValue || arg.compare(0, 2, "--") != 0 ? "unexpected argument \"" + arg + "\""
                                                       : arg + " wants a value";
      return false;
    }
  }
  if (positional != 2)
  {
    error = "give SOURCE and DEST.shp";
    return false;
  }
  if (!EndsWithNoCase(options.dest, ".shp"))
  {
    error = "DEST must be a .shp file: " + options.dest;
    return false;
  }
  return true;
}

// A coordinate system option: a .prj file (its ESRI text) or a text PROJ
// reads (a PROJ string or EPSG:<code>). `proj` receives the text the copy
// engine transforms with, `esri` the text for the destination's .prj.
bool ResolveSrs(const std::string& option, std::string& proj, std::string& esri,
                std::string& error)
{
  std::error_code ec;
  if (EndsWithNoCase(option, ".prj") || fs::is_regular_file(option, ec))
  {
    std::ifstream in(option);
    std::stringstream text;
    text << in.rdbuf();
    esri = text.str();
    while (!esri.empty() && (esri.back() == '\n' || esri.back() == '\r'))
      esri.pop_back();
    if (!in || esri.empty() || !c_WzCsUtil::ConvertSrid_EsriWkt_Proj4(esri.c_str(), proj))
    {
      error = "no coordinate system can be read from the file " + option;
      return false;
    }
    return true;
  }
  proj = option;
  if (!c_WzCsUtil::ConvertSrid_Proj4_EsriWkt(option.c_str(), esri))
  {
    error = "unknown coordinate system \"" + option +
            "\" (give a PROJ string such as +proj=..., an EPSG code such as EPSG:3857, or a "
            ".prj file)";
    return false;
  }
  return true;
}

// The text of the set's .prj file (found in either letter case), or empty.
std::string ReadPrj(const std::string& shp)
{
  for (const char* ext : {".prj", ".PRJ", ".Prj"})
  {
    std::ifstream in(Stem(shp) + ext);
    if (!in)
      continue;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  return std::string();
}

// The files of the set at `shp` that exist (the main ones, any letter case).
std::string ExistingSetFile(const std::string& shp)
{
  const fs::path stem(Stem(shp));
  const fs::path folder = stem.has_parent_path() ? stem.parent_path() : fs::path(".");
  const std::string name = stem.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
  {
    const std::string file = it->path().filename().string();
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
      if (file.size() == name.size() + 4 && strncasecmp(file.c_str(), name.c_str(), name.size()) == 0 &&
          strcasecmp(file.c_str() + name.size(), ext) == 0)
        return it->path().string();
  }
  return std::string();
}

// Whether the two paths name the same file set (letter case of the name
// ignored: the shapefile provider finds side files in any case).
bool SameSet(const std::string& a, const std::string& b)
{
  std::error_code ec;
  const fs::path pa = fs::weakly_canonical(fs::absolute(fs::path(Stem(a)), ec), ec);
  const fs::path pb = fs::weakly_canonical(fs::absolute(fs::path(Stem(b)), ec), ec);
  return pa.parent_path() == pb.parent_path() &&
         strcasecmp(pa.filename().c_str(), pb.filename().c_str()) == 0;
}

// A shapefile connection in the UTF-8 mode; null when the set cannot be
// opened (the provider's reason in `error`).
const c_WzDbConnection* OpenSet(const std::string& path, bool readOnly, const std::string& prj,
                                std::string& error)
{
  c_WzDbProvider* provider = c_WzDb::GetProvider_Shp(nullptr);
  if (!provider)
  {
    error = "the shapefile provider is not there";
    return nullptr;
  }
  c_WzKeyValue keys;
  keys.SetKey("file", path.c_str());
  keys.SetKey("readonly", readOnly ? "true" : "false");
  keys.SetKey("utf8", "true");
  if (!prj.empty())
    keys.SetKey("prjinfo", prj.c_str());
  const c_WzDbConnection* connection = provider->GetConnection(keys);
  if (!connection)
    error = "cannot open " + path;
  return connection;
}

// Progress on standard error: a bar redrawn ten times a second on a terminal,
// a line every five seconds otherwise.
class c_Progress
{
public:
  explicit c_Progress(long long total) : m_Total(total), m_Tty(isatty(STDERR_FILENO) == 1)
  {
    m_Start = m_Last = Clock::now();
  }

  void Show(long long rows, bool last)
  {
    const Clock::time_point now = Clock::now();
    const double sinceLast = std::chrono::duration<double>(now - m_Last).count();
    if (!last && sinceLast < (m_Tty ? 0.1 : 5.0))
      return;
    m_Last = now;
    const double seconds = std::chrono::duration<double>(now - m_Start).count();
    const double rate = seconds > 0 ? rows / seconds : 0;
    if (last)
    {
      // The closing line replaces the bar.
      std::fprintf(stderr, "%swzdb copy: %lld rows read in %.1f s (%.0f rows/s)\n",
                   m_Tty ? "\r\033[K" : "", rows, seconds, rate);
      std::fflush(stderr);
      return;
    }
    std::string eta;
    if (m_Total > 0 && rate > 0 && rows <= m_Total)
    {
      const long long left = static_cast<long long>((m_Total - rows) / rate + 0.5);
      char text[32];
      std::snprintf(text, sizeof(text), "%lld:%02lld", left / 60, left % 60);
      eta = text;
    }
    if (m_Tty)
    {
      std::string bar;
      if (m_Total > 0)
      {
        const int width = 24;
        const long long filled = std::min<long long>(width, rows * width / m_Total);
        bar = "[" + std::string(static_cast<size_t>(filled), '#') +
              std::string(static_cast<size_t>(width - filled), '.') + "] ";
      }
      std::fprintf(stderr, "\r%s%lld%s rows  %.0f rows/s%s%s\033[K", bar.c_str(), rows,
                   m_Total >= 0 ? (" of " + std::to_string(m_Total)).c_str() : "", rate,
                   eta.empty() ? "" : "  about ", eta.c_str());
    }
    else
      std::fprintf(stderr, "wzdb copy: %lld%s rows read, %.0f rows/s%s%s\n", rows,
                   m_Total >= 0 ? (" of " + std::to_string(m_Total)).c_str() : "", rate,
                   eta.empty() ? "" : ", about ", eta.empty() ? "" : (eta + " left").c_str());
    std::fflush(stderr);
  }

private:
  long long m_Total;
  bool m_Tty;
  Clock::time_point m_Start;
  Clock::time_point m_Last;
};

bool OnProgress(c_WzDbCopy2::c_CopyDesc* desc, void* data)
{
  if (g_Interrupted.load())
    return false;
  static_cast<c_Progress*>(data)->Show(desc->m_RowsRead, false);
  return true;
}

// Ctrl-C sets the flag while the object lives; a second Ctrl-C ends the
// process as usual.
class c_InterruptScope
{
public:
  c_InterruptScope()
  {
    g_Interrupted.store(false);
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &m_Previous);
  }
  ~c_InterruptScope() { sigaction(SIGINT, &m_Previous, nullptr); }
  c_InterruptScope(const c_InterruptScope&) = delete;
  c_InterruptScope& operator=(const c_InterruptScope&) = delete;

private:
  struct sigaction m_Previous;
};
}  // namespace

int WzdbCopy(int argc, char** argv)
{
  s_Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
  {
    std::fprintf(stderr, "wzdb copy: %s\n", error.c_str());
    return Usage();
  }
  if (SameSet(options.source, options.dest))
    return Fail("SOURCE and DEST are the same file set");

  // Coordinate systems: the source's from --s-srs or its .prj, the target's
  // from --t-srs.
  std::string sourceProj, sourceEsri, targetProj, targetEsri;
  if (!options.sourceSrs.empty() &&
      !ResolveSrs(options.sourceSrs, sourceProj, sourceEsri, error))
    return Fail(error);
  if (!options.targetSrs.empty() &&
      !ResolveSrs(options.targetSrs, targetProj, targetEsri, error))
    return Fail(error);

  c_WzDbConnectionScope source(OpenSet(options.source, true, std::string(), error));
  if (!source.f())
    return Fail(error);
  const c_WzDbClassDefinition* sourceDef = source->DescribeWzDbClass(nullptr);
  if (!sourceDef)
    return Fail("cannot describe " + options.source + ": " + source->GetLastErrMessage());
  const c_WzDbProperty* sourceGeometry = sourceDef->GetDefaultGeometry();
  if (sourceProj.empty() && sourceGeometry)
    sourceProj = sourceGeometry->GetSrsDesc().GetProj4();
  if (!targetProj.empty() && !sourceGeometry)
    return Fail(options.source + " has no geometry to reproject");
  if (!targetProj.empty() && sourceProj.empty())
    return Fail(options.source + " names no coordinate system (no .prj): give --s-srs");
  if (options.kind != c_WzDbProperty::e_GeomAny && !sourceGeometry)
    return Fail(options.source + " has no geometry for --geometry-kind");

  // The rows, before anything is written: a filter that does not read
  // leaves no destination behind.
  c_WzDbStatementScope select(source->CreateStatement_Select(nullptr));
  if (!select.f())
    return Fail("cannot read " + options.source);
  if (!options.where.empty())
    select->SetFilter_Sql(options.where.c_str());
  if (!select->Prepare() || select->Execute() == e_Error)
    return Fail("cannot read " + options.source + ": " + select->GetLastErrMessage());

  // The destination: never an existing set unless asked to replace it.
  const std::string existing = ExistingSetFile(options.dest);
  if (!existing.empty() && !options.overwrite)
    return Fail(options.dest + " exists (" + existing +
                "); choose another name or give --overwrite to replace it");
  const std::string destPrj =
      !targetEsri.empty() ? targetEsri
                          : (!sourceEsri.empty() ? sourceEsri : ReadPrj(options.source));
  c_WzDbConnectionScope dest(OpenSet(options.dest, false, destPrj, error));
  if (!dest.f())
    return Fail(error);
  if (!existing.empty())
  {
    dest->DeleteTable(nullptr);
    const std::string left = ExistingSetFile(options.dest);
    if (!left.empty())
      return Fail("cannot delete " + left);
  }

  // The destination's definition is the source's without its feature id
  // (the destination numbers its own records), with the kind kept when
  // filtered and the target system when reprojected.
  c_WzDbClassDefinition def(*sourceDef);
  def.ClearPrimaryKey(true);
  def.SetName(LayerName(options.dest));
  if (c_WzDbProperty* geometry = def.GetDefaultGeometry())
  {
    if (options.kind != c_WzDbProperty::e_GeomAny)
      geometry->SetAllowedSpecificGeomTypes(options.kind);
    if (!targetProj.empty())
      geometry->GetSrsDesc().SetProj4(targetProj.c_str());
  }
  if (!dest->CreateTable(def))
    return Fail("cannot create " + options.dest + ": " + dest->GetLastErrMessage());
  const c_WzDbClassDefinition* destDef = dest->DescribeWzDbClass(nullptr);
  if (!destDef)
    return Fail("cannot describe the new " + options.dest + ": " + dest->GetLastErrMessage());

  // Columns pair up in order: the destination may have shortened names.
  c_WzDbCopy2::c_CopyDesc desc;
  const c_wzdbClassProperties* from = sourceDef->GetProperties();
  const c_wzdbClassProperties* to = destDef->GetProperties();
  int next = 0;
  for (int i = 0; i < from->GetCount(); ++i)
  {
    const c_WzDbProperty* column = from->Get(i);
    if (column->IsPrimaryKey())
      continue;
    while (next < to->GetCount() && to->Get(next)->IsPrimaryKey())
      ++next;
    if (next >= to->GetCount() || to->Get(next)->GetValueType() != column->GetValueType())
      return Fail("the destination has no column for " + column->GetPropNameU8());
    desc.AddColumnPair(column, to->Get(next++));
  }

  desc.SetSource(select.f());
  desc.SetDestination(dest.f(), destDef);
  if (options.kind != c_WzDbProperty::e_GeomAny)
    desc.SetGeomTypeFilter(options.kind, sourceGeometry->GetPropNameU8().c_str());
  if (!targetProj.empty())
    desc.SetCsTransform(sourceGeometry->GetPropNameU8().c_str(), sourceProj.c_str(),
                        destDef->GetGeometryColumn(), targetProj.c_str());
  desc.SetCountToCopy(options.limit);
  long long total = source->GetFeatureCount(sourceDef);
  if (options.limit >= 0 && (total < 0 || options.limit < total))
    total = options.limit;
  c_Progress progress(total);
  desc.SetProgressCallback(OnProgress, &progress, 255);

  {
    c_InterruptScope interrupt;
    if (!c_WzDbCopy2::Copy_Prepare(desc, nullptr))
    {
      // Nothing was copied: the new, empty set goes again.
      dest->DeleteTable(nullptr);
      return Fail("cannot copy: " + desc.m_FirstErrMessage);
    }
    c_WzDbCopy2::Copy_Exec(desc, desc.GetCountToCopy());
    c_WzDbCopy2::Copy_Finish(desc);
  }
  progress.Show(desc.m_RowsRead, true);
  // The files are complete once the connection is closed.
  select = nullptr;
  dest.Close();

  const int skipped = desc.m_RowsRead - desc.m_RowsInserted;
  std::printf("rows read      %d\n", desc.m_RowsRead);
  std::printf("rows inserted  %d\n", desc.m_RowsInserted);
  std::printf("rows skipped   %d\n", skipped);
  if (desc.m_RowsFiltered > 0)
    std::printf("  %d not of the geometry kind asked for\n", desc.m_RowsFiltered);
  if (desc.m_RowsRefused > 0)
    std::printf("  %d refused by the destination; the first: %s (code %d)\n",
                desc.m_RowsRefused, desc.m_FirstErrMessage.c_str(), desc.m_FirstErrCode);
  std::fflush(stdout);
  if (desc.IsCancelled())
  {
    std::fprintf(stderr, "wzdb copy: cancelled; %s holds the %d rows copied so far\n",
                 options.dest.c_str(), desc.m_RowsInserted);
    return 130;
  }
  if (desc.m_RowsRefused > 0)
    return Fail(std::to_string(desc.m_RowsRefused) + " row(s) were not copied");
  return 0;
}
