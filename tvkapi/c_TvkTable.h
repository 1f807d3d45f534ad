// c_TvkTable: the description of one remote table as the server sends it.
// Its parts are read (and set) as members. Epoch times are milliseconds
// since 1970-01-01 UTC; 0 when the server did not send one.
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_WzTableColumnVector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvkapi
{
class TVKAPI_API c_TvkTable
{
public:
  c_TvkTable();
  c_TvkTable(const c_TvkTable& other);
  c_TvkTable& operator=(const c_TvkTable& other);
  ~c_TvkTable();

  // True when `name` is one of the identity columns (exact comparison).
  bool IsIdentityColumn(const char* name) const;

  std::string m_Name;
  c_WzTableColumnVector m_Columns;            // in table order
  std::vector<std::string> m_IdentityColumns;  // the key columns, in key order
  std::string m_DefaultGeometryColumn;        // empty when none
  int64_t m_DataEpochTime;                    // last change of the rows
  int64_t m_Version;                          // raised by every write
  int64_t m_VersionEpochTime;                 // when the version was raised
};
}  // namespace tvkapi
