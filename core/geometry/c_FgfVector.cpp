// Owning list of FGF geometries.
#include "c_FgfVector.h"

#include <wzdb/geometry/c_Fgf.h>

#include <stdexcept>

c_FgfVector::~c_FgfVector()
{
  Clear();
}

c_Fgf* c_FgfVector::Get(int index) const
{
  // A negative index becomes the count, so at() throws std::out_of_range for it as for any index
  // past the end.
  return m_Items.at(static_cast<size_t>(index < 0 ? m_Items.size() : index));
}

void c_FgfVector::Add(c_Fgf* fgf)
{
  if (fgf)
    m_Items.push_back(fgf);
}

void c_FgfVector::Insert(int index, c_Fgf* fgf)
{
  if (!fgf)
    return;
  if (index < 0 || static_cast<size_t>(index) > m_Items.size())
    throw std::out_of_range("c_FgfVector::Insert");
  m_Items.insert(m_Items.begin() + index, fgf);
}

c_Fgf* c_FgfVector::Remove(int index)
{
  c_Fgf* fgf = Get(index);
  // Get has already thrown for a bad index, so erase only sees valid positions.
  m_Items.erase(m_Items.begin() + index);
  return fgf;
}

void c_FgfVector::Clear()
{
  // The list owns its elements, so each is deleted before the pointers are dropped.
  for (c_Fgf* fgf : m_Items)
    delete fgf;
  m_Items.clear();
}
