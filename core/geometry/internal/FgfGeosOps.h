// The GEOS-backed services on FGF bytes, shared by c_WzDbGeometry and the
// static c_FgfRead forms. Each converts the FGF (never reading past its byte
// count) with the calling thread's GEOS context, and answers false, 0 or
// null when the FGF is null, malformed or refused by GEOS. Nothing throws.
#pragma once

#include <string>

class c_Fgf;

namespace WzFgfGeos
{
enum e_Predicate
{
  e_Intersects,
  e_Touches
};

// The predicate, with collections answered member by member: true as soon
// as one member of a collection (on either side, recursively) answers true;
// an empty collection answers false.
bool Predicate(const void* a, int lenA, const void* b, int lenB, e_Predicate predicate);

bool Area(const void* fgf, int len, double& area);
bool Length(const void* fgf, int len, double& length);
bool PointOnSurface(const void* fgf, int len, double& x, double& y);
// Writes the centroid (null when GEOS gives an empty one) into `out`;
// true when GEOS computed one.
bool Centroid(const void* fgf, int len, c_Fgf& out);
// Writes the intersection (null when empty) into `out`; true when GEOS
// computed one.
bool Intersection(const void* a, int lenA, const void* b, int lenB, c_Fgf& out);
// Writes the buffer (8 segments per quarter circle) into `out`; true when
// GEOS computed one.
bool Buffer(const void* fgf, int len, double distance, c_Fgf& out);
// WKT with Z kept, coordinates rounded to `precision` decimals; false (and
// `out` untouched) for null or malformed FGF.
bool Text(const void* fgf, int len, int precision, std::string& out);
// Whether the FGF converts to GEOS at all.
bool Converts(const void* fgf, int len);
}  // namespace WzFgfGeos
