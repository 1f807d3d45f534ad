// c_TvkEnvelope: a box in x and y that restricts a request to what meets it.
// An envelope that is not set means no spatial restriction.
#pragma once

#include <tvkapi/TvkExport.h>

namespace tvkapi
{
class TVKAPI_API c_TvkEnvelope
{
public:
  // Not set.
  c_TvkEnvelope();
  c_TvkEnvelope(const c_TvkEnvelope& other);
  c_TvkEnvelope& operator=(const c_TvkEnvelope& other);
  ~c_TvkEnvelope();

  // Sets the box; each minimum and maximum is taken from its pair, whichever
  // order the corners come in.
  void Set(double minX, double minY, double maxX, double maxY);
  // Back to not set (the coordinates keep their values).
  void Clear() { m_IsSet = false; }
  bool IsSet() const { return m_IsSet; }

  double GetMinX() const { return m_MinX; }
  double GetMinY() const { return m_MinY; }
  double GetMaxX() const { return m_MaxX; }
  double GetMaxY() const { return m_MaxY; }

private:
  double m_MinX;
  double m_MinY;
  double m_MaxX;
  double m_MaxY;
  bool m_IsSet;
};
}  // namespace tvkapi
