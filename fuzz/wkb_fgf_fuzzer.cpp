// Fuzzes WKB/EWKB to FGF: the bounded reader must never read past its input;
// what it accepts must be valid FGF that survives FGF -> WKB -> FGF unchanged.
#include <wzdb/exchange/c_WzMemBuff.h>
#include <wzdb/geometry/c_Fgf.h>
#include <wzdb/geometry/c_FgfRead.h>
#include <wzdb/geometry/c_Wkb.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20))
    return 0;
  c_Fgf fgf;
  if (!fgf.SetFromWkb(data, static_cast<int>(size)))
    return 0;
  if (!c_FgfRead::IsValid(fgf.GetFgf_data(), fgf.GetFgf_count()))
    __builtin_trap();
  for (auto write : {&c_FgfRead::GetWkb, &c_FgfRead::GetEwkb, &c_FgfRead::GetEwkb2D})
  {
    c_Wkb wkb;
    if (!write(fgf.GetFgf_data(), fgf.GetFgf_count(), &wkb))
      __builtin_trap();
    c_Fgf back;
    if (!back.SetFromWkb(wkb.GetWkb_data(), wkb.GetWkb_count()))
      __builtin_trap();
    if (write != &c_FgfRead::GetEwkb2D && !(back == fgf))
      __builtin_trap();
  }
  // The pointer-only reader agrees on WKB the library wrote itself.
  c_Wkb own;
  c_FgfRead::GetWkb(fgf.GetFgf_data(), fgf.GetFgf_count(), &own);
  c_WzMemBuff out;
  unsigned char* end = c_Wkb::AppendAsFgf(out, const_cast<unsigned char*>(own.GetWkb_data()));
  if (!end || end != own.GetWkb_data() + own.GetWkb_count())
    __builtin_trap();
  return 0;
}
