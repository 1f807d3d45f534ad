// Envelope of FGF bytes.
#include "internal/FgfEnvelope.h"

#include <wzdb/schema/c_WzDbEnvelope.h>

#include "internal/FgfWalk.h"

namespace WzFgfEnvelope
{
using namespace WzGeomBytes;

namespace
{
// Rejects a dim field outside the known layouts and turns the rest into bytes per position at 8
// bytes per ordinate, so a layout with 3 ordinates gives 24.
bool ReadDimSize(c_Cursor& c, size_t& size)
{
  int32_t dim;
  if (!c.Read32(dim) || !IsKnownDim(dim))
    return false;
  size = 8u * Ordinates(dim);
  return true;
}

// A run of positions with its count; false when it does not fit.
bool AddCountedRun(c_Cursor& c, c_Box& box, size_t size, int32_t& n)
{
  // Hands the count back through `n` so that callers can tell an empty run from a filled one and
  // can total the runs of a polygon.
  if (!c.ReadCount(n, size))
    return false;
  box.AddRun(c.Take(static_cast<size_t>(n) * size), n, size);
  return true;
}
}  // namespace

// Walks one geometry recursively, widening `box` with every position it passes. It returns e_Bad
// on malformed or truncated bytes and e_Empty when nothing gave an extent.
e_Result Compute(c_Cursor& c, c_Box& box, int depth)
{
  int32_t type;
  if (!c.Read32(type))
    return e_Bad;
  size_t size;
  int32_t n;
  switch (type)
  {
  case 1:
  {
    if (!ReadDimSize(c, size))
      return e_Bad;
    const char* at = c.Take(size);
    if (!at)
      return e_Bad;
    box.AddRun(at, 1, size);
    return e_Ok;
  }
  case 2:
    if (!ReadDimSize(c, size) || !AddCountedRun(c, box, size, n))
      return e_Bad;
    // A line with zero positions reports e_Empty.
    return n > 0 ? e_Ok : e_Empty;
  case 3:
  {
    int32_t rings, k;
    // The ring counts are summed in 64 bits, so many large rings cannot overflow the total.
    int64_t positions = 0;
    if (!ReadDimSize(c, size) || !c.ReadCount(rings, 4))
      return e_Bad;
    for (int32_t r = 0; r < rings; ++r, positions += k)
      if (!AddCountedRun(c, box, size, k))
        return e_Bad;
    return positions > 0 ? e_Ok : e_Empty;
  }
  case 4:
  case 5:
  case 6:
  case 7:
  {
    // The depth check caps recursion on nested collections; each member needs at least 8 bytes.
    if (depth >= kMaxNesting || !c.ReadCount(n, 8))
      return e_Bad;
    bool merged = false, emptyLine = false;
    for (int32_t i = 0; i < n; ++i)
    {
      // Types 4, 5 and 6 accept only members of type 1, 2 and 3 respectively; a type 7 collection
      // accepts any member.
      if (type != 7 && WzFgfWalk::PeekType(c) != type - 3)
        return e_Bad;
      // Members write into a scratch box so that one without an envelope
      // adds nothing.
      c_Box member;
      e_Result r = Compute(c, member, depth + 1);
      if (r == e_Bad)
        return e_Bad;
      if (r == e_Empty)
      {
        // In a type 5 collection one empty line makes the whole result e_Empty. A multiline
        // holding a two-position line and an empty line therefore reports e_Empty even though
        // `box` was widened.
        emptyLine = emptyLine || type == 5;
        continue;
      }
      box.Add(member.minX, member.minY);
      box.Add(member.maxX, member.maxY);
      merged = true;
    }
    return merged && !emptyLine ? e_Ok : e_Empty;
  }
  default:
    return e_Bad;
  }
}

// Copies the box only when `ok`, otherwise clears the envelope, and passes `ok` back so that
// callers can return it directly.
bool Fill(bool ok, const c_Box& box, c_WzDbEnvelope& envelope)
{
  if (ok)
    envelope.Set(box.minX, box.minY, box.maxX, box.maxY);
  else
    envelope.Clear();
  return ok;
}

bool Intersect(bool ok, const c_Box& box, double minX, double maxX, double minY, double maxY)
{
  // Closed intervals are used, so shared edges count as intersecting: box.maxX == minX passes.
  return ok && !(box.minX > maxX || minX > box.maxX || box.minY > maxY || minY > box.maxY);
}

int Relate(bool ok, const c_Box& box, const c_WzDbEnvelope& query)
{
  // Returns 0 when disjoint or not `ok`, 2 when the box lies inside the query (edges inclusive),
  // and 1 for a partial overlap.
  if (!Intersect(ok, box, query.GetMinX(), query.GetMaxX(), query.GetMinY(), query.GetMaxY()))
    return 0;
  return box.minX >= query.GetMinX() && box.maxX <= query.GetMaxX() &&
                 box.minY >= query.GetMinY() && box.maxY <= query.GetMaxY()
             ? 2
             : 1;
}
}  // namespace WzFgfEnvelope
