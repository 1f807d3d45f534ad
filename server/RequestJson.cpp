// Query, update and delete bodies.
#include "RequestJson.h"

#include "FilterParser.h"
#include "RequestError.h"
#include "ValueText.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <initializer_list>

namespace WzServe
{
namespace
{
// An empty or all-whitespace body counts as an empty object, so every member takes its default.
// The iterative flag keeps deeply nested input from using the call stack, and the encoding flag
// refuses bytes that are not UTF-8.
void Parse(std::string_view body, rapidjson::Document& doc)
{
  bool blank = true;
  for (char c : body)
    blank = blank && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
  if (blank)
  {
    doc.SetObject();
    return;
  }
  doc.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(body.data(),
                                                                                   body.size());
  if (doc.HasParseError())
    ThrowBadRequest(std::string("JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                    " at offset " + std::to_string(doc.GetErrorOffset()));
  if (!doc.IsObject())
    ThrowBadRequest("JSON: the body must be an object");
}

// Any member name not in `known` gives 400, quoted up to 60 bytes, so a misspelt member is refused
// instead of being ignored.
void CheckMembers(const rapidjson::Value& object, std::initializer_list<const char*> known,
                  const char* where)
{
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
  {
    std::string_view name(it->name.GetString(), it->name.GetStringLength());
    bool found = false;
    for (const char* k : known)
      found = found || name == k;
    if (!found)
      ThrowBadRequest(std::string(where) + ": unknown member \"" +
                      std::string(name.substr(0, 60)) + "\"");
  }
}

// The member's text; empty when absent or null.
std::string Text(const rapidjson::Value& object, const char* member, const char* where)
{
  // A null member reads the same as an absent one, as an empty text; any other type that is not a
  // string gives 400.
  auto it = object.FindMember(member);
  if (it == object.MemberEnd() || it->value.IsNull())
    return std::string();
  if (!it->value.IsString())
    ThrowBadRequest(std::string(where) + ": \"" + member + "\" must be a string");
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

// An envelope member [minX, minY, maxX, maxY]; false when absent or null.
bool Envelope(const rapidjson::Value& object, const char* member, const char* where, s_Box& box)
{
  // The corners may come in any order. [10, 5, 0, 20] gives minX 0, maxX 10, minY 5 and maxY 20.
  // box.set is only written on success.
  auto it = object.FindMember(member);
  if (it == object.MemberEnd() || it->value.IsNull())
    return false;
  const rapidjson::Value& v = it->value;
  if (!v.IsArray() || v.Size() != 4)
    ThrowBadRequest(std::string(where) + ": \"" + member + "\" must be [minX, minY, maxX, maxY]");
  double n[4];
  for (rapidjson::SizeType i = 0; i < 4; ++i)
  {
    if (!v[i].IsNumber() || !std::isfinite(v[i].GetDouble()))
      ThrowBadRequest(std::string(where) + ": \"" + member + "\" must hold four finite numbers");
    n[i] = v[i].GetDouble();
  }
  box.minX = std::min(n[0], n[2]);
  box.maxX = std::max(n[0], n[2]);
  box.minY = std::min(n[1], n[3]);
  box.maxY = std::max(n[1], n[3]);
  box.set = true;
  return true;
}

// IsInt64 refuses fractions such as 2.5 and integers beyond int64. The fallback stands for an
// absent member, so limit and offset read -1 when they are not given.
int64_t Integer(const rapidjson::Value& object, const char* member, int64_t fallback)
{
  auto it = object.FindMember(member);
  if (it == object.MemberEnd() || it->value.IsNull())
    return fallback;
  if (!it->value.IsInt64())
    ThrowBadRequest(std::string("query: \"") + member + "\" must be an integer");
  return it->value.GetInt64();
}

// A column name of a sub-select member: exists, is no geometry column.
int SubSelectColumn(const c_TableDef& def, const std::string& name, const char* member)
{
  // Used for both sides of a sub-select: "column" is looked up in the queried table and
  // "tableColumn" in the other table.
  if (name.empty())
    ThrowBadRequest(std::string("inSelect: \"") + member + "\" names no column");
  int column = def.FindColumn(name);
  if (column < 0)
    ThrowBadRequest(std::string("inSelect: unknown column \"") + name + "\" in \"" + member +
                    "\" (table \"" + def.name + "\")");
  if (def.columns[column].type == e_TypeGeometry)
    ThrowBadRequest(std::string("inSelect: geometry column \"") + name + "\" cannot be matched");
  return column;
}

// The read right is checked before the lookup, so a caller without it gets 403 whether or not the
// table exists. The filter, geometry column and envelope are all resolved against the other table.
std::unique_ptr<s_InSelect> ReadInSelect(const rapidjson::Value& v, const s_StoredTable& table,
                                         c_TableStore& store, const s_Principal& who)
{
  if (!v.IsObject())
    ThrowBadRequest("inSelect: must be an object or null");
  CheckMembers(v,
               {"column", "table", "tableColumn", "filter", "geomColumn", "envelope", "orderBy",
                "columns"},
               "inSelect");
  auto in = std::make_unique<s_InSelect>();
  const std::string tableName = Text(v, "table", "inSelect");
  if (tableName.empty())
    ThrowBadRequest("inSelect: \"table\" names no table");
  if (!who.CanRead(tableName))
    throw c_RequestError(403, "no right to read table \"" + tableName + "\"");
  in->table = store.FindTable(tableName);
  if (!in->table)
    throw c_RequestError(404, "no table \"" + tableName + "\"");
  const c_TableDef& other = in->table->def;
  in->column = SubSelectColumn(table.def, Text(v, "column", "inSelect"), "column");
  in->tableColumn = SubSelectColumn(other, Text(v, "tableColumn", "inSelect"), "tableColumn");
  in->filter = ParseBoundFilter(Text(v, "filter", "inSelect"), other, "inSelect filter");
  in->hasEnvelope = Envelope(v, "envelope", "inSelect", in->envelope);
  const std::string geomColumn = Text(v, "geomColumn", "inSelect");
  // An empty geomColumn takes the other table's default geometry, which may be -1. That is refused
  // below only when an envelope needs it.
  in->geomColumn = geomColumn.empty() ? other.defaultGeometry : other.FindColumn(geomColumn);
  if (!geomColumn.empty() &&
      (in->geomColumn < 0 || other.columns[in->geomColumn].type != e_TypeGeometry))
    ThrowBadRequest("inSelect: \"" + geomColumn + "\" is no geometry column of table \"" +
                    other.name + "\"");
  if (in->hasEnvelope && in->geomColumn < 0)
    ThrowBadRequest("inSelect: table \"" + other.name + "\" has no geometry column");
  // Order and columns cannot change which values match; they are checked.
  ParseOrderBy(Text(v, "orderBy", "inSelect"), other, "inSelect orderBy");
  ParseColumnList(Text(v, "columns", "inSelect"), other, "inSelect columns");
  return in;
}
}  // namespace

// Fills `query` from the body of a query request. The envelope and the WKT geometry both need the
// table's default geometry column. The WKT bytes are swapped into the query rather than copied.
void ReadQueryRequest(std::string_view body, const s_StoredTable& table, c_TableStore& store,
                      const s_Principal& who, s_Query& query, bool& embedTable)
{
  rapidjson::Document doc;
  Parse(body, doc);
  CheckMembers(doc,
               {"envelope", "geometry", "filter", "columns", "orderBy", "limit", "offset",
                "embedTable", "inSelect"},
               "query");
  const c_TableDef& def = table.def;
  query.where.hasEnvelope = Envelope(doc, "envelope", "query", query.where.envelope);
  const std::string wkt = Text(doc, "geometry", "query");
  if (!wkt.empty())
  {
    s_Value geometry;
    if (!ReadWktText(wkt, geometry))
      ThrowBadRequest("geometry: not a WKT geometry");
    query.hasGeometry = true;
    query.geometry.swap(geometry.bytes);
    query.geometryBox = geometry.box;
  }
  // The check runs after both members are read, so it applies whichever of the two is given.
  if ((query.where.hasEnvelope || query.hasGeometry) && def.defaultGeometry < 0)
    ThrowBadRequest("table \"" + def.name + "\" has no geometry column for an envelope or geometry");
  query.where.filter = ParseBoundFilter(Text(doc, "filter", "query"), def);
  query.columns = ParseColumnList(Text(doc, "columns", "query"), def);
  query.orderBy = ParseOrderBy(Text(doc, "orderBy", "query"), def);
  query.limit = Integer(doc, "limit", -1);
  query.offset = Integer(doc, "offset", -1);
  // Reset first so that an absent or null member always leaves it false, whatever the caller
  // passed in.
  embedTable = false;
  auto embed = doc.FindMember("embedTable");
  if (embed != doc.MemberEnd() && !embed->value.IsNull())
  {
    if (!embed->value.IsBool())
      ThrowBadRequest("query: \"embedTable\" must be true or false");
    embedTable = embed->value.GetBool();
  }
  auto in = doc.FindMember("inSelect");
  if (in != doc.MemberEnd() && !in->value.IsNull())
    query.inSelect = ReadInSelect(in->value, table, store, who);
}

// The set of allowed members depends on withFeature, so a delete body that holds "feature" is
// refused as an unknown member. For an update, an empty or null "feature" gives 400.
void ReadWhereRequest(std::string_view body, const s_StoredTable& table, bool withFeature,
                      s_Where& where, std::string& feature)
{
  rapidjson::Document doc;
  Parse(body, doc);
  const char* what = withFeature ? "update" : "delete";
  if (withFeature)
    CheckMembers(doc, {"feature", "envelope", "filter"}, what);
  else
    CheckMembers(doc, {"envelope", "filter"}, what);
  if (withFeature)
  {
    feature = Text(doc, "feature", what);
    if (feature.empty())
      ThrowBadRequest("update: \"feature\" is needed");
  }
  where.hasEnvelope = Envelope(doc, "envelope", what, where.envelope);
  // An envelope is only allowed on a table with a default geometry column.
  if (where.hasEnvelope && table.def.defaultGeometry < 0)
    ThrowBadRequest("table \"" + table.def.name + "\" has no geometry column for an envelope");
  where.filter = ParseBoundFilter(Text(doc, "filter", what), table.def);
}
}  // namespace WzServe
