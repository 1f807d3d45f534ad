// c_Fgf: reading WKT text.
#include "c_Fgf.h"

#include "internal/WktReader.h"

#include <climits>
#include <string>

namespace
{
// Scratch output of the reader, kept per thread so that parsing many texts
// does not allocate each time; released when it grew large.
constexpr size_t kKeepScratch = size_t(1) << 20;
thread_local std::string t_Scratch;
}  // namespace

bool c_Fgf::ParseFromWkt(const char* text)
{
  std::string& fgf = t_Scratch;
  fgf.clear();
  bool ok = text && WzWkt::ReadFgf(text, fgf) && fgf.size() <= INT_MAX;
  if (ok)
    SetFgf(fgf.data(), static_cast<int>(fgf.size()));
  else
  {
    m_Buff.clear();
    SetNull();
  }
  if (fgf.capacity() > kKeepScratch)
    std::string().swap(fgf);
  return ok;
}
