// c_TvkInSelectDesc: a sub-select that restricts a query to the rows whose
// column value is among the values of another table's column:
//   m_Column IN (SELECT m_TableColumn FROM m_Table WHERE m_FilterSql
//                [AND m_GeomColumn meets m_Envelope])
// Filled member by member; a query sends it only when IsDef() is true.
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_TvkEnvelope.h>

#include <string>

namespace tvkapi
{
class TVKAPI_API c_TvkInSelectDesc
{
public:
  c_TvkInSelectDesc();
  c_TvkInSelectDesc(const c_TvkInSelectDesc& other);
  c_TvkInSelectDesc& operator=(const c_TvkInSelectDesc& other);
  ~c_TvkInSelectDesc();

  // A sub-select is described: its table is named.
  bool IsDef() const { return !m_Table.empty(); }

  std::string m_Column;       // column of the queried table
  std::string m_Table;        // table of the sub-select
  std::string m_TableColumn;  // its column whose values are matched
  std::string m_FilterSql;    // its filter text (may be empty)
  std::string m_GeomColumn;   // its geometry column for m_Envelope
  c_TvkEnvelope m_Envelope;   // its spatial restriction, when set
  std::string m_OrderBy;      // its order (may be empty)
  std::string m_ColumnList;   // its column list (may be empty)
};
}  // namespace tvkapi
