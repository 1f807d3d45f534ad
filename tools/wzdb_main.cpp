// wzdb: command-line access to the library, its first real client.
//   wzdb version                       the library version
//   wzdb provider <module>             load a provider module ("WzShp.dll")
//   wzdb sample <file.shp>             write a small sample point file set
//   wzdb describe <file.shp>           columns, geometry, projection, code page,
//                                      feature count
//   wzdb json <file.shp>               the class definition's JSON form
//   wzdb dump <file.shp> [options]     rows as tab-separated text
//       --columns a,b,c   only these columns, in this order
//       --bbox x1,y1,x2,y2  only rows whose geometry meets the box
//       --filter EXPR     only rows for which the expression holds
//                         (e.g. "POP > 100000 and NAME like 'B%'")
//       --limit N         at most N rows
//   wzdb copy <source.shp> <dest.shp> [options]   see wzdb_copy.cpp
//   wzdb serve [options]               the table server (tools/wzdb_serve.cpp)
#include <wzdb/frame/c_WzDb.h>
#include <wzdb/frame/c_WzDbConnection.h>
#include <wzdb/frame/c_WzDbException.h>
#include <wzdb/frame/c_WzDbProvider.h>
#include <wzdb/frame/c_WzDbStatement.h>
#include <wzdb/frame/c_WzKeyValue.h>
#include <wzdb/geometry/c_WzDbGeometry.h>
#include <wzdb/schema/c_WzDbBindProperty.h>
#include <wzdb/schema/c_WzDbClassDefinition.h>
#include <wzdb/schema/c_WzDbDateTime.h>
#include <wzdb/schema/c_WzDbEnvelope.h>
#include <wzdb/schema/c_WzDbProperty.h>
#include <wzdb/schema/c_WzDbValue.h>

#include "wzdb_copy.h"
#include "wzdb_serve.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
int Usage()
{
  std::fprintf(stderr,
               "usage: wzdb version\n"
               "       wzdb provider <module name>\n"
               "       wzdb sample <file.shp>\n"
               "       wzdb describe <file.shp>\n"
               "       wzdb json <file.shp>\n"
               "       wzdb dump <file.shp> [--columns a,b] [--bbox x1,y1,x2,y2] [--filter EXPR]\n"
               "                 [--limit N]\n"
               "       wzdb copy <source.shp> <dest.shp> [--where EXPR] [--s-srs SRS] [--t-srs SRS]\n"
               "                 [--geometry-kind point|line|polygon] [--limit N] [--overwrite]\n"
               "       wzdb serve [options] | user ... | token ...   (wzdb serve --help)\n");
  return 2;
}

int Fail(const std::string& message)
{
  std::fprintf(stderr, "wzdb: %s\n", message.c_str());
  return 1;
}

// The table name of a shapefile: its file name without directory and
// extension.
std::string LayerName(const std::string& path)
{
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A shapefile connection with the given keys; null when the provider
// cannot be loaded.
c_WzDbConnection* OpenShapefile(const std::string& path, bool readOnly, const char* prjInfo,
                                bool utf8)
{
  c_WzDbProvider* provider = c_WzDb::GetProvider_Shp(nullptr);
  if (!provider)
    return nullptr;
  c_WzKeyValue keys;
  keys.SetKey("file", path.c_str());
  keys.SetKey("readonly", readOnly ? "true" : "false");
  if (prjInfo)
    keys.SetKey("prjinfo", prjInfo);
  if (utf8)
    keys.SetKey("utf8", "true");
  return provider->GetConnection(keys);
}

// An open shapefile connection in UTF-8 mode (texts in and out are UTF-8,
// whatever the set's code page), closed and deleted at the end of the scope.
struct c_Opened
{
  explicit c_Opened(const std::string& path, bool readOnly, const char* prjInfo = nullptr)
      : scope(OpenShapefile(path, readOnly, prjInfo, true)), table(LayerName(path))
  {
  }
  c_WzDbConnectionScope scope;
  std::string table;
};

// "cannot <what> <path>" with the connection's reason when it has one.
std::string Reason(const std::string& what, const std::string& path,
                   const c_WzDbConnection* conn)
{
  std::string message = "cannot " + what + " " + path;
  if (conn && *conn->GetLastErrMessage())
    message += ": " + std::string(conn->GetLastErrMessage());
  return message;
}

const char* TypeName(const c_WzDbProperty& p)
{
  return c_WzDbValue::GetValueTypeString(p.GetValueType());
}

std::string Kinds(int mask)
{
  if (mask == 0)
    return "any";
  std::string kinds;
  const char* names[] = {"point", "line", "polygon"};
  for (int bit = 0; bit < 3; ++bit)
    if (mask & (1 << bit))
      kinds += std::string(kinds.empty() ? "" : "|") + names[bit];
  return kinds.empty() ? "none" : kinds;
}

int CmdDescribe(const std::string& path)
{
  c_Opened db(path, true);
  if (!db.scope.f())
    return Fail("cannot open " + path);
  const c_WzDbClassDefinition* def = db.scope->DescribeWzDbClass(db.table.c_str());
  if (!def)
    return Fail(Reason("describe", path, db.scope.f()));
  std::printf("table      %s\n", def->GetNameU8().c_str());
  std::printf("features   %lld\n", db.scope->GetFeatureCount(def));
  // The texts are shown in UTF-8; the code page the set stores them in is
  // what a connection without the UTF-8 mode describes.
  c_WzDbConnectionScope stored(OpenShapefile(path, true, nullptr, false));
  const c_WzDbClassDefinition* storedDef =
      stored.f() ? stored->DescribeWzDbClass(db.table.c_str()) : nullptr;
  const std::string codePage = storedDef ? storedDef->GetCodePage() : std::string();
  std::printf("code page  %s", codePage.empty() ? "(none)" : codePage.c_str());
  if (storedDef && storedDef->GetCodePageCode())
    std::printf(" (Windows code page %d)", storedDef->GetCodePageCode());
  std::printf(", texts shown as UTF-8\ncolumns\n");
  const c_wzdbClassProperties* props = def->GetProperties();
  for (int i = 0; i < props->GetCount(); ++i)
  {
    const c_WzDbProperty& p = *props->Get(i);
    std::printf("  %-16s %-9s", p.GetPropNameU8().c_str(), TypeName(p));
    if (p.IsPrimaryKey())
      std::printf(" primary-key");
    if (p.IsReadOnly())
      std::printf(" read-only");
    if (p.IsGeomValue())
    {
      std::printf(" kinds=%s", Kinds(p.GetAllowedSpecificGeomTypes()).c_str());
      const char* proj4 = p.GetSrsDesc().GetProj4();
      std::printf(" srs=%s", *proj4 ? proj4 : "(none)");
    }
    std::printf("\n");
  }
  return 0;
}

int CmdJson(const std::string& path)
{
  c_Opened db(path, true);
  const c_WzDbClassDefinition* def =
      db.scope.f() ? db.scope->DescribeWzDbClass(db.table.c_str()) : nullptr;
  if (!def)
    return Fail(Reason("describe", path, db.scope.f()));
  std::string json;
  def->WriteAsJson(json);
  std::printf("%s\n", json.c_str());
  return 0;
}

int CmdDump(const std::string& path, int argc, char** argv)
{
  std::string columns, filter;
  c_WzDbEnvelope box;
  long long limit = -1;
  for (int i = 0; i < argc; ++i)
  {
    std::string arg = argv[i];
    if (arg == "--columns" && i + 1 < argc)
      columns = argv[++i];
    else if (arg == "--bbox" && i + 1 < argc)
    {
      if (!box.ParseCsv(argv[++i]))
        return Fail("--bbox wants x1,y1,x2,y2");
    }
    else if (arg == "--filter" && i + 1 < argc)
      filter = argv[++i];
    else if (arg == "--limit" && i + 1 < argc)
      limit = std::atoll(argv[++i]);
    else
      return Usage();
  }

  c_Opened db(path, true);
  if (!db.scope.f() || !db.scope->DescribeWzDbClass(db.table.c_str()))
    return Fail(Reason("open", path, db.scope.f()));
  c_WzDbStatementScope st(db.scope->CreateStatement_Select(db.table.c_str()));
  if (!st.f())
    return Fail("cannot query " + path);
  // Providers that honour a column list give only those columns (and fail
  // on a name they do not have); for the others the columns are picked here.
  if (!columns.empty())
    st->SetColumnList(columns.c_str());
  if (box.IsSet())
  {
    c_WzDbGeometry window;
    window.GetFgf().SetPolygon(box);
    st->SetFilter_Intersect(&window, nullptr);
  }
  // The shapefile statement evaluates the filter and counts the limit.
  if (!filter.empty())
    st->SetFilter_Sql(filter.c_str());
  if (limit >= 0)
    st->SetRowLimit(limit);
  if (!st->Prepare())
    return Fail(std::string("cannot prepare the query: ") + st->GetLastErrMessage());
  e_ExecuteResult result = st->Execute();
  if (result == e_Error)
    return Fail(std::string("query failed: ") + st->GetLastErrMessage());
  // The listed columns, names cut as column lists are (at tabs, blanks,
  // ',' and ';'); every column when none is listed.
  std::vector<int> shown;
  for (size_t start = 0; start < columns.size();)
  {
    const size_t end = std::min(columns.find_first_of("\t ,;", start), columns.size());
    if (end > start)
    {
      const std::string name = columns.substr(start, end - start);
      const int index = st->GetPropertyIndex(name.c_str());
      if (index < 0)
        return Fail("no column " + name);
      shown.push_back(index);
    }
    start = end + 1;
  }
  if (shown.empty())
    for (int i = 0; i < st->GetPropertyCount(); ++i)
      shown.push_back(i);
  for (size_t k = 0; k < shown.size(); ++k)
    std::printf("%s%s", k ? "\t" : "", st->GetPropertyName(shown[k]));
  std::printf("\n");
  c_WzDbValue value;
  std::string text;
  long long rows = 0;
  while (limit != 0 && result == e_Row && st->ReadNext())
  {
    for (size_t k = 0; k < shown.size(); ++k)
    {
      st->GetWzDbValue(shown[k], value);
      text.clear();
      if (!value.IsNull())
        value.AppendAsText(text);
      std::printf("%s%s", k ? "\t" : "", text.c_str());
    }
    std::printf("\n");
    ++rows;
  }
  std::fprintf(stderr, "%lld row(s)\n", rows);
  if (st->GetLastErrCode() != 0)
    return Fail(std::string("reading stopped: ") + st->GetLastErrMessage());
  return 0;
}

// A few places with population, an optional code, a founding date and an
// area: enough to show every kind of column.
struct s_Place
{
  const char* name;
  double lon, lat;
  long long population;
  const char* code;  // null: no code
  short founded;
  double area;
};

const s_Place kPlaces[] = {
    {"Aarau", 8.0444, 47.3925, 21726, "AG", 1240, 12.34},
    {"Amsterdam", 4.8952, 52.3702, 921402, "NH", 1275, 219.32},
    {"Athens", 23.7275, 37.9838, 643452, "AT", -1, 38.96},
    {"Basel", 7.5886, 47.5596, 173863, "BS", 1032, 23.91},
    {"Bern", 7.4474, 46.9480, 134591, "BE", 1191, 51.62},
    {"Chur", 9.5320, 46.8508, 37714, "GR", 1170, 54.20},
    {"Geneva", 6.1432, 46.2044, 203856, nullptr, 1124, 15.93},
    {"Lisbon", -9.1393, 38.7223, 545796, "LX", 1147, 100.05},
    {"Lugano", 8.9511, 46.0037, 62615, "TI", 1208, 75.80},
    {"Oslo", 10.7522, 59.9139, 709037, nullptr, 1040, 454.03},
    {"Valletta", 14.5146, 35.8989, 5827, "VLT", 1566, 0.61},
    {"Zurich", 8.5417, 47.3769, 421878, "ZH", 1218, 87.88},
};

const char* kWgs84Prj =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

int CmdSample(const std::string& path)
{
  std::error_code error;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty())
    std::filesystem::create_directories(folder, error);
  c_Opened db(path, false, kWgs84Prj);
  if (!db.scope.f())
    return Fail("cannot open " + path + " for writing");
  // A new sample replaces the set of that name.
  if (!db.scope->DeleteTable(db.table.c_str()))
    return Fail(Reason("replace", path, db.scope.f()));
  c_WzDbClassDefinition def;
  def.SetName(db.table);
  auto* geometry = new c_WzDbProperty("GEOMETRY", c_WzDbValue::e_Geometry, 0, 0);
  geometry->SetAllowedSpecificGeomTypes(c_WzDbProperty::e_GeomPoint);
  def.AddPropDefintion(geometry, false);
  def.SetDefaultGeometryPropertyName("GEOMETRY");
  def.AddPropDefintion(new c_WzDbProperty("NAME", c_WzDbValue::e_StringU8, 40, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("POP", c_WzDbValue::e_Int64, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("CODE", c_WzDbValue::e_StringU8, 8, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("FOUNDED", c_WzDbValue::e_DateTime, 0, 0), false);
  def.AddPropDefintion(new c_WzDbProperty("AREA", c_WzDbValue::e_Double, 0, 0), false);
  if (!db.scope->CreateTable(def))
    return Fail(Reason("create", path, db.scope.f()));

  int written = 0;
  for (const s_Place& place : kPlaces)
  {
    c_WzDbBindPropertyVector row;
    c_WzDbGeometry point;
    point.ParseFromWkt(("POINT (" + std::to_string(place.lon) + " " + std::to_string(place.lat) +
                        ")").c_str());
    row.SetGeometryFgf("GEOMETRY", point.GetFgf_data(), point.GetFgf_count());
    row.SetStringU8("NAME", place.name);
    row.SetInt64("POP", place.population);
    if (place.code)
      row.SetStringU8("CODE", place.code);
    else
      row.SetNull("CODE");
    if (place.founded > 0)
    {
      c_WzDbDateTime founded(place.founded, char(1), char(1));
      c_WzDbValue date;
      date.SetDateTime(&founded);
      row.SetValue("FOUNDED", date);
    }
    else
    {
      row.SetNull("FOUNDED");
    }
    row.SetDouble("AREA", place.area);
    if (db.scope->Execute_Insert(db.table.c_str(), row) == e_Error)
      return Fail("cannot write " + std::string(place.name));
    ++written;
  }
  std::printf("%s: %d features written\n", path.c_str(), written);
  return 0;
}

int CmdProvider(const char* name)
{
  c_WzDbProvider* provider = c_WzDb::GetProvider(name, "");
  if (!provider)
  {
    std::printf("%s: the module hands out no provider\n", name);
    return 1;
  }
  std::printf("%s: provider loaded\n", name);
  return 0;
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
    return Usage();
  const std::string command = argv[1];
  try
  {
    if (command == "version" && argc == 2)
    {
      std::printf("WzDb %s\n", c_WzDb::GetVersion());
      return 0;
    }
    if (command == "provider" && argc == 3)
      return CmdProvider(argv[2]);
    if (command == "sample" && argc == 3)
      return CmdSample(argv[2]);
    if (command == "describe" && argc == 3)
      return CmdDescribe(argv[2]);
    if (command == "json" && argc == 3)
      return CmdJson(argv[2]);
    if (command == "dump" && argc >= 3)
      return CmdDump(argv[2], argc - 3, argv + 3);
    if (command == "copy")
      return WzdbCopy(argc - 2, argv + 2);
    if (command == "serve")
      return RunServe(argc - 2, argv + 2);
  }
  catch (const std::exception& e)
  {
    // An expression error carries the evaluator's own explanation nested.
    return Fail(c_WzDbException::FullMessage(e));
  }
  return Usage();
}
