// The JSON form of a class definition on RapidJSON: a compact writer with a
// fixed member order and a reader that takes what it recognises, member by
// member, from any byte string.
#include <wzdb/schema/c_WzDbClassDefinition.h>

#include "internal/WzSchemaJson.h"

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <memory>

namespace
{
using t_Json = rapidjson::Value;

// RapidJSON output straight into a std::string.
struct s_StringOut
{
  // RapidJSON's Writer needs an output stream with Ch, Put and Flush; Flush has nothing to do
  // because each character goes straight into the target string.
  typedef char Ch;
  explicit s_StringOut(std::string& target) : out(target) {}
  void Put(char c) { out.push_back(c); }
  void Flush() {}
  std::string& out;
};

using t_Writer = rapidjson::Writer<s_StringOut>;

// The value is passed with its length, so a name holding a NUL character is written whole.
void WriteString(t_Writer& writer, const char* key, const std::string& value)
{
  writer.Key(key);
  writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// The first member of that name, or null.
const t_Json* Member(const t_Json& object, const char* name)
{
  t_Json::ConstMemberIterator it = object.FindMember(name);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

// On a missing member or a non-string value `out` is left untouched, which lets callers keep
// defaults or earlier values.
bool GetString(const t_Json& object, const char* name, std::string& out)
{
  const t_Json* value = Member(object, name);
  if (!value || !value->IsString())
    return false;
  out.assign(value->GetString(), value->GetStringLength());
  return true;
}

// A missing member or one of another type leaves `target` as it was.
void ReadBool(const t_Json& object, const char* name, bool& target)
{
  const t_Json* value = Member(object, name);
  if (value && value->IsBool())
    target = value->GetBool();
}

// IsInt64 rejects fractions and integers beyond the signed 64-bit range, so those leave `target`
// unchanged.
void ReadInt64(const t_Json& object, const char* name, long long& target)
{
  const t_Json* value = Member(object, name);
  if (value && value->IsInt64())
    target = value->GetInt64();
}
}  // namespace

void c_WzSchemaJson::Write(const c_WzDbClassDefinition& def, std::string& out)
{
  out.clear();
  // Reserves a rough size only, e.g. 64 + 96 * 3 = 352 bytes for three columns; longer output
  // still grows the string.
  out.reserve(64 + 96 * static_cast<size_t>(def.m_Properties.GetCount()));
  s_StringOut stream(out);
  t_Writer writer(stream);

  writer.StartObject();
  WriteString(writer, "name", def.m_Name);
  WriteString(writer, "defgeom", def.m_DefGeomName);
  // Stamps of 0 (unset) or below are left out, so the reader keeps whatever its target already
  // holds.
  if (def.m_DataEpochTime > 0)
  {
    writer.Key("data_etime");
    writer.Int64(def.m_DataEpochTime);
  }
  // "ver_etime" is written only together with "ver"; with a version of 0 it is dropped even when
  // set.
  if (def.m_Version > 0)
  {
    writer.Key("ver");
    writer.Int64(def.m_Version);
    writer.Key("ver_etime");
    writer.Int64(def.m_VersionEpochTime);
  }
  // An empty code page is omitted; the reader clears the code page when "cp" is absent, so the
  // round trip holds.
  if (!def.m_CodePage.empty())
    WriteString(writer, "cp", def.m_CodePage);

  writer.Key("columns");
  writer.StartArray();
  for (int i = 0; i < def.m_Properties.GetCount(); ++i)
  {
    const c_WzDbProperty* p = def.m_Properties.Get(i);
    writer.StartObject();
    WriteString(writer, "name", p->m_Name);
    writer.Key("vt");
    writer.String(c_WzDbValue::GetValueTypeString(p->m_Type));
    writer.Key("pk");
    writer.Bool(p->m_PrimaryKey);
    writer.Key("ro");
    writer.Bool(p->m_ReadOnly);
    writer.Key("null");
    writer.Bool(p->m_Nullable);
    if (p->IsGeomValue())
    {
      const c_WzSrsDesc& srs = p->m_Srs;
      writer.Key("isz");
      writer.Bool(p->m_Z);
      writer.Key("ism");
      writer.Bool(p->m_M);
      writer.Key("geomtypes");
      writer.Int(p->m_GeomTypes);
      // A not-set SRID writes no key; e_SridNone is written as 0, which reads back as an SRID of 0
      // with e_SridSet.
      if (srs.m_Status != c_WzSrsDesc::e_SridNotSet)
      {
        writer.Key("srs_id");
        writer.Int(srs.m_Status == c_WzSrsDesc::e_SridNone ? 0 : srs.m_Srid);
      }
      if (!srs.m_AuthId.empty())
        WriteString(writer, "srs_authid", srs.m_AuthId);
      if (!srs.m_AuthName.empty())
        WriteString(writer, "srs_authname", srs.m_AuthName);
      if (!srs.m_Description.empty())
        WriteString(writer, "srs_desc", srs.m_Description);
      if (!srs.m_Proj4.empty())
        WriteString(writer, "srs_proj4", srs.m_Proj4);
    }
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
}

namespace
{
// The type a column object's "vt" names; false rejects the column.
bool ReadColumnType(const t_Json& column, c_WzDbValue::e_WzDbValueType& type)
{
  std::string text;
  // "vt" is required and must name a type; a name with a NUL inside names none.
  if (!GetString(column, "vt", text) || text.find('\0') != std::string::npos)
    return false;
  type = c_WzDbValue::GetValueTypeFromString(text.c_str());
  return type != c_WzDbValue::e_Null;
}
}  // namespace

bool c_WzSchemaJson::Read(c_WzDbClassDefinition& def, const char* text)
{
  if (!text)
    return false;
  rapidjson::Document doc;
  // Iterative parsing: deep nesting costs heap, not stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(text);
  // The definition is changed only after this check, so a failed parse or a non-object root leaves
  // it as it was.
  if (doc.HasParseError() || !doc.IsObject())
    return false;

  std::string s;
  // A missing name keeps the current one, while a missing "cp" below clears the code page.
  if (GetString(doc, "name", s))
    def.m_Name = s;
  if (GetString(doc, "cp", s))
    def.m_CodePage = s;
  else
    def.m_CodePage.clear();
  ReadInt64(doc, "data_etime", def.m_DataEpochTime);
  ReadInt64(doc, "ver", def.m_Version);
  ReadInt64(doc, "ver_etime", def.m_VersionEpochTime);

  const t_Json* columns = Member(doc, "columns");
  if (columns && columns->IsArray())
  {
    for (const t_Json& column : columns->GetArray())
    {
      // The unique_ptr frees the property when the column is skipped by the continue below.
      std::unique_ptr<c_WzDbProperty> p(new c_WzDbProperty);
      c_WzDbValue::e_WzDbValueType type = c_WzDbValue::e_Null;
      if (!column.IsObject() || !ReadColumnType(column, type))
        continue;
      p->m_Type = type;  // stored directly: a geometry keeps the kinds 7
      if (GetString(column, "name", s))
        p->m_Name = s;
      // Absent or non-bool flags keep the defaults of a new property.
      ReadBool(column, "pk", p->m_PrimaryKey);
      ReadBool(column, "ro", p->m_ReadOnly);
      ReadBool(column, "null", p->m_Nullable);
      if (type == c_WzDbValue::e_Geometry)
      {
        ReadBool(column, "isz", p->m_Z);
        ReadBool(column, "ism", p->m_M);
        const t_Json* kinds = Member(column, "geomtypes");
        // A value beyond 32 bits, or one that is not an integer, leaves the default geometry
        // kinds.
        if (kinds && kinds->IsInt())
          p->m_GeomTypes = kinds->GetInt();
        c_WzSrsDesc& srs = p->m_Srs;
        if (const t_Json* srid = Member(column, "srs_id"))
        {
          // A 32-bit integer states the SRID; anything else (null, a text, a
          // fraction, a number beyond 32 bits) states that there is none.
          srs.m_Status = srid->IsInt() ? c_WzSrsDesc::e_SridSet : c_WzSrsDesc::e_SridNone;
          srs.m_Srid = srid->IsInt() ? srid->GetInt() : 0;
        }
        // Absent texts keep the new property's empty defaults.
        GetString(column, "srs_authid", srs.m_AuthId);
        GetString(column, "srs_authname", srs.m_AuthName);
        GetString(column, "srs_desc", srs.m_Description);
        GetString(column, "srs_proj4", srs.m_Proj4);
      }
      // Columns are appended after any already held; AddPropDefintion also puts a primary-key
      // column at the end of the identity list.
      def.AddPropDefintion(p.release(), false);
    }
  }

  // Set after the columns are added, through the setter so the lookup cache is reset; a missing
  // "defgeom" keeps the old name.
  if (GetString(doc, "defgeom", s))
    def.SetDefaultGeometryPropertyName(s);
  // True even when "columns" is missing or not an array, or when every column was dropped.
  return true;
}

void c_WzDbClassDefinition::WriteAsJson(std::string& out) const
{
  c_WzSchemaJson::Write(*this, out);
}

bool c_WzDbClassDefinition::ReadFromJson(const char* text)
{
  return c_WzSchemaJson::Read(*this, text);
}
