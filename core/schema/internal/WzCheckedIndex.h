// Bounds-tested access to the owning pointer lists of the schema objects.
#pragma once

#include <stdexcept>
#include <vector>

namespace wzdb_schema
{
// The element at `index`; an index outside the list throws std::out_of_range.
template <class T>
T* CheckedAt(const std::vector<T*>& list, int index)
{
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    throw std::out_of_range("invalid vector<T> subscript");
  return list[static_cast<size_t>(index)];
}
}  // namespace wzdb_schema
