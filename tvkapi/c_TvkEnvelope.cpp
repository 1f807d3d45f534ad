/*
 * Keeps the box normalised on Set: Set(5, 1, 2, 3) stores x from 2 to 5 and y from 1 to 3, then
 * marks it set.
 */
#include "c_TvkEnvelope.h"

#include <algorithm>

namespace tvkapi
{
c_TvkEnvelope::c_TvkEnvelope() : m_MinX(0), m_MinY(0), m_MaxX(0), m_MaxY(0), m_IsSet(false)
{
}

c_TvkEnvelope::c_TvkEnvelope(const c_TvkEnvelope& other) = default;
c_TvkEnvelope& c_TvkEnvelope::operator=(const c_TvkEnvelope& other) = default;
c_TvkEnvelope::~c_TvkEnvelope() = default;

void c_TvkEnvelope::Set(double minX, double minY, double maxX, double maxY)
{
  m_MinX = std::min(minX, maxX);
  m_MaxX = std::max(minX, maxX);
  m_MinY = std::min(minY, maxY);
  m_MaxY = std::max(minY, maxY);
  m_IsSet = true;
}
}  // namespace tvkapi
