// An axis-aligned box in x, y and z with a flag saying whether it is set.
// Used for spatial filters, geometry extents and transformed extents.
#pragma once

#include <wzdb/platform/WzExport.h>

class WZDB_API c_WzDbEnvelope
{
public:
  // All zero, not set.
  c_WzDbEnvelope();
  // As Set(x1, y1, x2, y2).
  c_WzDbEnvelope(double x1, double y1, double x2, double y2);

  // The box of the two corners (any order), z range 0..0, set.
  void Set(double x1, double y1, double x2, double y2);
  // The box of the two corners on all three axes, set.
  void Set(double x1, double y1, double z1, double x2, double y2, double z2);

  // Not set; the coordinates keep their values.
  void Clear() { m_IsSet = false; }
  bool IsSet() const { return m_IsSet; }

  double GetMinX() const { return m_MinX; }
  double GetMinY() const { return m_MinY; }
  double GetMinZ() const { return m_MinZ; }
  double GetMaxX() const { return m_MaxX; }
  double GetMaxY() const { return m_MaxY; }
  double GetMaxZ() const { return m_MaxZ; }

  // Grows the box to hold the point; a box that is not set becomes the point.
  void ExpandToInclude(double x, double y, double z);
  // Grows the box to hold `other`; nothing when `other` is not set.
  void ExpandToInclude(const c_WzDbEnvelope& other);
  // Grows (or, for negative d, shrinks) the x and y ranges by d on each side;
  // nothing when not set.
  void Expand(double d);

  // The point lies inside or on the border (x and y only; the set flag is not
  // consulted).
  bool Contains(double x, double y) const;
  // One box lies strictly beside the other in x or y (touching boxes are not
  // disjoint; z and the set flags are not consulted).
  bool IsDisjoint(const c_WzDbEnvelope& other) const;

  // Reads "x1,y1,x2,y2" (blanks around the commas allowed) as the box of the
  // two corners. The envelope is marked not set first; false (and not set) for
  // null or empty text or fewer than four numbers.
  bool ParseCsv(const char* text);

  // Same set flag and the same six coordinates.
  bool operator==(const c_WzDbEnvelope& other) const;
  bool operator!=(const c_WzDbEnvelope& other) const { return !(*this == other); }

private:
  double m_MinX, m_MinY, m_MinZ;
  double m_MaxX, m_MaxY, m_MaxZ;
  bool m_IsSet;
};
