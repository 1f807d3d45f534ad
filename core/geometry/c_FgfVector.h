// c_FgfVector: an owning list of c_Fgf pointers, filled by the splitting
// operations of c_Fgf.
#pragma once

#include <wzdb/platform/WzExport.h>

#include <cstddef>
#include <vector>

class c_Fgf;

class WZDB_API c_FgfVector
{
public:
  c_FgfVector() = default;
  c_FgfVector(const c_FgfVector&) = delete;
  c_FgfVector& operator=(const c_FgfVector&) = delete;
  // Deletes every element.
  ~c_FgfVector();

  int GetCount() const { return static_cast<int>(m_Items.size()); }
  // Borrowed element; std::out_of_range for a bad index.
  c_Fgf* Get(int index) const;
  // Takes ownership (a null pointer is ignored).
  void Add(c_Fgf* fgf);
  // Takes ownership of `fgf` at `index` (0 .. count), moving later ones up;
  // std::out_of_range (ownership stays with the caller) for a bad index.
  void Insert(int index, c_Fgf* fgf);
  // Hands the element back to the caller, who then deletes it.
  c_Fgf* Remove(int index);
  // Deletes every element.
  void Clear();

private:
  std::vector<c_Fgf*> m_Items;
};
