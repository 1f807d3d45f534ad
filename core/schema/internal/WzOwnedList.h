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

// Deletes every element and empties the list.
template <class T>
void DeleteAll(std::vector<T*>& list)
{
  for (T* element : list)
    delete element;
  list.clear();
}

// A new copy of every element of `from`, in order. When a copy throws, the
// copies made so far are deleted and the exception passes on.
template <class T>
std::vector<T*> Copies(const std::vector<T*>& from)
{
  std::vector<T*> copies;
  copies.reserve(from.size());
  try
  {
    for (const T* element : from)
      copies.push_back(new T(*element));
  }
  catch (...)
  {
    DeleteAll(copies);
    throw;
  }
  return copies;
}

// Appends a new copy of every element of `from` to `to`; `from` may be `to`
// itself (each element is then copied once). When a copy throws, `to` keeps
// its elements.
template <class T>
void AppendCopies(std::vector<T*>& to, const std::vector<T*>& from)
{
  to.reserve(to.size() + from.size());  // the insert below cannot throw then
  const std::vector<T*> copies = Copies(from);
  to.insert(to.end(), copies.begin(), copies.end());
}

// Makes `to` hold copies of the elements of `from` (nothing for itself).
// When a copy throws, `to` keeps its elements.
template <class T>
void AssignCopies(std::vector<T*>& to, const std::vector<T*>& from)
{
  if (&to == &from)
    return;
  std::vector<T*> copies = Copies(from);
  DeleteAll(to);
  to.swap(copies);
}
}  // namespace wzdb_schema
