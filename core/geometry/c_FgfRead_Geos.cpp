// The GEOS services of c_FgfRead on raw FGF bytes.
#include "c_FgfRead.h"

#include "internal/FgfGeosOps.h"

#include <cstdlib>
#include <cstring>

bool c_FgfRead::GetArea(const void* fgf, int len, double& area)
{
  // The null geometry answers false without a call into GEOS.
  return !IsNull(fgf, len) && WzFgfGeos::Area(fgf, len, area);
}

bool c_FgfRead::GetCentroid(const void* fgf, int len, c_Fgf& out)
{
  return WzFgfGeos::Centroid(fgf, len, out);
}

bool c_FgfRead::Intersection(const void* fgf1, int len1, const void* fgf2, int len2, c_Fgf& out)
{
  return WzFgfGeos::Intersection(fgf1, len1, fgf2, len2, out);
}

bool c_FgfRead::Intersects(const void* fgf1, int len1, const void* fgf2, int len2)
{
  return WzFgfGeos::Predicate(fgf1, len1, fgf2, len2, WzFgfGeos::e_Intersects);
}

bool c_FgfRead::Touches(const void* fgf1, int len1, const void* fgf2, int len2)
{
  return WzFgfGeos::Predicate(fgf1, len1, fgf2, len2, WzFgfGeos::e_Touches);
}

bool c_FgfRead::Buffer(const void* fgf, int len, double distance, c_Fgf& out)
{
  if (IsNull(fgf, len))
    return false;
  // A zero distance hands back a copy of the input bytes without calling GEOS.
  if (distance == 0)
  {
    out.SetFgf(fgf, len);
    return true;
  }
  return WzFgfGeos::Buffer(fgf, len, distance, out);
}

char* c_FgfRead::AsText(const void* fgf, int len, int precision)
{
  std::string text;
  if (IsNull(fgf, len) || !WzFgfGeos::Text(fgf, len, precision, text))
    return nullptr;
  // The caller owns the result and releases it with free. The result is null when the text fails
  // or the allocation fails.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy)
    std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}
