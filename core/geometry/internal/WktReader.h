// Reading of WKT text straight into FGF.
//
// The grammar is that of the GEOS WKT reader: POINT, LINESTRING, LINEARRING
// (read as a LineString), POLYGON, MULTIPOINT (members with or without
// parentheses), MULTILINESTRING, MULTIPOLYGON and GEOMETRYCOLLECTION, any
// letter case, an optional Z, M or ZM tag, EMPTY, and numbers as strtod reads
// them in the C locale (nan and inf included). Unlike GEOS 3.11 it keeps M
// ordinates, and it refuses what GEOS would silently change: positions of
// differing ordinate counts within one geometry (or not matching the tag),
// text after the geometry, collections nested more than 64 deep. As in GEOS,
// a LineString needs 0 or at least 2 positions, a ring must be closed, a
// polygon whose outer ring is EMPTY has no rings (and may have no non-empty
// hole), and POINT EMPTY is a point whose ordinates are NaN.
#pragma once

#include <string>

namespace WzWkt
{
// Appends the FGF form of `text` to `out`; false (with `out` in an
// unspecified state) when the text is not a geometry.
bool ReadFgf(const char* text, std::string& out);
}  // namespace WzWkt
