/*
 * Owns heap columns through raw pointers and deep-copies them on copy and assignment. It looks
 * columns up by index with a bounds check, or by exact name with a linear strcmp scan.
 */
#include "c_WzTableColumnVector.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace tvkapi
{
c_WzTableColumnVector::c_WzTableColumnVector() = default;

c_WzTableColumnVector::c_WzTableColumnVector(const c_WzTableColumnVector& other)
{
  *this = other;
}

c_WzTableColumnVector& c_WzTableColumnVector::operator=(const c_WzTableColumnVector& other)
{
  if (this == &other)
    return *this;
  // All copies are made into a separate list first; if one throws, those made so far are deleted
  // and the old columns stay untouched.
  std::vector<c_TvkTableColumn*> copies;
  copies.reserve(other.m_Columns.size());
  try
  {
    for (const c_TvkTableColumn* column : other.m_Columns)
      copies.push_back(new c_TvkTableColumn(*column));
  }
  catch (...)
  {
    for (c_TvkTableColumn* column : copies)
      delete column;
    throw;
  }
  // Only after every copy has succeeded are the old columns deleted and the new list swapped in.
  Clear();
  m_Columns.swap(copies);
  return *this;
}

c_WzTableColumnVector::~c_WzTableColumnVector()
{
  Clear();
}

c_TvkTableColumn* c_WzTableColumnVector::Get(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_Columns.size())
    throw std::out_of_range("column index out of range");
  return m_Columns[static_cast<size_t>(index)];
}

int c_WzTableColumnVector::FindIndex(const char* name) const
{
  if (name == nullptr)
    return -1;
  for (size_t i = 0; i < m_Columns.size(); ++i)
    if (std::strcmp(m_Columns[i]->GetName(), name) == 0)
      return static_cast<int>(i);
  return -1;
}

c_TvkTableColumn* c_WzTableColumnVector::Find(const char* name) const
{
  const int index = FindIndex(name);
  return index < 0 ? nullptr : m_Columns[static_cast<size_t>(index)];
}

void c_WzTableColumnVector::Add(c_TvkTableColumn* column)
{
  // The unique_ptr deletes the column if push_back throws, so Add never leaks what it was handed.
  std::unique_ptr<c_TvkTableColumn> owned(column);
  m_Columns.push_back(column);
  owned.release();
}

void c_WzTableColumnVector::Clear()
{
  for (c_TvkTableColumn* column : m_Columns)
    delete column;
  m_Columns.clear();
}
}  // namespace tvkapi
