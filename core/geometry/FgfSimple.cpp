// Simple-geometry and held-line resolution.
#include "internal/FgfSimple.h"

#include "internal/FgfWalk.h"

namespace WzFgfSimple
{
using namespace WzGeomBytes;

namespace
{
// Takes the cursor by value so the caller's position is untouched. It returns 1 when one point,
// line, single-ring polygon or multipoint sharing one dim can be described by `out`, and -1
// otherwise.
int ResolveSingle(c_Cursor c, s_Simple& out)
{
  // Validating on a copy lets the reads below skip their bounds checks.
  c_Cursor whole = c;
  if (!WzFgfWalk::Skip(whole))
    return -1;
  // The walk above checked every field read below.
  int32_t type = 0, n = 0;
  c.Read32(type);
  if (type == 4)
  {
    c.Read32(n);
    out.kind = 4;
    out.count = n;
    // An empty multipoint leaves dim, size and `at` at their reset values.
    if (n == 0)
      return 1;
    // Members are complete points; a stride exists when they share a dim.
    out.dim = Load32(c.p + 4);
    out.size = 8u * Ordinates(out.dim);
    out.stride = 8 + out.size;
    out.at = c.p + 8;
    for (int32_t i = 1; i < n; ++i)
      if (Load32(c.p + i * out.stride + 4) != out.dim)
        return -1;
    return 1;
  }
  if (type < 1 || type > 3)
    return -1;
  c.Read32(out.dim);
  out.kind = type;
  out.size = 8u * Ordinates(out.dim);
  out.stride = out.size;
  if (type == 1)
  {
    out.count = 1;
    out.at = c.p;
    return 1;
  }
  if (type == 3)
  {
    int32_t rings = 0;
    c.Read32(rings);
    // Only a polygon with exactly one ring resolves; its ring count precedes the position count.
    if (rings != 1)
      return -1;
  }
  c.Read32(out.count);
  out.at = c.p;
  return 1;
}
}  // namespace

// Returns 0 for null or short input, a leading 0 field, or an empty collection. A collection of
// exactly one member resolves that member, and more members give -1.
int Resolve(const char* fgf, size_t len, s_Simple& out)
{
  out = s_Simple();
  if (!fgf || len < 4 || Load32(fgf) == 0)
    return 0;
  c_Cursor c{fgf, len};
  if (Load32(fgf) != 7)
    return ResolveSingle(c, out);
  int32_t n;
  if (len < 8 || (n = Load32(fgf + 4)) < 0)
    return -1;
  if (n == 0)
    return 0;
  if (n > 1)
    return -1;
  return ResolveSingle(c_Cursor{fgf + 8, len - 8}, out);
}

// Accepts a bare line, or, when allowed, a collection of exactly one line. `geom` points at the
// line header and `at` at its first position, 12 bytes in.
bool ResolveLine(const char* fgf, size_t len, s_Line& out, bool allowCollection)
{
  out = s_Line();
  if (!fgf || len < 4)
    return false;
  c_Cursor c{fgf, len};
  if (Load32(fgf) == 7)
  {
    if (!allowCollection || len < 8 || Load32(fgf + 4) != 1)
      return false;
    c = c_Cursor{fgf + 8, len - 8};
  }
  c_Cursor whole = c;
  if (WzFgfWalk::PeekType(c) != 2 || !WzFgfWalk::Skip(whole))
    return false;
  out.geom = c.p;
  out.dim = Load32(c.p + 4);
  out.count = Load32(c.p + 8);
  out.at = c.p + 12;
  out.size = 8u * Ordinates(out.dim);
  return true;
}
}  // namespace WzFgfSimple

#include <wzdb/geometry/c_Fgf.h>

namespace WzFgfSimple
{
// Bit 1 of dim adds Z at offset 16 and bit 2 adds M, which sits at 24 when both are present (dim
// 3) and at 16 otherwise; an ordinate that is absent stays 0.
s_Pos ReadPos(const char* at, int32_t dim)
{
  s_Pos p{LoadD(at), LoadD(at + 8), 0, 0};
  if (dim & 1)
    p.z = LoadD(at + 16);
  if (dim & 2)
    p.m = LoadD(at + (dim == 3 ? 24 : 16));
  return p;
}

void WritePos(char* at, int32_t dim, const s_Pos& p)
{
  StoreD(at, p.x);
  StoreD(at + 8, p.y);
  if (dim & 1)
    StoreD(at + 16, p.z);
  if (dim & 2)
    StoreD(at + (dim == 3 ? 24 : 16), p.m);
}

// Replaces the target's bytes with a type 2 line: type, dim and count, then the positions. When
// Extend fails it returns false with the buffer left cleared.
bool WriteLine(c_Fgf& target, int32_t dim, const std::vector<s_Pos>& positions)
{
  const size_t size = 8u * Ordinates(dim);
  c_WzMemBuff& buff = target.GetMemBuff();
  buff.clear();
  char* p = Extend(buff, 12 + positions.size() * size);
  if (!p)
    return false;
  Store32(p, 2);
  Store32(p + 4, dim);
  Store32(p + 8, static_cast<int32_t>(positions.size()));
  p += 12;
  for (const s_Pos& pos : positions)
  {
    WritePos(p, dim, pos);
    p += size;
  }
  return true;
}
}  // namespace WzFgfSimple
