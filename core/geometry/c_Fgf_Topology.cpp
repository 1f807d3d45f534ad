// c_Fgf: vertex and segment tests against the held Point or LineString
// (planar, tolerance 1e-5).
#include "c_Fgf.h"

#include <wzdb/schema/c_WzDbEnvelope.h>

#include "internal/FgfSimple.h"
#include "internal/FgfTopology.h"
#include "internal/FgfWalk.h"

using namespace WzGeomBytes;
using namespace WzFgfTopology;
using WzFgfSimple::s_Line;

namespace
{
// Builds the segment from position i-1 to position i, so i must run from 1 to count-1.
FgfSegment LineSegment(const s_Line& l, int32_t i)
{
  return MakeSegment(WzFgfSimple::X(l, i - 1), WzFgfSimple::Y(l, i - 1), WzFgfSimple::X(l, i),
                     WzFgfSimple::Y(l, i));
}
}  // namespace

const char* c_Fgf::IsOnVertex(double x, double y) const
{
  if (IsNull())
    return nullptr;
  const char* found = nullptr;
  c_Cursor c{GetFgf_data(), static_cast<size_t>(GetFgf_count())};
  // Visits every position run of the held bytes. The first position within tolerance of (x, y) is
  // kept, and `!found` then stops every later check. The result points at that position's X inside
  // the held bytes, or is null when nothing matches.
  WzFgfWalk::ForEachRun(c, [&](const char* at, int32_t n, size_t size) {
    for (int32_t i = 0; i < n && !found; ++i, at += size)
      if (Near(LoadD(at), LoadD(at + 8), x, y))
        found = at;
  });
  return found;
}

// Answers 0 when (x, y) is not covered, 1 for a Point or the line's start, 2 for its end and 3 for
// elsewhere on a LineString.
int c_Fgf::IsCoveringPoint(double x, double y) const
{
  const char* data = GetFgf_data();
  size_t len = static_cast<size_t>(GetFgf_count());
  if (GetType() == Gtype_Point)
  {
    c_Cursor c{data, len};
    // The whole Point must parse before its X and Y, read 8 and 16 bytes in, are compared.
    return WzFgfWalk::Skip(c) && Near(LoadD(data + 8), LoadD(data + 16), x, y) ? 1 : 0;
  }
  s_Line l;
  if (GetType() != Gtype_LineString || !WzFgfSimple::ResolveLine(data, len, l, false) ||
      l.count == 0)
    return 0;
  const int32_t last = l.count - 1;
  // A line with a single position covers only that position.
  if (l.count == 1)
    return Near(WzFgfSimple::X(l, 0), WzFgfSimple::Y(l, 0), x, y) ? 1 : 0;
  for (int32_t i = 1; i < l.count; ++i)
  {
    FgfSegment s = LineSegment(l, i);
    // Degenerate segments are skipped. The first segment holding the point decides, and the start
    // is tested before the end, so a point at both ends of a closed line answers 1.
    if (s.IsDegenerate() || PointOnSegment(s, x, y) == 0)
      continue;
    if (Near(WzFgfSimple::X(l, 0), WzFgfSimple::Y(l, 0), x, y))
      return 1;
    if (Near(WzFgfSimple::X(l, last), WzFgfSimple::Y(l, last), x, y))
      return 2;
    return 3;
  }
  return 0;
}

bool c_Fgf::IsOn(double x1, double y1, double x2, double y2) const
{
  FgfSegment probe = MakeSegment(x1, y1, x2, y2);
  // A probe shorter than the tolerance is tested as its start point.
  if (probe.length < kTolerance)
    return IsCoveringPoint(x1, y1) > 0;
  s_Line l;
  if (!WzFgfSimple::ResolveLine(GetFgf_data(), GetFgf_count(), l) || l.count < 2)
    return false;
  double cx, cy;
  for (int32_t i = 1; i < l.count; ++i)
  {
    FgfSegment s = LineSegment(l, i);
    // Only segments for which SegmentOnSegment answers 4 are considered, and the first of them
    // with a probe end on it decides the result.
    if (SegmentOnSegment(s, probe, cx, cy) != 4)
      continue;
    bool holdsStart = PointOnSegment(s, x1, y1) > 0;
    bool holdsEnd = PointOnSegment(s, x2, y2) > 0;
    if (holdsStart && holdsEnd)
      return true;
    if (!holdsStart && !holdsEnd)
      continue;
    // One end is held: the following segments must stay on the probe's
    // line until one holds the other end.
    double ox = holdsStart ? x2 : x1, oy = holdsStart ? y2 : y1;
    // For example, probe (0,0)-(2,0) against the line (0,0),(1,0),(2,0): segment 1 holds the start
    // and segment 2 holds (2,0), so the answer is true. A later segment that does not answer 4
    // ends the chain with false.
    for (int32_t j = i + 1; j < l.count; ++j)
    {
      FgfSegment next = LineSegment(l, j);
      if (SegmentOnSegment(next, probe, cx, cy) != 4)
        return false;
      if (PointOnSegment(next, ox, oy) > 0)
        return true;
    }
    return false;
  }
  return false;
}

int c_Fgf::IsCovering(const c_Fgf& line) const
{
  if (IsNull())
    return -1;
  s_Line held, other;
  if (!WzFgfSimple::ResolveLine(GetFgf_data(), GetFgf_count(), held))
    return 0;
  const char* data = line.GetFgf_data();
  size_t len = static_cast<size_t>(line.GetFgf_count());
  if (line.GetType() == Gtype_MultiLineString)
  {
    c_Cursor whole{data, len};
    // Only the first member of a MultiLineString is compared. The whole value must parse and hold
    // at least one member, then the 8 bytes before that member are stepped over.
    if (!WzFgfWalk::Skip(whole) || Load32(data + 4) < 1)
      return 0;
    data += 8;
    len -= 8;
  }
  if (!WzFgfSimple::ResolveLine(data, len, other, false))
    return 0;
  // Each consecutive pair of positions of the other line must lie on this one, so a line with
  // fewer than two positions passes with 1.
  for (int32_t i = 1; i < other.count; ++i)
    if (!IsOn(WzFgfSimple::X(other, i - 1), WzFgfSimple::Y(other, i - 1), WzFgfSimple::X(other, i),
              WzFgfSimple::Y(other, i)))
      return 0;
  return 1;
}

bool c_Fgf::LineString_IsIntersectBox(const c_WzDbEnvelope& box) const
{
  const double x0 = box.GetMinX(), y0 = box.GetMinY(), x1 = box.GetMaxX(), y1 = box.GetMaxY();
  // A box whose width, maxX minus minX, is under the tolerance is tested as its minimum corner.
  if (Distance(x0, y0, x1, y0) < kTolerance)
    return IsCoveringPoint(x0, y0) > 0;
  s_Line l;
  if (!WzFgfSimple::ResolveLine(GetFgf_data(), GetFgf_count(), l) || l.count < 2)
    return false;
  const FgfSegment sides[4] = {MakeSegment(x0, y0, x1, y0), MakeSegment(x1, y0, x1, y1),
                               MakeSegment(x1, y1, x0, y1), MakeSegment(x0, y1, x0, y0)};
  double cx, cy;
  for (int32_t i = 1; i < l.count; ++i)
  {
    FgfSegment s = LineSegment(l, i);
    // A hit needs some segment to meet one of the four sides.
    for (const FgfSegment& side : sides)
      if (SegmentOnSegment(s, side, cx, cy) > 0)
        return true;
  }
  return false;
}
