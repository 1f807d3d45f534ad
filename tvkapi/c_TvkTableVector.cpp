/*
 * Owns raw table pointers: access is bounds-checked, Remove hands ownership back, and Clear or
 * destruction deletes the rest.
 */
#include "c_TvkTableVector.h"

#include <memory>
#include <stdexcept>

namespace tvkapi
{
c_TvkTableVector::c_TvkTableVector() = default;

c_TvkTableVector::~c_TvkTableVector()
{
  Clear();
}

c_TvkTable* c_TvkTableVector::Get(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_Tables.size())
    throw std::out_of_range("table index out of range");
  return m_Tables[static_cast<size_t>(index)];
}

c_TvkTable* c_TvkTableVector::Remove(int index)
{
  c_TvkTable* table = Get(index);
  m_Tables.erase(m_Tables.begin() + index);
  return table;
}

void c_TvkTableVector::Add(c_TvkTable* table)
{
  // Held by unique_ptr while push_back may throw, so a failed append deletes the table rather than
  // leaking it.
  std::unique_ptr<c_TvkTable> owned(table);
  m_Tables.push_back(table);
  owned.release();
}

void c_TvkTableVector::Clear()
{
  for (c_TvkTable* table : m_Tables)
    delete table;
  m_Tables.clear();
}
}  // namespace tvkapi
