// Helpers of the client's tests against the real server: the rows of a
// reader as comparable texts, batch and feature texts with escaped values,
// and a table with a column of every kind.
#pragma once

#include <tvkapi/c_HttpWzApplication.h>
#include <tvkapi/c_HttpWzTable.h>
#include <tvkapi/c_TvkTable.h>
#include <tvkapi/c_TvkTableReader.h>
#include <tvkapi/c_TvkTableVector.h>
#include <tvkapi/c_WzException.h>
#include <tvkapi/c_WzUrlBuilder.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvktest
{
using namespace tvkapi;

// The code of the c_WzException `call` throws; 0 when it returns.
template <typename F>
int CodeOf(F&& call, std::string* message = nullptr)
{
  try
  {
    call();
  }
  catch (const c_WzException& e)
  {
    if (message)
      *message = e.GetMessage();
    return e.GetCode();
  }
  return 0;
}

inline std::string Hex(const unsigned char* bytes, size_t length)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < length; ++i)
  {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// A value of the current row as text: "<null>", decimal numbers (doubles
// shortest), texts as they are, blobs and geometries in hexadecimal,
// date-times "y-m-d h:m:s".
inline std::string ValueText(const c_TvkTableReader& r, int i)
{
  if (r.IsNull(i))
    return "<null>";
  char buffer[64];
  switch (r.GetColumnType(i))
  {
    case c_TvkTableColumn::e_TvkInt64:
      return std::to_string(r.GetInt64(i));
    case c_TvkTableColumn::e_TvkDouble:
    {
      auto res = std::to_chars(buffer, buffer + sizeof buffer, r.GetDouble(i));
      return std::string(buffer, res.ptr);
    }
    case c_TvkTableColumn::e_TvkStringU8:
    case c_TvkTableColumn::e_TvkStringU16:
    {
      unsigned int length = 0;
      const char* text = r.GetStringU8(i, length);
      return std::string(text, length);
    }
    case c_TvkTableColumn::e_TvkBlob:
    {
      unsigned int length = 0;
      const unsigned char* bytes = r.GetBlob(i, length);
      return Hex(bytes, length);
    }
    case c_TvkTableColumn::e_TvkGeometry:
    {
      int length = 0;
      const char* bytes = r.GetGeometryFgf(i, length);
      return Hex(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
    }
    case c_TvkTableColumn::e_TvkDateTime:
    {
      const s_TvkDateTime* t = r.GetDateTime(i);
      std::snprintf(buffer, sizeof buffer, "%d-%d-%d %d:%d:%g", t->m_Year, t->m_Month, t->m_Day,
                    t->m_Hour, t->m_Minute, static_cast<double>(t->m_Seconds));
      return buffer;
    }
    default:
      return "<?>";
  }
}

using t_Rows = std::vector<std::vector<std::string>>;

// Every row of the reader, each value as ValueText; the reader is read to
// its end.
inline t_Rows ReadRows(c_TvkTableReader& reader)
{
  t_Rows rows;
  while (reader.ReadNext())
  {
    std::vector<std::string> row;
    for (int i = 0; i < reader.GetColumnCount(); ++i)
      row.push_back(ValueText(reader, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

// One column of the rows.
inline std::vector<std::string> Column(const t_Rows& rows, size_t index)
{
  std::vector<std::string> out;
  for (const auto& row : rows)
    out.push_back(row.at(index));
  return out;
}

// Escapes a value for XML text.
inline std::string Xml(const std::string& text)
{
  std::string out;
  for (char c : text)
  {
    switch (c)
    {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A batch text; a missing value is null. Names and values are escaped.
inline std::string Batch(const std::vector<std::string>& names,
                         const std::vector<std::vector<std::optional<std::string>>>& rows)
{
  std::string out = "<fbatch><fp>";
  for (const auto& name : names)
    out += "<n>" + Xml(name) + "</n>";
  out += "</fp><fvalues>";
  for (const auto& row : rows)
  {
    out += "<fv>";
    for (const auto& value : row)
      out += value ? "<v>" + Xml(*value) + "</v>" : std::string("<v n=\"1\" />");
    out += "</fv>";
  }
  return out + "</fvalues></fbatch>";
}

// A feature text; a missing value is null.
inline std::string Feature(const std::vector<std::pair<std::string, std::optional<std::string>>>& values)
{
  std::string out = "<Feature>";
  for (const auto& [name, value] : values)
  {
    out += "<Property><Name>" + Xml(name) + "</Name>";
    if (value)
      out += "<Value>" + Xml(*value) + "</Value>";
    out += "</Property>";
  }
  return out + "</Feature>";
}

inline c_TvkTableColumn* Column(const char* name, c_TvkTableColumn::e_TvkValueType type)
{
  return new c_TvkTableColumn(name, type);
}

// A table with an auto-generated key FID and a column of every kind:
// FID, NAME (UTF-8), WIDE (UTF-16), VALUE (double), COUNT (int64), DATA
// (blob), WHEN (date-time), GEOMETRY (any kind, the default geometry).
inline c_TvkTable ItemsDefinition(const std::string& name)
{
  c_TvkTable t;
  t.m_Name = name;
  c_TvkTableColumn* fid = Column("FID", c_TvkTableColumn::e_TvkInt64);
  fid->m_AutoGenerated = true;
  fid->m_ReadOnly = true;
  fid->m_Nullable = false;
  t.m_Columns.Add(fid);
  t.m_Columns.Add(Column("NAME", c_TvkTableColumn::e_TvkStringU8));
  t.m_Columns.Add(Column("WIDE", c_TvkTableColumn::e_TvkStringU16));
  t.m_Columns.Add(Column("VALUE", c_TvkTableColumn::e_TvkDouble));
  t.m_Columns.Add(Column("COUNT", c_TvkTableColumn::e_TvkInt64));
  t.m_Columns.Add(Column("DATA", c_TvkTableColumn::e_TvkBlob));
  t.m_Columns.Add(Column("WHEN", c_TvkTableColumn::e_TvkDateTime));
  c_TvkTableColumn* geom = Column("GEOMETRY", c_TvkTableColumn::e_TvkGeometry);
  geom->SetGeomTypes(7);
  t.m_Columns.Add(geom);
  t.m_IdentityColumns = {"FID"};
  t.m_DefaultGeometryColumn = "GEOMETRY";
  return t;
}
}  // namespace tvktest
