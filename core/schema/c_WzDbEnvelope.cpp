// Bounding boxes.
#include "c_WzDbEnvelope.h"

#include "platform/internal/WzCText.h"

#include <algorithm>

// All six coordinates start at zero and the box is not set, so the getters read zeros until a Set
// or ExpandToInclude call.
c_WzDbEnvelope::c_WzDbEnvelope()
    : m_MinX(0), m_MinY(0), m_MinZ(0), m_MaxX(0), m_MaxY(0), m_MaxZ(0), m_IsSet(false)
{
}

// Delegates to the default constructor first, so every member is initialised before Set overwrites
// the x and y ranges and zeroes z.
c_WzDbEnvelope::c_WzDbEnvelope(double x1, double y1, double x2, double y2) : c_WzDbEnvelope()
{
  Set(x1, y1, x2, y2);
}

void c_WzDbEnvelope::Set(double x1, double y1, double x2, double y2)
{
  Set(x1, y1, 0, x2, y2, 0);
}

void c_WzDbEnvelope::Set(double x1, double y1, double z1, double x2, double y2, double z2)
{
  // Each corner pair is sorted per axis, so the corners may come in any order: (5,1) and (2,3)
  // give x 2..5 and y 1..3.
  m_MinX = std::min(x1, x2);
  m_MaxX = std::max(x1, x2);
  m_MinY = std::min(y1, y2);
  m_MaxY = std::max(y1, y2);
  m_MinZ = std::min(z1, z2);
  m_MaxZ = std::max(z1, z2);
  m_IsSet = true;
}

void c_WzDbEnvelope::ExpandToInclude(double x, double y, double z)
{
  // A box that is not set becomes a single point, with min equal to max on every axis.
  if (!m_IsSet)
  {
    m_MinX = m_MaxX = x;
    m_MinY = m_MaxY = y;
    m_MinZ = m_MaxZ = z;
    m_IsSet = true;
    return;
  }
  // The else-if is enough here: once min is at most max, a coordinate cannot lie both below min
  // and above max.
  if (x < m_MinX)
    m_MinX = x;
  else if (x > m_MaxX)
    m_MaxX = x;
  if (y < m_MinY)
    m_MinY = y;
  else if (y > m_MaxY)
    m_MaxY = y;
  if (z < m_MinZ)
    m_MinZ = z;
  else if (z > m_MaxZ)
    m_MaxZ = z;
}

void c_WzDbEnvelope::ExpandToInclude(const c_WzDbEnvelope& other)
{
  if (!other.m_IsSet)
    return;
  // An unset box takes the other box whole, set flag included, instead of comparing against its
  // leftover coordinates.
  if (!m_IsSet)
  {
    *this = other;
    return;
  }
  m_MinX = std::min(m_MinX, other.m_MinX);
  m_MinY = std::min(m_MinY, other.m_MinY);
  m_MinZ = std::min(m_MinZ, other.m_MinZ);
  m_MaxX = std::max(m_MaxX, other.m_MaxX);
  m_MaxY = std::max(m_MaxY, other.m_MaxY);
  m_MaxZ = std::max(m_MaxZ, other.m_MaxZ);
}

void c_WzDbEnvelope::Expand(double d)
{
  if (!m_IsSet)
    return;
  // Only x and y move; z is left as it is. For d = 1, an x range of 2..5 becomes 1..6.
  m_MinX -= d;
  m_MaxX += d;
  m_MinY -= d;
  m_MaxY += d;
}

bool c_WzDbEnvelope::Contains(double x, double y) const
{
  // Both ends are inclusive, so a point with x equal to MaxX counts as inside.
  return m_MinX <= x && x <= m_MaxX && m_MinY <= y && y <= m_MaxY;
}

bool c_WzDbEnvelope::IsDisjoint(const c_WzDbEnvelope& other) const
{
  // The comparisons are strict, so boxes that share an edge are not disjoint: one box's MaxX of 5
  // and the other's MinX of 5 do not separate them.
  return m_MinX > other.m_MaxX || other.m_MinX > m_MaxX || m_MinY > other.m_MaxY ||
         other.m_MinY > m_MaxY;
}

bool c_WzDbEnvelope::ParseCsv(const char* text)
{
  // The flag is reset before the text is checked, so every failing return leaves the box not set.
  m_IsSet = false;
  if (!text || !*text)
    return false;
  // Read as sscanf reads "%lf , %lf , %lf , %lf" in the C locale: a point is
  // the decimal separator whatever locale the process runs in.
  double x1, y1, x2, y2;
  if (WzCText::Scan(text, "%lf , %lf , %lf , %lf", &x1, &y1, &x2, &y2) != 4)
    return false;
  // The first point makes the box, because it was just marked not set, and the second point grows
  // it. As a result, "5,1,2,3" gives x 2..5, y 1..3 and z 0..0.
  ExpandToInclude(x1, y1, 0);
  ExpandToInclude(x2, y2, 0);
  return true;
}

bool c_WzDbEnvelope::operator==(const c_WzDbEnvelope& other) const
{
  // Coordinates are compared exactly. Clear keeps the coordinates, so two boxes that are not set
  // but hold different leftover values compare unequal.
  return m_IsSet == other.m_IsSet && m_MinX == other.m_MinX && m_MinY == other.m_MinY &&
         m_MinZ == other.m_MinZ && m_MaxX == other.m_MaxX && m_MaxY == other.m_MaxY &&
         m_MaxZ == other.m_MaxZ;
}
