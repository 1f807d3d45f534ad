// c_TvkTableVector: the table descriptions a request returned. It owns the
// descriptions it holds and deletes those still in it when destroyed;
// Remove hands one back to the caller.
#pragma once

#include <tvkapi/TvkExport.h>
#include <tvkapi/c_TvkTable.h>

#include <vector>

namespace tvkapi
{
class TVKAPI_API c_TvkTableVector
{
public:
  c_TvkTableVector();
  c_TvkTableVector(const c_TvkTableVector&) = delete;
  c_TvkTableVector& operator=(const c_TvkTableVector&) = delete;
  ~c_TvkTableVector();

  int GetCount() const { return static_cast<int>(m_Tables.size()); }
  // Borrowed; an index outside the list throws std::out_of_range.
  c_TvkTable* Get(int index) const;
  // Takes the description at `index` out of the vector; the caller owns and
  // deletes it. An index outside the list throws std::out_of_range.
  c_TvkTable* Remove(int index);
  // Takes ownership of `table` and appends it.
  void Add(c_TvkTable* table);
  // Deletes every description still held.
  void Clear();

private:
  std::vector<c_TvkTable*> m_Tables;
};
}  // namespace tvkapi
