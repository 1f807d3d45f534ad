// c_WzTableColumnVector: the columns of a remote table in table order. It
// owns its columns; Get and Find return borrowed pointers that live as long
// as the vector holds them.
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_TvkTableColumn.h>

#include <vector>

namespace tvkapi
{
class TVKAPI_API c_WzTableColumnVector
{
public:
  c_WzTableColumnVector();
  // Deep copies.
  c_WzTableColumnVector(const c_WzTableColumnVector& other);
  c_WzTableColumnVector& operator=(const c_WzTableColumnVector& other);
  ~c_WzTableColumnVector();

  int GetCount() const { return static_cast<int>(m_Columns.size()); }
  // The column at `index`; an index outside the list throws std::out_of_range.
  c_TvkTableColumn* Get(int index) const;
  // The first column whose name equals `name` exactly; null when none (and
  // for a null name).
  c_TvkTableColumn* Find(const char* name) const;
  // Index of the first column named `name` exactly; -1 when none.
  int FindIndex(const char* name) const;

  // Takes ownership of `column` and appends it.
  void Add(c_TvkTableColumn* column);
  // Deletes every column.
  void Clear();

private:
  std::vector<c_TvkTableColumn*> m_Columns;
};
}  // namespace tvkapi
