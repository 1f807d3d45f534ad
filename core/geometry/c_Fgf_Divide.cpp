// c_Fgf: network splitting of the held line at points, crossing segments and
// the stretches another line runs along it.
#include "c_Fgf.h"

#include <wzdb/geometry/c_FgfVector.h>

#include "internal/FgfSimple.h"
#include "internal/FgfTopology.h"
#include "internal/FgfWalk.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace WzGeomBytes;
using namespace WzFgfTopology;
using WzFgfSimple::s_Line;
using WzFgfSimple::s_Pos;

namespace
{
FgfSegment LineSegment(const s_Line& l, int32_t i)
{
  return MakeSegment(WzFgfSimple::X(l, i - 1), WzFgfSimple::Y(l, i - 1), WzFgfSimple::X(l, i),
                     WzFgfSimple::Y(l, i));
}

void AddPiece(c_FgfVector& out, int32_t dim, const std::vector<s_Pos>& positions)
{
  std::unique_ptr<c_Fgf> piece(new c_Fgf);
  if (WzFgfSimple::WriteLine(*piece, dim, positions))
    out.Add(piece.release());
}

// The positions first..last (inclusive) of a line.
std::vector<s_Pos> Run(const s_Line& l, int32_t first, int32_t last)
{
  std::vector<s_Pos> run;
  for (int32_t i = first; i <= last; ++i)
    run.push_back(Pos(l, i));
  return run;
}

// The line a splitting operation works on: -1 null, 0 not a line, 1 found.
int SplitSource(const c_Fgf& fgf, s_Line& l)
{
  if (fgf.IsNull())
    return -1;
  return WzFgfSimple::ResolveLine(fgf.GetFgf_data(), fgf.GetFgf_count(), l) ? 1 : 0;
}

// The other line of the covering operations: a LineString, or the first
// member of a MultiLineString.
bool OtherLine(const c_Fgf& other, s_Line& l)
{
  const char* data = other.GetFgf_data();
  size_t len = static_cast<size_t>(other.GetFgf_count());
  if (other.GetType() == c_Fgf::Gtype_MultiLineString)
  {
    c_Cursor whole{data, len};
    if (!WzFgfWalk::Skip(whole) || Load32(data + 4) < 1)
      return false;
    data += 8;
    len -= 8;
  }
  return WzFgfSimple::ResolveLine(data, len, l, false);
}
}  // namespace

int c_Fgf::Divide_Point(double x, double y, c_FgfVector& out) const
{
  s_Line l;
  int found = SplitSource(*this, l);
  if (found <= 0 || l.count == 0)
    return found < 0 ? -1 : 0;
  const int32_t last = l.count - 1;
  if (Near(WzFgfSimple::X(l, 0), WzFgfSimple::Y(l, 0), x, y))
    return 1;
  if (Near(WzFgfSimple::X(l, last), WzFgfSimple::Y(l, last), x, y))
    return 2;
  for (int32_t i = 1; i < l.count; ++i)
  {
    int where = PointOnSegment(LineSegment(l, i), x, y);
    if (where == 0)
      continue;
    std::vector<s_Pos> head, tail;
    if (where == 3)
    {
      // Inside segment i: the new point takes the Z and M of position i.
      s_Pos cut = Pos(l, i);
      cut.x = x;
      cut.y = y;
      head = Run(l, 0, i - 1);
      head.push_back(cut);
      tail = Run(l, i, last);
      tail.insert(tail.begin(), cut);
    }
    else
    {
      // On an inner vertex k.
      int32_t k = where == 1 ? i - 1 : i;
      head = Run(l, 0, k);
      tail = Run(l, k, last);
    }
    AddPiece(out, l.dim, head);
    AddPiece(out, l.dim, tail);
    return 3;
  }
  return 0;
}

int c_Fgf::Divide_Intersect_LineSegment(double x1, double y1, double x2, double y2,
                                        c_FgfVector& out) const
{
  s_Line l;
  int found = SplitSource(*this, l);
  if (found <= 0)
    return found;
  FgfSegment probe = MakeSegment(x1, y1, x2, y2);
  if (probe.length < kTolerance)
    return Divide_Point(x1, y1, out) == 3 ? 2 : 0;
  if (l.count < 2)
    return 0;
  std::vector<std::vector<s_Pos>> pieces;
  std::vector<s_Pos> current{Pos(l, 0)};
  double cx, cy;
  for (int32_t i = 1; i < l.count; ++i)
  {
    if (SegmentOnSegment(LineSegment(l, i), probe, cx, cy) == 3)
    {
      // A crossing inside the held segment ends a piece; the cut point
      // takes the Z and M of the segment's end.
      s_Pos cut = Pos(l, i);
      cut.x = cx;
      cut.y = cy;
      current.push_back(cut);
      pieces.push_back(std::move(current));
      current.assign(1, cut);
    }
    current.push_back(Pos(l, i));
  }
  if (pieces.empty())
    return 0;
  pieces.push_back(std::move(current));
  for (const std::vector<s_Pos>& piece : pieces)
    AddPiece(out, l.dim, piece);
  return static_cast<int>(pieces.size());
}

int c_Fgf::Divide_LineSegment(double x1, double y1, double x2, double y2, c_FgfVector& out) const
{
  c_Fgf segment;
  WzFgfSimple::WriteLine(segment, CoordDim_XY, {s_Pos{x1, y1, 0, 0}, s_Pos{x2, y2, 0, 0}});
  return Divide_LineString(segment, out);
}

int c_Fgf::LineString_DivideCoveringParts(const c_Fgf& other, c_FgfVector& out) const
{
  s_Line held, o;
  int found = SplitSource(*this, held);
  if (found <= 0)
    return found;
  if (!OtherLine(other, o))
    return 0;
  std::vector<s_Pos> current;
  if (held.count > 0)
    current.push_back(Pos(held, 0));
  for (int32_t i = 1; i < held.count; ++i)
  {
    FgfSegment h = LineSegment(held, i);
    // Distances from the segment's start where the other line begins or
    // stops running along it, inside the segment.
    std::vector<double> cuts;
    if (!h.IsDegenerate())
    {
      const double ux = (h.x2 - h.x1) / h.length, uy = (h.y2 - h.y1) / h.length;
      for (int32_t j = 1; j < o.count; ++j)
      {
        FgfSegment s = LineSegment(o, j);
        if (s.IsDegenerate())
          continue;
        const double vx = (s.x2 - s.x1) / s.length, vy = (s.y2 - s.y1) / s.length;
        if (std::fabs(ux * vy - uy * vx) >= kTolerance ||
            std::fabs(h.a * s.x1 + h.b * s.y1 + h.c) >= kTolerance)
          continue;
        double t1 = (s.x1 - h.x1) * ux + (s.y1 - h.y1) * uy;
        double t2 = (s.x2 - h.x1) * ux + (s.y2 - h.y1) * uy;
        double from = std::max(0.0, std::min(t1, t2));
        double to = std::min(h.length, std::max(t1, t2));
        if (to - from < kTolerance)
          continue;  // apart, or touching at one end only
        for (double t : {from, to})
          if (t >= kTolerance && t <= h.length - kTolerance)
            cuts.push_back(t);
      }
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end(),
                             [](double a, double b) { return b - a < kTolerance; }),
                 cuts.end());
    }
    const s_Pos end = Pos(held, i);
    for (double t : cuts)
    {
      // A cut point takes the Z and M of the segment's end.
      s_Pos cut = end;
      cut.x = h.x1 + (h.x2 - h.x1) * (t / h.length);
      cut.y = h.y1 + (h.y2 - h.y1) * (t / h.length);
      current.push_back(cut);
      AddPiece(out, held.dim, current);
      current.assign(1, cut);
    }
    current.push_back(end);
  }
  if (current.size() >= 2)
    AddPiece(out, held.dim, current);
  return 0;
}

int c_Fgf::Divide_LineString(const c_Fgf& other, c_FgfVector& out) const
{
  s_Line held, o;
  int found = SplitSource(*this, held);
  if (found <= 0)
    return found;
  if (!OtherLine(other, o) || o.count == 0)
    return 0;
  c_FgfVector pieces;
  LineString_DivideCoveringParts(other, pieces);
  for (int32_t j = 1; j < o.count; ++j)
  {
    const double x1 = WzFgfSimple::X(o, j - 1), y1 = WzFgfSimple::Y(o, j - 1);
    const double x2 = WzFgfSimple::X(o, j), y2 = WzFgfSimple::Y(o, j);
    if (pieces.GetCount() == 0)
    {
      Divide_Intersect_LineSegment(x1, y1, x2, y2, pieces);
      continue;
    }
    for (int k = 0; k < pieces.GetCount();)
    {
      c_FgfVector sub;
      pieces.Get(k)->Divide_Intersect_LineSegment(x1, y1, x2, y2, sub);
      if (sub.GetCount() < 2)
      {
        ++k;
        continue;
      }
      // Replace the piece in place by its sub-pieces.
      delete pieces.Remove(k);
      int n = sub.GetCount();
      for (int s = 0; s < n; ++s)
        pieces.Insert(k + s, sub.Remove(0));
      k += n;
    }
  }
  int count = pieces.GetCount();
  while (pieces.GetCount() > 0)
    out.Add(pieces.Remove(0));
  return count;
}
