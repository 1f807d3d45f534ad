// The X/Y envelope of FGF bytes, computed with a bounded walk.
#pragma once

#include "FgfLayout.h"

#include <cfloat>

class c_WzDbEnvelope;

namespace WzFgfEnvelope
{
// Minima start at the greatest finite double and maxima at the lowest, so
// the first position sets both.
struct c_Box
{
  double minX = DBL_MAX, maxX = -DBL_MAX, minY = DBL_MAX, maxY = -DBL_MAX;
  bool any = false;

  void Add(double x, double y)
  {
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
    any = true;
  }
  // `n` packed positions of `size` bytes.
  void AddRun(const char* at, int32_t n, size_t size)
  {
    for (int32_t i = 0; i < n; ++i, at += size)
      Add(WzGeomBytes::LoadD(at), WzGeomBytes::LoadD(at + 8));
  }
};

enum e_Result
{
  e_Ok,     // the box holds the geometry's positions
  e_Empty,  // well-formed, but the geometry gives no envelope
  e_Bad     // malformed or running past the bytes
};

// Widens `box` with the geometry at the cursor and steps over it. A
// LineString without positions, a Polygon without (non-empty) rings and a multi kind
// without members give no envelope, and so does a MultiLineString with a
// member without positions; a MultiGeometry merges the members that give
// one and skips those that do not.
e_Result Compute(WzGeomBytes::c_Cursor& c, c_Box& box, int depth = 0);

// The envelope queries shared by c_Fgf and c_Wkb, given whether the box of
// the geometry could be computed (`ok`) and the box.
// Fills the x and y bounds and the is-set flag; returns `ok`.
bool Fill(bool ok, const c_Box& box, c_WzDbEnvelope& envelope);
// False without a box or when the boxes are apart; touching boxes intersect.
bool Intersect(bool ok, const c_Box& box, double minX, double maxX, double minY, double maxY);
// 0 apart (or no box), 2 wholly inside `query` (bounds inclusive), 1 otherwise.
int Relate(bool ok, const c_Box& box, const c_WzDbEnvelope& query);
}  // namespace WzFgfEnvelope
