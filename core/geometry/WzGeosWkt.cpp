// WKT of GEOS geometries with locale-free numbers, in GEOS's own layout.
#include "internal/WzGeosWkt.h"

#include "platform/internal/WzCText.h"

#include <algorithm>
#include <cmath>

namespace
{
// GEOS's default number of decimals for floating coordinates.
constexpr int kDefaultDecimals = 16;

class c_WktWriter
{
public:
  // decimals is the fixed number of decimals used for every ordinate written by Number.
  c_WktWriter(GEOSContextHandle_t context, int decimals, std::string& out)
      : m_Context(context), m_Decimals(decimals), m_Out(out)
  {
  }

  // A geometry with its tag ("POINT Z (...)"); each geometry of a collection
  // chooses its own dimension, members of the multi types use the dimension
  // of their multi.
  bool Tagged(const GEOSGeometry* g)
  {
    // m_Dimension is shared state, read by every Sequence and Coordinates call beneath this
    // geometry. It is capped at 3, so a 4-dimensional geometry prints X, Y and Z only.
    const int dimension = GEOSGeom_getCoordinateDimension_r(m_Context, g);
    if (dimension <= 0)
      return false;
    m_Dimension = std::min(3, dimension);
    const int empty = GEOSisEmpty_r(m_Context, g);
    // GEOSisEmpty_r answers 2 on error, 1 for empty and 0 otherwise.
    if (empty == 2)
      return false;
    const char* tag;
    switch (GEOSGeomTypeId_r(m_Context, g))
    {
      case GEOS_POINT: tag = "POINT "; break;
      case GEOS_LINESTRING: tag = "LINESTRING "; break;
      case GEOS_LINEARRING: tag = "LINEARRING "; break;
      case GEOS_POLYGON: tag = "POLYGON "; break;
      case GEOS_MULTIPOINT: tag = "MULTIPOINT "; break;
      case GEOS_MULTILINESTRING: tag = "MULTILINESTRING "; break;
      case GEOS_MULTIPOLYGON: tag = "MULTIPOLYGON "; break;
      case GEOS_GEOMETRYCOLLECTION: tag = "GEOMETRYCOLLECTION "; break;
      default: return false;
    }
    m_Out += tag;
    // An empty geometry gets no Z tag even when it is 3D, so it prints "POINT EMPTY" rather than
    // "POINT Z EMPTY".
    if (m_Dimension == 3 && !empty)
      m_Out += "Z ";
    return Body(g, empty == 1);
  }

private:
  bool Body(const GEOSGeometry* g, bool empty)
  {
    const int type = GEOSGeomTypeId_r(m_Context, g);
    // A collection lists its members even when all of them are empty; only
    // one without members is EMPTY.
    if (type == GEOS_GEOMETRYCOLLECTION)
      empty = GEOSGetNumGeometries_r(m_Context, g) == 0;
    if (empty)
    {
      m_Out += "EMPTY";
      return true;
    }
    switch (type)
    {
      case GEOS_POINT:
      case GEOS_LINESTRING:
      case GEOS_LINEARRING:
        return Sequence(g);
      case GEOS_POLYGON:
        return Polygon(g);
      case GEOS_MULTIPOINT:
        // MultiPoint members print as bare "x y" with no parentheses of their own, first position
        // only. An empty member prints EMPTY in place, as in "MULTIPOINT (1 2, EMPTY)".
        return Members(g, [this](const GEOSGeometry* member) {
          const int memberEmpty = GEOSisEmpty_r(m_Context, member);
          if (memberEmpty == 2)
            return false;
          if (memberEmpty == 1)
          {
            m_Out += "EMPTY";
            return true;
          }
          return Coordinates(member, false);
        });
      case GEOS_MULTILINESTRING:
        return Members(g, [this](const GEOSGeometry* member) { return Sequence(member); });
      case GEOS_MULTIPOLYGON:
        return Members(g, [this](const GEOSGeometry* member) { return Polygon(member); });
      case GEOS_GEOMETRYCOLLECTION:
        // Collection members go back through Tagged. Each member resets m_Dimension to its own,
        // and the next member sets it again.
        return Members(g, [this](const GEOSGeometry* member) { return Tagged(member); });
      default:
        return false;
    }
  }

  template <typename t_Member>
  bool Members(const GEOSGeometry* g, t_Member member)
  {
    const int n = GEOSGetNumGeometries_r(m_Context, g);
    // A negative member count is GEOS's error answer.
    if (n < 0)
      return false;
    m_Out += '(';
    for (int i = 0; i < n; ++i)
    {
      if (i > 0)
        m_Out += ", ";
      const GEOSGeometry* m = GEOSGetGeometryN_r(m_Context, g, i);
      if (!m || !member(m))
        return false;
    }
    m_Out += ')';
    return true;
  }

  // "(x y, ...)" of a point or line, "EMPTY" for an empty one.
  bool Sequence(const GEOSGeometry* g)
  {
    const int empty = GEOSisEmpty_r(m_Context, g);
    if (empty == 2)
      return false;
    if (empty == 1)
    {
      m_Out += "EMPTY";
      return true;
    }
    m_Out += '(';
    if (!Coordinates(g, true))
      return false;
    m_Out += ')';
    return true;
  }

  bool Polygon(const GEOSGeometry* g)
  {
    const int empty = GEOSisEmpty_r(m_Context, g);
    if (empty == 2)
      return false;
    if (empty == 1)
    {
      m_Out += "EMPTY";
      return true;
    }
    // The shell comes first, then each hole, each parenthesised by Sequence, as in "((0 0, 4 0, 4
    // 4, 0 0), (1 1, 2 1, 2 2, 1 1))".
    const GEOSGeometry* shell = GEOSGetExteriorRing_r(m_Context, g);
    const int holes = GEOSGetNumInteriorRings_r(m_Context, g);
    if (!shell || holes < 0)
      return false;
    m_Out += '(';
    if (!Sequence(shell))
      return false;
    for (int i = 0; i < holes; ++i)
    {
      m_Out += ", ";
      const GEOSGeometry* hole = GEOSGetInteriorRingN_r(m_Context, g, i);
      if (!hole || !Sequence(hole))
        return false;
    }
    m_Out += ')';
    return true;
  }

  // The positions of a point or line, "x y[ z]" joined by ", " (all of
  // them, or the first only).
  bool Coordinates(const GEOSGeometry* g, bool all)
  {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(m_Context, g);
    unsigned int size = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(m_Context, seq, &size))
      return false;
    // With all false, only the first position is written, which is the point's own.
    if (!all && size > 1)
      size = 1;
    for (unsigned int i = 0; i < size; ++i)
    {
      double x, y, z;
      if (!GEOSCoordSeq_getXYZ_r(m_Context, seq, i, &x, &y, &z))
        return false;
      if (i > 0)
        m_Out += ", ";
      Number(x);
      m_Out += ' ';
      Number(y);
      if (m_Dimension == 3)
      {
        m_Out += ' ';
        // A missing Z comes back from GEOS as NaN and is written as 0.
        Number(std::isnan(z) ? 0.0 : z);
      }
    }
    return true;
  }

  void Number(double value) { WzCText::AppendFixed(m_Out, value, m_Decimals); }

  GEOSContextHandle_t m_Context;
  int m_Decimals;
  std::string& m_Out;
  int m_Dimension = 2;
};
}  // namespace

bool WzGeosWriteWkt(GEOSContextHandle_t context, const GEOSGeometry* geometry, int precision,
                    std::string& out)
{
  if (!context || !geometry)
    return false;
  // The text is built in a local string and appended only on success, so on failure `out` keeps
  // what it held.
  std::string text;
  // A negative precision selects the default of 16 decimals.
  c_WktWriter writer(context, precision < 0 ? kDefaultDecimals : precision, text);
  if (!writer.Tagged(geometry))
    return false;
  out += text;
  return true;
}
