// The owning pointer lists of the schema objects: bounds-tested access, deep
// copies and deletion of the elements.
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

// Appends a new copy of every element of `from` to `to`; `from` may be `to`
// itself (each element is then copied once).
template <class T>
void AppendCopies(std::vector<T*>& to, const std::vector<T*>& from)
{
  const size_t count = from.size();
  to.reserve(to.size() + count);  // no reallocation below, so from[i] stays valid
  for (size_t i = 0; i < count; ++i)
    to.push_back(new T(*from[i]));
}

// Deletes every element and empties the list.
template <class T>
void DeleteAll(std::vector<T*>& list)
{
  for (T* element : list)
    delete element;
  list.clear();
}

// Makes `to` hold copies of the elements of `from` (nothing for itself).
template <class T>
void AssignCopies(std::vector<T*>& to, const std::vector<T*>& from)
{
  if (&to == &from)
    return;
  DeleteAll(to);
  AppendCopies(to, from);
}
}  // namespace wzdb_schema
