// Byte-level helpers shared by the FGF and WKB code: unaligned little-endian
// loads and stores, ordinate counts, a bounded read cursor and buffer growth.
#pragma once

#include <wzdb/exchange/c_WzMemBuff.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "FGF and WKB are read and written in the host's byte order");

namespace WzGeomBytes
{
// Collections nested deeper than this are refused, so that hostile input
// cannot exhaust the stack of the recursive walkers.
constexpr int kMaxNesting = 64;

// The number of bytes that means "no bound": the pointer-only forms walk
// bytes the library built itself.
constexpr size_t kUnbounded = SIZE_MAX;

inline int32_t Load32(const void* p)
{
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint32_t LoadU32(const void* p)
{
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline double LoadD(const void* p)
{
  double v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store32(void* p, int32_t v) { std::memcpy(p, &v, 4); }
inline void StoreD(void* p, double v) { std::memcpy(p, &v, 8); }

// Ordinates per position: 2 for XY (0), 4 for XYZM (3), 3 for anything else.
inline int Ordinates(int32_t dim) { return dim == 0 ? 2 : (dim == 3 ? 4 : 3); }
inline bool IsKnownDim(int32_t dim) { return dim >= 0 && dim <= 3; }

// A read position with the number of bytes left behind it. Every Take checks
// the bound first, so a walk never leaves the bytes it was given.
struct c_Cursor
{
  const char* p;
  size_t left;

  bool Has(size_t n) const { return n <= left; }
  // The address of the next n bytes, stepping over them; null when fewer
  // are left.
  const char* Take(size_t n)
  {
    if (n > left)
      return nullptr;
    const char* at = p;
    p += n;
    left -= n;
    return at;
  }
  bool Read32(int32_t& v)
  {
    const char* at = Take(4);
    if (!at)
      return false;
    v = Load32(at);
    return true;
  }
  // A count: non-negative and, with `minItemSize` bytes per item at least,
  // able to fit in what is left.
  bool ReadCount(int32_t& n, size_t minItemSize)
  {
    if (!Read32(n) || n < 0)
      return false;
    return minItemSize == 0 || static_cast<size_t>(n) <= left / minItemSize;
  }
};

// Writes four zero bytes at the start of the block (type 0: the null
// geometry) without changing the used length.
inline void ZeroHead(c_WzMemBuff& buff)
{
  if (buff.GetData() && buff.GetCapacity() >= 4)
    Store32(buff.GetData(), 0);
}

// Makes room for `extra` more bytes at the end of `buff` and extends the used
// length over them; returns where they start, or null when growing failed.
inline char* Extend(c_WzMemBuff& buff, size_t extra)
{
  unsigned int used = buff.GetDataSize();
  if (extra > UINT_MAX - used)
    return nullptr;
  buff.MakeRoom(static_cast<unsigned int>(extra));
  if (!buff.GetData() || buff.GetCapacity() < used + extra)
    return nullptr;
  return buff.SetSize(used + static_cast<unsigned int>(extra)) + used;
}
}  // namespace WzGeomBytes
