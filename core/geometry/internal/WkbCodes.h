// Decoding of WKB and EWKB type codes, and the output sink of the two-pass
// FGF/WKB converters.
#pragma once

#include "FgfLayout.h"

namespace WzWkbCodes
{
constexpr uint32_t kEwkbZ = 0x80000000u;
constexpr uint32_t kEwkbM = 0x40000000u;
constexpr uint32_t kEwkbSrid = 0x20000000u;
constexpr uint32_t kEwkbFlags = kEwkbZ | kEwkbM | kEwkbSrid;

struct s_Type
{
  int kind;       // 1 to 7
  int dim;        // 0 to 3
  bool hasSrid;   // a 4-byte SRID follows the type code
};

// A code this library reads: an ISO code (kind 1 to 7 plus 0, 1000, 2000 or
// 3000) or an EWKB code (kind 1 to 7 with any of the Z, M and SRID flags).
// Anything else, including ISO ranges mixed with flags, is refused.
inline bool Decode(uint32_t code, s_Type& out)
{
  uint32_t flags = code & kEwkbFlags;
  uint32_t rest = code & ~kEwkbFlags;
  if (flags)
  {
    if (rest < 1 || rest > 7)
      return false;
    out = s_Type{static_cast<int>(rest), ((flags & kEwkbZ) ? 1 : 0) | ((flags & kEwkbM) ? 2 : 0),
                 (flags & kEwkbSrid) != 0};
    return true;
  }
  uint32_t kind = rest % 1000, range = rest / 1000;
  if (kind < 1 || kind > 7 || range > 3)
    return false;
  out = s_Type{static_cast<int>(kind), static_cast<int>(range), false};
  return true;
}

// Where a converter writes: nothing while measuring (`at` null), the bytes
// themselves on the second pass. `size` counts either way.
struct c_Sink
{
  char* at = nullptr;
  size_t size = 0;

  void Put(const void* bytes, size_t n)
  {
    if (at)
    {
      std::memcpy(at, bytes, n);
      at += n;
    }
    size += n;
  }
  void Put32(uint32_t v) { Put(&v, 4); }
  void Put8(uint8_t v) { Put(&v, 1); }
};
}  // namespace WzWkbCodes
