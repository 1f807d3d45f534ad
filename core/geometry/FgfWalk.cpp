// Bounded walks over FGF bytes.
#include "internal/FgfWalk.h"

namespace WzFgfWalk
{
using namespace WzGeomBytes;

namespace
{
// ReadCount rejects a count whose positions would not fit, and the Take then moves past them.
bool SkipPositions(c_Cursor& c, size_t positionSize)
{
  int32_t n;
  return c.ReadCount(n, positionSize) && c.Take(static_cast<size_t>(n) * positionSize);
}

// A dim field that a writer could have produced.
bool ReadDim(c_Cursor& c, size_t& positionSize)
{
  int32_t dim;
  if (!c.Read32(dim) || !IsKnownDim(dim))
    return false;
  positionSize = 8u * Ordinates(dim);
  return true;
}
}  // namespace

// Advances `c` past exactly one geometry and returns false on any unknown type, unknown dim, bad
// count, truncation, collection nested deeper than kMaxNesting, or member of the wrong type in a
// typed collection.
bool Skip(c_Cursor& c, int depth)
{
  int32_t type;
  if (!c.Read32(type))
    return false;
  size_t positionSize;
  switch (type)
  {
  case 1:
    return ReadDim(c, positionSize) && c.Take(positionSize);
  case 2:
    return ReadDim(c, positionSize) && SkipPositions(c, positionSize);
  case 3:
  {
    int32_t rings;
    if (!ReadDim(c, positionSize) || !c.ReadCount(rings, 4))
      return false;
    for (int32_t r = 0; r < rings; ++r)
      if (!SkipPositions(c, positionSize))
        return false;
    return true;
  }
  case 4:
  case 5:
  case 6:
  case 7:
  {
    int32_t n;
    // Each member needs at least its 8-byte header.
    if (depth >= kMaxNesting || !c.ReadCount(n, 8))
      return false;
    for (int32_t i = 0; i < n; ++i)
    {
      if (type != 7 && PeekType(c) != type - 3)
        return false;
      if (!Skip(c, depth + 1))
        return false;
    }
    return true;
  }
  default:
    return false;
  }
}

// For types 1, 2, 3, 10 and 11 the dim sits at +4. For types 4, 5, 6, 12 and 13 it is the first
// member's dim at +12, after the type, the count and the member's type; an empty collection or
// short input gives 0.
int DimSingle(const c_Cursor& c)
{
  switch (PeekType(c))
  {
  case 1:
  case 2:
  case 3:
  case 10:
  case 11:
    return c.Has(8) ? Load32(c.p + 4) : 0;
  case 4:
  case 5:
  case 6:
  case 12:
  case 13:
    return c.Has(16) && Load32(c.p + 4) > 0 ? Load32(c.p + 12) : 0;
  default:
    return 0;
  }
}

// A type 7 collection takes its first member's dim, and gives 0 when it is empty.
int DimWhole(const c_Cursor& c)
{
  if (PeekType(c) != 7)
    return DimSingle(c);
  if (!c.Has(8) || Load32(c.p + 4) <= 0)
    return 0;
  c_Cursor member{c.p + 8, c.left - 8};
  return DimSingle(member);
}
}  // namespace WzFgfWalk
