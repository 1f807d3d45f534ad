// Planar point and segment primitives.
#include "internal/FgfTopology.h"

#include <cmath>

namespace WzFgfTopology
{
FgfSegment MakeSegment(double x1, double y1, double x2, double y2)
{
  // Stores the line as a x + b y + c = 0 with (a, b) of unit length, so |a x + b y + c| is the
  // distance from the line. A zero-length segment keeps a = b = 0 and c = 1, which fails any line
  // test with a tolerance below 1.
  FgfSegment s{x1, y1, x2, y2, 0, 0, 1, Distance(x1, y1, x2, y2)};
  if (s.length != 0)
  {
    s.a = (y2 - y1) / s.length;
    s.b = -(x2 - x1) / s.length;
    s.c = -(s.a * x1 + s.b * y1);
  }
  return s;
}

double Distance(double x1, double y1, double x2, double y2)
{
  double dx = x2 - x1, dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

bool Near(double x1, double y1, double x2, double y2)
{
  return Distance(x1, y1, x2, y2) < kTolerance;
}

// Returns 1 near the start, 2 near the end, 3 when within the segment's length of both ends and
// near its line, and 0 otherwise.
int PointOnSegment(const FgfSegment& s, double x, double y)
{
  if (Near(s.x1, s.y1, x, y))
    return 1;
  if (Near(s.x2, s.y2, x, y))
    return 2;
  if (Distance(s.x1, s.y1, x, y) <= s.length && Distance(s.x2, s.y2, x, y) <= s.length &&
      std::fabs(s.a * x + s.b * y + s.c) < kTolerance)
    return 3;
  return 0;
}

int SegmentOnSegment(const FgfSegment& first, const FgfSegment& second, double& cx, double& cy)
{
  double d = second.a * first.b - second.b * first.a;
  // Parallel lines give 4 when first's start lies on second's line and 0 otherwise; cx and cy are
  // left untouched in that case.
  if (std::fabs(d) < kTolerance)
    return std::fabs(second.a * first.x1 + second.b * first.y1 + second.c) <= kTolerance ? 4 : 0;
  // Solve a1 x + b1 y = -c1, a2 x + b2 y = -c2 (the determinant is -d).
  double det = -d;
  cx = (first.b * second.c - second.b * first.c) / det;
  cy = (second.a * first.c - first.a * second.c) / det;
  if (PointOnSegment(second, cx, cy) == 0)
    return 0;
  // The crossing must lie on both segments; the code returned describes where it falls on `first`.
  return PointOnSegment(first, cx, cy);
}
}  // namespace WzFgfTopology
