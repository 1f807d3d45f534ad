// Bounded walks over FGF bytes shared by the readers, c_Fgf and the
// converters. Each takes a cursor that limits how far it may read.
#pragma once

#include "FgfLayout.h"

namespace WzFgfWalk
{
using WzGeomBytes::c_Cursor;

// A cursor over `len` bytes at `fgf` (no bytes for a null pointer or a
// negative count).
inline c_Cursor Bounded(const void* fgf, int len)
{
  return c_Cursor{static_cast<const char*>(fgf), fgf && len > 0 ? static_cast<size_t>(len) : 0};
}
inline c_Cursor Unbounded(const void* fgf)
{
  return c_Cursor{static_cast<const char*>(fgf), fgf ? WzGeomBytes::kUnbounded : 0};
}

// Steps over one well-formed geometry of types 1 to 7 (dims 0 to 3, members
// of the multi kinds of their single kind, nesting limited); false when the
// bytes are malformed or run out. The cursor is left anywhere on failure.
bool Skip(c_Cursor& c, int depth = 0);

// The type code at the cursor without moving it; -1 when fewer than four
// bytes are left.
inline int PeekType(const c_Cursor& c)
{
  return c.Has(4) ? WzGeomBytes::Load32(c.p) : -1;
}

// The dim by the single-geometry rule: types 1 to 3, 10, 11 at offset 4;
// types 4 to 6, 12, 13 at offset 12 when they have a member; else 0.
int DimSingle(const c_Cursor& c);
// The dim of the whole geometry: type 7 takes its first member's by the
// single-geometry rule.
int DimWhole(const c_Cursor& c);
}  // namespace WzFgfWalk

namespace WzFgfWalk
{
// Calls run(at, n, positionSize) for every run of positions of the
// well-formed geometry at the cursor (the position of a Point, the positions
// of a LineString, each ring of a Polygon, through every member of the multi
// kinds) and steps over it; false when the bytes are malformed (runs before
// the fault have been visited).
template <class F>
bool ForEachRun(c_Cursor& c, F&& run, int depth = 0)
{
  using namespace WzGeomBytes;
  int32_t type, dim, n;
  if (!c.Read32(type))
    return false;
  if (type >= 1 && type <= 3)
  {
    if (!c.Read32(dim) || !IsKnownDim(dim))
      return false;
    size_t size = 8u * Ordinates(dim);
    int32_t runs = 1;
    if (type == 3 && !c.ReadCount(runs, 4))
      return false;
    for (int32_t r = 0; r < runs; ++r)
    {
      n = 1;
      if (type != 1 && !c.ReadCount(n, size))
        return false;
      const char* at = c.Take(static_cast<size_t>(n) * size);
      if (!at)
        return false;
      run(at, n, size);
    }
    return true;
  }
  if (type < 4 || type > 7 || depth >= kMaxNesting || !c.ReadCount(n, 8))
    return false;
  for (int32_t i = 0; i < n; ++i)
    if ((type != 7 && PeekType(c) != type - 3) || !ForEachRun(c, run, depth + 1))
      return false;
  return true;
}
}  // namespace WzFgfWalk
